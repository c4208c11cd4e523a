/*
 * Builds the Qt views that panels show beside their own controls and turns clicks in them into
 * defaults, folder changes or graphic settings. loadNib makes a view once; the shared accessors
 * reach one lasting object per class through single(), which calls loadNib, while an object from
 * newChild has no view until loadNib is called on it. Views, buttons and groups sit in QPointers,
 * so when a dialog destroys a view it adopted, they read null and the destructors delete nothing
 * twice. Checking a button from code emits no idClicked, so updatePath exists to apply the
 * selected tag.
 */
#include "panels/TBPanelAccessory.h"

#include <QDialog>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/AppVellix.h"
#include "model/DefaultsAccess.h"
#include "model/Image.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/UserDefaults.h"

namespace pellum {

KIT_DEFINE_CLASS(TBPanelAccessory, Object, 0)
KIT_DEFINE_CLASS(PrintPanelAccessory, TBPanelAccessory, 0)
KIT_DEFINE_CLASS(OpenTemplateAccessory, Object, 0)
KIT_DEFINE_CLASS(SaveTemplateAccessory, OpenTemplateAccessory, 0)
KIT_DEFINE_CLASS(ImportLinkCopyAcc, Object, 0)
KIT_DEFINE_CLASS(TBLinkAccessory, Object, 0)

namespace {

QString text(const char* key) { return QString::fromStdString(kit::localized("Pellum", key)); }

// One accessory of the class for the process; never freed, so its view never outlives
// the application's widgets in a destructor.
template <class T>
T* single() {
    // The static is set up once per T, on the first call, so OpenTemplateAccessory and
    // SaveTemplateAccessory get separate objects although one derives from the other.
    static T* one = [] {
        kit::Ref<T> made = kit::make<T>();
        // This extra reference is kept for good. Without it the object would go when the local Ref
        // ends with the lambda, and the returned pointer would dangle.
        made->retain();
        made->loadNib();
        return made.get();
    }();
    return one;
}

// A column of exclusive choices, tags in order.
QButtonGroup* choices(QWidget* parent, QBoxLayout* layout, std::initializer_list<const char*> titles) {
    // The group and its buttons are children of parent, so they go when the view goes. Tags count
    // up from 0: two titles get 0 and 1, the numbers that checkedId and idClicked report.
    auto* group = new QButtonGroup(parent);
    int tag = 0;
    for (const char* t : titles) {
        auto* b = new QRadioButton(text(t), parent);
        layout->addWidget(b);
        group->addButton(b, tag++);
    }
    return group;
}

void selectNone(QButtonGroup* group) {
    // An exclusive QButtonGroup keeps its checked button checked, so exclusivity is dropped for
    // the loop and restored after it, which leaves checkedId at -1.
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons()) b->setChecked(false);
    group->setExclusive(true);
}

}  // namespace

// ---- TBPanelAccessory ----------------------------------------------------------------------------

TBPanelAccessory::~TBPanelAccessory() { delete placeHolderView_.data(); }

kit::Ref<TBPanelAccessory> TBPanelAccessory::newAccessory() {
    kit::Ref<TBPanelAccessory> a = kit::make<TBPanelAccessory>();
    a->loadNib();
    return a;
}

void TBPanelAccessory::loadNib() {
    if (!placeHolderView_) placeHolderView_ = new QWidget;
}

// ---- PrintPanelAccessory -------------------------------------------------------------------------

PrintPanelAccessory* PrintPanelAccessory::instance() { return single<PrintPanelAccessory>(); }

// Makes the page itself without calling the base loadNib. The guard makes a second call harmless
// to the existing switch and its connection.
void PrintPanelAccessory::loadNib() {
    if (placeHolderView_) return;
    placeHolderView_ = new QWidget;
    placeHolderView_->setWindowTitle(text("Pellum"));
    auto* layout = new QVBoxLayout(placeHolderView_);
    printFileSwitch_ = new QCheckBox(text("Print file name and date"), placeHolderView_);
    layout->addWidget(printFileSwitch_);
    layout->addStretch();
    QObject::connect(printFileSwitch_.data(), &QCheckBox::toggled, [this](bool on) { changePrintFileName(on); });
}

// Hides the base method, which is not virtual, so the switch is refreshed from the default only
// when the call is made on a PrintPanelAccessory.
QWidget* PrintPanelAccessory::accessoryView() {
    if (printFileSwitch_) {
        // setChecked emits toggled when the state changes, and toggled leads to
        // changePrintFileName; unblocked, merely showing the page could write the default back.
        QSignalBlocker quiet(printFileSwitch_.data());
        printFileSwitch_->setChecked(TBGetDefaultBoolValue("PrintFileNameAndDate"));
    }
    return TBPanelAccessory::accessoryView();
}

void PrintPanelAccessory::changePrintFileName(bool on) {
    kit::UserDefaults::standardUserDefaults().setBoolForKey(on, "PrintFileNameAndDate");
}

// ---- OpenTemplateAccessory and SaveTemplateAccessory ---------------------------------------------

OpenTemplateAccessory::~OpenTemplateAccessory() { delete accView_.data(); }

OpenTemplateAccessory* OpenTemplateAccessory::instance() { return single<OpenTemplateAccessory>(); }

