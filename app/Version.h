// Version: the program's version panel owner; other panels show its version string.
#pragma once

#include <string>

#include "platform/foundation/Object.h"

namespace pellum {

class Version : public kit::Object {
    KIT_CLASS(Version)
public:
    // The shared version object, made on first use from the build's version.
    static Version* new_();

    // "V<major> rev:<minor> <date>".
    std::string versionString() const;

    // The version "M.m" into the major and minor fields.
    void setVersion(const std::string& version, const std::string& date);
    int majorVersion() const { return majorVersionField_; }
    float minorVersion() const { return minorVersionField_; }
    const std::string& date() const { return dateField_; }

private:
    float minorVersionField_ = 0;
    int majorVersionField_ = 0;
    std::string dateField_;
};

}  // namespace pellum
