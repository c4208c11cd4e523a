/*
 * Turns Qt widget input into kit events for a tree of views, and keeps what those views draw in a
 * backing image that the widget copies to the screen. Input passes from the widget to
 * receiveEvent, which hands it to a loop waiting for events or dispatches it through sendEvent to
 * a view or the first responder. Work that must not run inside such a loop is held in a list and
 * run after the outermost handler. Focused views share one painter on the backing image, and the
 * area they touch gathers in flushRect_ until flushWindow repaints it. Frames have y running up
 * from the bottom of the primary screen while Qt's y runs down, so positions are converted
 * wherever the two meet.
 */
#include "platform/appkit/Window.h"


#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScreen>
#include <QWheelEvent>
#include <QTimer>
#include <QWidget>
#include <cmath>
#include <cstring>
#include <cstdio>

#include "platform/appkit/Application.h"
#include "platform/appkit/Dragging.h"
#include "platform/appkit/Pasteboard.h"
#include "platform/appkit/LiveEventSource.h"
#include "platform/appkit/View.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/PainterContext.h"

namespace kit {

KIT_DEFINE_CLASS(Window, Responder, 0)

// The Qt side of a window: paints the backing image and hands its input to the window.
class WindowWidget : public QWidget {
public:
    WindowWidget(Window* w, Qt::WindowFlags flags) : QWidget(nullptr, flags), window_(w) {
        setFocusPolicy(Qt::StrongFocus);
        // Qt does not erase the widget before a paint, so whatever is painted has to cover the
        // area or old pixels stay.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAcceptDrops(true);
    }
    // Cuts the link before the widget goes: Qt can still send events while a widget is being torn
    // down, and the handlers test window_ for null before they use it.
    void detach() { window_ = nullptr; }

protected:
    void paintEvent(QPaintEvent* e) override {
        if (!window_) return;
        QPainter p(this);
        window_->paintWidget(p, e->rect());
    }
    void resizeEvent(QResizeEvent*) override {
        if (!window_) return;
        // The widget is taller than the content by the menu bar: a widget 322 high with a bar of
        // 22 reports a content height of 300. A bar taller than the widget gives 1, not a negative
        // height.
        int inset = window_->menuBarHeight_;
        if (window_->menuBar_) window_->menuBar_->setGeometry(0, 0, width(), inset);
        window_->widgetResized({float(width()), float(std::max(1, height() - inset))});
    }
    void moveEvent(QMoveEvent*) override {
        if (window_) window_->widgetMoved();
    }
    void closeEvent(QCloseEvent* e) override {
        // The title bar's close button asks the delegate like the menu's Close.
        if (window_ && !closing_) {
            // Refusing the event leaves the widget as it is; close() hides it if the delegate
            // agrees. The question may be put off until a tracking loop ends, so the widget is
            // watched by a QPointer and its window is looked up again at that time.
            e->ignore();
            QPointer<WindowWidget> self(this);
            Window::afterEventHandling([self] {
                if (self && self->window_) self->window_->performClose(nullptr);
            });
        } else {
            e->accept();
        }
    }
    void changeEvent(QEvent* e) override {
        // The window manager can activate the widget unasked, so the kit's key window is brought
        // in line here. Nothing is done when makeKeyAndOrderFront has set it already.
        if (window_ && e->type() == QEvent::ActivationChange && isActiveWindow() && !window_->isKeyWindow())
            window_->makeKeyWindow();
        // Losing the focus reaches a tracking loop as a kit-defined event, which ends it.
        if (window_ && e->type() == QEvent::ActivationChange && !isActiveWindow())
            window_->receiveEvent(Event::otherEvent(EventType::KitDefined, {}, 0, eventClock(), window_));
        if (window_ && window_->delegate() && e->type() == QEvent::WindowStateChange) {
            // Comparing the old state with the new one tells the delegate just of a real crossing;
            // going from normal to maximized leaves both flags false.
            const bool was = static_cast<QWindowStateChangeEvent*>(e)->oldState() & Qt::WindowMinimized;
            const bool is = windowState() & Qt::WindowMinimized;
            if (is && !was) window_->delegate()->windowWillMiniaturize(window_);
            else if (was && !is) window_->delegate()->windowDidDeminiaturize(window_);
        }
        QWidget::changeEvent(e);
    }
    void mousePressEvent(QMouseEvent* e) override { mouse(e, true, false); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { mouse(e, true, false); }
    void mouseReleaseEvent(QMouseEvent* e) override { mouse(e, false, true); }
    void mouseMoveEvent(QMouseEvent* e) override { mouse(e, false, false); }
    void wheelEvent(QWheelEvent* e) override {
        if (!window_) return;
        QPointF p = e->position();
        // Qt's y runs down from the top of the widget, menu bar included; the window's y runs up
        // from the bottom of the content. With content 300 high and a bar of 22, a pointer at 122
        // gives 300 - (122 - 22) = 200.
        Point loc{float(p.x()), float(window_->contentSize().height - (p.y() - window_->menuBarHeight_))};
        Event ev = Event::mouse(EventType::ScrollWheel, loc, eventClock(), modifierFlagsFromQt(int(e->modifiers())),
                                window_);
        // A notch (120) scrolls three lines of 16 points.
        ev.deltaX = float(e->angleDelta().x()) / 120 * 48;
        // One notch gives 120 / 120 * 48 = 48 points; a finer wheel that sends 30 gives 12.
        ev.deltaY = float(e->angleDelta().y()) / 120 * 48;
        // Some devices report pixel distances alone; these are taken unscaled when the angle is
        // zero on both axes.
        if (e->angleDelta().isNull()) {
            ev.deltaX = float(e->pixelDelta().x());
            ev.deltaY = float(e->pixelDelta().y());
        }
        ev.clickCount = 0;
        e->accept();
        window_->receiveEvent(ev);
    }
    void keyPressEvent(QKeyEvent* e) override { key(e, true); }
    void keyReleaseEvent(QKeyEvent* e) override { key(e, false); }
    void dragEnterEvent(QDragEnterEvent* e) override {
        drag(e, 0);
        // Qt sends the moves only to a widget that took the enter: the moves answer for
        // each point, so a drag entering where nothing takes it can still find a place.
        if (!e->isAccepted()) {
            e->setDropAction(Qt::IgnoreAction);
            e->accept();
        }
    }
    void dragMoveEvent(QDragMoveEvent* e) override { drag(e, 1); }
    void dropEvent(QDropEvent* e) override { drag(e, 2); }
    void dragLeaveEvent(QDragLeaveEvent* e) override {
        (void)e;
        // Qt's leave event carries neither position nor data, so the destination gets a default
        // location and an empty operation mask.
        if (window_ && dragTarget_) {
            DraggingInfo info(Pasteboard::named("Drag"), {}, 0, 0);
            dragTarget_->draggingExited(info);
        }
        dragTarget_ = readFor_ = nullptr;
        readData_.clear();
    }

public:
    // Set by releaseWidget, so that closeEvent lets the event pass without asking the delegate.
    bool closing_ = false;

private:
    // Presses and releases go by the button that changed, moves by the buttons held, left before
    // right when both are down. Qt sends the second press of a double click as its own event type;
    // it is treated as a press here, so both clicks give a mouse down.
    void mouse(QMouseEvent* e, bool press, bool release) {
        if (!window_) return;
        EventType t;
        Qt::MouseButton b = e->button();
        if (press || release) {
            if (b == Qt::LeftButton)
                t = press ? EventType::LeftMouseDown : EventType::LeftMouseUp;
            else if (b == Qt::RightButton)
                t = press ? EventType::RightMouseDown : EventType::RightMouseUp;
            else
                return;
        } else if (e->buttons() & Qt::LeftButton) {
            t = EventType::LeftMouseDragged;
        } else if (e->buttons() & Qt::RightButton) {
            t = EventType::RightMouseDragged;
        } else {
            if (!window_->acceptsMouseMovedEvents()) return;
            t = EventType::MouseMoved;
        }
        QPointF p = e->position();
        Point loc{float(p.x()), float(window_->contentSize().height - (p.y() - window_->menuBarHeight_))};
        e->accept();
        window_->receiveEvent(Event::mouse(t, loc, eventClock(), modifierFlagsFromQt(int(e->modifiers())), window_));
    }
    void key(QKeyEvent* e, bool down) {
        if (!window_) return;
        int k = e->key();
        // A modifier key gives FlagsChanged both when pressed and when released; a receiver tells
        // the two apart by the flags, not by the type.
        bool modifierKey = k == Qt::Key_Shift || k == Qt::Key_Control || k == Qt::Key_Alt || k == Qt::Key_Meta ||
                           k == Qt::Key_Super_L || k == Qt::Key_Super_R;
        EventType t = modifierKey ? EventType::FlagsChanged : (down ? EventType::KeyDown : EventType::KeyUp);
        Event ev = Event::key(t, e->text().toStdString(), k, eventClock(), modifierFlagsFromQt(int(e->modifiers())),
                              window_);
        ev.isRepeat = e->isAutoRepeat();
        e->accept();
        window_->receiveEvent(ev);
    }

    // The view under the point that takes drags, or its nearest such superview; a view
    // that registered no types lets drags pass.
    DraggingDestination* destinationAt(Point loc) {
        View* content = window_->contentView();
        // Walks outwards from the deepest view, so an inner destination wins over those around it.
        // Views that are no DraggingDestination fail the cast and are passed over.
        for (View* v = content ? content->hitTest(loc) : nullptr; v; v = v->superview())
            if (auto* d = dynamic_cast<DraggingDestination*>(v); d && !d->registeredDraggedTypes().empty()) return d;
        return nullptr;
    }
    // phase 0 entered, 1 updated, 2 dropped.
    void drag(QDropEvent* e, int phase) {
        if (!window_) return e->ignore();
        QPointF p = e->position();
        Point loc{float(p.x()), float(window_->contentSize().height - (p.y() - window_->menuBarHeight_))};
        DraggingDestination* target = destinationAt(loc);
        // Qt sends no new enter when the pointer goes from one view to another inside the same
        // widget, so a changed target turns the update into an enter for the new one.
        if (target != dragTarget_ && phase == 1) phase = 0;
        // The event type is tested, not the phase, because phase 0 also stands for a change of
        // target within one drag. A real enter begins another drag over the widget, whose data may
        // differ from what was read before.
        if (e->type() == QEvent::DragEnter) readFor_ = nullptr;
        dragTarget_ = target;
        if (!target) return e->ignore();
        // Only the types the destination takes are copied onto the drag pasteboard.
        const QMimeData* md = e->mimeData();
        std::map<std::string, Bytes> data;
        std::vector<std::string> wanted = target->registeredDraggedTypes();
        // File names are offered to the target even if it did not register them; if it did, the
        // data.count test below skips the second copy.
        wanted.push_back(FilenamesPboardType);
        for (const std::string& t : wanted) {
            QString type = QString::fromStdString(t);
            if (!md->hasFormat(type) || data.count(t)) continue;
            QByteArray b = md->data(type);
            // Empty or oversized data is passed over as though the source did not offer that type.
            if (b.isEmpty() || std::size_t(b.size()) > Pasteboard::maxDataSize) continue;
            data[t] = Bytes(b.begin(), b.end());
        }
        // Some sources no longer hand out their data once dropped: the drag's data does not
        // change while it lasts, so what was read over this destination stands in.
        if (data.empty() && phase == 2 && target == readFor_) data = readData_;
        if (data.empty()) return e->ignore();
        // The target is kept along with the data, because what was read depends on the types this
        // target registered.
        readFor_ = target;
        readData_ = data;
        Pasteboard* pb = Pasteboard::named("Drag");
        // An update keeps what the enter put on the pasteboard, so it is not rewritten at each
        // pointer move.
        if (phase == 0 || phase == 2) pb->setForeignData(data);
        int mask = 0;
        Qt::DropActions actions = e->possibleActions();
        // A source that allows copying and moving gives Copy and Generic together; moving has no
        // flag of its own here, as the data stays with the source.
        if (actions & Qt::CopyAction) mask |= DragOperationCopy;
        if (actions & Qt::LinkAction) mask |= DragOperationLink;
        if (actions & Qt::MoveAction) mask |= DragOperationGeneric;
        QImage image = qvariant_cast<QImage>(md->imageData());
        DraggingInfo info(pb, loc, mask, modifierFlagsFromQt(int(e->modifiers())), image);
        if (phase == 2) {
            // A drop never moves the dragged data: the source keeps it.
            const bool done = target->performDragOperation(info);
            if (done) target->concludeDragOperation(info);
            dragTarget_ = readFor_ = nullptr;
            readData_.clear();
            // Link is reported when the source allows links but no copy, otherwise Copy. Move is
            // not reported even if the source offers it, since a source may delete its data after
            // a move.
            e->setDropAction(actions & Qt::LinkAction && !(actions & Qt::CopyAction) ? Qt::LinkAction : Qt::CopyAction);
            return done ? e->accept() : e->ignore();
        }
        const int op = phase == 0 ? target->draggingEntered(info) : target->draggingUpdated(info);
        if (op == DragOperationNone) return e->ignore();
        // An answer other than None or Link, Generic included, is shown to the source as a copy.
        e->setDropAction(op == DragOperationLink ? Qt::LinkAction : Qt::CopyAction);
        e->accept();
    }

    // Not owned: the window owns this widget and clears the pointer through detach.
    Window* window_;
    // The destination under the last drag event, compared with the next one to notice a change.
    DraggingDestination* dragTarget_ = nullptr;
    // The data last read over a destination during the drag in progress.
    DraggingDestination* readFor_ = nullptr;
    std::map<std::string, Bytes> readData_;
};

namespace {

// The number of receiveEvent calls on the stack that are dispatching, over all windows. It reaches
// 2 when a held key is sent through Qt again and comes back into receiveEvent.
int handlingDepth = 0;

std::vector<std::function<void()>>& heldWork() {
    static std::vector<std::function<void()>> work;
    return work;
}

// Also true with no handler on the stack, while a loop started from elsewhere, such as a timer,
// waits for events.
bool tracking() { return handlingDepth > 0 || LiveEventSource::waitsInProgress() > 0; }

void runHeldWork() {
    if (tracking()) return;
    std::vector<std::function<void()>> work;
    // The list is emptied before the first item runs: an item may start a loop in which more work
    // is held, and that must go into a fresh list, not into the one being walked.
    work.swap(heldWork());
    for (auto& w : work) w();
}

// Looks again after 50 ms for as long as a loop waits. With a handler on the stack the polling
// stops, because the outermost receiveEvent calls runHeldWork on its way out.
void checkHeldWorkLater() {
    QTimer::singleShot(50, [] {
        if (!tracking()) runHeldWork();
        else if (handlingDepth == 0) checkHeldWorkLater();
    });
}

// A loop waiting for events overrides every shortcut: the key reaches the widget as a key
// event, which the loop queues; the shortcut acts after the loop, when the key is sent again.
class ShortcutGate : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::ShortcutOverride && LiveEventSource::waitsInProgress() > 0) {
            e->accept();
            return true;
        }
        return QObject::eventFilter(watched, e);
    }
};

