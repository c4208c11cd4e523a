/*
 * Fills a small panel with the login name and the version text. The constructor builds the labels,
 * wraps them in a window and calls customize to set both texts; showPanel then only brings that
 * window to the front. shared keeps one panel for the process, while new_ makes a fresh one each
 * time.
 */
#include "panels/Info.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/SplashTimeMonitor.h"
#include "platform/appkit/Application.h"
#include "platform/foundation/Localized.h"

namespace pellum {

KIT_DEFINE_CLASS(Info, EditorController, 0)

Info::Info() {
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    auto* name = new QLabel(QStringLiteral("Pellum"));
    QFont big = name->font();
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    name->setFont(big);
    column->addWidget(name);
    auto* form = new QFormLayout;
    youAreField_ = new QLabel;
    versionField_ = new QLabel;
    form->addRow(QString::fromStdString(kit::localized("Pellum", "You are:")), youAreField_);
    form->addRow(QString::fromStdString(kit::localized("Pellum", "Version:")), versionField_);
    column->addLayout(form);
    auto* helpButton = new QPushButton(QString::fromStdString(kit::localized("Pellum", "Help")));
    QObject::connect(helpButton, &QPushButton::clicked, [this] { help(); });
    column->addWidget(helpButton, 0, Qt::AlignRight);
    makeWindow(kit::localized("Pellum", "Info"), inner, false);
    // Needs both labels, so it comes after they are made.
    customize();
}

kit::Ref<Info> Info::new_() { return kit::make<Info>(); }

Info* Info::shared() {
    static Info* kept = [] {
        kit::Ref<Info> made = new_();
        // This reference is never released, so kept stays valid after made goes out of scope.
        made->retain();
        return made.get();
    }();
    return kept;
}

std::string Info::loginName() {
    std::string name;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r returns 0 with found null when the user has no entry, so both are tested. pw_name
    // points into buffer and is copied before that is freed.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        name = found->pw_name;
    return name;
}

void Info::customize() {
    youAreField_->setText(QString::fromStdString(loginName()));
    versionField_->setText(QString::fromStdString(SplashTimeMonitor::versionString()));
}

void Info::showPanel(kit::Object*) { window()->makeKeyAndOrderFront(); }

void Info::help(kit::Object* sender) { kit::Application::shared().tryToPerform("help:", sender); }

}  // namespace pellum
