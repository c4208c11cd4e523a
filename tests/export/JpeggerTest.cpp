// JPEG files written and read back: djpeg reads what we write; the readers' gamma and
// their choice of road; failures keep the file that was there.
#include <gtest/gtest.h>

#include <QPainter>
#include <cstdio>
#include <fstream>
#include <unistd.h>

#include "export/Jpegger.h"
#include "platform/foundation/FileAccess.h"
#include "tests/export/Netpbm.h"

namespace pellum {

namespace {

using test::Pnm;

// Top half one colour, bottom half another, so rows read at a wrong step show.
struct Colour {
    int r, g, b;
};
// Red on top and blue below: a writer that swapped the red and blue channels would be off by 160
// or more, far beyond the widest tolerance.
constexpr Colour kTop{200, 40, 40}, kBottom{40, 60, 210};
constexpr Colour kGrayTop{30, 30, 30}, kGrayBottom{220, 220, 220};
// The halves meet at row 16, a multiple of both the 8-row JPEG block and the 16-row unit used with
// halved chroma. No block mixes the two colours, so the tolerances can stay small.
constexpr int kRows = 32;

enum class Kind { Gray, GrayAlpha, RGB, RGBA };
int alpha(Kind kind) { return kind == Kind::GrayAlpha || kind == Kind::RGBA ? 128 : 255; }

// Builds the test picture for one layout. Gray with alpha has no format of its own here: it is
// stored as premultiplied ARGB with equal channels, and the table test still expects a file with
// one component from it.
kit::Ref<kit::Bitmap> picture(Kind kind, int width) {
    const bool gray = kind == Kind::Gray || kind == Kind::GrayAlpha;
    const Colour top = gray ? kGrayTop : kTop, bottom = gray ? kGrayBottom : kBottom;
    QImage::Format format = kind == Kind::Gray  ? QImage::Format_Grayscale8
                            : kind == Kind::RGB ? QImage::Format_RGB888
                                                : QImage::Format_ARGB32_Premultiplied;
    // QImage pads rows to 4 bytes, so at widths 1, 3 and 5 the row step differs from the bytes of
    // pixels: an RGB888 row of 3 pixels has 9 bytes but a step of 12. The new image is not
    // initialised; the loops below set each pixel.
    QImage img(width, kRows, format);
    const int a = alpha(kind);
    for (int y = 0; y < kRows; ++y) {
        const Colour c = y < kRows / 2 ? top : bottom;
        // For the premultiplied format the colour is scaled by alpha on the way in: 200 at alpha
        // 128 is stored as about 100.
        for (int x = 0; x < width; ++x) img.setPixelColor(x, y, QColor(c.r, c.g, c.b, a));
    }
    return kit::make<kit::Bitmap>(std::move(img));
}

std::string scratch(const std::string& name) { return test::scratchFolder() + name; }

void writeText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
std::string readText(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// Runs 4 layouts * 3 widths * 3 qualities, 36 files in all, each written over the last under the
// same name.
TEST(Jpegger, DjpegReadsEveryLayoutWidthAndQuality) {
    struct Case {
        Kind kind;
        const char* name;
    };
    const Case kinds[] = {{Kind::Gray, "gray"}, {Kind::GrayAlpha, "gray+alpha"}, {Kind::RGB, "rgb"},
                          {Kind::RGBA, "rgba"}};
    const std::pair<int, int> qualities[] = {{10, 30}, {75, 12}, {100, 5}};  // quality, tolerance
    for (const Case& c : kinds)
        for (int width : {1, 3, 5})
            for (auto [quality, tolerance] : qualities) {
                SCOPED_TRACE(std::string(c.name) + " width " + std::to_string(width) + " quality " +
                             std::to_string(quality));
                const std::string path = scratch("table.jpg");
                // The quality is a setting kept outside the call that writes, so it has to be set
                // before writeJpgImage and stays in force until it is set again.
                setJpgFactor(quality);
                ASSERT_TRUE(writeJpgImage(*picture(c.kind, width), path));
                // With -nosmooth djpeg repeats chroma samples and does not blend them with their
                // neighbours, so colours do not bleed across the edge at row 16. -pnm gives the
                // output parsePnm understands.
                Pnm back = test::readBack("djpeg", {"-nosmooth", "-pnm", path});
                ASSERT_TRUE(back.ok()) << back.error;
                const bool gray = c.kind == Kind::Gray || c.kind == Kind::GrayAlpha;
                EXPECT_EQ(back.kind, gray ? '5' : '6');  // one component for gray pictures
                ASSERT_EQ(back.width, width);
                ASSERT_EQ(back.height, kRows);
                for (int y = 0; y < kRows; ++y)
                    for (int x = 0; x < width; ++x) {
                        // The expected colour comes from the same constants as the picture. At
                        // alpha 128 it is mixed with white: 200 becomes (200 * 128 + 255 * 127) /
                        // 255 = 227, and gray 30 becomes 142.
                        const Colour c0 = y < kRows / 2 ? (gray ? kGrayTop : kTop) : (gray ? kGrayBottom : kBottom);
                        // Half-transparent pictures are laid on white.
                        auto onWhite = [&](int v) { return alpha(c.kind) == 255 ? v : (v * 128 + 255 * 127) / 255; };
                        const std::uint8_t* p = back.at(x, y);
                        ASSERT_NEAR(p[0], onWhite(c0.r), tolerance) << "x " << x << " y " << y;
                        ASSERT_NEAR(p[1], onWhite(c0.g), tolerance) << "x " << x << " y " << y;
                        ASSERT_NEAR(p[2], onWhite(c0.b), tolerance) << "x " << x << " y " << y;
                    }
            }
}

TEST(Jpegger, FailedWritesAnswerNoAndKeepTheOldFile) {
    const std::string kept = scratch("kept.jpg");
    struct Case {
        const char* name;
        std::string path;
        kit::Ref<kit::Bitmap> bitmap;
        bool refuseRename;
        const char* message;
    };
    const Case cases[] = {
        {"missing folder", scratch("no/such/folder/x.jpg"), picture(Kind::RGB, 3), false, "can't open"},
        {"file not put in place", kept, picture(Kind::RGB, 3), true, "can't open"},
        {"empty picture", kept, kit::make<kit::Bitmap>(QImage()), false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Put back before each write and compared at the end of each round, also in the case that
        // writes to another path.
        writeText(kept, "old contents");
        if (c.refuseRename)
            kit::renameFunctionForTesting() = [](const char*, const char*) {
                // Acts like a rename the system refuses: -1 with errno set. The new file then
                // cannot take the place of the old one, which has to stay as it was.
                errno = EACCES;
                return -1;
            };
        testing::internal::CaptureStderr();
        const bool ok = writeJpgImage(*c.bitmap, c.path);
        const std::string err = testing::internal::GetCapturedStderr();
        // The replacement function is shared by the whole process. It is cleared before the
        // checks, so later rounds and tests do not meet a rename that always fails.
        kit::renameFunctionForTesting() = nullptr;
        EXPECT_FALSE(ok);
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        if (*c.message) {
            EXPECT_NE(err.find(c.path), std::string::npos) << err;
        }
        EXPECT_EQ(readText(kept), "old contents");
    }
}

TEST(Jpegger, ReadsThroughTheGammaTableByExtension) {
    unsigned char table[256];
    // Gamma 2 squares the value on a scale of 0 to 1: 128 * 128 / 255 = 64.25, stored as 64, while
    // 255 stays 255. Gamma 1 must leave all 256 entries as they are.
    gammaTable(2.0f, table);
    EXPECT_EQ(table[128], 64);
    EXPECT_EQ(table[255], 255);
    gammaTable(1.0f, table);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(table[i], i);

    // A JPEG of gray 128 comes back near 64 with gamma 2, its size in points its pixel size.
    QImage gray(6, 4, QImage::Format_Grayscale8);
    gray.fill(QColor(128, 128, 128));
    const std::string jpeg = scratch("gray.jpg");
    // Best quality, because the check below allows an error of 1. Near 128 the gamma 2 curve has a
    // slope of about 1, so a decoded 127 or 129 would still give 63 or 65.
    setJpgFactor(100);
    ASSERT_TRUE(writeJpgImage(kit::Bitmap(gray), jpeg));
    kit::Ref<kit::Image> image = Jpegger::shared()->convertJPEGFileToNSImageGammaFactor(jpeg, 2.0f);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), kit::Size(6, 4));
    ASSERT_EQ(image->representations().size(), 1u);
    // The image keeps ownership of its representation; this pointer is good only while the image
    // lives. The cast gives null for a representation of another type.
    auto* rep = dynamic_cast<kit::BitmapImageRep*>(image->representations()[0].get());
    ASSERT_TRUE(rep);
    EXPECT_NEAR(qRed(rep->bitmap()->image().pixel(2, 2)), 64, 1);

    // The GIF road takes "gif" and "GIF" only, and reads the colours exactly.
    const std::string ppm = scratch("c.ppm");
    // The first operand is a std::string, so each char is appended as one raw byte. The six
    // samples make two pixels, (200, 10, 99) and (7, 8, 9).
    writeText(ppm, std::string("P6\n2 1\n255\n") + char(200) + char(10) + char(99) + char(7) + char(8) + char(9));
    kit::Task toGif("ppmtogif", {ppm});
    ASSERT_TRUE(toGif.run());
    for (const char* name : {"c.gif", "c.GIF", "c.Gif"}) {
        SCOPED_TRACE(name);
        const std::string path = scratch(name);
        // The same GIF bytes are written under all three names, so the extension alone can explain
        // a different result.
        writeText(path, toGif.standardOutput());
        testing::internal::CaptureStderr();
        kit::Ref<kit::Image> read = Jpegger::shared()->convertJPEGFileToNSImageGammaFactor(path, 1.0f);
        testing::internal::GetCapturedStderr();
        // The mixed-case extension does not count as GIF, and the reader it gets instead refuses
        // these bytes. There is no picture to look at, so the round ends here.
        if (std::string(name) == "c.Gif") {
            EXPECT_FALSE(read);
            continue;
        }
        ASSERT_TRUE(read);
        auto* r = dynamic_cast<kit::BitmapImageRep*>(read->representations()[0].get());
        EXPECT_EQ(r->bitmap()->image().pixel(0, 0), qRgb(200, 10, 99));
        EXPECT_EQ(r->bitmap()->image().pixel(1, 0), qRgb(7, 8, 9));
    }

    // A damaged file and a missing one: nil, with a message naming the file.
    const std::string damaged = scratch("damaged.jpg");
    // The length is given because the four bytes are not text; the string is taken by count and
    // not as characters.
    writeText(damaged, std::string("\xFF\xD8\xFF\xE0", 4) + "junk");
    for (const std::string& path : {damaged, scratch("missing.jpg")}) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(Jpegger::shared()->convertJPEGFileToNSImageGammaFactor(path, 1.0f));
        EXPECT_NE(testing::internal::GetCapturedStderr().find(path), std::string::npos);
    }
}

TEST(Jpegger, PicturesAreWrittenFromTheirBitmapOrARendering) {
    // A picture with a colour bitmap is written from it; its size goes out.
    kit::Ref<kit::Image> image = kit::make<kit::Image>(kit::Size(5, 32));
    image->addRepresentation(kit::make<kit::BitmapImageRep>(picture(Kind::RGB, 5)));
    const std::string path = scratch("image.jpg");
    float w = 0, h = 0;
    // Width and height come back through the pointers, and the quality is passed in the call as
    // 90, unlike in the tests that use setJpgFactor.
    ASSERT_TRUE(Jpegger::shared()->convertImageToJPEGFileWidthHeightWithAlphaCompressionFactor(image.get(), path, &w,
                                                                                               &h, false, 90));
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 32);
    // The shared Jpegger also remembers the width of its last conversion, so this has to be asked
    // before another one runs.
    EXPECT_EQ(Jpegger::shared()->width(), 5);
    Pnm back = test::readBack("djpeg", {"-nosmooth", "-pnm", path});
    ASSERT_TRUE(back.ok()) << back.error;
    // Row 30 lies in the lower half, so its blue should be near 210; a picture written upside down
    // would show 40.
    EXPECT_NEAR(back.at(2, 30)[2], kBottom.b, 12);

    // A 1-bit bitmap is rendered first, at the picture's size.
    QImage mono(4, 4, QImage::Format_Mono);
    mono.fill(0);
    kit::Ref<kit::Image> monoImage = kit::make<kit::Image>(kit::Size(4, 4));
    monoImage->addRepresentation(kit::make<kit::BitmapImageRep>(kit::make<kit::Bitmap>(mono)));
    // bitmapRep must not hand back the 1-bit bitmap itself. The format check shows that the pixels
    // were drawn into a new, deeper bitmap.
    kit::Ref<kit::Bitmap> rendered = bitmapRep(*monoImage, false);
    ASSERT_TRUE(rendered);
    EXPECT_NE(rendered->image().format(), QImage::Format_Mono);
}

}  // namespace pellum
