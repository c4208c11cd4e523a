// The LZW compression of the ".Z" format (the compress program's): the magic bytes 1F 9D,
// codes of 9 up to 16 bits in block mode, in memory.
#pragma once

#include <cstddef>
#include <string>

#include "platform/foundation/Archiver.h"

namespace kit {

// The bytes in the ".Z" format, codes of up to 16 bits.
Bytes lzwCompress(const Bytes& data);
// The bytes of ".Z" data; false with *error set when the data is not in the format, is
// damaged or would grow past the limit.
bool lzwDecompress(const Bytes& data, Bytes* out, std::size_t limit, std::string* error = nullptr);

}  // namespace kit
