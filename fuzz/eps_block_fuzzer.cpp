// Reads arbitrary bytes as a file with an embedded graphics block, or as ".Z" data. Whatever
// is read back encodes and decodes to itself, and never grows past the limit.
#include <cstddef>
#include <cstdint>
#include <string>

#include "canvas/EmbeddedGraphics.h"
#include "platform/foundation/LZW.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const kit::Bytes input(data + 1, data + size);
    constexpr std::size_t kLimit = std::size_t(1) << 20;
    kit::Bytes out;
    if (data[0] & 1) {
        kit::Bytes packed;
        if (pellum::decodeEmbeddedData(input, &packed)) {
            kit::Bytes again;
            std::string block = pellum::encodeEmbeddedData(packed);
            if (!pellum::decodeEmbeddedData(kit::Bytes(block.begin(), block.end()), &again) || again != packed)
                __builtin_trap();
        }
        pellum::decodeEmbedded(input, &out, kLimit);
    } else if (kit::lzwDecompress(input, &out, kLimit)) {
        if (out.size() > kLimit) __builtin_trap();
        kit::Bytes again;
        if (!kit::lzwDecompress(kit::lzwCompress(out), &again, kLimit) || again != out) __builtin_trap();
    }
    if (out.size() > kLimit) __builtin_trap();
    return 0;
}
