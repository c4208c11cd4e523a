/*
 * Finds a bundle's shared object, opens it at most once and accepts it after its exported
 * functions answer for interface version and principal class. Calls to principalClass go through
 * load, which records the outcome in handle_, principal_, tried_ and error_. The class registry is
 * shared with the rest of the process, so load compares it before and after opening in order to
 * withdraw the classes of a rejected bundle.
 */
#include "platform/foundation/Bundle.h"

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace kit {

KIT_DEFINE_CLASS(Bundle, Object, 0)

Bundle::Bundle(std::string path) : path_(std::move(path)) {}
Bundle::~Bundle() = default;

std::string Bundle::executablePath() const {
    std::filesystem::path p(path_);
    // A trailing slash leaves the filename empty, so "/a/Foo.bundle/" steps back to
    // "/a/Foo.bundle" and still gives "/a/Foo.bundle/Foo.so".
    if (p.filename().empty()) p = p.parent_path();
    return (p / (p.stem().string() + ".so")).string();
}

bool Bundle::load() {
    if (handle_) return true;
    // A failed attempt is final for this object: later calls answer false and lastError keeps the
    // first reason.
    if (tried_) return false;
    tried_ = true;
    std::string exe = executablePath();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(exe, ec)) {
        error_ = "no shared object " + exe;
        return false;
    }
    // Must be taken before dlopen, since skip treats whatever is missing from this list as the
    // bundle's own.
    const std::vector<Class*> before = Class::allClasses();
    void* h = dlopen(exe.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char* e = dlerror();
        error_ = e ? e : "dlopen failed";
        return false;
    }
    // Its classes registered themselves while it loaded. A bundle that is not used stays
    // open (closing it would run its destructors and unmap code the process may still
    // reach), and its classes leave the registry, so that no lookup finds them.
    auto skip = [&](std::string reason) {
        error_ = std::move(reason);
        for (Class* c : Class::allClasses())
            if (std::find(before.begin(), before.end(), c) == before.end()) Class::unregisterClass(c);
        return false;
    };
    using VersionFn = int (*)();
    using ClassFn = Class* (*)();
    auto version = reinterpret_cast<VersionFn>(dlsym(h, "kitBundleInterfaceVersion"));
    auto principal = reinterpret_cast<ClassFn>(dlsym(h, "kitBundlePrincipalClass"));
    if (!version || !principal) return skip("no registration function in " + exe);
    int v = version();
    if (v != BundleInterfaceVersion)
        return skip("interface version " + std::to_string(v) + " of " + exe + " is not " +
                    std::to_string(BundleInterfaceVersion));
    Class* cls = principal();
    if (!cls) return skip("no principal class in " + exe);
    // Set after the last check, so isLoaded stays false for a bundle that was opened but rejected.
    handle_ = h;
    principal_ = cls;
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
