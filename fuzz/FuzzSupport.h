// Shared by the fuzz targets: a headless application with private folders, reading
// that ends at an ArchiveError, and the freeing of object graphs that a damaged archive
// leaves in cycles. Each target defines fuzz::setUp and LLVMFuzzerTestOneInput.
#pragma once

#include <QApplication>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unordered_set>
#include <unistd.h>
#include <vector>

#include "platform/foundation/Archiver.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/Dictionary.h"
#include "platform/foundation/FileAccess.h"
#include "platform/foundation/List.h"

// Fontconfig keeps its configuration for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace fuzz {

// Fonts and images need an application; settings and pattern folders go to a folder of
// the run's own, so nothing a run reads or writes is the user's.
inline void startHeadless() {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static char tmpl[] = "/tmp/pellum-fuzz-XXXXXX";
    if (const char* home = mkdtemp(tmpl)) {
        setenv("XDG_CONFIG_HOME", (std::string(home) + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (std::string(home) + "/data").c_str(), 1);
        std::atexit([] {
            try {
                kit::removePath(tmpl);
            } catch (const kit::FileError&) {
            }
        });
    }
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    // Kept to the end: fonts cached in statics are released after it would be destroyed.
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

// Archives may hold cycles of owning references (an array inside itself); empty
// every container reached from the roots so that the graph is freed.
inline void breakCycles(const std::vector<kit::Ref<kit::Object>>& roots) {
    std::vector<kit::Ref<kit::Object>> todo(roots.begin(), roots.end());
    std::vector<kit::Ref<kit::Object>> containers;
    std::unordered_set<const kit::Object*> seen;
    while (!todo.empty()) {
        kit::Ref<kit::Object> o = todo.back();
        todo.pop_back();
        if (!o || !seen.insert(o.get()).second) continue;
        if (auto* a = kit::cast<kit::Array>(o)) {
            for (const auto& e : *a) todo.push_back(e);
            containers.push_back(o);
        } else if (auto* d = kit::cast<kit::Dictionary>(o)) {
            for (const auto& [k, v] : *d) todo.push_back(v);
            containers.push_back(o);
        } else if (auto* l = kit::cast<kit::List>(o)) {
            for (const auto& e : l->objects()) todo.push_back(e);
            containers.push_back(o);
        }
    }
    for (const auto& c : containers) {
        if (auto* a = kit::cast<kit::Array>(c)) a->removeAllObjects();
        else if (auto* d = kit::cast<kit::Dictionary>(c)) d->removeAllObjects();
        else if (auto* l = kit::cast<kit::List>(c)) {
            kit::List empty;
            *l = empty;
        }
    }
}

// What the target prepares once the application runs.
void setUp();

// Reads from the bytes with use(unarchiver); an ArchiveError ends it. Everything read,
// what a failed read left half made too, is freed afterwards.
template <class Use>
int readInput(const std::uint8_t* data, std::size_t size, Use use) {
    std::vector<kit::Ref<kit::Object>> objects;
    try {
        kit::Unarchiver u(data, size);
        try {
            use(u);
        } catch (const kit::ArchiveError&) {
        }
        objects = u.objectsRead();
    } catch (const kit::ArchiveError&) {
    }
    breakCycles(objects);
    return 0;
}

}  // namespace fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::startHeadless();
    fuzz::setUp();
    return 0;
}
