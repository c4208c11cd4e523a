/*
 * Hands out names that differ within one set by counting up a suffix on a clash, remembers which
 * source file got which name, and holds a scoped pointer to the set in use.
 */
#include "export/WebFileNames.h"

namespace pellum {

KIT_DEFINE_CLASS(WebFileNames, kit::Object, 0)

std::string WebFileNames::claim(const std::string& name) {
    if (taken_.insert(name).second) return name;
    // With "a.b.html" taken, the last dot splits it and "a.b_2.html" is tried first; ".css" has no
    // stem, so it becomes ".css_2".
    auto dot = name.rfind('.');
    std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    std::string ext = dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
    for (int n = 2;; ++n) {
        std::string candidate = stem + "_" + std::to_string(n) + ext;
        if (taken_.insert(candidate).second) return candidate;
    }
}

std::string WebFileNames::claimForFile(const std::string& file, const std::string& name) {
    auto it = files_.find(file);
    if (it != files_.end()) return it->second;
    return files_[file] = claim(name);
}

namespace {
WebFileNames* currentNames = nullptr;
}

WebFileNames* WebFileNames::current() { return currentNames; }
// Each scope restores what it found, so nested ones must end in reverse order.
WebFileNames::Current::Current(WebFileNames* names) : before_(currentNames) { currentNames = names; }
WebFileNames::Current::~Current() { currentNames = before_; }

}  // namespace pellum
