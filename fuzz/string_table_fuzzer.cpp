// Reads arbitrary text as a string table: every input gives a table (damaged lines are
// skipped), and every entry it gives is found again by its key.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "FuzzSupport.h"
#include "platform/foundation/Localized.h"

void fuzz::setUp() {}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const kit::StringTable table = kit::parseStringTable(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz");
    for (const auto& [key, value] : table)
        if (table.find(key) == table.end() || value.size() > size) std::abort();
    return 0;
}
