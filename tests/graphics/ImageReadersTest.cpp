// Picture readers on files written by other programs, and on damaged or impossible input.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <QImageReader>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>

#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/Image.h"
#include "tests/graphics/PictureCompare.h"

namespace kit {
namespace {

// Reads pictures through BitmapImageRep and Image and checks either the pixels or the words of the
// refusal. Good files are compared with a reference TIFF, with Qt's own decoders or with a table
// of colours; bad ones are patched copies, cut files or headers built byte by byte. When a read
// fails, readOurs records the failure and hands back a null QImage instead of stopping the test.
// Files made here go to the shared temporary directory, each under a name of its own.
std::string corpus(const std::string& name) { return std::string(PELLUM_SOURCE_DIR) + "/../shared/corpus/" + name; }

// A file that cannot be opened gives an empty vector, not an error. The empty braces stand for the
// end-of-stream iterator.
Bytes fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}


QImage readOurs(const std::string& path) {
    std::string error;
    Ref<BitmapImageRep> rep = BitmapImageRep::imageRepWithContentsOfFile(path, &error);
    EXPECT_TRUE(rep) << path << ": " << error;
    return rep ? rep->bitmap()->image() : QImage();
}

TEST(ImageReaders, TIFFVariantsShowTheSamePicture) {
    const QImage reference = readOurs(corpus("tiff/rgb8-none.tif"));
    ASSERT_EQ(reference.size(), QSize(160, 120));
    struct Case { const char* file; double tolerance; };
    // The tolerance follows what each form loses: next to nothing for repacked 8-bit data, 1 for
    // the step down from 16 bits, 6 for JPEG, 12 for ink and palette colours.
    const Case cases[] = {
        {"rgb8-lzw.tif", 0.01}, {"bigendian-lzw.tif", 0.01}, {"tiled-lzw.tif", 0.01}, {"rgb16-lzw.tif", 1},
        {"two-pages.tif", 0.01}, {"jpeg-in-tiff.tif", 6}, {"cmyk8-lzw.tif", 12}, {"palette8-lzw.tif", 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        QImage ours = readOurs(corpus(std::string("tiff/") + c.file));
        EXPECT_LT(meanDifference(ours, reference), c.tolerance);
    }
    // Grey, bilevel and alpha variants: the size, and some of every kind of pixel.
    struct Plain { const char* file; QSize size; };
    const Plain plain[] = {{"gray8-packbits.tif", {160, 120}}, {"gray16-none.tif", {120, 160}},
                           {"bilevel-g4.tif", {160, 120}}, {"rgba8-deflate.tif", {160, 120}}};
    for (const Plain& c : plain) {
        SCOPED_TRACE(c.file);
        QImage ours = readOurs(corpus(std::string("tiff/") + c.file));
        ASSERT_EQ(ours.size(), c.size);
        QImage grey = ours.convertToFormat(QImage::Format_Grayscale8);
        // Starting lo at 255 and hi at 0 lets the first pixel set both. A picture read as one flat
        // colour gives a difference of 0 and fails.
        int lo = 255, hi = 0;
        for (int y = 0; y < grey.height(); ++y)
            for (int x = 0; x < grey.width(); ++x) lo = std::min(lo, qGray(grey.pixel(x, y))), hi = std::max(hi, qGray(grey.pixel(x, y)));
        EXPECT_GT(hi - lo, 100);
    }
    QImage alpha = readOurs(corpus("tiff/rgba8-deflate.tif"));
    int clear = 0;
    for (int y = 0; y < alpha.height(); ++y)
        for (int x = 0; x < alpha.width(); ++x) clear += qAlpha(alpha.pixel(x, y)) < 255;
    EXPECT_GT(clear, 0);
}

TEST(ImageReaders, JPEGAndGIFAgreeWithQtsDecoders) {
    for (const char* file : {"jpeg/baseline.jpg", "jpeg/progressive.jpg", "jpeg/gray.jpg", "jpeg/444.jpg",
                             "jpeg/cmyk.jpg", "gif/plain.gif", "gif/interlaced.gif", "gif/transparent.gif",
                             "gif/animated.gif"}) {
        SCOPED_TRACE(file);
        QImage ours = readOurs(corpus(file));
        // A single read call gives the first frame, so for animated.gif both readers must settle
        // on that frame.
        QImage qt = QImageReader(QString::fromStdString(corpus(file))).read();
        ASSERT_FALSE(qt.isNull());
        EXPECT_EQ(ours.size(), qt.size());
        EXPECT_LT(meanDifference(ours, qt), std::string(file).find("cmyk") != std::string::npos ? 3.0 : 1.0);
    }
    QImage transparent = readOurs(corpus("gif/transparent.gif"));
    EXPECT_TRUE(transparent.hasAlphaChannel());
}

// A copy of a corpus file with bytes replaced.
std::string patched(const std::string& source, std::size_t at, const Bytes& bytes, const char* name) {
    Bytes data = fileBytes(source);
    for (std::size_t i = 0; i < bytes.size(); ++i) data[at + i] = bytes[i];
    std::string path = ::testing::TempDir() + name;
    // The stream is a temporary, closed at the end of the statement, so the file is complete when
    // its path is handed back.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    return path;
}

// Looks for the first 0xFF and marker pair byte by byte, without walking the segments. It starts
// after the two opening bytes, so a hit is at least 2 and 0 can stand for not found.
std::size_t findMarker(const Bytes& d, std::uint8_t marker) {
    for (std::size_t i = 2; i + 1 < d.size(); ++i)
        if (d[i] == 0xFF && d[i + 1] == marker) return i;
    return 0;
}

TEST(ImageReaders, BadInputGivesAReasonAndNoPicture) {
    // Sizes past the limit, refused before any pixel memory is taken, with the size and
    // the limit.
    Bytes jpeg = fileBytes(corpus("jpeg/baseline.jpg"));
    std::size_t sof = findMarker(jpeg, 0xC0);
    ASSERT_GT(sof, 0u);
    Bytes gif = fileBytes(corpus("gif/plain.gif"));
    // A truncated TIFF, half of its strips gone.
    Bytes tiff = fileBytes(corpus("tiff/rgb8-none.tif"));
    std::string cut = ::testing::TempDir() + "cut.tif";
    std::ofstream(cut, std::ios::binary).write(reinterpret_cast<const char*>(tiff.data()), 200);
    std::string fifo = ::testing::TempDir() + "picture-fifo.tif";
    ::unlink(fifo.c_str());
    // Opening a FIFO for reading normally waits for a writer, and there is none here: a reader
    // that did so before looking at the kind of file would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case { std::string path; const char* why; };
    // A JPEG frame header holds the height 5 bytes after the start of its marker and the width
    // right behind it, high byte first, so FF 00 twice reads as 65280 x 65280. A GIF has its width
    // and height at byte 6, low byte first.
    const Case cases[] = {
        {patched(corpus("jpeg/baseline.jpg"), sof + 5, {0xFF, 0x00, 0xFF, 0x00}, "huge.jpg"), "is 65280 x 65280 pixels, more than the 64 megapixels"},
        {patched(corpus("gif/plain.gif"), 6, {0xFF, 0xFF, 0xFF, 0xFF}, "huge.gif"), "is 65535 x 65535 pixels, more than the 64 megapixels"},
        {cut, "TIFF"},
        {::testing::TempDir(), "not a regular file"},
        {fifo, "not a regular file"},
        {corpus("rtf/styled.rtf"), "not a picture"},
        {corpus("nothing-here.png"), "cannot open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string error;
        Ref<Image> image = make<Image>();
        EXPECT_FALSE(image->initWithContentsOfFile(c.path, &error));
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
        EXPECT_TRUE(image->representations().empty());
    }
    ::unlink(fifo.c_str());
}

TEST(ImageReaders, ATIFFOfImpossibleSizeIsRefused) {
    // A little-endian TIFF whose one IFD claims 100000 x 100000 pixels.
    Bytes t = {'I', 'I', 42, 0, 8, 0, 0, 0, 5, 0};
    // Appends one 12-byte directory entry, low byte first: tag, type, a count of 1 and the value.
    // entry(258, 3, 8) gives 2 1, 3 0, 1 0 0 0, 8 0 0 0.
    auto entry = [&](std::uint16_t tag, std::uint16_t type, std::uint32_t value) {
        t.insert(t.end(), {std::uint8_t(tag), std::uint8_t(tag >> 8), std::uint8_t(type), 0, 1, 0, 0, 0,
                           std::uint8_t(value), std::uint8_t(value >> 8), std::uint8_t(value >> 16),
                           std::uint8_t(value >> 24)});
    };
    // 100000 x 100000 is 10,000,000,000, more than 32 bits can hold, so a size check done in 32
    // bits would wrap round. The number of entries must stay equal to the 5 in the first bytes of
    // t.
    entry(256, 4, 100000);
    entry(257, 4, 100000);
    entry(258, 3, 8);
    entry(273, 4, 8);
    entry(279, 4, 16);
    t.insert(t.end(), {0, 0, 0, 0});
    std::string error;
    EXPECT_FALSE(BitmapImageRep::imageRepWithData(t, &error));
    EXPECT_NE(error.find("100000 x 100000"), std::string::npos) << error;
}

// Pictures whose data ends long before what they declare are refused, not filled out: a
// TIFF of 8192 x 8192 with 64 rows present, a JPEG cut after its first rows.
TEST(ImageReaders, DataCutShortIsRefusedBeforeThePictureIsAllocated) {
    // At one byte a pixel the strip claims 8192 x 8192 = 67108864 bytes, but only 64 x 8192 =
    // 524288 follow. The error expected is about missing data, so the declared size itself must
    // get past the pixel limit.
    const std::uint32_t side = 8192, present = 64 * side;
    Bytes t = {'I', 'I', 42, 0, 8, 0, 0, 0, 9, 0};
    auto entry = [&](std::uint16_t tag, std::uint16_t type, std::uint32_t value) {
        t.insert(t.end(), {std::uint8_t(tag), std::uint8_t(tag >> 8), std::uint8_t(type), 0, 1, 0, 0, 0,
                           std::uint8_t(value), std::uint8_t(value >> 8), std::uint8_t(value >> 16),
                           std::uint8_t(value >> 24)});
    };
    // The pixels start after 8 header bytes, 2 for the entry count, nine entries of 12 and 4 for
    // the next directory's offset: 122. Another entry means changing the 9 here and in the first
    // bytes of t.
    const std::uint32_t dataAt = 10 + 9 * 12 + 4;
    entry(256, 4, side);
    entry(257, 4, side);
    entry(258, 3, 8);
    entry(259, 3, 1);
    entry(262, 3, 1);
    entry(273, 4, dataAt);
    entry(277, 3, 1);
    entry(278, 4, side);
    entry(279, 4, side * side);
    t.insert(t.end(), {0, 0, 0, 0});
    t.resize(dataAt + present, 128);
    std::string error;
    EXPECT_FALSE(BitmapImageRep::imageRepWithData(t, &error));
    EXPECT_NE(error.find("cut short"), std::string::npos) << error;

    QImage photo(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) photo.setPixel(x, y, qRgb(x * 4, y * 5, (x * y) % 256));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(photo.save(&buffer, "JPG"));
    Bytes whole(jpeg.begin(), jpeg.end());
    ASSERT_TRUE(BitmapImageRep::imageRepWithData(whole, &error)) << error;
    // The scan stops halfway: the decoder would fill the rest with grey.
    Bytes cut(whole.begin(), whole.end() - std::ptrdiff_t((whole.size() - 700) / 2));
    ASSERT_GT(whole.size(), 1000u);
    EXPECT_FALSE(BitmapImageRep::imageRepWithData(cut, &error));
    EXPECT_NE(error.find("JPEG"), std::string::npos) << error;
}

// 16-bit TIFFs as other programs write them (LZW with the horizontal predictor, several
// strips), read by rows: each pixel is one of four colours, given in each colour space.
TEST(ImageReaders, SixteenBitTIFFsReadInEveryColourSpace) {
    struct Case {
        const char* name;
        std::uint16_t photometric, samples, extra;
        std::uint16_t colour[4][5];
    };
    const std::uint16_t F = 65535, H = 32768;
    // The colours shown: white, red, green, blue (grey: white, three greys).
    const Case cases[] = {
        {"rgb", PHOTOMETRIC_RGB, 3, 0, {{F, F, F}, {F, 0, 0}, {0, F, 0}, {0, 0, F}}},
        {"cmyk", PHOTOMETRIC_SEPARATED, 4, 0, {{0, 0, 0, 0}, {0, F, F, 0}, {F, 0, F, 0}, {F, F, 0, 0}}},
        {"grey", PHOTOMETRIC_MINISBLACK, 1, 0, {{F}, {0x4C00}, {0x9600}, {0x1D00}}},
        {"white-is-zero", PHOTOMETRIC_MINISWHITE, 1, 0, {{0}, {F - 0x4C00}, {F - 0x9600}, {F - 0x1D00}}},
        {"rgba", PHOTOMETRIC_RGB, 4, EXTRASAMPLE_UNASSALPHA, {{F, F, F, F}, {F, 0, 0, H}, {0, F, 0, F}, {0, 0, F, 0}}},
    };
    // One row for each case, in the same order, found by i. The rgba row is premultiplied: full
    // red under alpha 32768 of 65535 becomes 128, 0, 0, 128, and blue under alpha 0 becomes all
    // zeros.
    const QRgb shown[][4] = {
        {qRgb(255, 255, 255), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)},
        {qRgb(255, 255, 255), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)},
        {qRgb(255, 255, 255), qRgb(76, 76, 76), qRgb(150, 150, 150), qRgb(29, 29, 29)},
        {qRgb(255, 255, 255), qRgb(76, 76, 76), qRgb(150, 150, 150), qRgb(29, 29, 29)},
        {qRgba(255, 255, 255, 255), qRgba(128, 0, 0, 128), qRgba(0, 255, 0, 255), qRgba(0, 0, 0, 0)},
    };
    const int w = 40, h = 6;
    // Colours come in runs of three columns and shift by one each row: x = 3 gives colour 1 in row
    // 0 and colour 2 in row 1, so a misplaced row shows.
    auto colourAt = [](int x, int y) { return (x / 3 + y) % 4; };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::string path = ::testing::TempDir() + "sixteen-" + c.name + ".tif";
        TIFF* t = TIFFOpen(path.c_str(), "w");
        ASSERT_TRUE(t);
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 16);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, c.samples);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, c.photometric);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        // libtiff knows this tag only once a compression that uses it has been chosen, so it must
        // come after the compression tag.
        TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 2);
        if (c.photometric == PHOTOMETRIC_SEPARATED) TIFFSetField(t, TIFFTAG_INKSET, INKSET_CMYK);
        if (c.extra) {
            std::uint16_t kinds[] = {c.extra};
            TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, kinds);
        }
        std::vector<std::uint16_t> row(std::size_t(w) * c.samples);
        // The buffer is filled again for each row, which matters because the predictor may turn
        // the samples into differences in place.
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x)
                for (int s = 0; s < c.samples; ++s) row[std::size_t(x) * c.samples + s] = c.colour[colourAt(x, y)][s];
            ASSERT_EQ(TIFFWriteScanline(t, row.data(), std::uint32_t(y), 0), 1);
        }
        TIFFClose(t);
        QImage ours = readOurs(path);
        ASSERT_EQ(ours.size(), QSize(w, h));
        int wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const QRgb got = ours.pixel(x, y), want = shown[i][colourAt(x, y)];
                wrong += std::abs(qRed(got) - qRed(want)) > 1 || std::abs(qGreen(got) - qGreen(want)) > 1 ||
                         std::abs(qBlue(got) - qBlue(want)) > 1 || std::abs(qAlpha(got) - qAlpha(want)) > 1;
            }
        EXPECT_EQ(wrong, 0);
    }
}

