/*
 * Keeps one shared panel whose work happens on a kit::PageSetup copy of a PrintInfo. A modal run
 * fills the copy, lets the panel change it and writes it back only when the answer is OK. While
 * the run lasts, editing_ points at the caller's PrintInfo, which is how the Make Default button
 * finds the layout it starts from.
 */
#include "app/DrawPageLayout.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "app/AppTamberDesign.h"
#include "platform/foundation/Localized.h"

namespace pellum {

DrawPageLayout::DrawPageLayout() {
    auto* accessory = new QWidget;
    auto* row = new QHBoxLayout(accessory);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    makeThisDefaultButton_ = new QPushButton(QString::fromStdString(kit::localized("Pellum", "Make Default")));
    // An auto-default button in a dialog can be pressed by Return, which would save a default by
    // accident.
    makeThisDefaultButton_->setAutoDefault(false);
    row->addWidget(makeThisDefaultButton_);
    QObject::connect(makeThisDefaultButton_, &QPushButton::clicked, [this] { savePrintInfoAsDefault(); });
    setAccessoryView(accessory);
}

DrawPageLayout* DrawPageLayout::pageLayout() {
    static DrawPageLayout* panel = new DrawPageLayout;  // kept for the process
    return panel;
}

kit::PageSetup DrawPageLayout::setupOf(const PrintInfo& info) {
    kit::PageSetup s;
    s.paperSize = info.paperSize;
    s.landscape = info.landscape;
    s.leftMargin = info.leftMargin;
    s.rightMargin = info.rightMargin;
    s.topMargin = info.topMargin;
    s.bottomMargin = info.bottomMargin;
    s.scale = info.scale;
    return s;
}

void DrawPageLayout::applySetup(const kit::PageSetup& s, PrintInfo& info) {
    info.paperSize = s.paperSize;
    info.landscape = s.landscape;
    info.leftMargin = s.leftMargin;
    info.rightMargin = s.rightMargin;
    info.topMargin = s.topMargin;
    info.bottomMargin = s.bottomMargin;
    info.scale = s.scale;
}

int DrawPageLayout::runModalForUnitsPrintInfo(int units, PrintInfo* info) {
    if (!info) return Cancel;
    // The mask keeps the index in 0 to 3, so 6 becomes 2 and -1 becomes 3.
    pickedUnits_ = units & 3;
    setPopupTitle(pickedUnits_);
    kit::PageSetup setup = setupOf(*info);
    editing_ = info;
    int answer = runModalWithSetup(setup);
    editing_ = nullptr;
    if (answer == OK) applySetup(setup, *info);
    return answer;
}

void DrawPageLayout::pickedUnits(int previous, int index) {
    kit::PageLayout::pickedUnits(previous, index);
    // A negative index means no choice, so the last valid unit stays.
    if (index >= 0) pickedUnits_ = index;
}

void DrawPageLayout::savePrintInfoAsDefault() {
    AppTamberDesign* app = AppTamberDesign::shared();
    if (!app) return;
    // Outside a run editing_ is null and a newly made PrintInfo supplies the starting values.
    kit::Ref<PrintInfo> info = editing_ ? kit::Ref<PrintInfo>(editing_) : kit::make<PrintInfo>();
    kit::PageSetup setup = setupOf(*info);
    writePrintInfo(setup);
    // The default keeps the panel's values; the document takes them only on OK.
    auto saved = kit::make<PrintInfo>();
    applySetup(setup, *saved);
    app->setSharedPrintInfo(saved.get());
    app->saveDefaultPrintInfo();
}

}  // namespace pellum