// Called for each window, but one filter on the application serves them all. The gate is a child
// of the application, so the QPointer becomes null when that is destroyed, and a later application
// gets a new gate.
void installShortcutGate() {
    static QPointer<ShortcutGate> gate;
    if (gate || !QCoreApplication::instance()) return;
    gate = new ShortcutGate(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(gate);
}

// Height of the screen the frames are measured on.
double screenHeight() {
    if (QScreen* s = QGuiApplication::primaryScreen()) return s->geometry().height();
    // Without a screen, frame and setFrame both measure from 0 and so still agree with each other.
    return 0;
}
}  // namespace

Window::Window(const Rect& contentRect, std::string title) : title_(std::move(title)) { init(contentRect, 0); }

Window::Window(const Rect& contentRect, std::string title, int flags) : title_(std::move(title)) {
    init(contentRect, flags);
}

void Window::init(const Rect& contentRect, int flags) {
    Application& app = Application::shared();
    installShortcutGate();
    number_ = app.nextWindowNumber();
    // Flags of 0 stand for an ordinary top-level window.
    Qt::WindowFlags f = flags ? Qt::WindowFlags(flags) : Qt::WindowFlags(Qt::Window);
    // The widget has to exist before setFrame and resizeBacking, which read its geometry and pixel
    // ratio.
    widget_ = std::make_unique<WindowWidget>(this, f);
    widget_->setWindowTitle(QString::fromStdString(title_));
    // Set before setFrame, which makes the first backing image and fills it with this colour.
    background_ = QColor::fromRgbF(0.667f, 0.667f, 0.667f);
    source_ = std::make_unique<LiveEventSource>(this);
    contentSize_ = contentRect.size;
    setFrame(contentRect);
    resizeBacking();
    setContentView(make<View>(Rect(0, 0, contentSize_.width, contentSize_.height)).get());
    firstResponder_ = this;
    registerAction("performClose", &Window::performClose);
    registerAction("orderFront", &Window::orderFront);
    registerAction("orderOut", &Window::orderOut);
    // The application is told last, when the window has its widget and its content view.
    app.windowMade(this);
}

