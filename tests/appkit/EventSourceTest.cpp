// Scripted and live event sources: masks, timeouts, reposting, periodic events, clicks.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <vector>

#include "platform/appkit/Menu.h"
#include "platform/appkit/ScriptedEventSource.h"
#include "platform/appkit/View.h"
#include "platform/appkit/Window.h"

using namespace kit;

namespace {

Event mouseAt(EventType t, float x, float y, double time, std::uint32_t flags = 0) {
    return Event::mouse(t, {x, y}, time, flags);
}

TEST(ScriptedEvents, OtherKindsStayQueuedInOrder) {
    ScriptedEventSource s({Event::key(EventType::KeyDown, "a", 0, 0.0), mouseAt(EventType::LeftMouseDragged, 1, 1, 0.1),
                           Event::key(EventType::KeyDown, "b", 0, 0.15), mouseAt(EventType::LeftMouseUp, 2, 2, 0.2)});
    // The mask lets drags and releases through, so the "a" at the head of the queue is passed over
    // but not dropped. Both keys are still there, in order, once the mouse events are used up.
    auto d = s.nextEvent(TrackingMask);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->type, EventType::LeftMouseDragged);
    auto u = s.nextEvent(TrackingMask);
    ASSERT_TRUE(u);
    EXPECT_EQ(u->type, EventType::LeftMouseUp);
    EXPECT_FALSE(s.nextEvent(TrackingMask));  // ran dry
    auto k = s.nextEvent(KeyDownMask, 0);
    ASSERT_TRUE(k);
    EXPECT_EQ(k->characters, "a");
    // The false asks for a look without removal, which is why one event is left in the queue at
    // the end.
    auto peek = s.nextEvent(AnyEventMask, 0, false);
    ASSERT_TRUE(peek);
    EXPECT_EQ(peek->characters, "b");
    EXPECT_EQ(s.queue().size(), 1u);
}

TEST(ScriptedEvents, TimeoutAnswersNothingAndAdvancesTheClock) {
    ScriptedEventSource s({mouseAt(EventType::LeftMouseUp, 0, 0, 1.0)});
    // The release is stamped 1.0. Waiting 0.5 from 0 does not reach it, so nothing comes back and
    // the clock moves on by the whole wait; a timeout of 0 leaves it at 0.5.
    EXPECT_FALSE(s.nextEvent(TrackingMask, 0.5));
    EXPECT_DOUBLE_EQ(s.now(), 0.5);
    EXPECT_FALSE(s.nextEvent(TrackingMask, 0));
    // From 0.5 a wait of 0.6 would last until 1.1, which covers the event, and the clock stops at
    // the event's own time, 1.0.
    auto e = s.nextEvent(TrackingMask, 0.6);
    ASSERT_TRUE(e);
    EXPECT_DOUBLE_EQ(s.now(), 1.0);
}

TEST(ScriptedEvents, RepostedEventComesFirst) {
    ScriptedEventSource s({mouseAt(EventType::LeftMouseDragged, 1, 1, 0.1), mouseAt(EventType::LeftMouseUp, 2, 2, 0.2)});
    auto d = s.nextEvent(TrackingMask);
    ASSERT_TRUE(d);
    // With true the event goes to the front, so the drag is read a second time before the release.
    // The later post with false goes behind the release.
    s.postEvent(*d, true);
    auto again = s.nextEvent(TrackingMask);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->type, EventType::LeftMouseDragged);
    s.postEvent(Event::otherEvent(EventType::AppDefined, {}, 0, 0, nullptr, 3), false);
    EXPECT_EQ(s.nextEvent(TrackingMask)->type, EventType::LeftMouseUp);
    EXPECT_EQ(s.nextEvent(AppDefinedMask, 0)->subtype, 3);
}

