/*
 * Shows the version in a panel of read-only fields and uses those fields as its only store.
 * setVersion parses and writes them, the getters read their text back, and versionString formats
 * what the getters return. The shared object is filled once, on the first call of new_.
 */
#include "app/Version.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <cstdio>
#include <cstdlib>

#include "platform/foundation/Localized.h"

namespace pellum {

KIT_DEFINE_CLASS(Version, kit::Object, 0)

Version::Version() {
    auto* contents = new QWidget;
    auto* form = new QFormLayout(contents);
    auto field = [form](const char* label) {
        auto* f = new QLineEdit;
        f->setReadOnly(true);
        f->setFrame(false);
        f->setObjectName(QString::fromLatin1(label));
        form->addRow(QString::fromStdString(kit::localized("Pellum", label)), f);
        return f;
    };
    majorVersionField_ = field("Version");
    minorVersionField_ = field("Revision");
    dateField_ = field("Date");
    const QSize size = contents->sizeHint().expandedTo({260, 110});
    panel_ = kit::make<kit::Panel>(kit::Rect(300, 400, float(size.width()), float(size.height())),
                                   QCoreApplication::applicationName().toStdString());
    contents->setParent(panel_->widget());
    contents->resize(size);
    contents->show();
}

Version::~Version() = default;

Version* Version::new_() {
    // Runs once, so the application version must be set before the first call; a later change does
    // not reach the fields.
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
    // Without leading digits strtol leaves end at s and the major is 0, as it is outside 0 to
    // 9999.
    int majorValue = (end == s || major < 0 || major > 9999) ? 0 : int(major);
    float minorValue = 0;
    if (end && *end == '.') {
        // For "2.13" end points at ".13", so strtof reads "0.13"; in "2.1.3" it stops at the
        // second dot and gives 0.1.
        std::string minor = std::string("0") + end;
        minorValue = std::strtof(minor.c_str(), nullptr);
    }
    majorVersionField_->setText(QString::number(majorValue));
    minorVersionField_->setText(QString::number(double(minorValue)));
    dateField_->setText(QString::fromStdString(date));
}

int Version::majorVersion() const { return majorVersionField_->text().toInt(); }

float Version::minorVersion() const { return minorVersionField_->text().toFloat(); }

std::string Version::date() const { return dateField_->text().toStdString(); }

std::string Version::versionString() const {
    char buf[64];
    // One decimal is printed: 2.13 reads "V2 rev:0.1 " before the date.
    std::snprintf(buf, sizeof buf, "V%1d rev:%1.1f ", majorVersion(), double(minorVersion()));
    return buf + date();
}

}  // namespace pellum