// Foci end while the backing image they paint on still exists. The content view may be held by
// others and live on, so it is told that it has no window. The application is told only if it
// still exists, as a window can outlive it.
Window::~Window() {
    while (!focus_.empty()) popFocus(focus_.back().view);
    if (auto* live = dynamic_cast<LiveEventSource*>(source_.get())) live->interrupt();
    if (contentView_) contentView_->setSuperviewAndWindow(nullptr, nullptr);
    if (Application::exists()) Application::shared().windowGone(this);
    releaseWidget();
}

// May run before the destructor does; a second call finds no widget and returns. Foci must end
// before the widget goes, because ending the last one can run a pending resizeBacking, which asks
// the widget for its pixel ratio.
void Window::releaseWidget() {
    if (!widget_) return;
    if (auto* live = dynamic_cast<LiveEventSource*>(source_.get())) live->interrupt();
    while (!focus_.empty()) popFocus(focus_.back().view);
    widget_->detach();
    widget_->closing_ = true;
    widget_.reset();
}

QWidget* Window::widget() const { return widget_.get(); }

void Window::setTitle(std::string t) {
    title_ = std::move(t);
    if (widget_) widget_->setWindowTitle(QString::fromStdString(title_));
}

void Window::setTitleWithRepresentedFilename(const std::string& path) {
    representedFilename_ = path;
    std::string name = path;
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    // "/docs/a.txt/" has lost its last slash by now and becomes "a.txt". A path of "/" alone has
    // nothing after the slash and stays whole.
    if (auto slash = name.rfind('/'); slash != std::string::npos && slash + 1 < name.size()) name = name.substr(slash + 1);
    if (widget_) widget_->setWindowFilePath(QString::fromStdString(path));
    setTitle(name);
}

