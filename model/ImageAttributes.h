// What an image graphic answers to the image panes: its picture's size, the source file
// of a linked picture, the kind of its last representation and, for a bitmap, the layout
// and compression of the representation shown on the screen.
#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Geometry.h"

namespace pellum {

// Compression codes as the panes name them (3 and 4 fax, 5 LZW, 6 JPEG, 32766 NeXT,
// 32773 PackBits, 32865 old JPEG; 1 none).
struct BitmapDescription {
    bool hasAlpha = false;
    int bitsPerPixel = 0, bytesPerRow = 0;
    int numberOfPlanes = 0, bytesPerPlane = 0, samplesPerPixel = 0;
    std::string colorSpaceName;
    int compression = 1;
    float factor = 0;
};

// libtiff's codes in the panes' codes: its 7 (JPEG) is 6 and its 6 (old JPEG) 32865.
inline int compressionFromTIFFTag(int libtiffCode) {
    if (libtiffCode == 7) return 6;
    if (libtiffCode == 6) return 32865;
    return libtiffCode;
}

class ImageAttributes {
public:
    virtual ~ImageAttributes() = default;
    virtual kit::Size imageSize() const = 0;
    // The source file of a linked picture; nothing for an embedded one.
    virtual std::optional<std::string> linkSourceFilename() const = 0;
    // The class name of the picture's last representation; empty without one.
    virtual std::string lastRepresentationClassName() const = 0;
    // The bitmap shown on the screen; nothing when the best representation is no bitmap.
    virtual std::optional<BitmapDescription> screenBitmap() const = 0;
};

}  // namespace pellum
