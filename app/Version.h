// Version: the program's version panel: the major version, the revision and the build
// date in its fields; other panels show its version string, read from the fields.
#pragma once

#include <string>

#include "platform/appkit/Panel.h"
#include "platform/foundation/Object.h"

class QLineEdit;

namespace pellum {

class Version : public kit::Object {
    KIT_CLASS(Version)
public:
    Version();
    ~Version() override;
    // The shared version object, made on first use from the build's version.
    static Version* new_();

    // "V<major> rev:<minor> <date>" from the fields.
    std::string versionString() const;

    // The version "M.m" into the major and minor fields, the date into its field.
    void setVersion(const std::string& version, const std::string& date);
    int majorVersion() const;
    float minorVersion() const;
    std::string date() const;

    kit::Panel* panel() const { return panel_.get(); }
    QLineEdit* minorVersionField() const { return minorVersionField_; }
    QLineEdit* majorVersionField() const { return majorVersionField_; }
    QLineEdit* dateField() const { return dateField_; }

private:
    kit::Ref<kit::Panel> panel_;
    QLineEdit* minorVersionField_ = nullptr;
    QLineEdit* majorVersionField_ = nullptr;
    QLineEdit* dateField_ = nullptr;
};

}  // namespace pellum