void Window::setMenuBar(QWidget* bar) {
    if (bar == menuBar_) return;
    // Read before the bar's height changes, since frame() counts that height in; setFrame below
    // then puts the content back in the same place.
    Rect f = frame();
    if (menuBar_) {
        menuBar_->hide();
        // The bar may be the very one whose menu action is now running, so it is deleted later,
        // from the event loop.
        menuBar_->deleteLater();
    }
    menuBar_ = bar;
    menuBarHeight_ = 0;
    if (bar) {
        bar->setParent(widget_.get());
        menuBarHeight_ = std::max(1, bar->sizeHint().height());
        bar->setGeometry(0, 0, widget_->width(), menuBarHeight_);
        bar->show();
    }
    // The content keeps its place on the screen; the widget grows above it.
    setFrame(f);
    // Views that place widgets of their own lay them out below the bar.
    if (contentView_) contentView_->setFrame(contentView_->frame());
}

// Frame ------------------------------------------------------------------------------------------

int Window::titleBarHeight() const {
    if (!widget_ || (widget_->windowFlags() & Qt::FramelessWindowHint)) return 0;
    // Qt's frameGeometry includes the window manager's decoration and geometry does not: tops at
    // 100 and 130 give a title bar of 30.
    const int shown = widget_->geometry().y() - widget_->frameGeometry().y();
    if (shown > 0) return shown;
    // Not shown yet: the usual height where a window manager decorates windows.
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("xcb") || platform == QLatin1String("wayland") ? 30 : 0;
}

Rect Window::frame() const {
    QRect g = widget_->geometry();
    double sh = screenHeight();
    // The origin is the lower left corner of the content, without menu bar and title bar. On a
    // screen 1000 high, a widget at y 100 with a bar of 22 and content of 300 gives 1000 - (100 +
    // 22 + 300) = 578.
    return {float(g.x()), float(sh - (g.y() + menuBarHeight_ + contentSize_.height)), contentSize_.width,
            contentSize_.height};
}

void Window::setFrame(const Rect& f) {
    double sh = screenHeight();
    int w = std::max(1, int(std::lround(f.size.width))), h = std::max(1, int(std::lround(f.size.height)));
    // The reverse of frame(): on a screen 1000 high, a bottom edge at 578, a height of 300 and a
    // bar of 22 give 1000 - 878 - 22 = 100.
    int x = int(std::lround(f.origin.x)), y = int(std::lround(sh - (f.origin.y + h))) - menuBarHeight_;
    // Inside the screen's available area: the top edge never above it, the left edge never
    // left of it, and the far edges inside it when the window fits.
    if (QScreen* screen = QGuiApplication::primaryScreen(); screen && (widget_->windowFlags() & Qt::WindowType_Mask) != Qt::Popup) {
        QRect avail = screen->availableGeometry();
        // QRect's right() is the last column inside, hence the + 1: in an area of columns 0 to
        // 999, a window 400 wide starts at 600 at the latest.
        if (x + w > avail.right() + 1) x = avail.right() + 1 - w;
        if (y + h + menuBarHeight_ > avail.bottom() + 1) y = avail.bottom() + 1 - h - menuBarHeight_;
        // The left and top limits are applied after the far ones, so they win when the window is
        // larger than the area.
        x = std::max(x, avail.left());
        // The window manager's title bar goes above the window: it stays on the screen too.
        y = std::max(y, avail.top() + titleBarHeight());
    }
    // Autosaving is held off during setGeometry, whose move and resize events may arrive with the
    // frame half changed. The calls below come after the flag is cleared and save the finished
    // frame.
    settingFrame_ = true;
    widget_->setGeometry(x, y, w, h + menuBarHeight_);
    settingFrame_ = false;
    // Called directly because Qt holds these events back for a hidden widget. If the resize event
    // did come, the size is the same by now and the call returns at once.
    widgetResized({float(w), float(h)});
    widgetMoved();
}

void Window::setFrameOrigin(Point o) {
    Size s = contentSize_;
    setFrame(Rect(o.x, o.y, s.width, s.height));
}

void Window::setContentSize(Size s) {
    // y runs up, so maxY is the top edge: a bottom at 400 and a height of 300 put it at 700, and a
    // new height of 200 moves the bottom to 500.
    Rect f = frame();
    // Keep the top left corner where it is.
    setFrame(Rect(f.origin.x, f.maxY() - s.height, s.width, s.height));
}

