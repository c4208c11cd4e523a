// Reads the header of arbitrary bytes as an EPS file: binary header offsets and the
// bounding-box comments.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/graphics/EPSImageRep.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kit::EPSHeader header;
    std::string error;
    if (kit::EPSImageRep::parseHeader(data, size, &header, &error)) {
        // The PostScript section lies inside the data and the box is sane.
        if (header.psOffset + header.psLength > size) __builtin_trap();
        if (header.hasBoundingBox && !(header.boundingBox.size.width > 0 && header.boundingBox.size.height > 0))
            __builtin_trap();
    }
    return 0;
}
