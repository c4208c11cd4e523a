// Bitmaps for image drawing and offscreen rendering; a QImage underneath.
#pragma once

#include <QImage>
#include <string>
#include <vector>

#include "platform/foundation/Archiver.h"
#include "platform/foundation/Object.h"

namespace kit {

class Bitmap : public Object {
    KIT_CLASS(Bitmap)
public:
    Bitmap() = default;
    // A transparent (alpha) or white (opaque) bitmap of w by h pixels.
    Bitmap(int pixelsWide, int pixelsHigh, bool hasAlpha = true);
    explicit Bitmap(QImage image);

    static Ref<Bitmap> bitmapWithImage(QImage image);
    // Reads a picture file (as BitmapImageRep does); null with *error set when it cannot
    // be read.
    static Ref<Bitmap> bitmapWithContentsOfFile(const std::string& path, std::string* error = nullptr);
    // Reads the first image of a TIFF file (any layout libtiff decodes to RGBA); null with
    // *error set when the file is not a readable TIFF.
    static Ref<Bitmap> bitmapWithTIFFFile(const std::string& path, std::string* error = nullptr);

    int pixelsWide() const { return image_.width(); }
    int pixelsHigh() const { return image_.height(); }
    bool hasAlpha() const { return image_.hasAlphaChannel(); }
    bool isNull() const { return image_.isNull(); }
    // True when every pixel is fully opaque.
    bool isOpaque() const;
    // Gray: a gray format, or a picture whose every pixel has equal red, green and blue.
    bool isGray() const;
    // Samples per pixel as writers and panes count them: 1 gray or 3 colour, one more
    // with alpha.
    int samplesPerPixel() const { return (isGray() ? 1 : 3) + (hasAlpha() ? 1 : 0); }
    // The pixel rectangles (y down) that hold any paint: runs of 32 by 32 tiles in rows,
    // fully transparent tiles left out. A premultiplied image only.
    struct Part {
        int x, y, w, h;
    };
    std::vector<Part> paintedParts() const;

    // The bitmap as a TIFF file, written by libtiff. The method is the stored setting:
    // 1 none, 5 LZW, 6 JPEG (libtiff's new-style JPEG, the alpha dropped onto white, quality
    // from the factor: 1 is best, 255 smallest), 32773 PackBits; any other is written
    // uncompressed. Empty with *error set when libtiff fails.
    Bytes TIFFRepresentationUsingCompressionFactor(int method, float factor, std::string* error = nullptr) const;

    QImage& image() { return image_; }
    const QImage& image() const { return image_; }

private:
    QImage image_;
};

}  // namespace kit