void Window::widgetResized(Size s) {
    // The null test lets init make the first image although contentSize_ already holds the size.
    if (s == contentSize_ && !backing_.isNull()) return;
    contentSize_ = s;
    // The image comes before the views and the delegate, since either may draw as soon as it hears
    // of the new size.
    resizeBacking();
    if (contentView_) contentView_->setFrameSize(s);
    if (delegate_) delegate_->windowDidResize(this);
    if (!autosaveName_.empty() && !settingFrame_) saveFrameUsingName(autosaveName_);
    if (contentView_) contentView_->setNeedsDisplay(true);
}

void Window::widgetMoved() {
    if (delegate_) delegate_->windowDidMove(this);
    if (!autosaveName_.empty() && !settingFrame_) saveFrameUsingName(autosaveName_);
}

namespace {
std::string frameKey(const std::string& name) { return "Window Frame " + name; }
}  // namespace

bool Window::setFrameUsingName(const std::string& name) {
    if (name.empty()) return false;
    std::string text = UserDefaults::standardUserDefaults().stringForKey(frameKey(name));
    float x, y, w, h;
    if (text.empty() || std::sscanf(text.c_str(), "%f %f %f %f", &x, &y, &w, &h) != 4) return false;
    // Stored text can hold anything. A NaN size fails because comparisons with NaN are false, an
    // infinite one fails the upper limit, and the position, which has no limits, needs isfinite.
    if (!(w >= 1 && h >= 1 && w < 100000 && h < 100000) || !std::isfinite(x) || !std::isfinite(y)) return false;
    setFrame(Rect(x, y, w, h));
    return true;
}

void Window::saveFrameUsingName(const std::string& name) const {
    if (name.empty()) return;
    Rect f = frame();
    char buf[96];
    // Four numbers with spaces, as setFrameUsingName reads them: "120 300 640 480". %g keeps six
    // digits, enough for whole numbers up to 999999.
    std::snprintf(buf, sizeof buf, "%g %g %g %g", f.origin.x, f.origin.y, f.size.width, f.size.height);
    UserDefaults& d = UserDefaults::standardUserDefaults();
    // Moves come in quick succession while a window is dragged, so an unchanged frame is not
    // written again.
    if (d.stringForKey(frameKey(name)) != buf) d.setStringForKey(buf, frameKey(name));
}

bool Window::setFrameAutosaveName(const std::string& name) {
    // Cleared first, or the setFrame inside setFrameUsingName would save the loaded frame under
    // the old name. The new name is then saved at once, so it has an entry even if none was found.
    // An empty name turns autosaving off.
    autosaveName_.clear();
    bool found = setFrameUsingName(name);
    autosaveName_ = name;
    saveFrameUsingName(name);
    return found;
}

void Window::setContentView(View* view) {
    if (view == contentView_.get()) return;
    if (contentView_) contentView_->setSuperviewAndWindow(nullptr, nullptr);
    // The window takes its reference before removeFromSuperview lets go of the superview's, so the
    // view is not destroyed between the two. A content view has no superview and reaches the
    // window through its window pointer.
    contentView_ = view;
    if (contentView_) {
        contentView_->removeFromSuperview();
        contentView_->setFrame(Rect(0, 0, contentSize_.width, contentSize_.height));
        contentView_->setSuperviewAndWindow(nullptr, this);
        contentView_->setNeedsDisplay(true);
    }
}

// Ordering ---------------------------------------------------------------------------------------

void Window::orderFront(Object*) {
    widget_->show();
    widget_->raise();
    Application::shared().windowOrderedFront(this);
    // Comes after show, because flushWindow drops the gathered area while the widget is hidden.
    displayIfNeeded();
}

void Window::orderOut(Object*) {
    if (widget_) widget_->hide();
    Application::shared().windowOrderedOut(this);
}

void Window::makeKeyWindow() {
    if (!canBecomeKeyWindow()) return;
    Application& app = Application::shared();
    app.setKeyWindow(this);
    if (canBecomeMainWindow()) app.setMainWindow(this);
}

void Window::makeKeyAndOrderFront(Object* sender) {
    orderFront(sender);
    // The window manager may activate the window later or not at all, so the kit's key window is
    // set below without waiting for it.
    if (widget_->isVisible()) widget_->activateWindow();
    makeKeyWindow();
}

bool Window::isVisible() const { return widget_ && widget_->isVisible(); }
bool Window::isKeyWindow() const { return Application::shared().keyWindow() == this; }
bool Window::isMainWindow() const { return Application::shared().mainWindow() == this; }

void Window::becomeKeyWindow() {
    if (delegate_) delegate_->windowDidBecomeKey(this);
}
void Window::resignKeyWindow() {
    if (delegate_) delegate_->windowDidResignKey(this);
}
void Window::becomeMainWindow() {
    if (delegate_) delegate_->windowDidBecomeMain(this);
    NotificationCenter::defaultCenter().postNotificationName(WindowDidBecomeMainNotification, this);
}
void Window::resignMainWindow() {
    if (delegate_) delegate_->windowDidResignMain(this);
}

// Returns false, with nothing changed here, when the delegate refuses. Otherwise a waiting loop is
// interrupted and the window hidden; close itself deletes neither the window nor its widget.
bool Window::close() {
    if (delegate_ && !delegate_->windowShouldClose(this)) return false;
    // Observers see the window with its delegate, which may let go of it.
    NotificationCenter::defaultCenter().postNotificationName(WindowWillCloseNotification, this);
    // Tested again, since an observer of the notification may have cleared the delegate.
    if (delegate_) delegate_->windowWillClose(this);
    if (auto* live = dynamic_cast<LiveEventSource*>(source_.get())) live->interrupt();
    orderOut(nullptr);
    return true;
}

void Window::performClose(Object*) { close(); }

// Responders -------------------------------------------------------------------------------------