TEST(ScriptedEvents, PeriodicEventsComeWhileTheMouseRests) {
    ScriptedEventSource s({mouseAt(EventType::LeftMouseDragged, 7, 8, 0.0), mouseAt(EventType::LeftMouseUp, 7, 8, 0.35)});
    const EventMask mask = TrackingMask | PeriodicMask;
    ASSERT_EQ(s.nextEvent(mask)->type, EventType::LeftMouseDragged);
    // First tick after 0.1, then one each 0.1. The release at 0.35 comes between the third tick at
    // 0.3 and a fourth at 0.4, so exactly three are expected.
    s.startPeriodicEvents(0.1, 0.1);
    std::vector<double> times;
    for (;;) {
        auto e = s.nextEvent(mask);
        ASSERT_TRUE(e);
        if (e->type == EventType::LeftMouseUp) break;
        ASSERT_EQ(e->type, EventType::Periodic);
        // A tick carries the last mouse position, taken from the drag at 7, 8.
        EXPECT_EQ(e->location, (Point{7, 8}));
        times.push_back(e->timestamp);
    }
    ASSERT_EQ(times.size(), 3u);
    EXPECT_NEAR(times[0], 0.1, 1e-9);
    EXPECT_NEAR(times[2], 0.3, 1e-9);
    // Not asked for, none comes; stopped, none comes.
    s.append(mouseAt(EventType::LeftMouseUp, 0, 0, 1.0));
    // Ticks are still running at this point, but the mask does not name them, so the release at
    // 1.0 is what arrives.
    EXPECT_EQ(s.nextEvent(TrackingMask)->type, EventType::LeftMouseUp);
    s.stopPeriodicEvents();
    EXPECT_FALSE(s.nextEvent(PeriodicMask, 1.0));
}

TEST(ScriptedEvents, DoubleClicksAreCountedByTimeAndDistance) {
    ScriptedEventSource s;
    // Presses chain when they follow within 0.4 and lie no more than 5 apart. The press at 0.3 is
    // about 2.2 away and counts 2, the one at 0.6 counts 3. The next is 29 away, the one at 2.0
    // comes 1.3 later, and the last uses the other button, so each of these starts again at 1. A
    // release repeats the count of its press.
    s.setDoubleClickLimits(0.4, 5);
    s.append({mouseAt(EventType::LeftMouseDown, 10, 10, 0.0), mouseAt(EventType::LeftMouseUp, 10, 10, 0.05),
              mouseAt(EventType::LeftMouseDown, 11, 12, 0.3), mouseAt(EventType::LeftMouseUp, 11, 12, 0.35),
              mouseAt(EventType::LeftMouseDown, 11, 12, 0.6), mouseAt(EventType::LeftMouseDown, 40, 12, 0.7),
              mouseAt(EventType::LeftMouseDown, 40, 12, 2.0), mouseAt(EventType::RightMouseDown, 40, 12, 2.1)});
    std::vector<int> counts;
    while (auto e = s.nextEvent(AnyEventMask)) counts.push_back(e->clickCount);
    EXPECT_EQ(counts, (std::vector<int>{1, 1, 2, 2, 3, 1, 1, 1}));
}

// A view that tracks the mouse in a modal loop from its mouse-down, as the canvas does.
class TrackingView : public View {
public:
    using View::View;
    std::vector<Event> seen;
    // True only while mouseDown is looping, so that an action can record whether it ran inside the
    // loop.
    bool inLoop = false;
    bool usePeriodic = false;
    // The loop ends after this many ticks. With 0 there is no limit, because the counter is raised
    // before it is compared and so starts at 1.
    int periodicLimit = 0;
    // Does not return until the loop ends, so whoever sent the press waits while the loop pulls
    // its events from the window.
    void mouseDown(const Event& e) override {
        seen.push_back(e);
        int periodic = 0;
        if (usePeriodic) window()->startPeriodicEvents(0.1, 0.1);
        const EventMask mask = TrackingMask | (usePeriodic ? PeriodicMask : 0);
        inLoop = true;
        for (;;) {
            // The timeout of 5.0 ends the loop when no release comes, so a failing test does not
            // hang.
            auto next = window()->nextEvent(mask, 5.0);
            if (!next) break;
            // Recorded before the checks that leave the loop, so the closing release or tick is in
            // the list too.
            seen.push_back(*next);
            if (next->type == EventType::LeftMouseUp) break;
            if (next->type == EventType::Periodic && ++periodic == periodicLimit) break;
        }
        // The loop can end in several ways, and all of them pass through here, so no ticks are
        // left running for later waits.
        if (usePeriodic) window()->stopPeriodicEvents();
        inLoop = false;
    }
    // Needed for the view to become first responder, through which plain keys reach keyDown.
    bool acceptsFirstResponder() const override { return true; }
    void keyDown(const Event& e) override { seen.push_back(e); }
};

