#include "platform/foundation/Bundle.h"

#include <dlfcn.h>

#include <filesystem>

namespace kit {

KIT_DEFINE_CLASS(Bundle, Object, 0)

Bundle::Bundle(std::string path) : path_(std::move(path)) {}
Bundle::~Bundle() = default;

std::string Bundle::executablePath() const {
    std::filesystem::path p(path_);
    if (p.filename().empty()) p = p.parent_path();
    return (p / (p.stem().string() + ".so")).string();
}

bool Bundle::load() {
    if (handle_) return true;
    if (tried_) return false;
    tried_ = true;
    std::string exe = executablePath();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(exe, ec)) {
        error_ = "no shared object " + exe;
        return false;
    }
    void* h = dlopen(exe.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char* e = dlerror();
        error_ = e ? e : "dlopen failed";
        return false;
    }
    using VersionFn = int (*)();
    using ClassFn = Class* (*)();
    auto version = reinterpret_cast<VersionFn>(dlsym(h, "kitBundleInterfaceVersion"));
    auto principal = reinterpret_cast<ClassFn>(dlsym(h, "kitBundlePrincipalClass"));
    if (!version || !principal) {
        error_ = "no registration function in " + exe;
        dlclose(h);
        return false;
    }
    int v = version();
    if (v != BundleInterfaceVersion) {
        error_ = "interface version " + std::to_string(v) + " of " + exe + " is not " +
                 std::to_string(BundleInterfaceVersion);
        // Its classes registered themselves while it loaded; it stays open so that the
        // registry keeps no dangling entries.
        return false;
    }
    handle_ = h;
    principal_ = principal();
    return true;
}

Class* Bundle::principalClass() {
    if (!load()) return nullptr;
    return principal_;
}

std::string Bundle::pathForResourceOfType(const std::string& name, const std::string& type) const {
    std::filesystem::path p = std::filesystem::path(path_) / "Resources" / (type.empty() ? name : name + "." + type);
    std::error_code ec;
    return std::filesystem::exists(p, ec) ? p.string() : std::string();
}

}  // namespace kit
