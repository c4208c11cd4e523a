/*
 * Builds the widget with the export choices and answers the chosen type and the graphics switch to
 * its callers. newFor() makes one object for the process; loadNib() builds its controls and fills
 * them from the defaults, and setDoc() then fits the choices to the document on every call. The
 * tags 0, 2 and 4 are the button ids, the stored "HTMLStyle" values and the answers of
 * htmlExportType() alike, so they must change together. The type is stored only through
 * saveDefaults(), the centring switch as soon as it is toggled.
 */
#include "export/HTMLExportAccessory.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/DocumentVellix.h"
#include "export/HTMLPreferences.h"
#include "model/DefaultsAccess.h"
#include "platform/foundation/Localized.h"

namespace pellum {

KIT_DEFINE_CLASS(HTMLExportAccessory, Object, 0)

namespace {
QString text(const char* key) { return QString::fromStdString(kit::localized("Pellum", key)); }
}  // namespace

// Deleting the view deletes its child controls too. If a Qt parent has already destroyed the view,
// the QPointer is null and the delete does nothing.
HTMLExportAccessory::~HTMLExportAccessory() { delete accessoryView_.data(); }

HTMLExportAccessory* HTMLExportAccessory::newFor(DocumentVellix* doc) {
    // Kept for the process: the save panel borrows its view on every export.
    static HTMLExportAccessory* one = [] {
        kit::Ref<HTMLExportAccessory> made = kit::make<HTMLExportAccessory>();
        // This extra reference keeps the object alive when the local Ref is released at the end of
        // the lambda.
        made->retain();
        made->loadNib();
        return made.get();
    }();
    one->setDoc(doc);
    return one;
}

void HTMLExportAccessory::loadNib() {
    if (accessoryView_) return;
    accessoryView_ = new QWidget;
    auto* layout = new QHBoxLayout(accessoryView_);
    auto* box = new QGroupBox(text("Export"), accessoryView_);
    auto* column = new QVBoxLayout(box);
    htmlTypeMatrix_ = new QButtonGroup(accessoryView_);
    const std::pair<const char*, int> types[] = {
        {"All pages in one file", 0}, {"One file per page", 2}, {"Current page only", 4}};
    for (const auto& [title, tag] : types) {
        auto* b = new QRadioButton(text(title), box);
        column->addWidget(b);
        htmlTypeMatrix_->addButton(b, tag);
    }
    layout->addWidget(box);
    auto* switches = new QVBoxLayout;
    noGraphicsSwitch_ = new QCheckBox(text("Don't render graphics"), accessoryView_);
    floatInTableSwitch_ = new QCheckBox(text("Center page table"), accessoryView_);
    optionsButton_ = new QPushButton(text("Options..."), accessoryView_);
    QObject::connect(optionsButton_.data(), &QPushButton::clicked, [this] { runOptionsPanel(); });
    switches->addWidget(noGraphicsSwitch_);
    switches->addWidget(floatInTableSwitch_);
    switches->addWidget(optionsButton_);
    switches->addStretch();
    layout->addLayout(switches);
    QObject::connect(floatInTableSwitch_.data(), &QCheckBox::toggled,
                     [this](bool on) { changeFloatInTable(on); });
    QObject::connect(htmlTypeMatrix_.data(), &QButtonGroup::idClicked,
                     [this](int) { changeExportType(); });
    loadDefaults();
    updateUI();
}

void HTMLExportAccessory::loadDefaults() {
    if (!htmlTypeMatrix_) return;
    int style = TBGetDefaultIntValue("HTMLStyle");
    QAbstractButton* b = htmlTypeMatrix_->button(style);
    // A stored value without a button falls back to one file per page: 3, for example, finds
    // nothing and button 2 is checked.
    if (!b) b = htmlTypeMatrix_->button(2);
    b->setChecked(true);
    // loadNib() has already connected toggled, so without the blocker showing the stored value
    // would write it straight back to the defaults.
    QSignalBlocker quiet(floatInTableSwitch_.data());
    floatInTableSwitch_->setChecked(TBGetDefaultBoolValue("HTMLCenterTable"));
}

void HTMLExportAccessory::setDoc(DocumentVellix* doc) {
    doc_ = doc;
    if (!htmlTypeMatrix_) return;
    // No document counts like a single page: type 2 is checked and types 0 and 4 are disabled.
    bool several = doc && doc->numberPages() > 1;
    if (several) {
        // The type last saved, once more pages allow it again.
        if (QAbstractButton* b = htmlTypeMatrix_->button(TBGetDefaultIntValue("HTMLStyle")))
            b->setChecked(true);
    } else {
        htmlTypeMatrix_->button(2)->setChecked(true);
    }
    htmlTypeMatrix_->button(0)->setEnabled(several);
    htmlTypeMatrix_->button(4)->setEnabled(several);
}

int HTMLExportAccessory::htmlExportType() const {
    if (!htmlTypeMatrix_ || !accessoryView_) return 2;
    int tag = htmlTypeMatrix_->checkedId();
    // checkedId() is -1 when no button is checked, which is answered as 2.
    return tag < 0 ? 2 : tag;
}

bool HTMLExportAccessory::inhibitGraphics() const {
    return noGraphicsSwitch_ && noGraphicsSwitch_->isChecked();
}

void HTMLExportAccessory::saveDefaults() {
    TBWriteDefaultIntValue("HTMLStyle", htmlExportType());
    TBWriteDefaultIntValue("HTMLEmptyMethod", outputMethod());
}

void HTMLExportAccessory::runOptionsPanel() {
    if (doc_) PageHTMLOptions::new_()->runModalForDoc(doc_);
}

void HTMLExportAccessory::changeFloatInTable(bool on) {
    TBWriteDefaultBoolValue("HTMLCenterTable", on);
}

}  // namespace pellum
