/*
 * Builds bitmaps from sizes, QImages or files and answers questions about their pixels. File
 * reading is left to BitmapImageRep: one loader accepts what that class can decode, the other
 * first insists on a TIFF signature. The pixel scans rely on the image format, so a change of
 * format in image_ changes which path they take.
 */
#include "platform/graphics/Bitmap.h"

#include "platform/graphics/BitmapImageRep.h"

#include <algorithm>

namespace kit {

KIT_DEFINE_CLASS(Bitmap, Object, 0)

Bitmap::Bitmap(int w, int h, bool hasAlpha)
    : image_(std::max(w, 0), std::max(h, 0),
             hasAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32) {
    // Negative sides were raised to 0 above, which gives a null image; filling that does nothing.
    image_.fill(hasAlpha ? Qt::transparent : Qt::white);
}

Bitmap::Bitmap(QImage image) : image_(std::move(image)) {}

Ref<Bitmap> Bitmap::bitmapWithImage(QImage image) { return make<Bitmap>(std::move(image)); }

Ref<Bitmap> Bitmap::bitmapWithTIFFFile(const std::string& path, std::string* error) {
    std::optional<Bytes> data = readImageFile(path, error);
    if (!data) return nullptr;
    if (!BitmapImageRep::isTIFF(*data)) {
        if (error) *error = "not a TIFF file: " + path;
        return nullptr;
    }
    return BitmapImageRep::decodeTIFF(*data, error);
}

Ref<Bitmap> Bitmap::bitmapWithContentsOfFile(const std::string& path, std::string* error) {
    Ref<BitmapImageRep> rep = BitmapImageRep::imageRepWithContentsOfFile(path, error);
    return rep ? Ref<Bitmap>(rep->bitmap()) : nullptr;
}

bool Bitmap::isOpaque() const {
    if (!image_.hasAlphaChannel()) return true;
    // Converting gives one layout with 8-bit alpha on top, so qAlpha works whatever format is
    // stored.
    QImage im = image_.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < im.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(im.constScanLine(y));
        for (int x = 0; x < im.width(); ++x)
            if (qAlpha(row[x]) != 255) return false;
    }
    return true;
}

bool Bitmap::isGray() const { return image_.isGrayscale(); }

std::vector<Bitmap::Part> Bitmap::paintedParts() const {
    std::vector<Part> parts;
    // The scan below takes a pixel of all zero bits as unpainted, which holds for premultiplied
    // colour. Other formats are answered as one part covering the whole picture.
    if (image_.format() != QImage::Format_ARGB32_Premultiplied) {
        if (!image_.isNull()) parts.push_back({0, 0, image_.width(), image_.height()});
        return parts;
    }
    constexpr int kTile = 32;
    const int W = image_.width(), H = image_.height();
    for (int ty = 0; ty < H; ty += kTile) {
        // Edge tiles shrink to fit: a picture 100 wide has tiles at 0, 32, 64 and 96, the last 4
        // wide. If those at 32 and 64 are painted, the row gives the single part x 32, width 64.
        const int th = std::min(kTile, H - ty);
        int runStart = -1;
        for (int tx = 0; tx < W; tx += kTile) {
            const int tw = std::min(kTile, W - tx);
            bool painted = false;
            for (int y = ty; y < ty + th && !painted; ++y) {
                const quint32* row = reinterpret_cast<const quint32*>(image_.constScanLine(y)) + tx;
                for (int x = 0; x < tw; ++x)
                    if (row[x]) {
                        painted = true;
                        break;
                    }
            }
            if (painted && runStart < 0) runStart = tx;
            if (!painted && runStart >= 0) {
                parts.push_back({runStart, ty, tx - runStart, th});
                runStart = -1;
            }
        }
        // A run that reaches the right edge has no empty tile to close it.
        if (runStart >= 0) parts.push_back({runStart, ty, W - runStart, th});
    }
    return parts;
}

}  // namespace kit
