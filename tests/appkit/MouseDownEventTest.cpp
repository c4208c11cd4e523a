// A view's tracking loop keeps the press it was handed while it reads further events.
#include <gtest/gtest.h>

#include <memory>

#include "platform/appkit/ScriptedEventSource.h"
#include "platform/appkit/View.h"
#include "platform/appkit/Window.h"

using namespace kit;

namespace {

class TrackingView : public View {
public:
    using View::View;
    // The handler runs a nested loop while the press is still being dispatched. Each nextEvent
    // makes another event the window's current one, so the reference e must not refer to storage
    // that reading overwrites.
    void mouseDown(const Event& e) override {
        Point start = e.location;
        // The loop ends at the mouse up, or when nextEvent returns nothing. The position is
        // recorded before the test for the up, so the release counts too: two drags and one up
        // give three entries in pressSeen.
        while (auto next = window()->nextEvent(TrackingMask)) {
            // The press handed in is still the press.
            pressSeen.push_back(e.location);
            last = next->location;
            if (next->type == EventType::LeftMouseUp) break;
        }
        // Uses the start copied before the loop and the last position read: 60 - 10 = 50 across
        // and 10 - 10 = 0 up.
        moved = {last.x - start.x, last.y - start.y};
    }
    std::vector<Point> pressSeen;
    Point last, moved;
};

TEST(MouseDownEvent, TrackingLoopKeepsThePressWhileReadingEvents) {
    auto window = make<Window>(Rect(0, 0, 200, 200));
    auto view = make<TrackingView>(Rect(0, 0, 200, 200));
    window->setContentView(view.get());
    auto s = std::make_unique<ScriptedEventSource>();
    s->setWindow(window.get());
    s->append({Event::mouse(EventType::LeftMouseDragged, {30, 10}, 0.1, 0, window.get(), 1),
               Event::mouse(EventType::LeftMouseDragged, {50, 10}, 0.2, 0, window.get(), 1),
               Event::mouse(EventType::LeftMouseUp, {60, 10}, 0.3, 0, window.get(), 1)});
    // The whole script must be in place before the press is sent, because sendEvent comes back
    // only after mouseDown has read up to the release.
    window->setEventSource(std::move(s));

    window->sendEvent(Event::mouse(EventType::LeftMouseDown, {10, 10}, 0.0, 0, window.get(), 1));
    ASSERT_EQ(view->pressSeen.size(), 3u);
    for (Point p : view->pressSeen) EXPECT_EQ(p, Point(10, 10));
    EXPECT_EQ(view->moved, Point(50, 0));
    // The window's current event is the last one read.
    ASSERT_TRUE(window->currentEvent());
    EXPECT_EQ(window->currentEvent()->type, EventType::LeftMouseUp);
}

}  // namespace
