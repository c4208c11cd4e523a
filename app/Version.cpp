#include "app/Version.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

namespace pellum {

KIT_DEFINE_CLASS(Version, kit::Object, 0)

Version* Version::new_() {
    static kit::Ref<Version> shared = [] {
        auto v = kit::make<Version>();
        v->setVersion(QCoreApplication::applicationVersion().toStdString(), __DATE__);
        return v;
    }();
    return shared.get();
}

void Version::setVersion(const std::string& version, const std::string& date) {
    // "0.1" is major 0, minor 0.1; "2.13" is major 2, minor 0.13.
    const char* s = version.c_str();
    char* end = nullptr;
    long major = std::strtol(s, &end, 10);
    majorVersionField_ = (end == s || major < 0 || major > 9999) ? 0 : int(major);
    minorVersionField_ = 0;
    if (end && *end == '.') {
        std::string minor = std::string("0") + end;
        minorVersionField_ = std::strtof(minor.c_str(), nullptr);
    }
    dateField_ = date;
}

std::string Version::versionString() const {
    char buf[64];
    std::snprintf(buf, sizeof buf, "V%1d rev:%1.1f ", majorVersionField_, double(minorVersionField_));
    return buf + dateField_;
}

}  // namespace pellum
