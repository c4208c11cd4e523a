// GIF files made in the process: giftopnm reads them, at most 256 colours close to the
// picture, the purple alone transparent with alpha; unreadable or empty TIFFs answer NO.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>

#include "export/Giffer.h"
#include "platform/foundation/FileAccess.h"
#include "platform/graphics/IndexedPicture.h"
#include "tests/export/Netpbm.h"

namespace pellum {

namespace {

using test::Pnm;

std::string scratch(const std::string& name) { return test::scratchFolder() + name; }

// The TIFF is encoded in memory and then written whole. Whether the write worked is not checked
// here, so a bad scratch folder shows up later, as a failed conversion in the test that uses the
// returned path.
std::string writeTIFF(const QImage& img, const std::string& name) {
    const std::string path = scratch(name);
    kit::Bytes tiff = kit::Bitmap(img).TIFFRepresentationUsingCompressionFactor(1, 0);
    kit::writeFileAtomically(path, tiff);
    return path;
}

std::string readText(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Peak signal-to-noise ratio in decibels, the squared error averaged over the three channels of
// all pixels. The loops run over the size of the picture read back, so both sizes have to be
// equal; the caller asserts that first. If every channel were off by 1, the mean would be 1 and
// the result about 48.1.
double psnr(const QImage& original, const Pnm& back) {
    double sum = 0;
    for (int y = 0; y < back.height; ++y)
        for (int x = 0; x < back.width; ++x) {
            const QRgb c = original.pixel(x, y);
            const std::uint8_t* p = back.at(x, y);
            const int d[3] = {qRed(c) - p[0], qGreen(c) - p[1], qBlue(c) - p[2]};
            for (int k : d) sum += double(k) * k;
        }
    const double mse = sum / (3.0 * back.width * back.height);
    // Identical pictures have a mean error of 0, which would divide by zero, so 99 stands for an
    // exact match.
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace

TEST(Giffer, GiftopnmReadsOursWithAtMost256CloseColours) {
    // A smooth picture of thousands of colours, and a few exact ones.
    QImage many(96, 64, QImage::Format_RGB32);
    // Red and green together differ for each pixel, which makes 96 * 64 = 6144 distinct colours,
    // far more than a GIF palette holds. The converter has to reduce them.
    for (int y = 0; y < many.height(); ++y)
        for (int x = 0; x < many.width(); ++x) many.setPixel(x, y, qRgb(x * 255 / 95, y * 4, (x + y) % 256));
    QImage few(5, 3, QImage::Format_RGB32);
    // The third colour is the purple that marks transparency when alpha is asked for. Here it has
    // to survive as an ordinary opaque colour.
    const QRgb three[] = {qRgb(1, 2, 3), qRgb(250, 128, 0), qRgb(128, 0, 128)};
    // Diagonal stripes: neighbours in a row always differ, so a shifted row or column would spoil
    // the exact match.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) few.setPixel(x, y, three[(x + y) % 3]);
    struct Case {
        const char* name;
        QImage picture;
        double minimumPSNR;
    };
    // The 31 dB limit allows a mean squared error of about 51.6, or some 7 levels a channel. For
    // the 15 pixels of "few" one channel off by 1 already gives about 64.7, so 99 demands exact
    // colours.
    for (const Case& c : {Case{"many", many, 31}, Case{"few", few, 99}}) {
        SCOPED_TRACE(c.name);
        const std::string tiff = writeTIFF(c.picture, std::string(c.name) + ".tiff");
        const std::string gif = scratch(std::string(c.name) + ".gif");
        float w = 0, h = 0;
        ASSERT_TRUE(Giffer::shared()->convertTiffToGifFileWidthHeightWithAlpha(tiff, gif, &w, &h, false));
        EXPECT_EQ(w, c.picture.width());
        EXPECT_EQ(h, c.picture.height());
        Pnm back = test::readBack("giftopnm", {gif});
        ASSERT_TRUE(back.ok()) << back.error;
        ASSERT_EQ(back.width, c.picture.width());
        ASSERT_EQ(back.height, c.picture.height());
        std::set<std::uint32_t> colours;
        for (int y = 0; y < back.height; ++y)
            for (int x = 0; x < back.width; ++x) {
                const std::uint8_t* p = back.at(x, y);
                // Packs the three bytes into one number so that the set counts distinct colours:
                // 1, 2, 3 becomes 0x010203.
                colours.insert(std::uint32_t(p[0]) << 16 | p[1] << 8 | p[2]);
            }
        EXPECT_LE(colours.size(), 256u);
        EXPECT_GE(psnr(c.picture, back), c.minimumPSNR);
        // No transparency without alpha, even with purple in the picture.
        const std::string mask = scratch("mask.pgm");
        // The mask goes to its own file while the picture still goes to standard output, so
        // readBack judges the picture and the mask is read from disk after the program has ended.
        ASSERT_TRUE(test::readBack("giftopnm", {"-alphaout=" + mask, gif}).ok());
        Pnm alpha = test::parsePnm(readText(mask));
        ASSERT_TRUE(alpha.ok()) << alpha.error;
        // The parser expands each mask sample to three equal bytes, so i counts bytes and not
        // pixels; pixel i / 3 is the one that failed.
        for (std::size_t i = 0; i < alpha.rgb.size(); ++i) ASSERT_EQ(alpha.rgb[i], 255) << i;
    }
}

TEST(Giffer, WithAlphaOnlyThePurpleIsTransparent) {
    // Purple, a purple one step off, a transparent pixel and colours beyond 256 of them.
    QImage img(40, 30, QImage::Format_ARGB32);
    // 1200 different opaque colours, again more than a palette holds. Their blue of 200 keeps them
    // well away from the purple.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) img.setPixel(x, y, qRgb(x * 6, y * 8, 200));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) img.setPixel(x, y, kGIFTransparentColor);
    // These ten pixels touch the purple block in row 0. A colour reduction that merged them with
    // the purple would make them transparent and fail the mask check.
    for (int x = 10; x < 20; ++x) img.setPixel(x, 0, qRgb(0x81, 0, 0x80));
    // Black with alpha 0: this pixel must come out transparent because of its alpha, since its
    // colour is not the purple.
    img.setPixel(39, 29, qRgba(0, 0, 0, 0));
    const std::string tiff = writeTIFF(img, "alpha.tiff");
    const std::string gif = scratch("alpha.gif");
    // Both size pointers are null here; a caller that does not need the size may leave them out.
    ASSERT_TRUE(Giffer::shared()->convertTiffToGifFileWidthHeightWithAlpha(tiff, gif, nullptr, nullptr, true));
    const std::string head = readText(gif).substr(0, 6);
    // Transparency is part of the 89a format and not of the older 87a, so the signature has to
    // name it.
    EXPECT_EQ(head, "GIF89a");
    const std::string mask = scratch("alphamask.pgm");
    Pnm back = test::readBack("giftopnm", {"-alphaout=" + mask, gif});
    ASSERT_TRUE(back.ok()) << back.error;
    Pnm alpha = test::parsePnm(readText(mask));
    ASSERT_TRUE(alpha.ok()) << alpha.error;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const bool transparent = (x < 10 && y < 10) || (x == 39 && y == 29);
            ASSERT_EQ(alpha.at(x, y)[0], transparent ? 0 : 255) << x << "," << y;
        }
}

TEST(Giffer, UnreadableOrEmptyPicturesAnswerNoAndKeepTheFile) {
    // A TIFF whose picture is 0 pixels wide.
    const unsigned char zeroWide[] = {'I', 'I', 42, 0, 8, 0, 0, 0, 4, 0,
                                      0x00, 0x01, 3, 0, 1, 0, 0, 0, 0, 0, 0, 0,
                                      0x01, 0x01, 3, 0, 1, 0, 0, 0, 1, 0, 0, 0,
                                      0x11, 0x01, 4, 0, 1, 0, 0, 0, 0, 0, 0, 0,
                                      0x17, 0x01, 4, 0, 1, 0, 0, 0, 0, 0, 0, 0,
                                      0, 0, 0, 0};
    const std::string empty = scratch("zero.tiff");
    kit::writeFileAtomically(empty, kit::Bytes(std::begin(zeroWide), std::end(zeroWide)));
    const std::string gif = scratch("kept.gif");
    QImage one(2, 2, QImage::Format_RGB32);
    one.fill(Qt::red);
    const std::string good = writeTIFF(one, "good.tiff");
    struct Case {
        const char* name;
        std::string tiff, gif;
    };
    // Each case breaks one thing. "not a TIFF" reads kept.gif as its source, which holds the bytes
    // written at the start of the round, and "missing folder" uses a good TIFF so that the output
    // path is what fails.
    for (const Case& c : {Case{"zero width", empty, gif}, Case{"missing TIFF", scratch("none.tiff"), gif},
                          Case{"not a TIFF", gif, scratch("x.gif")},
                          Case{"missing folder", good, scratch("no/folder/x.gif")}}) {
        SCOPED_TRACE(c.name);
        // Written afresh in each round, so that damage done by one case cannot be blamed on the
        // next.
        kit::writeFileAtomically(gif, kit::Bytes{'o', 'l', 'd'});
        // No picture has a size of -1, so finding it again afterwards shows that a failed
        // conversion left the width alone.
        float w = -1, h = -1;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(Giffer::shared()->convertTiffToGifFileWidthHeightWithAlpha(c.tiff, c.gif, &w, &h, false));
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(readText(gif), "old");
        EXPECT_EQ(w, -1);
    }
}

TEST(Giffer, ProgramsGetTheirArgumentsUnchanged) {
    const std::string out = scratch("args.txt");
    // printf repeats its format until the arguments run out, so each of the four strings comes
    // back followed by a bar. A shell in between would split "a b", run the part after the
    // semicolon and replace $(id).
    const std::vector<std::string> args = {"%s|", "a b", "'q\"", "x; rm -rf y", "$(id)"};
    EXPECT_EQ(Giffer::shared()->launchProgramWithArgsTo("printf", args, &out), 0);
    EXPECT_EQ(readText(out), "a b|'q\"|x; rm -rf y|$(id)|");
    EXPECT_EQ(Giffer::shared()->launchProgramWithArgsTo("false", {}, nullptr), 1);
    // A program that cannot be started gives -1, which no exit status can be mistaken for; "false"
    // above started and its own status 1 came through.
    EXPECT_EQ(Giffer::shared()->launchProgramWithArgsTo("no-such-program-here", {}, nullptr), -1);
}

}  // namespace pellum
