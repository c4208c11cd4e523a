// Decodes objects from arbitrary bytes until the end or an ArchiveError.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"

void fuzz::setUp() {}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::readInput(data, size, [](kit::Unarchiver& u) {
        while (!u.atEnd()) u.decodeObject();
    });
}
