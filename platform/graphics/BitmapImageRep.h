// A bitmap representation: TIFF through libtiff, JPEG through libjpeg, GIF through giflib,
// PNG and the rest through Qt's readers. The encoded bytes are kept and archived.
#pragma once

#include <vector>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/ImageRep.h"

namespace kit {

class BitmapImageRep : public ImageRep {
    KIT_CLASS(BitmapImageRep)
public:
    BitmapImageRep() = default;
    explicit BitmapImageRep(Ref<Bitmap> bitmap, std::string fileKind = {});

    // Decodes the first picture of the bytes; null with *error set when they are not a
    // picture that can be read or its size is impossible.
    static Ref<BitmapImageRep> imageRepWithData(const Bytes& data, std::string* error);
    static Ref<BitmapImageRep> imageRepWithContentsOfFile(const std::string& path, std::string* error);
    // The single decoders, on bytes in memory.
    static Ref<Bitmap> decodeTIFF(const Bytes& data, std::string* error);
    static Ref<Bitmap> decodeJPEG(const Bytes& data, std::string* error);
    static Ref<Bitmap> decodeGIF(const Bytes& data, std::string* error);
    static bool isTIFF(const Bytes& data);
    static bool isJPEG(const Bytes& data);
    static bool isGIF(const Bytes& data);

    Bitmap* bitmap() const { return bitmap_.get(); }
    // The kind of file the picture was decoded from ("TIFF", "JPEG", "GIF", "PNG", ...);
    // empty when it was not read from one (drawn, or read back from an archive).
    const std::string& fileKind() const { return fileKind_; }
    int pixelsWide() const override { return bitmap_ ? bitmap_->pixelsWide() : 0; }
    int pixelsHigh() const override { return bitmap_ ? bitmap_->pixelsHigh() : 0; }
    bool hasAlpha() const override { return bitmap_ && bitmap_->hasAlpha(); }
    bool isOpaque() const override;
    bool drawInRect(const Rect& r) override;

    void encodeWithCoder(Archiver& coder) const override;
    void initWithCoder(Unarchiver& coder) override;

private:
    Ref<Bitmap> bitmap_;
    std::string fileKind_;
    mutable int opaque_ = -1;
};

}  // namespace kit
