// Decodes objects from arbitrary bytes until the end or an ArchiveError.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"

void fuzz::setUp() {}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::readInput([&](std::vector<kit::Ref<kit::Object>>& roots) {
        kit::Unarchiver u(data, size);
        while (!u.atEnd()) roots.push_back(u.decodeObject());
    });
}
