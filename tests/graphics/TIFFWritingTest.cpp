// Bitmaps written as TIFF by libtiff read back with their pixels and the compression asked.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <tiffio.h>

#include "platform/foundation/FileAccess.h"
#include "platform/graphics/Bitmap.h"
#include "tests/graphics/PictureCompare.h"

namespace kit {
namespace {

// Builds a small gradient with a sharp edge, has Bitmap encode it as TIFF and checks the bytes in
// two ways. For each method, libtiff opens the written file directly and reports its compression
// tag, then Bitmap loads the same file and its pixels are compared with the source. A second test
// leaves files aside and compares only the encoded sizes at two JPEG factors.
QImage sample(bool alpha) {
    QImage img(40, 24, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgba(x * 6, y * 10, x < 20 ? 200 : 40, alpha && y < 12 ? 0 : 255));
    return img;
}

// Returns -1 when libtiff cannot open the file, a value that equals no compression constant, so
// the comparison in the test fails instead of passing by chance.
int compressionOf(const std::string& path) {
    TIFF* t = TIFFOpen(path.c_str(), "r");
    if (!t) return -1;
    // TIFFGetField is variadic and stores through the pointer unchecked, so the variable must have
    // the tag's exact 16-bit type.
    uint16_t c = 0;
    TIFFGetField(t, TIFFTAG_COMPRESSION, &c);
    TIFFClose(t);
    return c;
}

TEST(TIFFWriting, MethodsMapToLibtiffCompressionsAndReadBack) {
    struct Case {
        int method;
        bool alpha;
        int compression;
        double tolerance;  // mean difference per channel
    } cases[] = {
        {5, true, COMPRESSION_LZW, 1},  {1, true, COMPRESSION_NONE, 1},  {32773, false, COMPRESSION_PACKBITS, 1},
        {6, false, COMPRESSION_JPEG, 6}, {42, false, COMPRESSION_NONE, 1},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        Bitmap bitmap(sample(c.alpha));
        std::string error;
        Bytes data = bitmap.TIFFRepresentationUsingCompressionFactor(c.method, 10, &error);
        ASSERT_FALSE(data.empty()) << c.method << ": " << error;
        std::string path = dir.filePath(QString("m%1.tiff").arg(c.method)).toStdString();
        writeFileAtomically(path, data);
        EXPECT_EQ(compressionOf(path), c.compression) << c.method;
        Ref<Bitmap> read = Bitmap::bitmapWithTIFFFile(path, &error);
        ASSERT_TRUE(read) << error;
        EXPECT_EQ(read->hasAlpha() && !read->isOpaque(), c.alpha) << c.method;
        // Premultiplying both sides wipes the colour under alpha 0, so the transparent top half of
        // the sample is compared by its transparency alone.
        QImage want = bitmap.image().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        EXPECT_LT(meanDifference(read->image().convertToFormat(QImage::Format_ARGB32_Premultiplied), want),
                  c.tolerance)
            << c.method;
    }
}

TEST(TIFFWriting, JPEGFactorTradesSizeForQuality) {
    Bitmap bitmap(sample(false));
    Bytes best = bitmap.TIFFRepresentationUsingCompressionFactor(6, 1);
    Bytes smallest = bitmap.TIFFRepresentationUsingCompressionFactor(6, 255);
    ASSERT_FALSE(best.empty());
    ASSERT_FALSE(smallest.empty());
    // A higher factor means stronger compression: 255 must give fewer bytes than 1.
    EXPECT_LT(smallest.size(), best.size());
    EXPECT_TRUE(Bitmap().TIFFRepresentationUsingCompressionFactor(5, 0).empty());
}

}  // namespace
}  // namespace kit
