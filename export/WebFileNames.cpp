#include "export/WebFileNames.h"

namespace pellum {

KIT_DEFINE_CLASS(WebFileNames, kit::Object, 0)

std::string WebFileNames::claim(const std::string& name) {
    if (taken_.insert(name).second) return name;
    auto dot = name.rfind('.');
    std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    std::string ext = dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
    for (int n = 2;; ++n) {
        std::string candidate = stem + "_" + std::to_string(n) + ext;
        if (taken_.insert(candidate).second) return candidate;
    }
}

}  // namespace pellum
