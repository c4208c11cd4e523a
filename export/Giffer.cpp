/*
 * Turns bitmaps and TIFF files into GIF files and runs helper programs. The file conversions go
 * through gifData, which flattens transparency, reduces the picture to a palette and encodes it.
 * Failures come back as false or -1, with a text in error_ in most cases, and size_ holds the size
 * of the last TIFF read.
 */
#include "export/Giffer.h"

#include <QPainter>
#include <cstdio>

#include "platform/foundation/FileAccess.h"
#include "platform/foundation/Task.h"
#include "platform/graphics/IndexedPicture.h"

namespace pellum {

KIT_DEFINE_CLASS(Giffer, kit::Object, 0)

kit::Bytes gifData(const kit::Bitmap& bitmap, bool alpha, std::string* error) {
    if (bitmap.isNull() || bitmap.pixelsWide() <= 0 || bitmap.pixelsHigh() <= 0) {
        if (error) *error = "the picture has no area";
        return {};
    }
    QImage flat;
    if (!bitmap.hasAlpha()) {
        flat = bitmap.image();
    } else {
        // Transparent pixels need a solid ground: the key colour if the GIF is to be transparent,
        // white if not. Partly transparent pixels are blended with that ground.
        flat = QImage(bitmap.image().size(), QImage::Format_RGB32);
        flat.fill(alpha ? QColor::fromRgb(kGIFTransparentColor) : QColor(Qt::white));
        QPainter painter(&flat);
        painter.drawImage(0, 0, bitmap.image());
    }
    // The palette has at most 256 colours, the limit of a GIF; the key colour is passed only when
    // transparency is wanted.
    kit::IndexedPicture indexed =
        kit::medianCut(flat, 256, alpha ? std::optional<QRgb>(kGIFTransparentColor) : std::nullopt);
    return kit::encodeGIF(indexed, error);
}

Giffer* Giffer::shared() {
    static kit::Ref<Giffer> converter = kit::make<Giffer>();
    return converter.get();
}

bool Giffer::convertBitmapToGifFileWithAlpha(const kit::Bitmap& bitmap, const std::string& gifPath, bool alpha) {
    error_.clear();
    kit::Bytes data = gifData(bitmap, alpha, &error_);
    // Empty data is the sign of failure, and gifData has been given error_ for the reason.
    if (data.empty()) return false;
    try {
        kit::writeFileAtomically(gifPath, data);
    } catch (const kit::FileError& e) {
        error_ = "can't open " + gifPath + " (" + e.reason() + ")";
        std::fprintf(stderr, "%s\n", error_.c_str());
        return false;
    }
    return true;
}

bool Giffer::convertTiffToGifFileWidthHeightWithAlpha(const std::string& tiffPath, const std::string& gifPath,
                                                       float* width, float* height, bool alpha) {
    // Cleared first, so a file that cannot be read leaves no size from an earlier call.
    size_ = kit::Size();
    error_.clear();
    kit::Ref<kit::Bitmap> bitmap = kit::Bitmap::bitmapWithTIFFFile(tiffPath, &error_);
    if (!bitmap) {
        std::fprintf(stderr, "%s: %s\n", tiffPath.c_str(), error_.c_str());
        return false;
    }
    size_ = kit::Size(float(bitmap->pixelsWide()), float(bitmap->pixelsHigh()));
    if (size_.width <= 0 || size_.height <= 0) return false;
    if (!convertBitmapToGifFileWithAlpha(*bitmap, gifPath, alpha)) return false;
    // The size is handed out only if both pointers are given; one alone is ignored.
    if (width && height) {
        *width = size_.width;
        *height = size_.height;
    }
    return true;
}

// Answers the program's own exit status, or -1 if it did not run to a normal end or its output
// could not be written. Output is saved even when the status is not zero.
int Giffer::launchProgramWithArgsTo(const std::string& program, const std::vector<std::string>& arguments,
                                    const std::string* outputPath) {
    kit::Task task(program, arguments);
    if (!task.run(-1) || !task.exitedNormally()) {
        error_ = task.error();
        return -1;
    }
    if (outputPath) {
        const std::string& out = task.standardOutput();
        try {
            kit::writeFileAtomically(*outputPath, kit::Bytes(out.begin(), out.end()));
        } catch (const kit::FileError& e) {
            error_ = e.what();
            return -1;
        }
    }
    return task.terminationStatus();
}

}  // namespace pellum
