/*
 * Builds the two save panels on first use and keeps them, with the widgets of their accessory
 * views, for the rest of the process. The Save To pop-up's index is the tag that typeForTag turns
 * into a file type; a change of the pop-up runs changeSaveType, which passes the type to the panel
 * and to a dialog on screen. The accessory widgets sit in function-local statics that stay null
 * until the panel's first call, so the state queries answer false before then, while the control
 * accessors make the panel first.
 */
#include "app/SaveToPanels.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "model/DefaultsAccess.h"
#include "platform/foundation/Localized.h"

namespace pellum {

namespace {

QString text(const char* key) { return QString::fromStdString(kit::localized("Pellum", key)); }

// Qt clears a QPointer when its widget is deleted, so readers test these for null rather than meet
// a dangling pointer.
struct SaveAccessory {
    QPointer<QWidget> view;
    QPointer<QComboBox> format;
    QPointer<QRadioButton> whole, selection;
};

SaveAccessory& saveAccessory() {
    static SaveAccessory a;
    return a;
}

QPointer<QCheckBox>& addToMenu() {
    static QPointer<QCheckBox> box;
    return box;
}

// Read once, while the Save To panel is being made; a later change of the default does not move
// that panel.
std::string startFolder() {
    std::string folder = TBGetDefaultStringValue("DefaultSavePath");
    return folder.empty() ? QDir::homePath().toStdString() : folder;
}

}  // namespace

// The tags are the positions of the titles added in saveToPanel, so a new format needs the same
// place in both. Null covers -1, the index of a pop-up with no choice.
const char* SaveToPanels::typeForTag(int tag) {
    switch (tag) {
        case 0: return "pellum";
        case 1: return "eps";
        case 2: return "tiff";
        case 3: return "pellumImage";
        default: return nullptr;
    }
}

kit::SavePanel* SaveToPanels::saveToPanel() {
    static kit::SavePanel* panel = [] {
        kit::Ref<kit::SavePanel> p = kit::SavePanel::savePanel();
        // The local Ref lets go at the end of the lambda; this extra reference keeps the returned
        // pointer valid.
        p->retain();
        SaveAccessory& a = saveAccessory();
        a.view = new QWidget;
        auto* layout = new QHBoxLayout(a.view);
        layout->addWidget(new QLabel(text("Format:"), a.view));
        a.format = new QComboBox(a.view);
        for (const char* title : {"Pellum Document", "EPS", "TIFF", "Pellum Image"}) a.format->addItem(text(title));
        layout->addWidget(a.format);
        layout->addSpacing(16);
        a.whole = new QRadioButton(text("Whole Page"), a.view);
        a.selection = new QRadioButton(text("Selection"), a.view);
        a.whole->setChecked(true);
        layout->addWidget(a.whole);
        layout->addWidget(a.selection);
        layout->addStretch();
        // Connected after the items are added: the first addItem moves the index from -1 to 0, and
        // a slot running then would call saveToPanel again while its static is still being
        // initialised.
        QObject::connect(a.format.data(), &QComboBox::currentIndexChanged, [](int tag) { changeSaveType(tag); });
        p->setAccessoryView(a.view);
        p->setDirectory(startFolder());
        return p.get();
    }();
    panel->setTitle(kit::localized("tamberLib", "Save To"));
    if (QComboBox* format = saveAccessory().format)
        if (const char* type = typeForTag(format->currentIndex())) panel->setRequiredFileType(type);
    return panel;
}

void SaveToPanels::changeSaveType(int tag) {
    const char* type = typeForTag(tag);
    if (!type) return;
    kit::SavePanel* panel = saveToPanel();
    panel->setRequiredFileType(type);
    // The dialog on screen shows and adds the new extension.
    SaveAccessory& a = saveAccessory();
    // Until a file dialog holds the accessory, window() is some other widget and the cast gives
    // null, so only the panel's type changes.
    if (auto* dialog = a.view ? qobject_cast<QFileDialog*>(a.view->window()) : nullptr) {
        dialog->setNameFilter(QStringLiteral("*.") + type);
        dialog->setDefaultSuffix(type);
    }
}

bool SaveToPanels::saveSelection() {
    const SaveAccessory& a = saveAccessory();
    return a.selection && a.selection->isChecked();
}

kit::SavePanel* SaveToPanels::saveToPanelEff() {
    static kit::SavePanel* panel = [] {
        kit::Ref<kit::SavePanel> p = kit::SavePanel::savePanel();
        p->retain();
        auto* view = new QWidget;
        auto* layout = new QHBoxLayout(view);
        addToMenu() = new QCheckBox(text("Add to User Art menu"), view);
        addToMenu()->setChecked(false);
        layout->addWidget(addToMenu());
        layout->addStretch();
        p->setAccessoryView(view);
        p->setTitle(kit::localized("Pellum", "Save Image"));
        p->setRequiredFileType("pellumImage");
        return p.get();
    }();
    return panel;
}

bool SaveToPanels::autoAddImage() { return addToMenu() && addToMenu()->isChecked(); }

QComboBox* SaveToPanels::formatPopUp() {
    saveToPanel();
    return saveAccessory().format;
}

QRadioButton* SaveToPanels::selectionButton() {
    saveToPanel();
    return saveAccessory().selection;
}

QAbstractButton* SaveToPanels::addToMenuSwitch() {
    saveToPanelEff();
    return addToMenu();
}

// Empty until someone assigns it through this reference; calling an empty std::function throws, so
// test it first.
std::function<void(const std::string&)>& SaveToPanels::userEffects() {
    static std::function<void(const std::string&)> add;
    return add;
}

}  // namespace pellum
