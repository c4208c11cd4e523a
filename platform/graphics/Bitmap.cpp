#include "platform/graphics/Bitmap.h"

#include <QImageReader>

namespace kit {

KIT_DEFINE_CLASS(Bitmap, Object, 0)

Bitmap::Bitmap(int w, int h, bool hasAlpha)
    : image_(std::max(w, 0), std::max(h, 0),
             hasAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32) {
    image_.fill(hasAlpha ? Qt::transparent : Qt::white);
}

Bitmap::Bitmap(QImage image) : image_(std::move(image)) {}

Ref<Bitmap> Bitmap::bitmapWithImage(QImage image) { return make<Bitmap>(std::move(image)); }

Ref<Bitmap> Bitmap::bitmapWithContentsOfFile(const std::string& path, std::string* error) {
    QImageReader reader(QString::fromStdString(path));
    QImage img = reader.read();
    if (img.isNull()) {
        if (error) *error = reader.errorString().toStdString();
        return nullptr;
    }
    return make<Bitmap>(std::move(img));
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
