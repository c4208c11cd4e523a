// TIFF pictures read through libtiff: the cursor images and damaged files.
#include <gtest/gtest.h>

#include <QDir>
#include <filesystem>
#include <fstream>

#include "platform/graphics/Bitmap.h"

namespace kit {
namespace {

std::string image(const char* name) { return std::string(PELLUM_SOURCE_DIR) + "/resources/images/" + name; }

TEST(BitmapTiff, ReadsTheCursorPictures) {
    for (const char* name : {"cross.tiff", "pencil.tiff"}) {
        SCOPED_TRACE(name);
        std::string error;
        Ref<Bitmap> b = Bitmap::bitmapWithContentsOfFile(image(name), &error);
        // ASSERT leaves the whole test at the first unreadable picture, as b is dereferenced next.
        ASSERT_TRUE(b) << error;
        EXPECT_EQ(b->pixelsWide(), 16);
        EXPECT_EQ(b->pixelsHigh(), 16);
        // A cursor has drawn and transparent pixels.
        int opaque = 0, clear = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                int a = qAlpha(b->image().pixel(x, y));
                // A true comparison adds 1, so a pixel with alpha 128, say, is counted in neither
                // sum.
                opaque += a == 255;
                clear += a == 0;
            }
        EXPECT_GT(opaque, 0);
        EXPECT_GT(clear, 0);
    }
}

TEST(BitmapTiff, PicturesKeepTheirOrientation) {
    // The cross's arms meet around its hot spot (7, 7); the pencil's tip is at (0, 15).
    Ref<Bitmap> cross = Bitmap::bitmapWithContentsOfFile(image("cross.tiff"));
    Ref<Bitmap> pencil = Bitmap::bitmapWithContentsOfFile(image("pencil.tiff"));
    ASSERT_TRUE(cross && pencil);
    EXPECT_EQ(qAlpha(cross->image().pixel(7, 0)), 255);
    EXPECT_EQ(qAlpha(cross->image().pixel(0, 7)), 255);
    EXPECT_EQ(qAlpha(cross->image().pixel(7, 7)), 0);
    EXPECT_EQ(qAlpha(cross->image().pixel(15, 15)), 0);
    // QImage counts rows from the top, so the tip at (0, 15) is bottom left; a picture read upside
    // down would have it at (0, 0) and fail both checks.
    EXPECT_EQ(qAlpha(pencil->image().pixel(0, 15)), 255);
    EXPECT_EQ(qAlpha(pencil->image().pixel(0, 0)), 0);
}

TEST(BitmapTiff, DamagedOrMissingFilesAreRefusedWithAReason) {
    std::filesystem::path dir = std::filesystem::path(QDir::tempPath().toStdString()) / "bitmap-tiff-test";
    std::filesystem::create_directories(dir);
    // A TIFF header whose first directory lies far past the end of the file.
    std::string truncated("II*\0\xff\xff\x00\x00", 8);
    std::ifstream in(image("cross.tiff"), std::ios::binary);
    std::string whole((std::istreambuf_iterator<char>(in)), {});
    // The header-only bytes give, low byte first, a directory offset of 65535 in a file of 8
    // bytes; cut.tiff is the first 40 bytes of a real picture.
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {{"header-only.tiff", truncated}, {"cut.tiff", whole.substr(0, 40)}, {"empty.tiff", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = (dir / c.name).string();
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before it is read back.
        std::ofstream(path, std::ios::binary) << c.bytes;
        // Fresh for each case, so one file's message cannot pass for the next one's.
        std::string error;
        EXPECT_FALSE(Bitmap::bitmapWithContentsOfFile(path, &error));
        EXPECT_FALSE(error.empty());
    }
    std::string error;
    EXPECT_FALSE(Bitmap::bitmapWithTIFFFile((dir / "missing.tiff").string(), &error));
    EXPECT_FALSE(error.empty());
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kit