// A GIF whose compressed rows end before the picture is full is refused before the picture
// is allocated: one cut in the middle of its rows, one of 8192 x 8192 whose rows are 3 bytes.
TEST(ImageReaders, AGIFCutShortIsRefusedBeforeThePictureIsAllocated) {
    Bytes plain = fileBytes(corpus("gif/plain.gif"));
    ASSERT_GT(plain.size(), 1000u);
    Bytes cut(plain.begin(), plain.begin() + std::ptrdiff_t(plain.size() / 2));
    // The pair 0x00, 0x20 is 8192 with the low byte first, for the screen and the frame alike. The
    // rows and the file have their end marks, so it is the number of pixels the rows yield that
    // shows they fall short.
    const Bytes tiny = {'G', 'I', 'F', '8', '9', 'a', 0x00, 0x20, 0x00, 0x20, 0x80, 0, 0,  // screen, 2 colours
                        0, 0, 0, 255, 255, 255,                                          // colour table
                        ',', 0, 0, 0, 0, 0x00, 0x20, 0x00, 0x20, 0,                      // frame
                        2, 3, 0x44, 0x01, 0x00, 0,                                       // rows
                        ';'};
    for (const Bytes* gif : std::initializer_list<const Bytes*>{&cut, &tiny}) {
        std::string error;
        EXPECT_FALSE(BitmapImageRep::imageRepWithData(*gif, &error));
        EXPECT_NE(error.find("cut short"), std::string::npos) << error;
    }
}

