// One representation of a picture (a bitmap, EPS data, ...), drawn into a rectangle of the
// current context. Also the one place where picture files are read from disk.
#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Archiver.h"
#include "platform/foundation/Geometry.h"

namespace kit {

class PSContext;

// Largest picture a reader decodes (pixels and each side) and largest picture file.
inline constexpr std::uint64_t kMaxImagePixels = 1ull << 26;  // 64 megapixels
inline constexpr std::uint32_t kMaxImageSide = 32768;
inline constexpr std::size_t kMaxImageFileBytes = std::size_t(256) << 20;

// True when w x h is a size a reader may allocate.
bool isAcceptableImageSize(std::uint64_t w, std::uint64_t h);

// Reads a whole picture file: only regular files, at most kMaxImageFileBytes. Null with
// *error set otherwise.
std::optional<Bytes> readImageFile(const std::string& path, std::string* error);

class ImageRep : public Object, public Coding {
    KIT_CLASS(ImageRep)
public:
    // The natural size in points.
    Size size() const { return size_; }
    void setSize(Size s) { size_ = s; }
    virtual int pixelsWide() const { return int(size_.width); }
    virtual int pixelsHigh() const { return int(size_.height); }
    virtual bool hasAlpha() const { return true; }
    virtual bool isOpaque() const { return false; }
    // A rendering kept by an image, not a source of the picture.
    virtual bool isCachedRep() const { return false; }
    // Draws the picture to fill r (user space of the current context); false when it
    // could not, with lastError() telling why.
    virtual bool drawInRect(const Rect& r) = 0;
    // The EPS data of the picture; none for other kinds.
    virtual std::optional<Bytes> EPSRepresentation() const { return std::nullopt; }
    const std::string& lastError() const { return error_; }

    void encodeWithCoder(Archiver& coder) const override;
    void initWithCoder(Unarchiver& coder) override;

protected:
    Size size_;
    mutable std::string error_;
};

}  // namespace kit
