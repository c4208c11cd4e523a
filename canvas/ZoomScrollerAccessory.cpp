/*
 * Builds a zoom pop-up inside a WidgetView and keeps its selection and the canvas's zoom in step.
 * Item texts are the data: a choice is parsed back to a number and divided by 100 for the canvas,
 * while a zoom coming from outside is rounded to a percentage, listed if absent, then selected.
 * Custom percentages also pass through the user defaults, which are read when the controls are
 * built. The last item opens a modal panel, whose result takes the same path. getStuffFor must run
 * before the other methods have a pop-up to work on.
 */
#include "canvas/ZoomScrollerAccessory.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "canvas/GraphicViewTamberDesign.h"
#include "canvas/TiledScrollView.h"
#include "canvas/WidgetView.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/Panel.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/UserDefaults.h"

namespace pellum {

KIT_DEFINE_CLASS(ZoomScrollerAccessory, kit::Object, 0)

namespace {

constexpr const char* kExtraZooms = "ExtraZooms";
// The fixed items of every pop-up.
constexpr int kFixedZooms[] = {25, 50, 75, 100, 125, 150, 200, 300, 400, 800};

// The one format for percentage items; lookups compare whole titles, so a differently written
// title would be added as a second item.
std::string titleFor(int percent) { return std::to_string(percent) + "%"; }

// The title read as a number ("%f"); nothing when it does not start with one.
std::optional<double> numberIn(const std::string& title) {
    double v = 0;
    // Scanning stops at the percent sign, so "75%" gives 75. sscanf also accepts "inf" and "nan",
    // hence the finite check.
    if (std::sscanf(title.c_str(), "%lf", &v) != 1 || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace

ZoomScrollerAccessory::ZoomScrollerAccessory() = default;

ZoomScrollerAccessory::~ZoomScrollerAccessory() { freeThings(); }

// Set-up is a separate step after construction because getStuffFor calls virtual methods, which
// would not reach a subclass from the constructor.
kit::Ref<ZoomScrollerAccessory> ZoomScrollerAccessory::newForView(TiledScrollView* view) {
    auto a = kit::make<ZoomScrollerAccessory>();
    a->getStuffFor(view);
    return a;
}

void ZoomScrollerAccessory::getStuffFor(TiledScrollView* view) {
    view_ = view;
    strip_ = new QWidget();
    strip_->setAutoFillBackground(true);
    layout_ = new QHBoxLayout(strip_);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(2);
    zoomPopup_ = new QComboBox(strip_);
    zoomPopup_->setObjectName("zoomPopup");
    zoomPopup_->setFocusPolicy(Qt::NoFocus);
    for (int z : kFixedZooms) zoomPopup_->addItem(QString::fromStdString(titleFor(z)));
    zoomPopup_->addItem(QString::fromStdString(setTitle()));
    // Qt sends activated only for a user's choice, even of the item already current. Selections
    // made in code therefore don't zoom the canvas, and "Set..." can be chosen twice running.
    QObject::connect(zoomPopup_, &QComboBox::activated, [this](int) { zoomFromPopUp(nullptr); });
    layout_->addWidget(zoomPopup_);
    accessoryView_ = kit::make<WidgetView>(kit::Rect(0, 0, stripWidth(), 22));
    accessoryView_->setWidget(strip_);
    // Comes last, since filling the list needs the fixed items and "Set..." in place.
    attachList();
}

// Also run by the destructor. Afterwards loadCustomPanel can build a new panel, because panel_ is
// null again.
void ZoomScrollerAccessory::freeThings() {
    if (panel_) {
        // Once the window system is gone there is nothing to order out.
        if (QGuiApplication::instance()) panel_->orderOut();
        panel_ = nullptr;
    }
    // The field and button are children of the panel's widget, so their pointers are dropped along
    // with it.
    scaleField_ = nullptr;
    okButton_ = nullptr;
}

std::string ZoomScrollerAccessory::setTitle() const { return kit::localized("tamberLib", "Set..."); }

std::optional<int> ZoomScrollerAccessory::percentFrom(const std::string& text) {
    std::optional<double> v = numberIn(text);
    if (!v) return std::nullopt;
    // Rounds to the nearest whole number, halves away from zero: "12.5%" gives 13, while "0.4"
    // gives 0 and is refused.
    const long p = std::lround(*v);
    if (p <= 0 || p > kMaxPercent) return std::nullopt;
    return int(p);
}

std::vector<std::string> ZoomScrollerAccessory::titles() const {
    std::vector<std::string> t;
    if (!zoomPopup_) return t;
    for (int i = 0; i < zoomPopup_->count(); ++i) t.push_back(zoomPopup_->itemText(i).toStdString());
    return t;
}

std::string ZoomScrollerAccessory::selectedTitle() const {
    return zoomPopup_ ? zoomPopup_->currentText().toStdString() : std::string();
}

// Matches the whole title, so "75%" does not find "175%". Gives -1 when the title or the pop-up is
// missing.
int ZoomScrollerAccessory::indexOfTitle(const std::string& title) const {
    return zoomPopup_ ? zoomPopup_->findText(QString::fromStdString(title)) : -1;
}

void ZoomScrollerAccessory::selectTitle(const std::string& title) {
    int i = indexOfTitle(title);
    if (i >= 0) zoomPopup_->setCurrentIndex(i);
}

// ---- The list ---------------------------------------------------------------------------------------

void ZoomScrollerAccessory::attachListAndReadDefaults(float zoom, bool readDefaults) {
    if (readDefaults) dreadZooms();
    if (zoom != 1.0f) synchToZoomAndDefaultsSaved(zoom, false);
    else selectTitle("100%");
}

void ZoomScrollerAccessory::synchToZoomAndDefaultsSaved(float zoom, bool save) {
    // Written as a negated test so that NaN is refused too.
    if (!(zoom > 0) || !std::isfinite(zoom)) return;
    // The item shows a rounded value: a zoom of 1.333 selects "133%", and 0.004 rounds to 0 and is
    // ignored. The canvas's own zoom is not touched here.
    const long p = std::lround(double(zoom) * 100);
    if (p <= 0 || p > kMaxPercent) return;
    addZoomToListAndDwrite(int(p), save);
    selectTitle(titleFor(int(p)));
}

// Keeps the percentages rising and "Set..." last. A title already listed returns early, before the
// defaults are written.
void ZoomScrollerAccessory::addZoomToListAndDwrite(int percent, bool write) {
    if (!zoomPopup_ || percent <= 0 || percent > kMaxPercent) return;
    const std::string title = titleFor(percent);
    if (indexOfTitle(title) >= 0) return;
    const int last = zoomPopup_->count() - 1;
    // Starts at the index of "Set...", so a percentage above all others lands just before it. With
    // the fixed items, 110 stops at 125, index 4, and goes between 100% and 125%.
    int at = last;
    for (int i = 0; i < last; ++i) {
        std::optional<double> v = numberIn(zoomPopup_->itemText(i).toStdString());
        if (v && *v > percent) {
            at = i;
            break;
        }
    }
    zoomPopup_->insertItem(at, QString::fromStdString(title));
    if (write) dwriteZoom(percent);
}

void ZoomScrollerAccessory::dwriteZoom(int percent) {
    kit::UserDefaults& d = kit::UserDefaults::standardUserDefaults();
    kit::UserDefaults::StringArray zooms = d.stringArrayForKey(kExtraZooms);
    // Compares numbers rather than strings, so a percentage already stored is not appended again.
    for (const std::string& z : zooms)
        if (std::atoi(z.c_str()) == percent) return;
    zooms.push_back(std::to_string(percent));
    d.setStringArrayForKey(std::move(zooms), kExtraZooms);
    d.synchronize();
}

void ZoomScrollerAccessory::dreadZooms() {
    // Anything but an array of strings counts as none; damaged entries are skipped.
    kit::UserDefaults::StringArray zooms = kit::UserDefaults::standardUserDefaults().stringArrayForKey(kExtraZooms);
    // Bounds the work on a long stored list: the first kMaxExtraZooms entries are kept.
    if (zooms.size() > kMaxExtraZooms) zooms.resize(kMaxExtraZooms);
    for (auto it = zooms.rbegin(); it != zooms.rend(); ++it) {
        const std::string& z = *it;
        char* end = nullptr;
        // strtol sets errno on overflow but does not clear it on success, so an old error would
        // otherwise reject a good entry.
        errno = 0;
        const long v = std::strtol(z.c_str(), &end, 10);
        // The whole string must be a number in range: "110" passes, "110%" and "12x" are skipped.
        if (z.empty() || errno || end == z.c_str() || *end || v <= 0 || v > kMaxPercent) continue;
        addZoomToList(int(v));
    }
}

void ZoomScrollerAccessory::removeDwites() {
    kit::UserDefaults::standardUserDefaults().setStringForKey("", kExtraZooms);
    // Selects the zoom in force again, so the pop-up does not stay on "Set...".
    attachListAndReadDefaults(currentZoom(), false);
}

void ZoomScrollerAccessory::removeSeventyFive() {
    int i = indexOfTitle("75%");
    if (i >= 0) zoomPopup_->removeItem(i);
}

// ---- Actions ----------------------------------------------------------------------------------------

GraphicViewTamberDesign* ZoomScrollerAccessory::canvas() const {
    // Looked up on each call, so a replaced document view is followed. A document view that is no
    // CanvasHostView gives null.
    auto* host = view_ ? dynamic_cast<CanvasHostView*>(view_->documentView()) : nullptr;
    return host ? host->canvas() : nullptr;
}

float ZoomScrollerAccessory::currentZoom() const {
    GraphicViewTamberDesign* c = canvas();
    return c ? c->zoom() : 1.0f;
}

void ZoomScrollerAccessory::makeCanvasFirstResponder() {
    GraphicViewTamberDesign* c = canvas();
    if (c && c->window()) c->window()->makeFirstResponder(c->hostView());
}

void ZoomScrollerAccessory::setZoom() {
    // "Set..." holds no number, so the canvas keeps its zoom while that item is selected; "150%"
    // gives 1.5.
    std::optional<double> v = numberIn(selectedTitle());
    if (!v || !(*v > 0)) return;
    if (GraphicViewTamberDesign* c = canvas()) c->setZoom(float(*v / 100));
}

void ZoomScrollerAccessory::zoomFromPopUp(kit::Object* sender) {
    (void)sender;
    if (selectedTitle() == setTitle()) {
        // Ctrl stands for Command.
        if (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) removeDwites();
        else runCustomZoomPanel();
    } else {
        setZoom();
    }
    // Hands the keyboard back to the canvas's host view after the choice or the panel.
    makeCanvasFirstResponder();
}

void ZoomScrollerAccessory::zoomIn(kit::Object* sender) {
    (void)sender;
    const int i = zoomPopup_->currentIndex(), n = zoomPopup_->count();
    // The last percentage sits at n - 2, before "Set...". With the ten fixed zooms n is 11: from
    // 400% (index 8) it steps to 800%, and from 800% it opens the panel.
    if (i < n - 2) {
        zoomPopup_->setCurrentIndex(i + 1);
        setZoom();
    } else {
        runCustomZoomPanel();
    }
    makeCanvasFirstResponder();
}

void ZoomScrollerAccessory::zoomOut(kit::Object* sender) {
    (void)sender;
    const int i = zoomPopup_->currentIndex();
    // Below the first item there is no smaller step, so the panel asks for one; no selection (-1)
    // leads there too.
    if (i > 0) {
        zoomPopup_->setCurrentIndex(i - 1);
        setZoom();
    } else {
        runCustomZoomPanel();
    }
    makeCanvasFirstResponder();
}

// ---- The custom-zoom panel ------------------------------------------------------------------------------

void ZoomScrollerAccessory::loadCustomPanel() {
    // The panel is built once and reused by later runs.
    if (panel_) return;
    panel_ = kit::make<kit::Panel>(kit::Rect(400, 400, 220, 90), kit::localized("tamberLib", "Zoom"));
    QWidget* controls = new QWidget(panel_->widget());
    auto* column = new QVBoxLayout(controls);
    auto* row = new QHBoxLayout();
    row->addWidget(new QLabel(QString::fromStdString(kit::localized("tamberLib", "Scale (%):")), controls));
    scaleField_ = new QLineEdit(controls);
    scaleField_->setObjectName("scaleField");
    row->addWidget(scaleField_);
    column->addLayout(row);
    auto* buttons = new QHBoxLayout();
    auto* cancelButton = new QPushButton(QString::fromStdString(kit::localized("tamberLib", "Cancel")), controls);
    okButton_ = new QPushButton(QString::fromStdString(kit::localized("tamberLib", "OK")), controls);
    okButton_->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(cancelButton);
    buttons->addWidget(okButton_);
    column->addLayout(buttons);
    controls->setGeometry(0, 0, 220, 90);
    controls->show();
    QObject::connect(okButton_, &QPushButton::clicked, [this] { ok(nullptr); });
    QObject::connect(cancelButton, &QPushButton::clicked, [this] { cancel(nullptr); });
    // Return in the field clicks OK.
    QObject::connect(scaleField_, &QLineEdit::returnPressed, [this] { ok(nullptr); });
}

void ZoomScrollerAccessory::runCustomZoomPanel() {
    loadCustomPanel();
    if (!scaleField_) return;
    // Starts from the canvas's zoom, not the selected item, with up to six significant digits:
    // 1.25 shows as 125.
    scaleField_->setText(QString::number(double(currentZoom()) * 100, 'g', 6));
    scaleField_->selectAll();
    kit::Application& app = kit::Application::shared();
    const int result = app.runModalForWindow(panel_.get());
    // ok() stops the modal run and cancel() aborts it, which is how the two are told apart here.
    // After a cancel the pop-up goes back to the current zoom, as it may still show "Set...".
    if (result == kit::Application::RunStopped) addNewTitle();
    else synchToZoomAndDefaultsSaved(currentZoom(), false);
}

void ZoomScrollerAccessory::ok(kit::Object* sender) {
    (void)sender;
    if (panel_) panel_->orderOut();
    kit::Application::shared().stopModal();
}

void ZoomScrollerAccessory::cancel(kit::Object* sender) {
    (void)sender;
    if (panel_) panel_->orderOut();
    kit::Application::shared().abortModal();
}

void ZoomScrollerAccessory::addNewTitle() {
    if (!scaleField_) return;
    std::optional<double> v = numberIn(scaleField_->text().toStdString());
    // Only a positive percentage makes an item; anything else leaves the zoom as it is.
    if (!v || !(*v > 0) || std::lround(*v) <= 0 || *v > kMaxPercent) {
        synchToZoomAndDefaultsSaved(currentZoom(), false);
        return;
    }
    double p = *v;
    // Without a 75% item, entries below 100 are raised to 100: 60 becomes 100. With it, 60 stays
    // 60.
    if (indexOfTitle("75%") < 0 && p < 100) p = 100;
    // Must come before setZoom, which reads the selected title. An entry of 110.4 selects "110%",
    // so the canvas gets 1.1.
    synchToZoom(float(p / 100));
    setZoom();
}

}  // namespace pellum
