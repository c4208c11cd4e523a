// Reads arbitrary bytes as the archive of a document package ("document.pellum"):
// every input ends in a document or a clear error, never a crash or a hang.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "app/DocumentPackage.h"

void fuzz::setUp() {}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::readInput(data, size, [](kit::Unarchiver& coder) {
        try {
            pellum::DocumentContents doc = pellum::decodeDocument(coder);
            (void)doc;
        } catch (const std::exception&) {
        }
    });
}
