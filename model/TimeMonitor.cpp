/*
 * Shows a progress panel with a title, a gauge, a count and a Stop button while a caller does long
 * work. The caller brackets the work with beginTiming and endTiming and reports progress in
 * between; each report also runs the modal session. Stop only raises a flag, which the progress
 * methods hand back as false, so the caller has to end the work itself. Without a panel the widget
 * pointers stay null and the methods skip the display.
 */
#include "model/TimeMonitor.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <cstdio>

#include "model/GaugeView.h"
#include "platform/appkit/Application.h"
#include "platform/foundation/Localized.h"

namespace pellum {

KIT_DEFINE_CLASS(TimeMonitor, kit::Object, 0)

kit::Ref<TimeMonitor> TimeMonitor::newMonitor() {
    kit::Ref<TimeMonitor> m = kit::make<TimeMonitor>();
    m->initStuff();
    return m;
}

TimeMonitor::TimeMonitor() = default;

// Ends a run still in progress, so its modal session is closed before the window reference goes.
TimeMonitor::~TimeMonitor() {
    if (inUse_) {
        std::fputs("Attempting to free a time monitor that's in use\n", stdout);
        std::fflush(stdout);
        endTiming(nullptr);
    }
    if (window_) window_->setDelegate(nullptr);
}

namespace {
// Places a widget of the panel at a rectangle of the content (points, y up).
void place(QWidget* w, const kit::Rect& r, float contentHeight) {
    // Qt measures y downwards from the top, so the rectangle's upper edge is flipped. With a
    // content height of 110, a rectangle at y 50 and 48 high has maxY 98 and lands at 12.
    w->setGeometry(int(r.origin.x), int(contentHeight - r.maxY()), int(r.size.width), int(r.size.height));
}
}  // namespace

bool TimeMonitor::buildPanel(const kit::Rect& content, bool splash) {
    // Qt widgets need a QApplication; with none, or only a core application, nothing is built.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
    window_ = kit::make<kit::Panel>(content);
    QWidget* host = window_->widget();
    const float h = content.size.height;
    appIconButton_ = new QPushButton(host);
    appIconButton_->setFlat(true);
    appIconButton_->setIcon(QApplication::windowIcon());
    appIconButton_->setIconSize(QSize(48, 48));
    titleTextField_ = new QLabel(host);
    doneField_ = new QLabel(host);
    cancelButton_ = new QPushButton(QString::fromStdString(kit::localized("Pellum", "Stop")), host);
    // The button is also the connection's context, so deleting it in cantCancel drops the
    // connection.
    QObject::connect(cancelButton_, &QPushButton::clicked, cancelButton_, [this] { stop(nullptr); });
    kit::Rect gauge;
    if (splash) {
        place(appIconButton_, kit::Rect(16, h - 80, 64, 64), h);
        place(titleTextField_, kit::Rect(96, 60, content.size.width - 112, 20), h);
        gauge = kit::Rect(96, 32, content.size.width - 112, 20);
        place(doneField_, kit::Rect(16, 8, 120, 18), h);
        place(cancelButton_, kit::Rect(content.size.width - 96, 4, 80, 24), h);
    } else {
        place(appIconButton_, kit::Rect(12, h - 60, 48, 48), h);
        place(titleTextField_, kit::Rect(72, h - 32, content.size.width - 84, 20), h);
        gauge = kit::Rect(72, h - 60, content.size.width - 84, 20);
        place(doneField_, kit::Rect(72, 12, 120, 20), h);
        place(cancelButton_, kit::Rect(content.size.width - 92, 10, 80, 28), h);
    }
    // The gauge takes its rectangle with y up, without the flip that place does for the Qt
    // widgets.
    kit::Ref<GaugeView> g = kit::make<GaugeView>(gauge);
    window_->contentView()->addSubview(g.get());
    gaugeView_ = g.get();
    return true;
}

TimeMonitor* TimeMonitor::initStuff() {
    if (!buildPanel(kit::Rect(200, 300, 360, 110), false)) std::fputs("couldn't load TimeMonitor\n", stderr);
    inUse_ = false;
    if (window_) window_->setFrameAutosaveName(frameName());
    return this;
}

void TimeMonitor::setWindowTitle(const std::string& title) {
    if (window_) window_->setTitle(title);
}

// Clears an earlier Stop so that it can't cancel the new run. A session still open is reused
// instead of nesting a second one.
void TimeMonitor::beginTiming(kit::Object*) {
    if (gaugeView_) gaugeView_->setPercentage(0);
    setTitle("");
    userCanceled_ = false;
    if (window_) {
        if (!frameName().empty()) window_->setFrameAutosaveName(frameName());
        if (!theSession_) theSession_ = kit::Application::shared().beginModalSession(window_.get());
    }
    inUse_ = true;
}

void TimeMonitor::setTitle(const std::string& title) {
    if (!titleTextField_) return;
    titleTextField_->setText(QString::fromStdString(title));
    // Paints at once, since setText alone would wait for an event loop that the busy caller may
    // not reach.
    titleTextField_->repaint();
}

// The flag is tested before the session runs, so a Stop clicked during this call still returns
// true; the next call returns false and leaves the gauge where it was.
bool TimeMonitor::percentageDone(float fraction) {
    if (userCanceled_) return false;
    if (gaugeView_) gaugeView_->setPercentage(fraction);
    if (theSession_) kit::Application::shared().runModalSession(theSession_);
    return true;
}

bool TimeMonitor::percentageDoneDone(float fraction, int count) {
    if (userCanceled_) return false;
    if (doneField_) doneField_->setText(QString::number(count));
    return percentageDone(fraction);
}

// Doesn't report a Stop; the caller learns of it from the next percentageDone.
void TimeMonitor::nextStepTitle(float fraction, const std::string& title) {
    setTitle(title);
    if (gaugeView_) gaugeView_->setPercentage(fraction);
    if (window_) window_->flushWindow();
    if (theSession_) kit::Application::shared().runModalSession(theSession_);
}

void TimeMonitor::stop(kit::Object*) { userCanceled_ = true; }

// The button doesn't come back with the next beginTiming. Calling this twice is harmless, as the
// pointer is null by then.
void TimeMonitor::cantCancel() {
    delete cancelButton_;
    cancelButton_ = nullptr;
}

// Also clears the cancel flag, so the caller must note a cancellation before calling this.
void TimeMonitor::endTiming(kit::Object*) {
    if (gaugeView_) gaugeView_->stopAnimation(nullptr);
    if (theSession_) {
        kit::Application::shared().endModalSession(theSession_);
        theSession_ = nullptr;
    }
    if (window_) window_->orderOut(nullptr);
    userCanceled_ = false;
    inUse_ = false;
}

}  // namespace pellum
