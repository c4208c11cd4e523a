#include "model/DefaultsAccess.h"

#include <cstdint>
#include <exception>
#include <limits>

#include "platform/foundation/UserDefaults.h"

namespace pellum {

namespace {
kit::UserDefaults& defaults() { return kit::UserDefaults::standardUserDefaults(); }
}  // namespace

int TBGetDefaultIntValue(std::string_view key) {
    std::int64_t v = defaults().integerForKey(key);
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

float TBGetDefaultFloatValue(std::string_view key) { return defaults().floatForKey(key); }

bool TBGetDefaultBoolValue(std::string_view key) { return defaults().boolForKey(key); }

std::string TBGetDefaultStringValue(std::string_view key) { return defaults().stringForKey(key); }

kit::Ref<kit::Color> TBGetDefaultColorValue(std::string_view key) {
    kit::Bytes data = defaults().dataForKey(key);
    if (!data.empty()) {
        try {
            kit::Ref<kit::Object> object = kit::Unarchiver::unarchiveObjectWithData(data);
            if (kit::Color* c = kit::cast<kit::Color>(object)) return kit::Ref<kit::Color>(c);
        } catch (const std::exception&) {
            // Not an archive of ours: reads as black.
        }
    }
    return kit::Color::black();
}

void TBWriteDefaultStringValue(std::string_view key, std::string_view value) {
    defaults().setStringForKey(std::string(value), key);
}

void TBWriteDefaultBoolValue(std::string_view key, bool flag) {
    defaults().setBoolForKey(flag, key);
}

void TBWriteDefaultIntValue(std::string_view key, int n) { defaults().setIntegerForKey(n, key); }

void TBWriteDefaultFloatValue(std::string_view key, float f) { defaults().setFloatForKey(f, key); }

void TBWriteDefaultColorValue(std::string_view key, const kit::Color* color) {
    defaults().setDataForKey(kit::Archiver::archivedDataWithRootObject(color), key);
}

}  // namespace pellum