TEST(WindowEvents, ScriptedTrackingLoopThroughTheWindow) {
    auto window = make<Window>(Rect(0, 0, 200, 100));
    auto view = make<TrackingView>(Rect(20, 20, 100, 50));
    window->contentView()->addSubview(view.get());
    // The window takes over this source, and the view's loop reads from it. The press itself is
    // not in the script but goes in through sendEvent, which makes three events in all.
    window->setEventSource(std::make_unique<ScriptedEventSource>(std::vector<Event>{
        mouseAt(EventType::LeftMouseDragged, 40, 30, 0.1, ShiftKeyMask), mouseAt(EventType::LeftMouseUp, 50, 35, 0.2)}));
    window->sendEvent(mouseAt(EventType::LeftMouseDown, 30, 30, 0.0));
    ASSERT_EQ(view->seen.size(), 3u);
    EXPECT_TRUE(view->seen[1].shift());
    EXPECT_EQ(view->seen[2].window, window.get());
    // The current event is the last one the loop took, not the press that started it.
    ASSERT_NE(window->currentEvent(), nullptr);
    EXPECT_EQ(window->currentEvent()->type, EventType::LeftMouseUp);
    // A press outside the view does not reach it.
    window->sendEvent(mouseAt(EventType::LeftMouseDown, 5, 5, 1.0));
    EXPECT_EQ(view->seen.size(), 3u);
}

void post(QWidget* w, QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons buttons,
          Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // The queue takes ownership of the event and deletes it after delivery. The point is in widget
    // coordinates, with y running down from the top.
    QCoreApplication::postEvent(w, new QMouseEvent(type, p, w->mapToGlobal(p), button, buttons, mods));
}

TEST(WindowEvents, LiveSourceDeliversPressDragsAndReleaseInOrder) {
    auto window = make<Window>(Rect(0, 0, 200, 100));
    auto view = make<TrackingView>(Rect(0, 0, 200, 100));
    window->contentView()->addSubview(view.get());
    window->orderFront();
    QWidget* w = window->widget();
    // The whole sequence is posted before the loop runs: the press starts the tracking
    // loop, which takes the rest from the nested event loop.
    post(w, QEvent::MouseButtonPress, {10, 90}, Qt::LeftButton, Qt::LeftButton);
    post(w, QEvent::MouseMove, {20, 80}, Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
    post(w, QEvent::MouseMove, {30, 70}, Qt::NoButton, Qt::LeftButton, Qt::AltModifier);
    post(w, QEvent::MouseButtonRelease, {30, 70}, Qt::LeftButton, Qt::NoButton);
    // Delivers the press, whose handler takes the other three events before this call returns.
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(view->seen.size(), 4u);
    EXPECT_EQ(view->seen[0].type, EventType::LeftMouseDown);
    EXPECT_EQ(view->seen[1].type, EventType::LeftMouseDragged);
    EXPECT_EQ(view->seen[2].type, EventType::LeftMouseDragged);
    EXPECT_EQ(view->seen[3].type, EventType::LeftMouseUp);
    // Window coordinates, y up; Ctrl is Command, Alt is Alternate.
    EXPECT_EQ(view->seen[0].location, (Point{10, 10}));
    // The widget point 30, 70 in a content area 100 high becomes 30, 30, since y is 100 - 70.
    EXPECT_EQ(view->seen[2].location, (Point{30, 30}));
    EXPECT_TRUE(view->seen[1].command());
    EXPECT_TRUE(view->seen[2].alternate());
    EXPECT_EQ(view->seen[0].clickCount, 1);
    window->orderOut();
}

TEST(WindowEvents, LiveSourceSendsPeriodicEventsAndTimesOut) {
    auto window = make<Window>(Rect(0, 0, 200, 100));
    auto view = make<TrackingView>(Rect(0, 0, 200, 100));
    view->usePeriodic = true;
    // No release is posted in this test, so the third tick is what ends the loop. The press, one
    // drag and three ticks make the five events expected.
    view->periodicLimit = 3;
    window->contentView()->addSubview(view.get());
    window->orderFront();
    QWidget* w = window->widget();
    post(w, QEvent::MouseButtonPress, {10, 90}, Qt::LeftButton, Qt::LeftButton);
    post(w, QEvent::MouseMove, {20, 80}, Qt::NoButton, Qt::LeftButton);
    double t0 = eventClock();
    QCoreApplication::sendPostedEvents();
    // The mouse rests after one drag: periodic events come at its last place.
    ASSERT_EQ(view->seen.size(), 5u);
    EXPECT_EQ(view->seen[1].type, EventType::LeftMouseDragged);
    for (int i = 2; i < 5; ++i) {
        EXPECT_EQ(view->seen[size_t(i)].type, EventType::Periodic);
        EXPECT_EQ(view->seen[size_t(i)].location, (Point{20, 20}));
    }
    // Three ticks at 0.1 take about 0.3; the bound is a little lower to allow for timer
    // inaccuracy, as is the 0.04 for the wait of 0.05 below.
    EXPECT_GE(eventClock() - t0, 0.25);
    EXPECT_FALSE(window->eventSource()->periodicEventsRunning());
    // A wait that nothing ends times out.
    t0 = eventClock();
    EXPECT_FALSE(window->nextEvent(TrackingMask, 0.05));
    EXPECT_GE(eventClock() - t0, 0.04);
    window->orderOut();
}

void postKey(QWidget* w, int key, Qt::KeyboardModifiers mods, const QString& text) {
    // Both events are only queued; nothing is delivered until the caller runs the queue.
    QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, key, mods, text));
    QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyRelease, key, mods, text));
}

