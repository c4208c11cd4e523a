// A top-level window: a Qt widget underneath, a backing image in device pixels that views
// draw into at any time (lockFocus), and flushWindow to show what changed. Tracking loops
// read the window's events with nextEvent, served by its event source. Windows are made
// with kit::make; the application lists them while they exist.
#pragma once

#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/appkit/EventSource.h"
#include "platform/appkit/Responder.h"
#include "platform/foundation/Geometry.h"
#include "platform/graphics/Matrix.h"


namespace kit {

class PainterContext;
class View;
class Window;
class WindowWidget;

// What a window asks of its delegate; a delegate that is also a Responder follows the
// window in the action chain.
class WindowDelegate {
public:
    virtual ~WindowDelegate() = default;
    virtual bool windowShouldClose(Window* window) { (void)window; return true; }
    virtual void windowWillClose(Window* window) { (void)window; }
    // A size for a resize to the size; nothing when the delegate does not choose.
    virtual std::optional<Size> windowWillResizeToSize(Window* window, Size size) {
        (void)window; (void)size;
        return std::nullopt;
    }
    virtual void windowDidResize(Window* window) { (void)window; }
    virtual void windowDidMove(Window* window) { (void)window; }
    virtual void windowDidBecomeKey(Window* window) { (void)window; }
    virtual void windowDidResignKey(Window* window) { (void)window; }
    virtual void windowDidBecomeMain(Window* window) { (void)window; }
    virtual void windowDidResignMain(Window* window) { (void)window; }
    // The window was made an icon, and shown again from it.
    virtual void windowWillMiniaturize(Window* window) { (void)window; }
    virtual void windowDidDeminiaturize(Window* window) { (void)window; }
};

// Posted with the window as object: it became the main window; it is about to close
// (its delegate is still set).
inline constexpr const char* WindowDidBecomeMainNotification = "NSWindowDidBecomeMainNotification";
inline constexpr const char* WindowWillCloseNotification = "NSWindowWillCloseNotification";

class Window : public Responder {
    KIT_CLASS(Window)
public:
    // A window of the content size at the origin (screen coordinates, y up); hidden until
    // ordered front.
    explicit Window(const Rect& contentRect = Rect(100, 100, 400, 300), std::string title = {});
    ~Window() override;

    QWidget* widget() const;
    // Deletes the Qt side now, while the Qt application stands; the window is then only
    // an object that nothing shows (the program's last step).
    void releaseWidget();
    int windowNumber() const { return number_; }

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    // The title is the file's name; the whole path is the file the window stands for.
    void setTitleWithRepresentedFilename(const std::string& path);
    const std::string& representedFilename() const { return representedFilename_; }
    // A bar above the content (the menu bar), taken over by the window. It counts as a
    // decoration: the content keeps its size and coordinates below it. Null removes it.
    void setMenuBar(QWidget* bar);
    QWidget* menuBar() const { return menuBar_; }
    // Height of the menu bar above the content, in widget pixels; 0 without one.
    int menuBarHeight() const { return menuBarHeight_; }

    // The frame on the screen (points, origin at the screen's lower left, y up); the
    // window manager's decorations are not counted.
    Rect frame() const;
    // The height the window manager's title bar takes above the window (0 without one).
    int titleBarHeight() const;
    void setFrame(const Rect& frame);
    void setFrameOrigin(Point origin);
    Size contentSize() const { return contentSize_; }
    void setContentSize(Size size);

    // Frames kept in the user defaults under a name.
    bool setFrameUsingName(const std::string& name);
    void saveFrameUsingName(const std::string& name) const;
    // Takes the frame saved under the name, and saves the frame there at every change.
    bool setFrameAutosaveName(const std::string& name);
    const std::string& frameAutosaveName() const { return autosaveName_; }

    View* contentView() const { return contentView_.get(); }
    void setContentView(View* view);

    WindowDelegate* delegate() const { return delegate_; }
    void setDelegate(WindowDelegate* delegate) { delegate_ = delegate; }

    // Ordering and key/main state.
    void orderFront(Object* sender = nullptr);
    void orderOut(Object* sender = nullptr);
    void makeKeyWindow();
    void makeKeyAndOrderFront(Object* sender = nullptr);
    bool isVisible() const;
    bool isKeyWindow() const;
    bool isMainWindow() const;
    virtual bool canBecomeKeyWindow() const { return true; }
    virtual bool canBecomeMainWindow() const { return true; }
    virtual void becomeKeyWindow();
    virtual void resignKeyWindow();
    virtual void becomeMainWindow();
    virtual void resignMainWindow();
    // Asks the delegate (windowShouldClose), then hides the window; NO when refused.
    bool close();
    // The close action of the menu and the title bar.
    void performClose(Object* sender);