bool Window::makeFirstResponder(Responder* r) {
    if (!r) r = this;
    if (r == firstResponder_) return true;
    // The present responder may refuse to give up its place, and then it stays first responder.
    if (firstResponder_ && !firstResponder_->resignFirstResponder()) return false;
    if (r != this && (!r->acceptsFirstResponder() || !r->becomeFirstResponder())) {
        // The old responder has resigned by now and cannot simply be kept, so the window stands in
        // when the new one declines.
        firstResponder_ = this;
        return false;
    }
    firstResponder_ = r;
    return true;
}

// Asks the window, then the delegate if that is a Responder, along with the chain of next
// responders behind it. The window's views are not asked here; targetForAction turns to the
// application when this finds nothing.
Responder* Window::targetInWindowOrDelegate(std::string_view name) {
    if (respondsToAction(name)) return this;
    if (auto* d = dynamic_cast<Responder*>(delegate_))
        for (Responder* r = d; r; r = r->nextResponder())
            if (r->respondsToAction(name)) return r;
    return nullptr;
}

Responder* Window::targetForAction(std::string_view name) {
    if (Responder* t = targetInWindowOrDelegate(name)) return t;
    return Application::shared().targetForAction(name);
}

// Forgets a view that is leaving, so that later keys, drags and releases do not go to it. Its
// resignFirstResponder is not called, so it cannot refuse.
void Window::viewLeaving(View* view) {
    if (auto* r = dynamic_cast<Responder*>(view); r && firstResponder_ == r) firstResponder_ = this;
    if (mouseTarget_.get() == view) mouseTarget_ = nullptr;
}

// Drawing ----------------------------------------------------------------------------------------

Matrix Window::deviceMatrix() const { return {scale_, 0, 0, -scale_, 0, double(backing_.height())}; }

void Window::resizeBacking() {
    if (!focus_.empty()) {
        // Open foci paint on the present image and would lose it, so the new size waits until
        // popFocus has ended the last of them.
        resizePending_ = true;
        return;
    }
    resizePending_ = false;
    scale_ = widget_->devicePixelRatioF();
    if (!(scale_ > 0)) scale_ = 1;
    // Rounded up so that a part of a pixel at the edge still has a place: 301 points at scale 1.5
    // are 451.5 pixels and get 452.
    int w = std::max(1, int(std::ceil(contentSize_.width * scale_)));
    int h = std::max(1, int(std::ceil(contentSize_.height * scale_)));
    if (backing_.width() == w && backing_.height() == h) return;
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(background_);
    if (!backing_.isNull()) {
        // Keep the old picture at the top left, where the window's top edge stays.
        QPainter p(&img);
        p.drawImage(QPoint(0, 0), backing_);
    }
    img.setDevicePixelRatio(scale_);
    backing_ = std::move(img);
}

void Window::setBackgroundGray(float g) {
    background_ = QColor::fromRgbF(g, g, g);
    // Filling wipes out what the views have drawn, so they have to be displayed afterwards. During
    // a focus just the colour is stored.
    if (focus_.empty()) backing_.fill(background_);
}

PainterContext* Window::pushFocus(View* view) {
    // Nested foci share one painter, because Qt allows a single active painter on an image.
    if (focus_.empty()) painter_ = std::make_unique<QPainter>(&backing_);
    painter_->save();
    // The outer focus's clip is taken off, as the inner view may lie outside it; the view's own
    // visible part becomes the clip below.
    painter_->setClipping(false);
    // From the view to the window, then to image pixels with y turned over: at scale 2 and an
    // image 600 high, window y 300 is row 0 and y 0 is row 600.
    Matrix m = view->matrixToWindow().then(deviceMatrix());
    auto ctx = std::make_unique<PainterContext>(painter_.get(), m, true);
    Rect vis = view->convertRectToView(view->visibleRect(), nullptr);
    // The whole visible part counts as touched, however little is drawn into it.
    addFlushRect(vis);
    Point a = deviceMatrix().transform(vis.origin), b = deviceMatrix().transform({vis.maxX(), vis.maxY()});
    // Turning y over swaps the top and bottom corners, so they are sorted again to get a positive
    // size.
    ctx->setDeviceClip(Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)));
    PainterContext* c = ctx.get();
    focus_.push_back({view, std::move(ctx)});
    return c;
}

// Searches from the newest focus back, so repeated locks of one view end innermost first. The
// painter's restore undoes its latest save, so foci must be ended in the reverse order of their
// start. A view without a focus changes nothing.
void Window::popFocus(View* view) {
    for (auto it = focus_.rbegin(); it != focus_.rend(); ++it) {
        if (it->view != view) continue;
        it->context->end();
        painter_->restore();
        // The base() of a reverse iterator points one past its element, so the next one's base()
        // is the element itself. The loop ends here, as the erase makes the iterator unusable.
        focus_.erase(std::next(it).base());
        break;
    }
    if (focus_.empty() && painter_) {
        painter_->end();
        painter_.reset();
        if (resizePending_) resizeBacking();
    }
}

void Window::addFlushRect(const Rect& r) {
    Rect c = intersectionRect(r, Rect(0, 0, contentSize_.width, contentSize_.height));
    // One enclosing rectangle is kept: two small areas in opposite corners flush all that lies
    // between them.
    flushRect_ = unionRect(flushRect_, c);
}

