// Decodes arbitrary bytes as a bitmap picture (TIFF, JPEG, GIF and the formats Qt reads).
#include <cstddef>
#include <cstdint>
#include <string>

#include <QGuiApplication>

#include "platform/graphics/BitmapImageRep.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kit::Bytes bytes(data, data + size);
    std::string error;
    kit::Ref<kit::BitmapImageRep> rep = kit::BitmapImageRep::imageRepWithData(bytes, &error);
    if (rep && !kit::isAcceptableImageSize(std::uint64_t(rep->pixelsWide()), std::uint64_t(rep->pixelsHigh())))
        __builtin_trap();
    return 0;
}
