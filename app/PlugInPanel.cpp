/*
 * Finds plug-in bundles by name, loads them and returns the panel that their principal class
 * creates. plugInPanelNamed looks in a map of loaded bundles first and stores a new entry only
 * when the created object is a PlugInPanel. A failure is printed to stderr and ends in a beep and
 * a null result; as it is not stored, the next call tries again.
 */
#include "app/PlugInPanel.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>

#include "platform/appkit/Beep.h"
#include "platform/foundation/Bundle.h"

namespace pellum {

namespace {

std::string& testingFolder() {
    static std::string folder;
    return folder;
}

// Members are destroyed in reverse order, so when a load is given up the instance goes before the
// bundle its code came from. The panel pointer refers to the instance and owns nothing.
struct Loaded {
    kit::Ref<kit::Bundle> bundle;
    kit::Ref<kit::Object> instance;
    PlugInPanel* panel = nullptr;
};

std::map<std::string, Loaded>& loaded() {
    static auto* m = new std::map<std::string, Loaded>;  // kept for the process, as the code it holds
    return *m;
}

// Slashes and dots are refused, so the name stays a single folder entry when it is joined to the
// path.
bool isPlainName(const std::string& s) {
    if (s.empty() || s.size() > 64) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

}  // namespace

PlugInPanel::~PlugInPanel() = default;

void setBundlesFolderForTesting(const std::string& folder) { testingFolder() = folder; }

std::string bundlesFolder() {
    if (!testingFolder().empty()) return testingFolder();
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    // A program at /usr/bin/pellum gives /usr/lib/pellum/Bundles.
    return (exe.parent_path() / ".." / "lib" / "pellum" / "Bundles").lexically_normal().string();
}

std::string pathForInstalledBundle(const std::string& name) {
    if (!isPlainName(name)) return {};
    std::string folder = bundlesFolder();
    if (folder.empty()) return {};
    std::string path = folder + "/" + name + ".bundle";
    std::error_code ec;
    return std::filesystem::is_directory(path, ec) ? path : std::string();
}

PlugInPanel* plugInPanelNamed(const std::string& name) {
    auto it = loaded().find(name);
    if (it != loaded().end()) return it->second.panel;
    // The page browser's texts name it in lower case.
    const std::string logName = name == "Pagewalk" ? "pagewalk" : name;
    std::string path = pathForInstalledBundle(name);
    Loaded l;
    if (path.empty()) {
        std::fprintf(stderr, "Couldn't find %s bundle!\n", logName.c_str());
    } else {
        l.bundle = kit::make<kit::Bundle>(path);
        kit::Class* cls = l.bundle->principalClass();
        if (!cls) {
            std::fprintf(stderr, "Can't Load %s!\n", path.c_str());
            if (!l.bundle->lastError().empty()) std::fprintf(stderr, "%s\n", l.bundle->lastError().c_str());
        } else {
            l.instance = cls->create();
            l.panel = dynamic_cast<PlugInPanel*>(l.instance.get());
        }
    }
    if (!l.panel) {
        std::fprintf(stderr, "Couldn't load %s!\n", logName.c_str());
        kit::beep();
        return nullptr;
    }
    PlugInPanel* panel = l.panel;
    // The map's reference keeps the instance alive behind the plain pointer that callers receive.
    loaded()[name] = std::move(l);
    return panel;
}

}  // namespace pellum
