#include "platform/graphics/Bitmap.h"

#include "platform/graphics/BitmapImageRep.h"

namespace kit {

KIT_DEFINE_CLASS(Bitmap, Object, 0)

Bitmap::Bitmap(int w, int h, bool hasAlpha)
    : image_(std::max(w, 0), std::max(h, 0),
             hasAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32) {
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
    QImage im = image_.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < im.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(im.constScanLine(y));
        for (int x = 0; x < im.width(); ++x)
            if (qAlpha(row[x]) != 255) return false;
    }
    return true;
}

}  // namespace kit
