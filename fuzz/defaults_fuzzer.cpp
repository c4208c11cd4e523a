// Reads arbitrary bytes as the defaults file: every input gives values or a clear
// error, and values that were read are written back to a file that reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "platform/foundation/UserDefaults.h"

void fuzz::setUp() {}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const std::string written = kit::UserDefaults::serialize(kit::UserDefaults::parse(text));
        if (kit::UserDefaults::serialize(kit::UserDefaults::parse(written)) != written) std::abort();
    } catch (const std::runtime_error&) {
    }
    return 0;
}
