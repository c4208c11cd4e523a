/*
 * Finds the resource folder once and builds paths inside it.
 */
#include "platform/foundation/Resources.h"

#include <filesystem>
#include <system_error>

namespace kit {

namespace {

std::string findResourcePath() {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // A program at /usr/bin/app gives /usr/share/pellum.
        fs::path installed = (exe.parent_path() / ".." / "share" / "pellum").lexically_normal();
        // With ec given, a missing folder answers false instead of throwing.
        if (fs::is_directory(installed, ec)) return installed.string();
    }
#ifdef PELLUM_SOURCE_DIR
    return (fs::path(PELLUM_SOURCE_DIR) / "resources").lexically_normal().string();
#else
    return "resources";
#endif
}

}  // namespace

const std::string& resourcePath() {
    static const std::string path = findResourcePath();
    return path;
}

std::string resourcePath(std::string_view relative) {
    // Leading slashes are dropped, so with the folder "resources" both "a" and "/a" give
    // "resources/a".
    std::string p = resourcePath();
    while (!relative.empty() && relative.front() == '/') relative.remove_prefix(1);
    if (relative.empty()) return p;
    if (p.empty() || p.back() != '/') p += '/';
    p += relative;
    return p;
}

}  // namespace kit
