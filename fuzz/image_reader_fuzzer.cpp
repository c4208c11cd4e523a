// Decodes arbitrary bytes as a bitmap picture (TIFF, JPEG, GIF and the formats Qt reads);
// a small picture that decodes is written again as JPEG and as GIF.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "export/Giffer.h"
#include "export/Jpegger.h"
#include "platform/graphics/BitmapImageRep.h"

void fuzz::setUp() {}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kit::Bytes bytes(data, data + size);
    std::string error;
    kit::Ref<kit::BitmapImageRep> rep = kit::BitmapImageRep::imageRepWithData(bytes, &error);
    if (rep && !kit::isAcceptableImageSize(std::uint64_t(rep->pixelsWide()), std::uint64_t(rep->pixelsHigh())))
        __builtin_trap();
    if (rep && rep->bitmap() && std::uint64_t(rep->pixelsWide()) * std::uint64_t(rep->pixelsHigh()) <= 64 * 64) {
        kit::Bytes jpeg = pellum::jpegData(*rep->bitmap(), 75, &error);
        if (!jpeg.empty() && !kit::BitmapImageRep::decodeJPEG(jpeg, &error)) __builtin_trap();
        kit::Bytes gif = pellum::gifData(*rep->bitmap(), size % 2 == 0, &error);
        if (!gif.empty() && !kit::BitmapImageRep::decodeGIF(gif, &error)) __builtin_trap();
    }
    return 0;
}
