/*
 * Shows the state of one linked graphic and turns the user's choices into calls on that link or
 * its manager. Callers push a link, its manager and a multiple flag through
 * setLinkManagerIsMultiple, and the control handlers act on whatever was pushed last. Handlers
 * that change something end in refresh, which rereads the model, so the controls show what it
 * holds rather than what was clicked. The link is reference counted but the manager is a bare
 * pointer, so managerGone must be called before a manager is destroyed.
 */
#include "panels/DataLinkPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QPalette>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include "canvas/GraphicView.h"
#include "canvas/PageLinks.h"
#include "platform/foundation/Localized.h"

namespace pellum {

KIT_DEFINE_CLASS(DataLinkPanel, KPPanelOwner, 0)

namespace {

QString text(const char* key) { return QString::fromStdString(kit::localized("Pellum", key)); }

// Lets managerGone ask whether the panel exists without making one, as a call to instance() would.
DataLinkPanel* made = nullptr;  // the shared panel once instance() has made it

}  // namespace

DataLinkPanel::DataLinkPanel() = default;

DataLinkPanel::~DataLinkPanel() {
    // The frame is owned by the unique_ptr and is also a Qt child of the panel's widget;
    // unparenting it leaves the unique_ptr as the only one to delete it.
    if (controls_) controls_->setParent(nullptr);
}

DataLinkPanel* DataLinkPanel::instance() {
    // Kept to the end of the process: its widgets never outlive the Qt application.
    static DataLinkPanel* shared = [] {
        kit::Ref<DataLinkPanel> panel = kit::make<DataLinkPanel>();
        panel->retain();
        GraphicView::linksPanelHook() = &DataLinkPanel::setLinkManagerIsMultiple;
        made = panel.get();
        return made;
    }();
    return shared;
}

void DataLinkPanel::setLinkManagerIsMultiple(DataLink* link, LinkManager* manager, bool multiple) {
    DataLinkPanel* p = instance();
    p->link_ = kit::Ref<DataLink>(link);
    p->manager_ = manager;
    p->multiple_ = multiple;
    p->refresh();
}

void DataLinkPanel::managerGone(LinkManager* manager) {
    DataLinkPanel* p = made;
    if (!p || !manager || p->manager_ != manager) return;
    p->link_ = nullptr;
    p->manager_ = nullptr;
    p->multiple_ = false;
    p->refresh();
}

void DataLinkPanel::loadNib() {
    // A raised, filled frame of its own: the panel shows its edge where it lies over
    // another panel of the same grey.
    auto frame = std::make_unique<QFrame>();
    frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    frame->setLineWidth(1);
    frame->setAutoFillBackground(true);
    controls_ = std::move(frame);
    auto* column = new QVBoxLayout(controls_.get());
    column->setContentsMargins(8, 8, 8, 8);
    auto* form = new QFormLayout;
    source_ = new QLabel;
    source_->setWordWrap(true);
    source_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    mode_ = new QComboBox;
    // The order of the rows is the numbering of the update modes: row 0 is mode 1, so choosing
    // "Manually", row 2, calls chooseMode(3).
    for (const char* m : {"Continuously", "When Source Saved", "Manually", "Never"}) mode_->addItem(text(m));
    form->addRow(text("Source:"), source_);
    form->addRow(text("Update:"), mode_);
    column->addLayout(form);
    auto* buttons = new QHBoxLayout;
    update_ = new QPushButton(text("Update Now"));
    break_ = new QPushButton(text("Break Link"));
    open_ = new QPushButton(text("Open Source"));
    buttons->addWidget(update_);
    buttons->addWidget(break_);
    buttons->addWidget(open_);
    column->addLayout(buttons);
    outlines_ = new QCheckBox(text("Show Links"));
    column->addWidget(outlines_);
    column->addStretch();
    // activated and clicked fire for the user's actions, not for setCurrentIndex or setChecked, so
    // refresh can set the controls without writing back to the link.
    QObject::connect(mode_, &QComboBox::activated, [this](int i) { chooseMode(i + 1); });
    QObject::connect(update_, &QPushButton::clicked, [this] { updateNow(); });
    QObject::connect(break_, &QPushButton::clicked, [this] { breakLink(); });
    QObject::connect(open_, &QPushButton::clicked, [this] { openSource(); });
    QObject::connect(outlines_, &QCheckBox::clicked, [this](bool on) { showOutlines(on); });

    auto panel = kit::make<kit::Panel>(kit::Rect(160, 240, 380, 170), kit::localized("Pellum", "Links"));
    setPanel(panel);
    QPalette fill = controls_->palette();
    fill.setColor(QPalette::Window, QColor::fromRgbF(panel->backgroundGray(), panel->backgroundGray(),
                                                     panel->backgroundGray()));
    controls_->setPalette(fill);
    controls_->setParent(panel->widget());
    controls_->resize(380, 170);
    controls_->show();
    panel->setFloatingPanel(true);
    panel->setBecomesKeyOnlyIfNeeded(true);
    // A link may have been set before the controls existed, when refresh returned at once; this
    // call brings it in.
    refresh();
}

// Several links with a broken one in hand read "Multiple links: name (broken)". The suffix also
// appears when the link is not marked broken but its source is missing.
std::string DataLinkPanel::sourceText() const {
    if (!link_) return kit::localized("Pellum", multiple_ ? "Multiple links" : "No link selected");
    std::string s = link_->sourceFilename();
    auto* page = dynamic_cast<PageLink*>(link_.get());
    const bool missing = page && page->kitLink() && page->kitLink()->sourceMissing();
    if (link_->disposition() == DataLink::Broken || missing) s += " (" + kit::localized("Pellum", "broken") + ")";
    if (multiple_) s = kit::localized("Pellum", "Multiple links") + ": " + s;
    return s;
}

int DataLinkPanel::modeShown() const { return mode_ ? mode_->currentIndex() + 1 : 0; }

void DataLinkPanel::refresh() {
    if (!controls_) return;
    const bool live = link_ && link_->disposition() != DataLink::Broken;
    source_->setText(QString::fromStdString(sourceText()));
    mode_->setEnabled(live);
    // The clamp keeps an odd mode on a valid row: 0 gives row 0 and 7 gives row 3. Without a link
    // the last row stays, disabled.
    if (link_) mode_->setCurrentIndex(std::clamp(link_->updateMode(), 1, 4) - 1);
    update_->setEnabled(live);
    break_->setEnabled(live);
    // Unlike the other link controls, this one stays usable for a broken link as long as a file
    // name is known.
    open_->setEnabled(link_ && !link_->sourceFilename().empty());
    outlines_->setEnabled(manager_ != nullptr);
    outlines_->setChecked(manager_ && manager_->areLinkOutlinesVisible());
}

void DataLinkPanel::chooseMode(int mode) {
    if (link_) link_->setUpdateMode(mode);
    refresh();
}

void DataLinkPanel::updateNow() {
    auto* page = dynamic_cast<PageLink*>(link_.get());
    if (page && page->kitLink()) page->kitLink()->updateDestination();
    refresh();
}

void DataLinkPanel::breakLink() {
    // The local reference keeps the link alive through the call even if breaking it makes link_
    // change.
    kit::Ref<DataLink> l = link_;
    if (l) l->breakLink();
    refresh();
}

void DataLinkPanel::openSource() {
    if (link_) link_->openSource();
}

void DataLinkPanel::showOutlines(bool flag) {
    // Only a PageLinkManager can switch the outlines; with any other manager, refresh sets the
    // check box back to what that manager reports.
    if (auto* m = dynamic_cast<PageLinkManager*>(manager_)) m->platformManager().setLinkOutlinesVisible(flag);
    refresh();
}

}  // namespace pellum
