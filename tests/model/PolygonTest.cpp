// Polygons built click by click: closing near the start, open polylines with Alternate,
// double clicks, clicks elsewhere that end the polygon, and the head setting.
#include <gtest/gtest.h>

#include "TrackingFakes.h"
#include "model/Polygon.h"

namespace pellum::testing {
namespace {

// Each test queues the whole gesture first and then calls createIn(), which takes the events from
// the canvas. The first press is the argument of createIn(), so the first segment is queued
// without one.
class PolygonCreation : public ::testing::Test {
protected:
    TrackingCanvas canvas;
    double t = 0;
    // A press (after the first), a drag and its release.
    void segment(float x, float y, bool press = true, int clicks = 0) {
        if (press) {
            // Every press comes a full second after the last release, unlike the quick second
            // press in the double click test.
            t += 1;
            // The press lands 5 units short of the release on both axes, so the mouse moves
            // between them.
            kit::Event e = mouse(EventType::LeftMouseDown, x - 5, y - 5, t);
            e.clickCount = clicks;
            canvas.script({e});
        }
        canvas.script({mouse(EventType::LeftMouseDragged, x, y, t += 0.01),
                       mouse(EventType::LeftMouseUp, x, y, t += 0.01)});
    }
    kit::Ref<Polygon> polygon() { return Graphic::newGraphic<Polygon>(); }
    kit::Event start(float x, float y, std::uint32_t flags = 0) {
        return mouse(EventType::LeftMouseDown, x, y, 0, flags);
    }
};

TEST_F(PolygonCreation, ATriangleClosesOnItsStartPoint) {
    canvas.spacing = 4;
    auto g = polygon();
    segment(50, 10, false);
    segment(30, 50);
    segment(11, 9);  // within one grid spacing of the start
    ASSERT_TRUE(g->createIn(start(10, 10), &canvas));
    // Pair 0 is the start point and pairs 1 to 3 are offsets from one corner to the next. Added
    // up, they must lead exactly back to the start, although the last release was at (11, 9).
    ASSERT_EQ(g->length(), 3);
    kit::Point end = g->pair(0);
    for (int i = 1; i <= 3; ++i) end = {end.x + g->pair(i).x, end.y + g->pair(i).y};
    EXPECT_EQ(end, g->pair(0));
    // With a spacing of 4 the corners lie on multiples of 4: 10 becomes 12 and 50 becomes 52,
    // which leaves a box of 40 by 40.
    EXPECT_EQ(g->bounds(), (kit::Rect{12, 12, 40, 40}));
    EXPECT_EQ(g->capacity(), 4);
}

TEST_F(PolygonCreation, ClosingAfterOneSegmentIsDiscarded) {
    auto g = polygon();
    segment(50, 10, false);
    // Back at the start after a single side, there is no area to enclose: createIn() answers false
    // and the polygon is left empty.
    segment(10, 10);
    EXPECT_FALSE(g->createIn(start(10, 10), &canvas));
    EXPECT_EQ(g->length(), 0);
}

TEST_F(PolygonCreation, AlternateMakesAnOpenPolylineThatADoubleClickEnds) {
    // Both rounds use the same canvas, so an event left over from the first would be taken by the
    // second.
    for (bool alternate : {true, false}) {
        auto g = polygon();
        segment(50, 10, false);
        segment(50, 50);
        t += 0.1;
        kit::Event again = mouse(EventType::LeftMouseDown, 45, 45, t);
        again.clickCount = 2;
        canvas.script({again, mouse(EventType::LeftMouseUp, 45, 45, t + 0.01)});
        ASSERT_TRUE(g->createIn(start(10, 10, alternate ? kit::AlternateKeyMask : 0), &canvas)) << alternate;
        // Open: two segments; closed: the closing segment is added.
        EXPECT_EQ(g->length(), alternate ? 2 : 3);
        EXPECT_TRUE(canvas.source->queue().empty());  // the release was taken
    }
}

TEST_F(PolygonCreation, AClickOutsideEndsThePolygonAndIsPostedBack) {
    // The press at (150, 150) falls outside this visible area. It ends the polygon and has to stay
    // first in the queue, ahead of its release, so that it can still act as a normal click.
    canvas.visible = {0, 0, 100, 100};
    auto g = polygon();
    segment(50, 10, false);
    segment(50, 50);
    t += 1;
    canvas.script({mouse(EventType::LeftMouseDown, 150, 150, t), mouse(EventType::LeftMouseUp, 150, 150, t + 0.1)});
    ASSERT_TRUE(g->createIn(start(10, 10), &canvas));
    EXPECT_EQ(g->length(), 3);
    ASSERT_FALSE(canvas.source->queue().empty());
    EXPECT_EQ(canvas.source->queue().front().type, EventType::LeftMouseDown);
    EXPECT_EQ(canvas.source->queue().front().location, (kit::Point{150, 150}));
}

TEST_F(PolygonCreation, KitDefinedEventsEndItToo) {
    auto g = polygon();
    segment(50, 10, false);
    segment(50, 50);
    // The subtype 7 is only a mark by which the event is recognised once it is back in the queue.
    canvas.script({kit::Event::otherEvent(EventType::KitDefined, {}, 0, t + 1, nullptr, 7)});
    ASSERT_TRUE(g->createIn(start(10, 10), &canvas));
    ASSERT_EQ(canvas.source->queue().size(), 1u);
    EXPECT_EQ(canvas.source->queue().front().subtype, 7);
}

TEST_F(PolygonCreation, TheEndHeadComesBackWhenTheShapeIsDone) {
    auto g = polygon();
    // The head is set before the shape is drawn, and the finished polygon must still have it.
    g->setLineArrow(2);
    segment(50, 10, false);
    segment(50, 50);
    segment(10, 10);
    ASSERT_TRUE(g->createIn(start(10, 10), &canvas));
    EXPECT_EQ(g->lineArrow(), 2);
    float w = 2;
    g->setLineWidth(&w);
    EXPECT_TRUE(matchesReference(render(*g).image, "polygon-triangle"));
}

}  // namespace
}  // namespace pellum::testing
