// WebFileNames: the file names one web export has handed out in one folder, so that no
// two pages or pictures overwrite each other.
#pragma once

#include <set>
#include <string>

#include "platform/foundation/Object.h"

namespace pellum {

class WebFileNames : public kit::Object {
    KIT_CLASS(WebFileNames)
public:
    // The name, or on a clash the name with "_2", "_3", ... before its extension; the
    // answer is taken from then on.
    std::string claim(const std::string& name);
    // Keeps a name from being handed out ("TOC.html").
    void reserve(const std::string& name) { taken_.insert(name); }
    bool isTaken(const std::string& name) const { return taken_.count(name) != 0; }
    void clear() { taken_.clear(); }

private:
    std::set<std::string> taken_;
};

}  // namespace pellum
