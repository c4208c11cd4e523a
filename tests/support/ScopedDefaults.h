// Sets user defaults for a test and takes them away afterwards.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/UserDefaults.h"

namespace pellum {

// Writes the given values to the standard user defaults while it lives, noting each key so that
// the destructor can remove it.
class ScopedDefaults {
public:
    ScopedDefaults(std::initializer_list<std::pair<std::string, kit::UserDefaults::Value>> values) {
        auto& d = kit::UserDefaults::standardUserDefaults();
        for (const auto& [k, v] : values) {
            keys_.push_back(k);
            d.setObjectForKey(v, k);
        }
    }
    ~ScopedDefaults() {
        auto& d = kit::UserDefaults::standardUserDefaults();
        // Keys are removed, not set back to an earlier value, so it suits keys that are otherwise
        // unset.
        for (const auto& k : keys_) d.removeObjectForKey(k);
    }

private:
    std::vector<std::string> keys_;
};

}  // namespace pellum
