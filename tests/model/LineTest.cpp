// Connector lines: creation with Shift and Alternate, the diagonal bookkeeping of corner
// drags, curves and straight lines, hit testing, heads and archives.
#include <gtest/gtest.h>

#include "TrackingFakes.h"
#include "model/Curve.h"
#include "model/Curve2.h"
#include "model/CurveUp.h"
#include "model/Line.h"
#include "model/StraightLine.h"

namespace pellum::testing {
namespace {

// Compares the four parts separately with a small tolerance, since the positions come out of float
// arithmetic. The text in what names the failing case when one table row is checked after another.
void expectRect(const kit::Rect& a, const kit::Rect& b, const std::string& what = "") {
    EXPECT_NEAR(a.origin.x, b.origin.x, 1e-3) << what;
    EXPECT_NEAR(a.origin.y, b.origin.y, 1e-3) << what;
    EXPECT_NEAR(a.size.width, b.size.width, 1e-3) << what;
    EXPECT_NEAR(a.size.height, b.size.height, 1e-3) << what;
}

template <class T>
kit::Ref<T> made(kit::Rect r) {
    auto g = Graphic::newGraphic<T>();
    g->setBounds(r);
    return g;
}

class LineTracking : public ::testing::Test {
protected:
    TrackingCanvas canvas;
    kit::Event down(float x, float y, std::uint32_t flags = 0) {
        return mouse(EventType::LeftMouseDown, x, y, 0, flags);
    }
    // Queues the drag and the release that the tracking loop will read, so it has to be called
    // before createIn or resizeByIn. The press is not queued; it is handed to those methods
    // directly.
    void dragTo(float x, float y) {
        canvas.script({mouse(EventType::LeftMouseDragged, x, y, 0.01), mouse(EventType::LeftMouseUp, x, y, 0.02)});
    }
};

TEST_F(LineTracking, CreationWithShiftAndAlternate) {
    // The drag to (50, 44) covers 40 by 34. The snap to 45 degrees makes both sides their mean,
    // (40 + 34) / 2 = 37. With Shift the height is 37 and not 34, which shows that the snap comes
    // before the width is dropped. A drag of 40 by 10 is nearer to horizontal and keeps its width
    // of 40.
    struct Case {
        std::uint32_t flags;
        kit::Point to;
        kit::Rect bounds;
    } cases[] = {
        {0, {50, 40}, {10, 10, 40, 30}},
        {kit::AlternateKeyMask, {50, 44}, {10, 10, 37, 37}},   // 40 degrees snap to 45
        {kit::ShiftKeyMask, {50, 44}, {10, 10, 0, 37}},        // then vertical
        {kit::ShiftKeyMask, {50, 20}, {10, 10, 40, 0}},        // horizontal
    };
    for (const Case& c : cases) {
        auto g = Graphic::newGraphic<Line>();
        dragTo(c.to.x, c.to.y);
        EXPECT_TRUE(g->createIn(down(10, 10, c.flags), &canvas));
        expectRect(g->bounds(), c.bounds, std::to_string(c.flags));
        EXPECT_EQ(g->startCorner(), KnobLowerLeft);
        EXPECT_FALSE(g->isDownhill());
    }
}

TEST_F(LineTracking, ALineThreeByThreeIsDiscarded) {
    auto g = Graphic::newGraphic<Line>();
    dragTo(13, 13);
    EXPECT_FALSE(g->createIn(down(10, 10), &canvas));
    // A thin but long line is valid.
    auto thin = Graphic::newGraphic<Line>();
    // This drag has no width at all, so a line may be thin in one direction as long as the other
    // is long enough.
    dragTo(10, 60);
    EXPECT_TRUE(thin->createIn(down(10, 10), &canvas));
}

TEST_F(LineTracking, CornerDragsKeepTrackOfTheDiagonalAndTheStart) {
    // The start end dragged past the other end: still uphill, the start moves along.
    auto g = made<Line>({10, 10, 40, 30});
    dragTo(60, 50);
    // The other end stays at (50, 40) while the start goes to (60, 50). It has passed that end in
    // both directions, and the two reversals cancel, so the slope is kept.
    g->resizeByIn(down(10, 10), KnobLowerLeft, &canvas);
    expectRect(g->bounds(), {50, 40, 10, 10});
    EXPECT_FALSE(g->isDownhill());
    EXPECT_EQ(g->startCorner(), KnobUpperRight);
    // The end dragged to the left of the start: the line runs downhill from 12 to 3.
    auto h = made<Line>({10, 10, 40, 30});
    dragTo(0, 50);
    // Here the start stays at (10, 10) and the end crosses it in x alone. One reversal turns the
    // slope downhill and leaves the start at the lower right of the new bounds.
    h->resizeByIn(down(50, 40), KnobUpperRight, &canvas);
    expectRect(h->bounds(), {0, 10, 10, 40});
    EXPECT_TRUE(h->isDownhill());
    EXPECT_EQ(h->startCorner(), KnobLowerRight);
    EXPECT_EQ(h->cornerMask(), (1u << KnobUpperLeft) | (1u << KnobLowerRight));
}

TEST_F(LineTracking, ACurveDraggedUpsideDownBecomesItsMirrorImage) {
    auto g = made<Curve2>({10, 10, 40, 30});
    dragTo(50, 0);
    // The end moves from above the start at (10, 10) to y = 0 below it. One vertical reversal
    // changes the slope and also the bend, which is why up() becomes true and the start is now the
    // upper corner.
    g->resizeByIn(down(50, 40), KnobUpperRight, &canvas);
    expectRect(g->bounds(), {10, 0, 40, 10});
    EXPECT_TRUE(g->up());
    EXPECT_TRUE(g->isDownhill());
    EXPECT_EQ(g->startCorner(), KnobUpperLeft);
}

TEST_F(LineTracking, StraightLinesTurnHorizontalOrVertical) {
    auto g = Graphic::newGraphic<StraightLine>();
    dragTo(50, 20);
    ASSERT_TRUE(g->createIn(down(10, 10), &canvas));
    expectRect(g->bounds(), {10, 10, 40, 1});
    dragTo(20, 60);
    // Measured from the start at (10, 10), the new end is 10 across and 50 up. The longer
    // direction wins, so the line turns vertical, and its short side is held at 1.
    g->resizeByIn(down(50, 10), KnobUpperRight, &canvas);
    expectRect(g->bounds(), {10, 10, 1, 50});
    // Below its bottom, the ends swap.
    dragTo(10, -20);
    g->resizeByIn(down(10, 60), KnobUpperRight, &canvas);
    expectRect(g->bounds(), {10, -20, 1, 30});
    EXPECT_EQ(g->startCorner(), KnobUpperRight);
    // The longer side decides here too, and 30.7 is cut down to 30, not rounded up to 31.
    g->sizeTo({30.7f, 4});
    expectRect(g->bounds(), {10, -20, 30, 1});
}

TEST(LineHit, ByDistanceToTheSegment) {
    auto g = made<Line>({0, 0, 100, 50});
    float w = 1;
    g->setLineWidth(&w);
    // Hits at each point for the uphill and the downhill line. At (50, 31) the point is 6 above
    // the uphill line, about 5.4 measured at right angles, and counts as a hit; at (50, 40) it is
    // about 13.4 and does not. (200, 100) lies on the line extended but beyond its end, so it
    // misses.
    struct Case {
        kit::Point p;
        bool up, down;
    } cases[] = {
        {{50, 25}, true, true},
        {{50, 31}, true, true},
        {{0, 45}, false, true},    // the left edge of the bounds, far from an uphill line
        {{0, 2}, true, false},
        {{50, 40}, false, false},
        {{99, 49.5f}, true, false},
        {{200, 100}, false, false},
    };
    for (const Case& c : cases) {
        g->setDownhill(false);
        EXPECT_EQ(g->hit(c.p), c.up) << c.p.x << "," << c.p.y;
        g->setDownhill(true);
        EXPECT_EQ(g->hit(c.p), c.down) << c.p.x << "," << c.p.y << " downhill";
    }
    // Curves are hit anywhere in their bounds.
    auto curve = made<CurveUp>({0, 0, 100, 50});
    EXPECT_TRUE(curve->hit({0, 40}));
}

TEST(LineHeads, AnglesPointAwayFromTheLine) {
    auto g = made<Line>({0, 0, 40, 40});
    EXPECT_NEAR(g->arrowAngle(KnobUpperRight), 45, 1e-4);
    EXPECT_NEAR(g->arrowAngle(KnobUpperLeft), 135, 1e-4);
    EXPECT_NEAR(g->arrowAngle(KnobLowerRight), -45, 1e-4);
    // The lower left gives 225 and not -135. The direction is the same, but the angles are
    // compared as plain numbers, so a change of range would fail here.
    EXPECT_NEAR(g->arrowAngle(KnobLowerLeft), 225, 1e-4);
    auto c = made<Curve2>({0, 0, 40, 20});
    EXPECT_EQ(c->arrowAngle(KnobLowerLeft), -90);
    c->setUp(true);
    // The bend decides how the curve meets its end: the angle at the same corner goes from
    // straight down to straight left.
    EXPECT_EQ(c->arrowAngle(KnobLowerLeft), 180);
    auto s = made<StraightLine>({0, 0, 1, 30});
    EXPECT_EQ(s->arrowAngle(KnobUpperRight), 90);
    EXPECT_EQ(s->arrowAngle(KnobLowerLeft), -90);
}

TEST(LineDrawing, Pictures) {
    auto style = [](Graphic& g, int arrow) {
        float w = 2;
        g.setLineWidth(&w);
        g.setLineArrow(arrow);
    };
    auto line = made<Line>({8, 8, 48, 40});
    style(*line, 1);
    Rendering r = render(*line);
    EXPECT_TRUE(matchesReference(r.image, "line-start-head"));
    // Only the start end carries a head: the end is bare.
    auto both = made<Line>({8, 8, 48, 40});
    style(*both, 3);
    both->setDownhill(true);
    // The start has to be a corner on the line's own diagonal. For a downhill line those are the
    // upper left and the lower right.
    both->setStartCorner(KnobUpperLeft);
    EXPECT_TRUE(matchesReference(render(*both).image, "line-downhill-heads"));
    auto curve = made<Curve>({8, 8, 48, 40});
    style(*curve, 2);
    EXPECT_TRUE(matchesReference(render(*curve).image, "curve-end-head"));
    auto up = made<CurveUp>({8, 8, 48, 40});
    style(*up, 0);
    EXPECT_TRUE(matchesReference(render(*up).image, "curveup"));
    auto straight = made<StraightLine>({8, 30, 48, 1});
    style(*straight, 3);
    EXPECT_TRUE(matchesReference(render(*straight).image, "straightline-heads"));
    // Thin lines still draw; only both sides below 1 draw nothing.
    EXPECT_TRUE(made<Line>({8, 8, 0.5f, 50})->draw());
    EXPECT_FALSE(made<Line>({8, 8, 0.5f, 0.5f})->draw());
}

TEST(LineArchive, RoundTripsAndTheStartCornerOfVersionZero) {
    auto g = made<Line>({1, 2, 30, 40});
    g->setDownhill(true);
    g->setStartCorner(KnobLowerRight);
    auto back = roundTrip(*g);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->startCorner(), KnobLowerRight);
    EXPECT_TRUE(back->isDownhill());
    // Archives that recorded version 0 for Line hold the start corner too.
    kit::Archiver old;
    // Set before encoding, so that the archive records version 0 for the class.
    old.overrideVersion("Line", 0);
    old.encodeRootObject(g.get());
    auto oldBack = kit::Unarchiver::unarchiveObjectWithData(old.archiverData());
    ASSERT_TRUE(kit::cast<Line>(oldBack));
    EXPECT_EQ(kit::cast<Line>(oldBack)->startCorner(), KnobLowerRight);

    auto c = made<Curve2>({1, 2, 30, 40});
    c->setUp(true);
    float pct = 50;
    c->setRadius(&pct);
    // 50 percent gives 15, half of the width of 30 and not of the height of 40. The radius is kept
    // as a length, and the archive has to bring back the same 15.
    EXPECT_EQ(c->radius(), 15);
    auto cb = roundTrip(*c);
    ASSERT_TRUE(cb);
    EXPECT_TRUE(cb->up());
    EXPECT_EQ(cb->radius(), 15);
    auto s = roundTrip(*made<StraightLine>({0, 0, 1, 20}));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->bounds().size.height, 20);
}

}  // namespace
}  // namespace pellum::testing