// Shifts a rectangle of the backing image by copying its pixels. It returns false with nothing
// moved when the caller must draw instead: during a focus, when edges or distance miss whole
// pixels, or when no part stays inside the rectangle. The strip the move uncovers keeps its old
// pixels and is the caller's to draw.
bool Window::moveShownPixels(const Rect& r, Point by) {
    if (!focus_.empty() || backing_.isNull() || backing_.depth() != 32) return false;
    const Matrix m = deviceMatrix();
    const Point a = m.transform(r.origin), b = m.transform({r.maxX(), r.maxY()});
    // Rows count down, so a move up by 10 points at scale 2 is -20 rows.
    const double dx = by.x * scale_, dy = -by.y * scale_;
    // At scale 1.25 a move by 10 points is 12.5 pixels and is refused, while 8 points make 10
    // pixels and pass.
    const double v[] = {a.x, a.y, b.x, b.y, dx, dy};
    for (double x : v)
        if (!std::isfinite(x) || std::fabs(x - std::round(x)) > 1e-3) return false;
    const int x0 = std::max(0, int(std::lround(std::min(a.x, b.x)))),
              x1 = std::min(backing_.width(), int(std::lround(std::max(a.x, b.x))));
    const int y0 = std::max(0, int(std::lround(std::min(a.y, b.y)))),
              y1 = std::min(backing_.height(), int(std::lround(std::max(a.y, b.y))));
    const int mx = int(std::lround(dx)), my = int(std::lround(dy));
    // The part of the rectangle that stays inside it when moved, as the place it comes from.
    const int sx0 = std::max(x0, x0 - mx), sx1 = std::min(x1, x1 - mx);
    const int sy0 = std::max(y0, y0 - my), sy1 = std::min(y1, y1 - my);
    if (sx1 <= sx0 || sy1 <= sy0) return false;
    // Four bytes a pixel, which the depth test above makes sure of.
    const std::size_t bytes = std::size_t(sx1 - sx0) * 4;
    // Rows copied from the far side first when moving down, so none is read after it is written.
    for (int i = 0; i < sy1 - sy0; ++i) {
        const int y = my > 0 ? sy1 - 1 - i : sy0 + i;
        // In a purely sideways move source and target overlap within one row, which memmove allows
        // and memcpy does not.
        std::memmove(backing_.scanLine(y + my) + (sx0 + mx) * 4, backing_.constScanLine(y) + sx0 * 4, bytes);
    }
    addFlushRect(r);
    return true;
}

void Window::flushWindow() {
    // While flushing is disabled the area goes on growing, and a later flush shows it in one go.
    if (flushDisabled_ > 0 || flushRect_.isEmpty()) return;
    Rect r = integralRect(flushRect_);
    flushRect_ = {};
    // The area can be forgotten for a hidden widget, as Qt asks for a paint when it is shown.
    if (!widget_->isVisible()) return;
    // From y up to y down: content 300 high, an upper edge at 250 and a bar of 22 give 300 - 250 +
    // 22 = 72.
    int top = int(contentSize_.height - r.maxY()) + menuBarHeight_;
    // repaint paints before it returns, where update would wait for the event loop; a tracking
    // loop can thus show each of its steps.
    widget_->repaint(QRect(int(r.origin.x), top, int(r.size.width), int(r.size.height)));
}

void Window::paintWidget(QPainter& p, const QRect& region) {
    // The backing image carries its pixel ratio: drawn in widget points.
    p.setClipRect(region);
    p.drawImage(QPointF(0, menuBarHeight_), backing_);
}

void Window::display() {
    if (!contentView_) return;
    // All of it is drawn next, so earlier marks are dropped; otherwise displayIfNeeded would draw
    // those parts a second time.
    contentView_->clearInvalidBelow();
    contentView_->display();
}

void Window::displayIfNeeded() {
    // Cleared before the drawing, so that a view marked while it draws can schedule another pass.
    displayPosted_ = false;
    if (!contentView_) return;
    // Flushes of single views are held back and joined into one repaint at the end.
    disableFlushWindow();
    contentView_->displayIfNeeded();
    enableFlushWindow();
    flushWindow();
}

void Window::scheduleDisplay() {
    if (displayPosted_) return;
    // Further marks before the pass runs add no calls of their own.
    displayPosted_ = true;
    // The widget is the context of the queued call: Qt drops the call if the widget is destroyed
    // first, so this is not used after the window has gone.
    QMetaObject::invokeMethod(
        widget_.get(),
        [this] {
            // Not inside a tracking loop: the loop draws its own steps.
            QPointer<QWidget> w = widget_.get();
            // Held work can run later still, when the widget may be gone, so the QPointer is asked
            // once more.
            afterEventHandling([this, w] {
                if (w) displayIfNeeded();
            });
        },
        Qt::QueuedConnection);
}

void Window::setViewsNeedDisplayIn(const Rect& windowRect) {
    if (!contentView_) return;
    std::vector<View*> stack{contentView_.get()};
    while (!stack.empty()) {
        View* v = stack.back();
        stack.pop_back();
        Rect r = v->convertRectFromView(windowRect, nullptr);
        // A view the rectangle misses is not entered, as its subviews are cut off at its bounds.
        // Each view reached is marked in its own coordinates.
        if (intersectsRect(r, v->bounds())) {
            v->setNeedsDisplayInRect(r);
            for (auto& s : v->subviews()) stack.push_back(s.get());
        }
    }
}

// Events -----------------------------------------------------------------------------------------

void Window::setEventSource(std::unique_ptr<EventSource> source) {
    if (auto* live = dynamic_cast<LiveEventSource*>(source_.get())) live->interrupt();
    // A null source brings back the live one, so that source_ can be used elsewhere without a
    // test.
    source_ = source ? std::move(source) : std::make_unique<LiveEventSource>(this);
}

std::optional<Event> Window::nextEvent(EventMask mask, double timeout, bool dequeue) {
    std::optional<Event> e = source_->nextEvent(mask, timeout, dequeue);
    if (e) {
        if (!e->window) e->window = this;
        // An event that is merely looked at, with dequeue false, also becomes the current one. An
        // empty result leaves the previous event in place.
        current_ = *e;
        hasCurrent_ = true;
    }
    return e;
}

void Window::postEvent(const Event& event, bool atStart) { source_->postEvent(event, atStart); }
void Window::startPeriodicEvents(double delay, double period) { source_->startPeriodicEvents(delay, period); }
void Window::stopPeriodicEvents() { source_->stopPeriodicEvents(); }

void Window::setAcceptsMouseMovedEvents(bool flag) {
    acceptsMouseMoved_ = flag;
    // Qt reports moves with no button held just while tracking is on; drags arrive either way.
    widget_->setMouseTracking(flag);
}

