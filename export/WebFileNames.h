// WebFileNames: the file names one web export has handed out in one folder, so that no
// two pages or pictures overwrite each other.
#pragma once

#include <map>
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
    // The name a copy of the file takes: the one claimed for that file before, else a
    // new claim of the name.
    std::string claimForFile(const std::string& file, const std::string& name);
    // Keeps a name from being handed out ("TOC.html").
    void reserve(const std::string& name) { taken_.insert(name); }
    bool isTaken(const std::string& name) const { return taken_.count(name) != 0; }
    void clear() {
        taken_.clear();
        files_.clear();
    }

    // The names of the cell being made while a graphic writes its own HTML; null outside.
    static WebFileNames* current();
    class Current {
    public:
        explicit Current(WebFileNames* names);
        ~Current();
        Current(const Current&) = delete;
        Current& operator=(const Current&) = delete;

    private:
        WebFileNames* before_;
    };

private:
    std::set<std::string> taken_;
    std::map<std::string, std::string> files_;
};

}  // namespace pellum
