#include "platform/graphics/Bitmap.h"

#include <QImageReader>
#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <algorithm>
#include <vector>

#include <tiffio.h>

namespace kit {

KIT_DEFINE_CLASS(Bitmap, Object, 0)

Bitmap::Bitmap(int w, int h, bool hasAlpha)
    : image_(std::max(w, 0), std::max(h, 0),
             hasAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32) {
    image_.fill(hasAlpha ? Qt::transparent : Qt::white);
}

Bitmap::Bitmap(QImage image) : image_(std::move(image)) {}

Ref<Bitmap> Bitmap::bitmapWithImage(QImage image) { return make<Bitmap>(std::move(image)); }

namespace {

bool looksLikeTIFF(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char magic[4] = {};
    if (!in.read(magic, 4)) return false;
    return (magic[0] == 'I' && magic[1] == 'I' && (magic[2] == 42 || magic[2] == 43) && magic[3] == 0) ||
           (magic[0] == 'M' && magic[1] == 'M' && magic[2] == 0 && (magic[3] == 42 || magic[3] == 43));
}

// Keeps libtiff's first complaint for the caller instead of printing it.
int keepTIFFMessage(TIFF*, void* user, const char* module, const char* fmt, va_list ap) {
    auto* message = static_cast<std::string*>(user);
    if (!message->empty()) return 1;
    char text[512];
    std::vsnprintf(text, sizeof text, fmt, ap);
    *message = module ? std::string(module) + ": " + text : std::string(text);
    return 1;
}

int ignoreTIFFMessage(TIFF*, void*, const char*, const char*, va_list) { return 1; }

}  // namespace

Ref<Bitmap> Bitmap::bitmapWithTIFFFile(const std::string& path, std::string* error) {
    std::string message;
    auto fail = [&](const std::string& why) -> Ref<Bitmap> {
        if (error) *error = message.empty() ? why : why + " (" + message + ")";
        return nullptr;
    };
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, keepTIFFMessage, &message);
    TIFFOpenOptionsSetWarningHandlerExtR(options, ignoreTIFFMessage, nullptr);
    TIFF* tif = TIFFOpenExt(path.c_str(), "r", options);
    TIFFOpenOptionsFree(options);
    if (!tif) return fail("Cannot open TIFF file " + path);
    std::uint32_t w = 0, h = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    constexpr std::uint64_t maxPixels = 1ull << 28;  // 256 megapixels
    if (w == 0 || h == 0 || w > 65535 || h > 65535 || std::uint64_t(w) * h > maxPixels) {
        TIFFClose(tif);
        return fail("Unsupported TIFF image size in " + path);
    }
    std::vector<std::uint32_t> raster(std::size_t(w) * h);
    int ok = TIFFReadRGBAImageOriented(tif, w, h, raster.data(), ORIENTATION_TOPLEFT, 0);
    TIFFClose(tif);
    if (!ok) return fail("Cannot decode TIFF file " + path);
    // libtiff answers premultiplied RGBA, as the premultiplied QImage format holds it.
    QImage img(int(w), int(h), QImage::Format_ARGB32_Premultiplied);
    for (std::uint32_t y = 0; y < h; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(int(y)));
        const std::uint32_t* src = raster.data() + std::size_t(y) * w;
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint32_t p = src[x];
            int a = int(TIFFGetA(p));
            row[x] = qRgba(std::min(int(TIFFGetR(p)), a), std::min(int(TIFFGetG(p)), a), std::min(int(TIFFGetB(p)), a), a);
        }
    }
    return make<Bitmap>(std::move(img));
}

Ref<Bitmap> Bitmap::bitmapWithContentsOfFile(const std::string& path, std::string* error) {
    if (looksLikeTIFF(path)) return bitmapWithTIFFFile(path, error);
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