bool Window::isHandlingEvent() { return tracking(); }

// Runs the work at once if no event is being handled, else holds it for runHeldWork. It may run
// much later, so the work must check what it captured, as the QPointers in closeEvent and
// scheduleDisplay do.
void Window::afterEventHandling(std::function<void()> work) {
    if (!tracking()) {
        work();
        return;
    }
    heldWork().push_back(std::move(work));
    // A loop started outside any handled event: look again while it may run.
    if (handlingDepth == 0) checkHeldWorkLater();
}

void Window::receiveEvent(Event e) {
    auto* live = dynamic_cast<LiveEventSource*>(source_.get());
    // A loop is waiting for this window's events, so the event goes to that loop and not to
    // sendEvent: a view that tracks the mouse inside mouseDown gets its drags this way.
    if (live && live->isWaiting()) {
        live->receive(std::move(e));
        return;
    }
    source_->countClicks(e);
    ++handlingDepth;
    // May not return until a whole tracking loop has run, with further calls of receiveEvent
    // inside it.
    sendEvent(e);
    // What came in during the tracking loops of that event and was not taken: keys go
    // through Qt again, so that their shortcuts act now.
    if (live) {
        while (!live->isWaiting()) {
            // Taken one at a time, since handling a held event may start another loop that leaves
            // more behind.
            std::optional<Event> next = live->takeFirst();
            if (!next) break;
            // Mouse and other events go straight to sendEvent. Periodic ones are dropped, as the
            // loop they were meant for has ended.
            if (next->type == EventType::KeyDown || next->type == EventType::KeyUp ||
                next->type == EventType::FlagsChanged)
                deliverHeldKey(*next);
            else if (next->type != EventType::Periodic)
                sendEvent(*next);
        }
    }
    // Lowered first, because runHeldWork does nothing while a handler counts as running. In a
    // nested call the count stays above 0 and the work waits for the outermost one.
    --handlingDepth;
    runHeldWork();
}

void Window::deliverHeldKey(const Event& e) {
    // FlagsChanged does not say whether the key went down or up, so flags still set count as a
    // press. Either way key() makes it FlagsChanged again.
    QEvent::Type type = e.type == EventType::KeyUp ? QEvent::KeyRelease
                        : e.type == EventType::KeyDown ? QEvent::KeyPress
                        : (e.modifierFlags ? QEvent::KeyPress : QEvent::KeyRelease);
    QKeyEvent qe(type, e.keyCode, Qt::KeyboardModifiers(modifierFlagsToQt(e.modifierFlags)),
                 QString::fromStdString(e.characters), e.isRepeat);
    // Handled before the call returns, so the event can live on the stack. Unless something takes
    // it first, the key comes back through key() into receiveEvent.
    QCoreApplication::sendEvent(widget_.get(), &qe);
}

void Window::sendEvent(const Event& e) {
    current_ = e;
    if (!current_.window) current_.window = this;
    hasCurrent_ = true;
    // A copy: tracking loops read further events, which replace current_, and keep their press.
    const Event ev = current_;
    // A counted reference keeps the view alive until its handler returns, even if the handler
    // takes it out of the window.
    Ref<View> target;
    switch (ev.type) {
        case EventType::LeftMouseDown:
        case EventType::RightMouseDown:
            // The click that makes the window key is still passed on to the view below.
            if (!isKeyWindow()) makeKeyWindow();
            target = contentView_ ? contentView_->hitTest(ev.location) : nullptr;
            // The view that took the press gets the drags and the release too, even when the
            // pointer has left it.
            mouseTarget_ = target;
            if (!target) return;
            if (ev.type == EventType::LeftMouseDown)
                target->mouseDown(ev);
            else
                target->rightMouseDown(ev);
            break;
        case EventType::LeftMouseDragged:
        case EventType::RightMouseDragged:
        case EventType::LeftMouseUp:
        case EventType::RightMouseUp: {
            // Without a press target, for instance after viewLeaving cleared it, the view under
            // the pointer takes the event.
            target = mouseTarget_ ? mouseTarget_ : (contentView_ ? Ref<View>(contentView_->hitTest(ev.location)) : nullptr);
            // Cleared before mouseUp runs, so that a press handled inside it can set a new target
            // without losing it.
            if (ev.type == EventType::LeftMouseUp || ev.type == EventType::RightMouseUp) mouseTarget_ = nullptr;
            if (!target) return;
            switch (ev.type) {
                case EventType::LeftMouseDragged: target->mouseDragged(ev); break;
                case EventType::RightMouseDragged: target->rightMouseDragged(ev); break;
                case EventType::LeftMouseUp: target->mouseUp(ev); break;
                default: target->rightMouseUp(ev); break;
            }
            break;
        }
        case EventType::MouseMoved:
            // Plain moves go to the first responder, not to the view under the pointer.
            if (firstResponder_) firstResponder_->mouseMoved(ev);
            break;
        case EventType::ScrollWheel:
            if (contentView_)
                if (View* v = contentView_->hitTest(ev.location)) v->scrollWheel(ev);
            break;
        case EventType::KeyDown:
            // Escape in a modal window is its Cancel.
            if (ev.keyCode == Qt::Key_Escape && !(ev.modifierFlags & (ControlKeyMask | AlternateKeyMask | CommandKeyMask))) {
                Application& app = Application::shared();
                if (ModalSession* s = app.modalSession(); s && s->window == this) {
                    app.cancelModalSessionsOf(this);
                    break;
                }
            }
            if (firstResponder_) firstResponder_->keyDown(ev);
            break;
        case EventType::KeyUp:
            if (firstResponder_) firstResponder_->keyUp(ev);
            break;
        case EventType::FlagsChanged:
            if (firstResponder_) firstResponder_->flagsChanged(ev);
            break;
        default:
            break;
    }
}

}  // namespace kit
