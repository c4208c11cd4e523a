/*
 * Gives graphics a working application object even when none is registered, with fallback answers
 * drawn from user defaults. Only a pointer to the registered object is kept, so it must outlive
 * its registration.
 */
#include "model/AppServices.h"

#include <filesystem>

#include "model/DefaultsAccess.h"

namespace pellum {

namespace {
AppServices neutralApp;
AppServices* registeredApp = nullptr;
}  // namespace

AppServices& AppServices::shared() { return registeredApp ? *registeredApp : neutralApp; }

void AppServices::setShared(AppServices* app) { registeredApp = app; }

kit::Ref<kit::Font> AppServices::defaultFont() {
    static kit::Ref<kit::Font> font;
    // Made once and kept, so later changes to the two defaults have no effect on it. A size of 0
    // or below becomes 24.
    if (!font) {
        std::string name = TBGetDefaultStringValue("SuperTextFontName");
        float size = TBGetDefaultFloatValue("SuperTextFontSize");
        if (size <= 0) size = 24;
        font = kit::Font::fontWithName(name.empty() ? "Helvetica" : name, size);
    }
    return font;
}

bool AppServices::lockDrawsMinimum() const { return TBGetDefaultBoolValue("LockDrawsMinimum"); }
bool AppServices::drawsPageBorder() const { return !TBGetDefaultBoolValue("DontDrawPageBorder"); }
kit::Ref<kit::Color> AppServices::pageBorderColor() const {
    kit::Ref<kit::Color> c = TBGetDefaultColorValue("PageBorderColor");
    return c ? c : kit::Color::lightGray();
}

std::string AppServices::temporaryDirectory() const {
    std::error_code ec;
    // With an error code passed in, a failed lookup leads to the fallback below instead of a
    // filesystem exception.
    auto p = std::filesystem::temp_directory_path(ec);
    return ec ? std::string("/tmp") : p.string();
}

}  // namespace pellum
