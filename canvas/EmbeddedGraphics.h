// The block of the program's own graphics data that EPS output carries in comment lines
// after its header comments: the archive compressed (".Z" LZW), in base 85, 72 characters
// a line, with a byte count and three checksums in the trailer line.
#pragma once

#include <cstddef>
#include <string>

#include "platform/foundation/Archiver.h"

namespace pellum {

// Archives larger than this are not read back from a block.
constexpr std::size_t kEmbeddedArchiveLimit = std::size_t(64) << 20;

// The block's text for data already compressed, and the compressed data of a block.
std::string encodeEmbeddedData(const kit::Bytes& packed);
bool decodeEmbeddedData(const kit::Bytes& input, kit::Bytes* packed);

// The block's text for the archive's bytes.
std::string encodeEmbedded(const kit::Bytes& archive);
// The archive of the first block in the input; false when there is none, or it is
// damaged, its counts or checksums are wrong, or it would grow past the limit.
bool decodeEmbedded(const kit::Bytes& input, kit::Bytes* archive, std::size_t limit = kEmbeddedArchiveLimit);

}  // namespace pellum