TEST(WindowEvents, KeysDuringATrackingLoopWaitForItsEnd) {
    auto window = make<Window>(Rect(0, 0, 200, 100));
    auto view = make<TrackingView>(Rect(0, 0, 200, 100));
    window->contentView()->addSubview(view.get());
    window->makeFirstResponder(view.get());
    // A key equivalent of the window's menu records whether the loop was running.
    std::vector<bool> undoneInLoop;
    // Stores the loop state at the moment the shortcut acts, so one list shows both how often it
    // ran and when.
    window->registerAction("undoIt", [&](Object*) { undoneInLoop.push_back(view->inLoop); });
    auto menu = make<Menu>("Main");
    auto edit = make<Menu>("Edit");
    edit->addItem("Undo", "undoIt", "Ctrl+Z");
    menu->addSubmenu(edit);
    menu->installInWindow(window.get());
    window->makeKeyAndOrderFront();
    QWidget* w = window->widget();
    // Shortcuts act in the active window only.
    for (int i = 0; i < 100 && !w->isActiveWindow(); ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(w->isActiveWindow());
    // The menu bar takes up the top of the widget, so the mouse points are moved down by its
    // height to land in the view.
    QPointF top(0, window->menuBarHeight());
    post(w, QEvent::MouseButtonPress, top + QPointF(10, 90), Qt::LeftButton, Qt::LeftButton);
    post(w, QEvent::MouseMove, top + QPointF(20, 80), Qt::NoButton, Qt::LeftButton);
    // Both keys are queued between two drags, so they come up for delivery while the loop is still
    // running.
    postKey(w, Qt::Key_Z, Qt::ControlModifier, "\x1a");
    postKey(w, Qt::Key_X, Qt::NoModifier, "x");
    post(w, QEvent::MouseMove, top + QPointF(30, 70), Qt::NoButton, Qt::LeftButton);
    post(w, QEvent::MouseButtonRelease, top + QPointF(30, 70), Qt::LeftButton, Qt::NoButton);
    QCoreApplication::sendPostedEvents();
    // A second pass, for whatever was held back during the loop and posted again after it.
    QCoreApplication::processEvents();
    // The loop took its drags and release only; the shortcut acted once, after it, and
    // the plain key reached the first responder after the release.
    std::vector<EventType> types;
    for (auto& e : view->seen) types.push_back(e.type);
    EXPECT_EQ(types, (std::vector<EventType>{EventType::LeftMouseDown, EventType::LeftMouseDragged,
                                             EventType::LeftMouseDragged, EventType::LeftMouseUp, EventType::KeyDown}));
    EXPECT_EQ(view->seen.back().characters, "x");
    // One entry means the shortcut was neither lost nor doubled; false means that the loop had
    // already ended.
    EXPECT_EQ(undoneInLoop, std::vector<bool>{false});
    // Outside a loop the key equivalent acts at once.
    postKey(w, Qt::Key_Z, Qt::ControlModifier, "\x1a");
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(undoneInLoop.size(), 2u);
    window->orderOut();
}

}  // namespace
