// Creation and resizing with the mouse: corner moves, aspect constraint, the tracking
// loop on scripted events, and creation through the live event source.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

#include "TrackingFakes.h"
#include "model/BoxGraphic.h"
#include "model/Circle.h"
#include "model/Curve.h"
#include "model/Curve2.h"
#include "model/CurveUp.h"
#include "model/Rectangle.h"
#include "model/RoundBox.h"

namespace pellum::testing {
namespace {

// Hands back a graphic that is visible and selected. resizeByIn acts only on such graphics, so the
// resize tests can use the result as it is.
kit::Ref<Rectangle> rect(kit::Rect r) {
    auto g = Graphic::newGraphic<Rectangle>();
    g->setBounds(r);
    return g;
}

// Compares within 1e-3, so rounding in the rotation arithmetic does not fail a test. The checks
// are non-fatal: one wrong side still lets the other three be reported, with the case named by
// what.
void expectRect(const kit::Rect& a, const kit::Rect& b, const char* what = "") {
    EXPECT_NEAR(a.origin.x, b.origin.x, 1e-3) << what;
    EXPECT_NEAR(a.origin.y, b.origin.y, 1e-3) << what;
    EXPECT_NEAR(a.size.width, b.size.width, 1e-3) << what;
    EXPECT_NEAR(a.size.height, b.size.height, 1e-3) << what;
}

// Y runs up, so an upper knob moves the top edge. Upper right dragged to (-5, 20) pulls the right
// edge past the fixed left side at 0: the box then spans -5 to 0, is 5 wide and 20 high, and the
// point holds its upper-left corner. Middle knobs use one coordinate only, so (20, 50) on the
// right middle changes just the width.
TEST(CornerMoves, KnobsFollowThePointAndFlipAcrossTheOppositeSide) {
    struct Case {
        int code;
        kit::Point p;
        kit::Rect bounds;
        int answer;
    } cases[] = {
        {KnobUpperRight, {-5, 20}, {-5, 0, 5, 20}, KnobUpperLeft},
        {KnobLowerLeft, {20, 20}, {10, 10, 10, 10}, KnobUpperRight},
        {KnobLowerRight, {15, -5}, {0, -5, 15, 15}, KnobLowerRight},
        {KnobUpperLeft, {-5, 15}, {-5, 0, 15, 15}, KnobUpperLeft},
        {KnobRightMiddle, {20, 50}, {0, 0, 20, 10}, KnobRightMiddle},
        {KnobTopMiddle, {50, -4}, {0, -4, 10, 4}, KnobBottomMiddle},
        {KnobLeftMiddle, {12, 3}, {10, 0, 2, 10}, KnobRightMiddle},
        {KnobBottomMiddle, {3, 12}, {0, 10, 10, 2}, KnobTopMiddle},
        {KnobUpperRight, {20, -10}, {0, -10, 20, 10}, KnobLowerRight},
    };
    for (const Case& c : cases) {
        // The call changes the bounds, so each case needs a fresh 10 by 10 box.
        auto g = rect({0, 0, 10, 10});
        // The answer is the knob that lies under the point after the move. A caller that goes on
        // dragging has to pass this code next time, not the one it began with.
        EXPECT_EQ(g->moveCornerToConstrain(c.code, c.p, false), c.answer) << c.code;
        expectRect(g->bounds(), c.bounds, std::to_string(c.code).c_str());
    }
}

// Bounds are stored unrotated and turned about their centre. The 20 by 10 box has its centre at
// (10, 5), so after the quarter turn it covers y from -5 to 15 on the page.
TEST(CornerMoves, RotatedGraphicKeepsTheOppositeSideOnThePage) {
    auto g = rect({0, 0, 20, 10});
    g->setRotation(90);
    // The right edge, turned a quarter, lies on top; dragged 10 points further up.
    EXPECT_EQ(g->moveCornerToConstrain(KnobRightMiddle, {10, 25}, false), KnobRightMiddle);
    // The page span grows to y from -5 to 25, which puts the centre at (10, 10) and the width at
    // 30. Unrotated, that is an origin of (10 - 15, 10 - 5). Changing the width alone would have
    // left the centre behind and moved the opposite side.
    expectRect(g->bounds(), {-5, 5, 30, 10});
    // The left edge's middle is still at (10, -5) on the page.
    const kit::Point c{g->bounds().midX(), g->bounds().midY()};
    EXPECT_NEAR(c.x, 10, 1e-3);
    EXPECT_NEAR(c.y - g->bounds().size.width / 2, -5, 1e-3);
    // Turned a quarter, the width of 30 is what the outer bounds show as height.
    EXPECT_NEAR(g->outerBounds().size.height, 30, 1e-3);
}

// The ratio is width over height, and in both cases the side that is too long is shortened. 40 by
// 10 has ratio 4, so the width drops to 20; 10 by 40 has ratio 0.25, so the height drops to 5. The
// corner opposite the knob stays at the origin.
TEST(CornerMoves, AspectConstraintMovesTheKnobsEdges) {
    auto wide = rect({0, 0, 40, 10});
    wide->constrainCornerToAspectRatio(KnobUpperRight, 2);
    expectRect(wide->bounds(), {0, 0, 20, 10});
    auto tall = rect({0, 0, 10, 40});
    tall->constrainCornerToAspectRatio(KnobUpperRight, 2);
    expectRect(tall->bounds(), {0, 0, 10, 5});
}

// The press is handed straight to createIn or resizeByIn, while the points after it wait in the
// canvas's event source for the loop to take. A script therefore has to be queued before the call.
// One point is enough for a whole gesture.
class Tracking : public ::testing::Test {
protected:
    TrackingCanvas canvas;
    kit::Event down(float x, float y, std::uint32_t flags = 0) {
        return mouse(EventType::LeftMouseDown, x, y, 0, flags);
    }
    void drag(const std::vector<kit::Point>& points) { canvas.scriptDrag(points); }
};

TEST_F(Tracking, CreationDragsOutTheBounds) {
    auto g = Graphic::newGraphic<Rectangle>();
    drag({{30, 20}, {50, 30}, {50, 30}});
    ASSERT_TRUE(g->createIn(down(10, 10), &canvas));
    expectRect(g->bounds(), {10, 10, 40, 20});
    EXPECT_TRUE(g->isSelected());
    EXPECT_TRUE(g->isActive());
    // DrawStatus is shared by all graphics, so a loop that left it changed would affect later
    // drawing and later tests.
    EXPECT_EQ(DrawStatus, 0);
    // The event that ends the drag must be consumed too, or the next loop on this source would
    // start with it.
    EXPECT_TRUE(canvas.source->queue().empty());
}

// A new Rectangle has a natural ratio of 1, so the 40 by 20 drag is cut to 20 by 20, measured from
// the press point.
TEST_F(Tracking, AlternateKeepsTheNaturalAspectRatio) {
    auto g = Graphic::newGraphic<Rectangle>();
    drag({{50, 30}});
    ASSERT_TRUE(g->createIn(down(10, 10, kit::AlternateKeyMask), &canvas));
    expectRect(g->bounds(), {10, 10, 20, 20});
    // Without a natural ratio nothing is kept.
    auto plain = Graphic::newGraphic<SquareGraphic>();
    drag({{50, 30}});
    ASSERT_TRUE(plain->createIn(down(10, 10, kit::AlternateKeyMask), &canvas));
    expectRect(plain->bounds(), {10, 10, 40, 20});
}

TEST_F(Tracking, EveryShapeClassIsCreatedWithAndWithoutAlternate) {
    using Maker = kit::Ref<Graphic> (*)();
    struct Case {
        const char* name;
        Maker make;
        // The expected bounds without Alternate and with it, for the same drag from (10, 10) to
        // (50, 30).
        kit::Rect free, kept;
    } cases[] = {
        {"Rectangle", [] { return kit::Ref<Graphic>(Graphic::newGraphic<Rectangle>()); }, {10, 10, 40, 20}, {10, 10, 20, 20}},
        {"Circle", [] { return kit::Ref<Graphic>(Graphic::newGraphic<Circle>()); }, {10, 10, 40, 20}, {10, 10, 20, 20}},
        {"RoundBox", [] { return kit::Ref<Graphic>(Graphic::newGraphic<RoundBox>()); }, {10, 10, 40, 20}, {10, 10, 20, 20}},
        {"BoxGraphic", [] { return kit::Ref<Graphic>(Graphic::newGraphic<BoxGraphic>()); }, {10, 10, 40, 20}, {10, 10, 20, 20}},
        // Curves keep no ratio: Alternate asks them for ratio 0, which changes nothing.
        {"Curve2", [] { return kit::Ref<Graphic>(Graphic::newGraphic<Curve2>()); }, {10, 10, 40, 20}, {10, 10, 40, 20}},
        {"Curve", [] { return kit::Ref<Graphic>(Graphic::newGraphic<Curve>()); }, {10, 10, 40, 20}, {10, 10, 40, 20}},
        {"CurveUp", [] { return kit::Ref<Graphic>(Graphic::newGraphic<CurveUp>()); }, {10, 10, 40, 20}, {10, 10, 40, 20}},
    };
    for (const Case& c : cases) {
        for (bool alternate : {false, true}) {
            kit::Ref<Graphic> g = c.make();
            drag({{30, 20}, {50, 30}});
            EXPECT_TRUE(g->createIn(down(10, 10, alternate ? kit::AlternateKeyMask : 0), &canvas)) << c.name;
            expectRect(g->bounds(), alternate ? c.kept : c.free, c.name);
        }
    }
}

// The press snaps as well as the drag: (12, 13) becomes (10, 10) and (47, 33) becomes (50, 30),
// hence 40 by 20.
TEST_F(Tracking, PointsSnapToTheGrid) {
    canvas.spacing = 10;
    auto g = Graphic::newGraphic<Rectangle>();
    drag({{33, 21}, {47, 33}});
    ASSERT_TRUE(g->createIn(down(12, 13), &canvas));
    expectRect(g->bounds(), {10, 10, 40, 20});
}

TEST_F(Tracking, AClickMakesAnInvalidGraphicThatIsDropped) {
    auto g = Graphic::newGraphic<Rectangle>();
    drag({{10, 10}});
    EXPECT_FALSE(g->createIn(down(10, 10), &canvas));
    EXPECT_FALSE(g->isSelected());
    EXPECT_FALSE(g->isActive());
    // Even a dropped graphic has to have its area repainted.
    ASSERT_FALSE(canvas.cached.empty());
}

// The same 1 by 1 drag is accepted at zoom 4 and refused at zoom 1, so the smallest valid size is
// not a fixed number of page units.
TEST_F(Tracking, ValidityDependsOnTheZoom) {
    ScopedFakeApp fake;
    for (float zoom : {4.0f, 1.0f}) {
        fake.app.zoomValue = zoom;
        auto g = Graphic::newGraphic<Rectangle>();
        drag({{11, 11}});
        EXPECT_EQ(g->createIn(down(10, 10), &canvas), zoom == 4.0f) << zoom;
    }
}

// In resizing, Alternate keeps the proportions the graphic starts with, here 40 to 20, not the
// natural ratio used in creation. Upper right to (80, 60) gives 60 by 40 freely; at ratio 2 the
// height is cut to 30. For the lower knobs the top edge at 40 is fixed, so a height of 25 puts the
// origin at y 15.
TEST_F(Tracking, DragFromEachCornerWithAndWithoutAlternate) {
    struct Case {
        int code;
        kit::Point to;
        kit::Rect free, kept;
    } cases[] = {
        {KnobUpperRight, {80, 60}, {20, 20, 60, 40}, {20, 20, 60, 30}},
        {KnobLowerLeft, {10, 10}, {10, 10, 50, 30}, {10, 15, 50, 25}},
        {KnobUpperLeft, {10, 50}, {10, 20, 50, 30}, {10, 20, 50, 25}},
        {KnobLowerRight, {70, 10}, {20, 10, 50, 30}, {20, 15, 50, 25}},
    };
    for (const Case& c : cases) {
        for (bool alternate : {false, true}) {
            auto g = rect({20, 20, 40, 20});
            drag({c.to});
            // The press at (0, 0) is nowhere near the knob: the edges go to the dragged point
            // itself, not by its distance from the press.
            g->resizeByIn(down(0, 0, alternate ? kit::AlternateKeyMask : 0), c.code, &canvas);
            expectRect(g->bounds(), alternate ? c.kept : c.free, (std::to_string(c.code) + (alternate ? " alt" : "")).c_str());
        }
    }
}

// The first point takes the box to x from 0 to 20 and turns the knob into upper left. The second
// then moves the left edge to -10 against the right edge at 20, giving width 30. With the old knob
// code it would be measured from the left edge at 0 and give only 10.
TEST_F(Tracking, TheDraggedKnobFlipsWhenItCrossesTheOppositeCorner) {
    auto g = rect({20, 20, 40, 20});
    drag({{0, 50}, {-10, 60}});
    g->resizeByIn(down(60, 40), KnobUpperRight, &canvas);
    // Past the left side the upper-left knob is dragged: its left edge follows.
    expectRect(g->bounds(), {-10, 20, 30, 40});
}

TEST_F(Tracking, HiddenOrUnselectedGraphicsIgnoreResizing) {
    for (int which = 0; which < 2; ++which) {
        auto g = rect({20, 20, 40, 20});
        if (which == 0) g->setVisible(false);
        else g->deselect();
        drag({{80, 80}});
        g->resizeByIn(down(60, 40), KnobUpperRight, &canvas);
        expectRect(g->bounds(), {20, 20, 40, 20});
        // The scripted event is still queued, so the call returned without entering the loop. It
        // must be discarded before the next pass, which counts the queue again.
        EXPECT_EQ(canvas.source->queue().size(), 1u);
        canvas.source->discardEvents(kit::AnyEventMask);
    }
}

// Records what the loop's hooks see.
class HookedRectangle : public Rectangle {
public:
    std::vector<int> statuses;
    std::vector<bool> selectedDuring;
    int afterResizes = 0;
    // The shift by 1 shows in the result: the last point (79, 60) is used as (80, 60), so the
    // width from 20 is 60, not 59.
    kit::Point extraPointConvertInResize(kit::Point p) override { return {p.x + 1, p.y}; }
    // Runs once for each resize step, while the loop still has its temporary state, which can't be
    // seen after resizeByIn returns.
    void afterConstrainInResize() override {
        statuses.push_back(DrawStatus);
        selectedDuring.push_back(isSelected());
    }
    void afterResize() override { ++afterResizes; }
};

TEST_F(Tracking, TheLoopDrawsReducedUnselectedAndRepaintsWhatChanged) {
    kit::Ref<HookedRectangle> g = kit::make<HookedRectangle>();
    g->init();
    g->setBounds({20, 20, 40, 20});
    // Taken before the drag, since the first repaint covers the area the graphic had at the start.
    const kit::Rect e0 = g->extendedBounds();
    drag({{69, 50}, {69, 50}, {79, 60}});
    g->resizeByIn(down(60, 40), KnobUpperRight, &canvas);
    expectRect(g->bounds(), {20, 20, 60, 40});
    // Two distinct points, two steps; the repeated one takes none.
    EXPECT_EQ(g->statuses, (std::vector<int>{1, 1}));
    EXPECT_EQ(g->selectedDuring, (std::vector<bool>{false, false}));
    EXPECT_EQ(g->afterResizes, 1);
    EXPECT_EQ(DrawStatus, 0);
    EXPECT_TRUE(g->isSelected());
    // The area is repainted without the graphic first; each step repaints the previous
    // extended bounds; the end repaints the final area grown by 2.
    ASSERT_EQ(canvas.drawn.size(), 2u);
    EXPECT_EQ(canvas.cached.front(), e0);
    EXPECT_EQ(canvas.drawn[0], e0);
    EXPECT_TRUE(kit::containsRect(canvas.cached.back(), kit::insetRect(g->extendedBounds(), -2, -2)) ||
                canvas.cached.back() == kit::insetRect(g->extendedBounds(), -2, -2));
    // The rulers showed the bounds of the last step, then were hidden.
    ASSERT_GE(canvas.rulers.size(), 2u);
    EXPECT_EQ(canvas.rulers[canvas.rulers.size() - 2], g->bounds());
    EXPECT_TRUE(canvas.rulers.back().isEmpty());
}

TEST_F(Tracking, AScrollingCanvasGetsPeriodicEventsAndScrollsThePointIntoView) {
    canvas.scrollable = true;
    auto g = rect({20, 20, 40, 20});
    // The gap between the times 0.05 and 0.45 leaves room for periodic events while the mouse
    // rests at the dragged point.
    canvas.script({mouse(EventType::LeftMouseDragged, 250, 50, 0.05), mouse(EventType::LeftMouseUp, 250, 50, 0.45)});
    g->resizeByIn(down(60, 40), KnobUpperRight, &canvas);
    ASSERT_FALSE(canvas.scrolls.empty());
    EXPECT_EQ(canvas.scrolls.front(), (kit::Point{250, 50}));
    // The loop has to stop the periodic events it started, or they would keep arriving after the
    // drag.
    EXPECT_FALSE(canvas.source->periodicEventsRunning());
    expectRect(g->bounds(), {20, 20, 230, 30});
}

// A view standing in for the canvas: a press creates a rectangle through create:in:.
class CreatingView : public kit::View {
public:
    using kit::View::View;
    // Not owned, and it must be set before a press arrives, because mouseDown passes it on to
    // createIn.
    FakeCanvas* canvas = nullptr;
    kit::Ref<Rectangle> created;
    bool valid = false;
    // createIn runs the whole gesture inside this call, so valid is set only once the button is
    // released.
    void mouseDown(const kit::Event& e) override {
        created = Graphic::newGraphic<Rectangle>();
        valid = created->createIn(e, canvas);
    }
};

class LiveCanvas : public FakeCanvas {
public:
    kit::View* view = nullptr;
    kit::View* canvasView() const override { return view; }
};

TEST(LiveTracking, ARectangleIsCreatedThroughTheLiveEventSource) {
    auto window = kit::make<kit::Window>(kit::Rect(0, 0, 200, 100));
    auto view = kit::make<CreatingView>(kit::Rect(0, 0, 200, 100));
    LiveCanvas canvas;
    canvas.view = view.get();
    view->canvas = &canvas;
    window->contentView()->addSubview(view.get());
    window->orderFront();
    QWidget* w = window->widget();
    auto post = [w](QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons buttons) {
        // The event is allocated with new because postEvent takes ownership and Qt deletes it
        // after delivery.
        QCoreApplication::postEvent(w, new QMouseEvent(type, p, w->mapToGlobal(p), button, buttons, Qt::NoModifier));
    };
    // Posted whole before the loop runs: the press starts the tracking loop, which takes
    // the drags and the release from the nested event loop. Widget y runs down.
    post(QEvent::MouseButtonPress, {10, 90}, Qt::LeftButton, Qt::LeftButton);
    // A move has no button of its own; the held left button is given in the buttons state, which
    // marks it as a drag.
    post(QEvent::MouseMove, {30, 80}, Qt::NoButton, Qt::LeftButton);
    post(QEvent::MouseMove, {50, 70}, Qt::NoButton, Qt::LeftButton);
    post(QEvent::MouseButtonRelease, {50, 70}, Qt::LeftButton, Qt::NoButton);
    // Delivers the press and returns once the nested tracking loop has finished, so the results
    // can be checked right away.
    QCoreApplication::sendPostedEvents();
    // Fatal, because created stays null if the press never reached the view and is dereferenced
    // below.
    ASSERT_TRUE(view->created);
    EXPECT_TRUE(view->valid);
    // In a window 100 high, widget y 90 is view y 10 and widget y 70 is view y 30, which gives the
    // height of 20.
    expectRect(view->created->bounds(), {10, 10, 40, 20});
    window->orderOut();
}

}  // namespace
}  // namespace pellum::testing
