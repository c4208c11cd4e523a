// Bundle: a folder "<Name>.bundle" holding the shared object "<Name>.so" (and its
// resources). Loading opens the shared object with dlopen and asks its exported
// registration functions for the interface version and the principal class; a bundle
// built against another interface version is not used.
#pragma once

#include <string>

#include "platform/foundation/Object.h"

namespace kit {

// The interface version of this build; bundles must answer the same.
constexpr int BundleInterfaceVersion = 1;

class Bundle : public Object {
    KIT_CLASS(Bundle)
public:
    Bundle() = default;
    explicit Bundle(std::string path);
    ~Bundle() override;  // the shared object stays loaded for the process

    const std::string& bundlePath() const { return path_; }
    // "<path>/<Name>.so" for "<path>" = ".../<Name>.bundle".
    std::string executablePath() const;
    // Opens the shared object and checks its interface version and principal class; NO
    // (with the reason in lastError) when it cannot be used. A bundle that was opened but
    // is not used stays open, and the classes it registered leave the registry.
    bool load();
    bool isLoaded() const { return handle_ != nullptr; }
    // The class the bundle registers; loads the bundle first; null when it has none.
    Class* principalClass();
    // "<path>/Resources/<name>.<type>" when that file exists, else empty.
    std::string pathForResourceOfType(const std::string& name, const std::string& type) const;
    const std::string& lastError() const { return error_; }

private:
    std::string path_;
    void* handle_ = nullptr;
    Class* principal_ = nullptr;
    bool tried_ = false;
    std::string error_;
};

}  // namespace kit

// In one source file of a bundle: exports the interface version and the principal class.
#define KIT_BUNDLE_PRINCIPAL_CLASS(Name)                                                          \
    extern "C" __attribute__((visibility("default"))) int kitBundleInterfaceVersion() {          \
        return ::kit::BundleInterfaceVersion;                                                     \
    }                                                                                             \
    extern "C" __attribute__((visibility("default"))) ::kit::Class* kitBundlePrincipalClass() {  \
        return &Name::classObject();                                                              \
    }
