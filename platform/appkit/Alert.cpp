/*
 * Turns an alert request into one answer code, by one of three routes: an installed hook, a log
 * line when no dialog can be shown, or a modal QMessageBox. runAlert fills in the request first,
 * so each route sees the same titles. alertEscapeAnswer decides what closing the box means, and
 * runAlert maps that answer to a button.
 */
#include "platform/appkit/Alert.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <cstdio>

#include "platform/foundation/Localized.h"

namespace kit {

namespace {
AlertHook& hook() {
    // Built on first use, so a hook can be set even during static initialization elsewhere.
    static AlertHook h;
    return h;
}
}  // namespace

void setAlertHook(AlertHook h) { hook() = std::move(h); }

int alertEscapeAnswer(const AlertRequest& r) {
    const std::string cancel = localized("tamberLib", "Cancel");
    // An empty title marks a button that is left out, so it must not match even if the localized
    // text is empty.
    auto isCancel = [&](const std::string& title) { return !title.empty() && (title == cancel || title == "Cancel"); };
    if (isCancel(r.alternateButton)) return AlertAlternateReturn;
    if (isCancel(r.otherButton)) return AlertOtherReturn;
    if (isCancel(r.defaultButton)) return AlertDefaultReturn;
    if (r.alternateButton.empty() && r.otherButton.empty()) return AlertDefaultReturn;
    // With Yes and No and no Cancel, closing the box picks neither and answers -2.
    return AlertErrorReturn;
}

int runAlert(const std::string& title, const std::string& message, const std::string& defaultButton,
             const std::string& alternateButton, const std::string& otherButton) {
    AlertRequest req{title, message, defaultButton.empty() ? std::string("OK") : defaultButton, alternateButton,
                     otherButton};
    if (hook()) return hook()(req);
    // No one could answer a dialog on a headless display: log it and take the default.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) ||
        QGuiApplication::platformName() == QLatin1String("offscreen")) {
        std::fprintf(stderr, "Alert: %s: %s [%s]\n", req.title.c_str(), req.message.c_str(),
                     req.defaultButton.c_str());
        return AlertDefaultReturn;
    }
    QMessageBox box;
    box.setWindowTitle(QString::fromStdString(req.title));
    box.setText(QString::fromStdString(req.title));
    box.setInformativeText(QString::fromStdString(req.message));
    QPushButton* def = box.addButton(QString::fromStdString(req.defaultButton), QMessageBox::AcceptRole);
    QPushButton* alt = req.alternateButton.empty()
                           ? nullptr
                           : box.addButton(QString::fromStdString(req.alternateButton), QMessageBox::RejectRole);
    QPushButton* oth = req.otherButton.empty()
                           ? nullptr
                           : box.addButton(QString::fromStdString(req.otherButton), QMessageBox::DestructiveRole);
    box.setDefaultButton(def);
    // Escape and the title bar press the Cancel button, or a hidden one that chooses nothing.
    const int escape = alertEscapeAnswer(req);
    QPushButton* none = nullptr;
    // A QMessageBox needs some button to stand for Escape; this one stays out of sight, so only
    // closing presses it.
    if (escape == AlertErrorReturn) {
        none = box.addButton(QMessageBox::Cancel);
        none->hide();
    }
    box.setEscapeButton(escape == AlertAlternateReturn ? alt
                        : escape == AlertOtherReturn   ? oth
                        : escape == AlertErrorReturn   ? none
                                                       : def);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    // The test for null comes first because alt, oth and none are null when left out, and would
    // equal a missing click.
    if (clicked && clicked == none) return AlertErrorReturn;
    if (clicked && clicked == alt) return AlertAlternateReturn;
    if (clicked && clicked == oth) return AlertOtherReturn;
    return AlertDefaultReturn;
}

}  // namespace kit
