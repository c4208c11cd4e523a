// Creating and resizing effect shapes with the mouse through the Graphic protocol, event
// by event from a scripted source, as the canvas drives them.
#include <gtest/gtest.h>

#include "../model/TrackingFakes.h"
#include "EffectTestSupport.h"
#include "paths/MCircle.h"
#include "paths/MRectangle.h"
#include "paths/MRoundBox.h"

namespace pellum {
namespace {

using pellum::testing::TrackingCanvas;

// Plays scripted mouse drags into createIn and resizeByIn and checks the rectangle, scale and
// selection they leave behind. The drag has to be queued on the canvas first, because the tracking
// loop runs inside the call and takes its events from there; the mouse-down is passed in
// separately. Creation and unscaled resizing put the new size into drawRect, while a scaled resize
// keeps that size and changes the scale. Rectangles are compared side by side within 0.001.
void expectRect(const kit::Rect& a, const kit::Rect& b, const std::string& what = "") {
    EXPECT_NEAR(a.origin.x, b.origin.x, 1e-3) << what;
    EXPECT_NEAR(a.origin.y, b.origin.y, 1e-3) << what;
    EXPECT_NEAR(a.size.width, b.size.width, 1e-3) << what;
    EXPECT_NEAR(a.size.height, b.size.height, 1e-3) << what;
}

class EffectTracking : public test::EffectTest {
protected:
    TrackingCanvas canvas;
    // The flags carry the modifier keys; Alternate is what asks the loops to constrain the drag.
    static kit::Event down(float x, float y, std::uint32_t flags = 0) {
        return pellum::testing::mouse(kit::EventType::LeftMouseDown, x, y, 0, flags);
    }
    // This only queues the points that follow the press. Nothing moves until createIn or
    // resizeByIn runs.
    void drag(const std::vector<kit::Point>& points) { canvas.scriptDrag(points); }
    template <class T>
    static kit::Ref<T> shape(kit::Rect r) {
        auto g = Graphic::newGraphic<T>();
        g->setDrawRect(r);
        g->getReadyToDisplay();
        return g;
    }
};

using Maker = kit::Ref<MetaGraphic> (*)();
// The makers capture nothing, so they convert to plain function pointers, and each call gives a
// fresh graphic.
struct ShapeCase {
    const char* name;
    Maker make;
};
const ShapeCase kShapes[] = {
    {"MCircle", [] { return kit::Ref<MetaGraphic>(Graphic::newGraphic<MCircle>()); }},
    {"MRectangle", [] { return kit::Ref<MetaGraphic>(Graphic::newGraphic<MRectangle>()); }},
    {"MRoundBox", [] { return kit::Ref<MetaGraphic>(Graphic::newGraphic<MRoundBox>()); }},
};

TEST_F(EffectTracking, UnscaledResizeChangesTheRectangle) {
    auto r = shape<MRectangle>({0, 0, 100, 50});
    const float w10 = 10;
    r->changeOutWidth(&w10);
    r->getReadyToDisplay();
    // The frame includes the wide stroke and so differs from drawRect. The press must land on its
    // right edge, and the expected values are measured from it.
    const kit::Rect before = r->bounds();
    r->select();
    drag({{before.maxX() + 50, before.midY()}});
    r->resizeByIn(down(before.maxX(), before.midY()), KnobRightMiddle, &canvas);
    // The scale stays at 1 because the whole change goes into drawRect.
    EXPECT_EQ(r->xscale(), 1);
    EXPECT_EQ(r->yscale(), 1);
    // The dragged frame is inset by ceil((10 - 2) / 2) = 4 on each side.
    EXPECT_FLOAT_EQ(r->drawRect().origin.x, before.origin.x + 4);
    EXPECT_FLOAT_EQ(r->drawRect().size.width, before.size.width + 50 - 8);
}

TEST_F(EffectTracking, ScaledResizeDoublesTheScale) {
    auto r = shape<MRectangle>({0, 0, 100, 50});
    r->changeUseOutline(false);
    r->changeUseShadow(true);
    r->getReadyToDisplay();
    r->select();
    // The right edge goes from 100 to 200 while the left stays at 0, so the width doubles and the
    // height is untouched.
    drag({{200, 25}});
    r->resizeByIn(down(100, 25), KnobRightMiddle, &canvas);
    EXPECT_FLOAT_EQ(r->xscale(), 2);
    EXPECT_FLOAT_EQ(r->yscale(), 1);
    EXPECT_FLOAT_EQ(r->drawRect().origin.x, 50);  // moved by half the width change
    EXPECT_TRUE(r->wasResized());
    EXPECT_TRUE(r->mustResizeCache());
}

TEST_F(EffectTracking, CreationByADrag) {
    auto c = Graphic::newGraphic<MCircle>();
    // Only the last point decides the size: from (10, 10) to (60, 45) is 50 by 35.
    drag({{30, 20}, {60, 45}});
    EXPECT_TRUE(c->createIn(down(10, 10), &canvas));
    EXPECT_EQ(c->drawRect(), (kit::Rect{10, 10, 50, 35}));
    EXPECT_TRUE(c->isSelected());
    auto tiny = Graphic::newGraphic<MCircle>();
    // A drag of one point each way is too small to make a shape, so createIn refuses it and leaves
    // the graphic unselected and inactive.
    drag({{11, 11}});
    EXPECT_FALSE(tiny->createIn(down(10, 10), &canvas));
    EXPECT_FALSE(tiny->isSelected());
    EXPECT_FALSE(tiny->isActive());
}


TEST_F(EffectTracking, EachShapeIsCreatedThroughTheGraphicProtocol) {
    for (const ShapeCase& c : kShapes) {
        for (bool alternate : {false, true}) {
            kit::Ref<MetaGraphic> m = c.make();
            Graphic* g = m.get();
            const std::string what = std::string(c.name) + (alternate ? " alt" : "");
            // The drag covers 40 by 20 from (10, 10). With Alternate down, the smaller extent, 20,
            // is used for both sides.
            drag({{30, 20}, {50, 30}});
            ASSERT_TRUE(g->createIn(down(10, 10, alternate ? kit::AlternateKeyMask : 0), &canvas)) << what;
            // The effect loop keeps the shape in drawRect; Alternate keeps the ratio 1.
            const kit::Rect expected = alternate ? kit::Rect{10, 10, 20, 20} : kit::Rect{10, 10, 40, 20};
            expectRect(m->drawRect(), expected, what);
            // The bounds may be larger than the shape, since they also hold what the effects add
            // around it.
            EXPECT_TRUE(kit::containsRect(g->bounds(), expected)) << what;
            EXPECT_EQ(m->xscale(), 1) << what;
            EXPECT_EQ(m->yscale(), 1) << what;
            EXPECT_TRUE(g->isSelected()) << what;
            EXPECT_TRUE(g->isActive()) << what;
            // The status is global, so a value left over from tracking would affect every later
            // drawing.
            EXPECT_EQ(DrawStatus, 0) << what;
            // Leftover events would be taken by the next shape's loop, which shares this canvas.
            EXPECT_TRUE(canvas.source->queue().empty()) << what;
            // The canvas repainted the start area without the graphic, then the dragged area.
            ASSERT_GE(canvas.cached.size(), 2u) << what;
            EXPECT_TRUE(kit::containsRect(canvas.cached.back(), expected)) << what;
            // Start the next round empty, or this round's rectangles would satisfy its count.
            canvas.cached.clear();
        }
    }
}

TEST_F(EffectTracking, CreationDraggedDownAndLeftFlipsTheKnob) {
    auto c = Graphic::newGraphic<MCircle>();
    Graphic* g = c.get();
    // The pointer crosses the start point first in x, at (20, 30), and then in y, at (0, 5). The
    // final corner and the start (30, 25) give x 0 to 30 and y 5 to 25.
    drag({{40, 40}, {20, 30}, {0, 5}});
    ASSERT_TRUE(g->createIn(down(30, 25), &canvas));
    expectRect(c->drawRect(), {0, 5, 30, 20});
}

TEST_F(EffectTracking, AClickWithoutDragIsInvalid) {
    auto c = Graphic::newGraphic<MRectangle>();
    Graphic* g = c.get();
    // The only drag point equals the press, so the shape has no size at all.
    drag({{10, 10}});
    EXPECT_FALSE(g->createIn(down(10, 10), &canvas));
    EXPECT_FALSE(g->isSelected());
    EXPECT_FALSE(g->isActive());
}

TEST_F(EffectTracking, AScaledResizeMovesTheChangeIntoTheScale) {
    auto r = shape<MRectangle>({0, 0, 100, 50});
    r->changeUseOutline(false);
    r->changeUseShadow(true);  // not unscaled: the scale changes
    r->getReadyToDisplay();
    Graphic* g = r.get();
    // The stop at 150 must leave no trace: the scale follows from the start and the last point,
    // not from a sum of steps.
    drag({{150, 25}, {200, 25}});
    g->resizeByIn(down(100, 25), KnobRightMiddle, &canvas);
    EXPECT_FLOAT_EQ(r->xscale(), 2);
    EXPECT_FLOAT_EQ(r->yscale(), 1);
    // The centre moves from 50 to 100 while the rectangle stays 100 wide, so its origin is 50.
    // Drawn at twice the width around that centre, it covers 0 to 200 and the left edge has not
    // moved.
    EXPECT_FLOAT_EQ(r->drawRect().origin.x, 50);
    EXPECT_FLOAT_EQ(r->drawRect().size.width, 100);
    EXPECT_TRUE(r->wasResized());
    EXPECT_TRUE(r->mustResizeCache());
    EXPECT_TRUE(g->isSelected());
    EXPECT_EQ(DrawStatus, 0);
}

TEST_F(EffectTracking, AConstrainedCornerDragKeepsTheAspect) {
    auto r = shape<MRectangle>({0, 0, 100, 50});
    r->changeUseShadow(true);
    r->getReadyToDisplay();
    Graphic* g = r.get();
    // Unconstrained, the scales would be 150 / 100 = 1.5 and 60 / 50 = 1.2. The smaller one is
    // used for both, which keeps the aspect.
    drag({{150, 60}});
    g->resizeByIn(down(100, 50, kit::AlternateKeyMask), KnobUpperRight, &canvas);
    EXPECT_FLOAT_EQ(r->xscale(), 1.2f);
    EXPECT_FLOAT_EQ(r->yscale(), 1.2f);
}

TEST_F(EffectTracking, AnUnscaledResizeChangesTheRectangle) {
    auto r = shape<MRectangle>({0, 0, 100, 50});
    const float w10 = 10;
    r->changeUseOutline(true);
    r->changeOutWidth(&w10);
    r->getReadyToDisplay();
    const kit::Rect before = r->bounds();
    Graphic* g = r.get();
    drag({{before.maxX() + 50, before.midY()}});
    g->resizeByIn(down(before.maxX(), before.midY()), KnobRightMiddle, &canvas);
    EXPECT_EQ(r->xscale(), 1);
    EXPECT_EQ(r->yscale(), 1);
    // The stroke stays inside the dragged frame: inset by ceil((10 - 2) / 2) = 4.
    EXPECT_FLOAT_EQ(r->drawRect().origin.x, before.origin.x + 4);
    EXPECT_FLOAT_EQ(r->drawRect().size.width, before.size.width + 50 - 8);
    // This flag goes with a changed scale, so a resize that only alters drawRect leaves it unset.
    EXPECT_FALSE(r->wasResized());
}

}  // namespace
}  // namespace pellum