void OpenTemplateAccessory::loadNib() {
    if (accView_) return;
    accView_ = new QWidget;
    auto* layout = new QHBoxLayout(accView_);
    auto* column = new QVBoxLayout;
    layout->addLayout(column);
    pathMatrix_ = choices(accView_, column, {"Personal Templates", "Shared Templates"});
    // Personal templates start out chosen. idClicked follows clicks and not setChecked, so neither
    // this line nor selectTag moves a panel to another folder.
    pathMatrix_->button(0)->setChecked(true);
    QObject::connect(pathMatrix_.data(), &QButtonGroup::idClicked, [this](int tag) { changeTemplatePath(tag); });
    newButton_ = new QPushButton(text("New Document"), accView_);
    layout->addStretch();
    layout->addWidget(newButton_);
    QObject::connect(newButton_.data(), &QAbstractButton::clicked, [this] { justOpenANewOne(); });
}

void SaveTemplateAccessory::loadNib() {
    // The base call comes first because it creates newButton_. An explicit hide() holds even when
    // the parent view is shown later.
    OpenTemplateAccessory::loadNib();
    // Saving has no plain new document to offer.
    if (newButton_) newButton_->hide();
}

SaveTemplateAccessory* SaveTemplateAccessory::instance() { return single<SaveTemplateAccessory>(); }

QWidget* OpenTemplateAccessory::accessoryView() { return accView_; }

// Gives -1 both when there is no view yet and when no button is checked.
int OpenTemplateAccessory::selectedTag() const { return pathMatrix_ ? pathMatrix_->checkedId() : -1; }

void OpenTemplateAccessory::selectTag(int tag) {
    // A tag without a button, such as 2, gives null here and leaves the choice as it was.
    if (QAbstractButton* b = pathMatrix_ ? pathMatrix_->button(tag) : nullptr) b->setChecked(true);
}

void OpenTemplateAccessory::changeTemplatePath(int tag) {
    // Tag 1 means the shared folder; any other value, including the -1 of selectedTag, means the
    // personal one. The tag is not written to the radio buttons.
    const std::string folder = AppVellix::templateDirectory(tag == 1);
    if (setDirectory_) setDirectory_(folder);
    // The dialog that shows the accessory follows at once.
    if (auto* dialog = accView_ ? qobject_cast<QFileDialog*>(accView_->window()) : nullptr)
        dialog->setDirectory(QString::fromStdString(folder));
}

void OpenTemplateAccessory::updatePath() { changeTemplatePath(selectedTag()); }

void OpenTemplateAccessory::justOpenANewOne() {
    // The application is told first, so it has the news before reject() ends the dialog. The cast
    // is to QDialog, wider than the QFileDialog that changeTemplatePath looks for.
    AppVellix::noFileSelected();
    if (auto* dialog = accView_ ? qobject_cast<QDialog*>(accView_->window()) : nullptr) dialog->reject();
}

// ---- ImportLinkCopyAcc ---------------------------------------------------------------------------

ImportLinkCopyAcc::~ImportLinkCopyAcc() { delete accessoryView_.data(); }

ImportLinkCopyAcc* ImportLinkCopyAcc::sharedInstance() { return single<ImportLinkCopyAcc>(); }

void ImportLinkCopyAcc::loadNib() {
    if (accessoryView_) return;
    accessoryView_ = new QWidget;
    auto* layout = new QHBoxLayout(accessoryView_);
    linkOrCopyMatrix_ = choices(accessoryView_, layout, {"Copy into the document", "Link to the file"});
    linkOrCopyMatrix_->button(0)->setChecked(true);
    layout->addStretch();
}

QWidget* ImportLinkCopyAcc::accessoryView() { return accessoryView_; }

// Needs a tag above 0, so a missing view or an empty choice (-1) counts as copying.
bool ImportLinkCopyAcc::isLink() const { return linkOrCopyMatrix_ && linkOrCopyMatrix_->checkedId() > 0; }

// ---- TBLinkAccessory -----------------------------------------------------------------------------

TBLinkAccessory::~TBLinkAccessory() { delete containerView_.data(); }

TBLinkAccessory* TBLinkAccessory::sharedInstance() { return single<TBLinkAccessory>(); }

void TBLinkAccessory::loadNib() {
    if (containerView_) return;
    containerView_ = new QWidget;
    auto* layout = new QVBoxLayout(containerView_);
    cacheOrTrashMatrix_ = choices(containerView_, layout, {"Keep a copy in the document", "Keep only the link"});
    QObject::connect(cacheOrTrashMatrix_.data(), &QButtonGroup::idClicked, [this](int) { changeCacheOrTrash(); });
    // Starts with neither choice checked and the buttons disabled, until a graphic is handed over.
    updateForGraphic(nullptr);
}

QWidget* TBLinkAccessory::accessoryView() { return containerView_; }

// The graphic is remembered even before the view exists. For an Image, dontCopyLinkLocally true
// checks tag 1 and false tag 0; other graphics check neither. setChecked emits no idClicked, so
// showing a setting does not write it back.
void TBLinkAccessory::updateForGraphic(Graphic* graphic) {
    selectedGraphic_ = kit::Ref<Graphic>(graphic);
    if (!cacheOrTrashMatrix_) return;
    if (auto* image = dynamic_cast<Image*>(graphic)) cacheOrTrashMatrix_->button(image->dontCopyLinkLocally() ? 1 : 0)->setChecked(true);
    else selectNone(cacheOrTrashMatrix_);
    for (QAbstractButton* b : cacheOrTrashMatrix_->buttons()) b->setEnabled(graphic != nullptr);
    if (containerView_) containerView_->update();
}

void TBLinkAccessory::changeCacheOrTrash() {
    // Null for no graphic and for one that is not an Image; a click then changes nothing.
    auto* image = dynamic_cast<Image*>(selectedGraphic_.get());
    if (image && cacheOrTrashMatrix_) image->setDontCopyLinkLocally(cacheOrTrashMatrix_->checkedId() == 1);
}

}  // namespace pellum