// A JPEG whose decoding fails after its first row: the error jumps out of the decoder,
// and the memory of the rows read so far is freed all the same.
TEST(ImageReaders, AJPEGThatFailsPartWayLeaksNothing) {
    const Bytes data = fileBytes(std::string(PELLUM_SOURCE_DIR) + "/tests/data/pictures/jpeg-fails-after-first-row.jpg");
    ASSERT_FALSE(data.empty());
    // Large blocks can be mapped outside the heap and are counted in hblkhd, so both figures are
    // added; otherwise a leaked big buffer might not show.
    auto inUse = [] {
        const struct mallinfo2 m = mallinfo2();
        return m.uordblks + m.hblkhd;
    };
    std::string error;
    // This first call comes before the measurement, so memory taken once and kept does not count
    // as a leak.
    EXPECT_FALSE(BitmapImageRep::decodeJPEG(data, &error));
    EXPECT_NE(error.find("cannot be decoded"), std::string::npos) << error;
    const std::size_t before = inUse();
    for (int i = 0; i < 2000; ++i) BitmapImageRep::decodeJPEG(data, &error);
    // Over 2000 passes a leak of 9 bytes each comes to 18000, past the 16384 allowed, so the room
    // left for noise hides hardly anything.
    EXPECT_LT(inUse(), before + 16 * 1024);
}

}  // namespace
}  // namespace kit