    // Responders.
    Responder* firstResponder() const { return firstResponder_; }
    // NO when the current first responder will not resign or the new one will not take
    // it; then the window is its own first responder.
    bool makeFirstResponder(Responder* responder);
    // The window, then its delegate, then the application.
    Responder* targetForAction(std::string_view name) override;
    // The window or its delegate, when either answers the action.
    Responder* targetInWindowOrDelegate(std::string_view name);

    // Drawing.
    QImage& backingImage() { return backing_; }
    // Device pixels per point.
    double backingScale() const { return scale_; }
    // Window coordinates to the backing image's pixels.
    Matrix deviceMatrix() const;
    void display();
    void displayIfNeeded();
    // Shows the changed part of the backing image at once (when flushing is enabled).
    void flushWindow();
    void disableFlushWindow() { ++flushDisabled_; }
    void enableFlushWindow() { if (flushDisabled_ > 0) --flushDisabled_; }
    bool isFlushWindowDisabled() const { return flushDisabled_ > 0; }
    // Window coordinates of what the next flush shows.
    void addFlushRect(const Rect& windowRect);
    // Moves the pixels shown in the rectangle (window coordinates) by the offset (points,
    // y up), within the rectangle, and flushes it next. NO, moving nothing, while a view
    // draws or when the offset or the rectangle is not whole device pixels.
    bool moveShownPixels(const Rect& windowRect, Point by);
    Rect pendingFlushRect() const { return flushRect_; }
    // Marks the part of every view under the rectangle (window coordinates).
    void setViewsNeedDisplayIn(const Rect& windowRect);
    void scheduleDisplay();
    // Fill colour of the backing image where no view draws.
    void setBackgroundGray(float gray);
    float backgroundGray() const { return float(background_.redF()); }

    // Events.
    EventSource* eventSource() const { return source_.get(); }
    // Replaces the event source (a scripted one in tests); null goes back to the live one.
    void setEventSource(std::unique_ptr<EventSource> source);
    std::optional<Event> nextEvent(EventMask mask, double timeout = EventSource::Forever, bool dequeue = true);
    void postEvent(const Event& event, bool atStart);
    void startPeriodicEvents(double delay, double period);
    void stopPeriodicEvents();
    // The event being handled, or the last one a tracking loop took; null before any.
    const Event* currentEvent() const { return hasCurrent_ ? &current_ : nullptr; }
    // Routes an event: mouse-downs to the view under the mouse, drags and mouse-ups to the
    // view that took the press, keys and mouse-moved to the first responder.
    virtual void sendEvent(const Event& event);
    void setAcceptsMouseMovedEvents(bool flag);
    bool acceptsMouseMovedEvents() const { return acceptsMouseMoved_; }

    // An event from the widget: queued while a tracking loop waits, else sent.
    void receiveEvent(Event event);

    // Whether an event is being handled (a tracking loop may run inside it): then menu
    // key equivalents are held back as key events and actions wait for its end.
    static bool isHandlingEvent();
    // Runs the work at once, or when the event being handled is done.
    static void afterEventHandling(std::function<void()> work);

protected:
    Window(const Rect& contentRect, std::string title, int qtWindowFlags);

private:
    friend class View;
    friend class WindowWidget;
    void init(const Rect& contentRect, int qtWindowFlags);
    PainterContext* pushFocus(View* view);
    void popFocus(View* view);
    void viewLeaving(View* view);
    void resizeBacking();
    void widgetResized(Size size);
    void widgetMoved();
    void paintWidget(QPainter& painter, const QRect& region);
    // A key held back during an event: sent again through Qt, its shortcut included.
    void deliverHeldKey(const Event& event);

    std::unique_ptr<WindowWidget> widget_;
    QPointer<QWidget> menuBar_;
    int menuBarHeight_ = 0;
    std::string title_;
    std::string representedFilename_;
    std::string autosaveName_;
    int number_ = 0;
    Size contentSize_;
    Ref<View> contentView_;
    WindowDelegate* delegate_ = nullptr;
    Responder* firstResponder_ = nullptr;
    Ref<View> mouseTarget_;

    QImage backing_;
    double scale_ = 1;
    QColor background_;
    std::unique_ptr<QPainter> painter_;
    struct FocusEntry {
        View* view;
        std::unique_ptr<PainterContext> context;
    };
    std::vector<FocusEntry> focus_;
    bool resizePending_ = false;
    int flushDisabled_ = 0;
    Rect flushRect_;
    bool displayPosted_ = false;

    std::unique_ptr<EventSource> source_;
    Event current_;
    bool hasCurrent_ = false;
    bool acceptsMouseMoved_ = false;
    bool settingFrame_ = false;
};

}  // namespace kit
