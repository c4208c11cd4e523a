// Effect lines: corner moves and flips, the angle constraint, creation by scripted drags,
// the negated copy offset, rotation and scale of the ends, archives and drawing.
#include <gtest/gtest.h>

#include <functional>

#include "../model/TrackingFakes.h"
#include "../support/DrawingCompare.h"
#include "EffectTestSupport.h"
#include "paths/MBezier.h"
#include "paths/MCurve.h"
#include "paths/MLine.h"
#include "paths/MStraightLine.h"

namespace pellum {
namespace {

using pellum::testing::TrackingCanvas;
using kit::EventType;

// Lines are held as a box plus two facts: downhill says which diagonal is drawn, and the start
// corner says which end it begins at. Tests build them with line or by a scripted drag, which is
// queued before createIn is called with the opening press.
class EffectLine : public test::EffectTest {
protected:
    TrackingCanvas canvas;
    static kit::Event down(float x, float y, std::uint32_t flags = 0) {
        return pellum::testing::mouse(EventType::LeftMouseDown, x, y, 0, flags);
    }
    void drag(const std::vector<kit::Point>& points, std::uint32_t flags = 0) { canvas.scriptDrag(points, flags); }
    // The downhill flag and the start corner are set separately, and neither is derived from the
    // other. A caller must pass a matching pair, such as true with KnobUpperLeft, unless it wants
    // a start that is off the line. getReadyToDisplay comes last, when the geometry is in place.
    template <class T>
    static kit::Ref<T> line(kit::Rect r, bool downhill = false, int start = KnobLowerLeft) {
        auto g = Graphic::newGraphic<T>();
        g->setBounds(r);
        g->setDownhill(downhill);
        g->setStartCorner(start);
        g->getReadyToDisplay();
        return g;
    }
};

// The corner moves of a drag: the box flips, and the diagonal and start follow so the
// start stays where it was.
TEST_F(EffectLine, CornerMovesKeepTheStart) {
    struct Case {
        int code;
        kit::Point to;
        kit::Rect bounds;
        int answer;
        bool downhill;
        int start;
    };
    // In the first row the upper right corner goes to (-5, 5) while (0, 0) stays. The box now lies
    // left of the start, so the dragged corner is the upper left, the start the lower right, and
    // the line falls. In the second row the dragged corner is the start itself, so it travels to
    // the upper right with the mouse.
    const Case cases[] = {
        {KnobUpperRight, {-5, 5}, {-5, 0, 5, 5}, KnobUpperLeft, true, KnobLowerRight},
        {KnobLowerLeft, {20, 20}, {10, 10, 10, 10}, KnobUpperRight, false, KnobUpperRight},
        {KnobUpperRight, {30, 40}, {0, 0, 30, 40}, KnobUpperRight, false, KnobLowerLeft},
        {KnobUpperRight, {5, -8}, {0, -8, 5, 8}, KnobLowerRight, true, KnobUpperLeft},
    };
    for (const Case& c : cases) {
        auto g = line<MLine>({0, 0, 10, 10});
        // The resize state is shared by the graphics rather than held in g, so it is set before
        // each move and does not depend on what an earlier test left there.
        MetaGraphic::resizeState().dontScaleAtAll = true;
        EXPECT_EQ(g->moveCornerToConstrain(c.code, c.to, false), c.answer) << c.to.x << "," << c.to.y;
        EXPECT_EQ(g->bounds(), c.bounds) << c.to.x << "," << c.to.y;
        EXPECT_EQ(g->isDownhill(), c.downhill) << c.to.x << "," << c.to.y;
        EXPECT_EQ(g->startCorner(), c.start) << c.to.x << "," << c.to.y;
    }
}

TEST_F(EffectLine, AngleConstraint) {
    struct Case {
        kit::Size box;
        float ratio;
        kit::Size result;
    };
    // A ratio of 999 snaps to horizontal or vertical, and an exact diagonal goes vertical. A ratio
    // of 0 snaps to steps of 15 degrees: 30 by 10 lies at 18.4 degrees with a length of 31.6,
    // which at 15 degrees gives about 30.5 by 8.2, kept as 31 by 8. The diagonal is at 45 already
    // and stays.
    const Case cases[] = {
        {{30, 10}, 999, {31, 0}}, {{30, 10}, 0, {31, 8}}, {{10, 10}, 999, {0, 10}}, {{10, 10}, 0, {10, 10}}};
    for (const Case& c : cases) {
        auto g = line<MLine>({0, 0, c.box.width, c.box.height});
        g->constrainCornerToAspectRatio(KnobUpperRight, c.ratio);
        EXPECT_EQ(g->bounds().size, c.result) << c.box.width << " " << c.ratio;
        EXPECT_EQ(g->bounds().origin, (kit::Point{0, 0}));
    }
    // The corner opposite the dragged one stays.
    auto g = line<MLine>({0, 0, 30, 10});
    g->constrainCornerToAspectRatio(KnobLowerLeft, 999);
    // The fixed corner is (30, 10). The width becomes 31 and the height 0, so the box runs left
    // from 30 to -1 at the height of 10.
    EXPECT_EQ(g->bounds(), (kit::Rect{-1, 10, 31, 0}));
}

// Creation drags each way, with Shift and Alternate, and through the opposite corner.
TEST_F(EffectLine, CreationByDrags) {
    struct Case {
        const char* name;
        std::vector<kit::Point> path;
        std::uint32_t flags;
        kit::Rect bounds;
        bool downhill;
        int start;
    };
    // The press is at (50, 50) and the last point decides the outcome. The fourth drag starts down
    // to the right but ends at (40, 40), so the press is left as the upper right corner. With
    // Alternate, (40, 10) lies at 14 degrees and snaps to 15, where a width of 40 needs a height
    // of about 10.7, kept as 11.
    const Case cases[] = {
        {"up right", {{70, 60}, {90, 70}}, 0, {50, 50, 40, 20}, false, KnobLowerLeft},
        {"down left", {{30, 30}}, 0, {30, 30, 20, 20}, false, KnobUpperRight},
        {"up left", {{20, 80}}, 0, {20, 50, 30, 30}, true, KnobLowerRight},
        {"down right, back through the start", {{80, 20}, {60, 30}, {40, 40}}, 0, {40, 40, 10, 10}, false,
         KnobUpperRight},
        {"shift: horizontal", {{90, 60}}, kit::ShiftKeyMask, {50, 50, 40, 0}, false, KnobLowerLeft},
        {"alternate: 15 degrees", {{90, 60}}, kit::AlternateKeyMask, {50, 50, 40, 11}, false, KnobLowerLeft},
    };
    for (const Case& c : cases) {
        auto g = Graphic::newGraphic<MLine>();
        drag(c.path, c.flags);
        EXPECT_TRUE(g->createIn(down(50, 50, c.flags), &canvas)) << c.name;
        EXPECT_EQ(g->bounds(), c.bounds) << c.name;
        EXPECT_EQ(g->drawRect(), c.bounds) << c.name;
        EXPECT_EQ(g->isDownhill(), c.downhill) << c.name;
        EXPECT_EQ(g->startCorner(), c.start) << c.name;
        // After a successful createIn the line stays selected, and both the shared no-scaling flag
        // and its own creating state are still on when the call returns. Code that runs next must
        // expect them.
        EXPECT_TRUE(g->isSelected()) << c.name;
        EXPECT_TRUE(MetaGraphic::resizeState().dontScaleAtAll) << c.name;
        EXPECT_TRUE(g->creating()) << c.name;
    }
    // Too short both ways: refused and left unselected.
    auto tiny = Graphic::newGraphic<MLine>();
    // The drag covers 2 points each way, which is too short, so the line must be left neither
    // selected nor active.
    drag({{52, 52}});
    EXPECT_FALSE(tiny->createIn(down(50, 50), &canvas));
    EXPECT_FALSE(tiny->isSelected());
    EXPECT_FALSE(tiny->isActive());
}

TEST_F(EffectLine, ValidityAtTheZoom) {
    // One long side is enough: a height of 0 does not make a line invalid.
    EXPECT_TRUE(line<MLine>({0, 0, 10, 0})->isValid());
    EXPECT_FALSE(line<MLine>({0, 0, 3, 3})->isValid());
    // The size is judged at the current zoom. A length of 3 is too small at 1 but passes at 2,
    // where it covers 6 on the screen.
    app.zoom_ = 2;
    EXPECT_TRUE(line<MLine>({0, 0, 3, 0})->isValid());
}

TEST_F(EffectLine, NegatedCopyOffsetAndFixedOutline) {
    auto g = line<MLine>({0, 0, 40, 20});
    const float five = 5;
    g->changeDeltaX(&five);
    EXPECT_EQ(g->deltaX(), 5);
    // MLine and its base each have a deltaXPtr, and the static type picks which one runs. A caller
    // that holds a MetaGraphic reference gets the stored -5 instead of the 5 that was set.
    EXPECT_EQ(*g->deltaXPtr(), 5);
    EXPECT_EQ(*static_cast<MetaGraphic&>(*g).deltaXPtr(), -5);  // stored negated
    g->changeDeltaX(nullptr);
    // A null pointer means there is nothing to apply, so the earlier value stays.
    EXPECT_EQ(g->deltaX(), 5);
    const kit::Point d{3, 4};
    g->changeDeltaXandY(&d);
    // The pair is negated on the way in and again on the way out, so it reads back as (3, 4). Code
    // that mixes it with deltaY, which gives the stored -4, has to turn the sign itself.
    EXPECT_EQ(*g->deltaXAndY(), d);
    EXPECT_EQ(g->deltaY(), -4);  // deltaY answers what is stored
    g->changeUseOutline(false);
    // The outline of a line cannot be switched off, and a shear is ignored. Both calls return
    // quietly and the values stay as they were.
    EXPECT_TRUE(g->useOutline());
    g->changeXShear(&five);
    EXPECT_EQ(g->xShear(), 0);
}

TEST_F(EffectLine, RotationAndScaleMoveTheEnds) {
    // A quarter turn of a rising line from (0, 0) to (20, 10) about its centre (10, 5).
    auto g = line<MLine>({0, 0, 20, 10});
    g->setRotation(90);
    EXPECT_TRUE(g->g2Flags() & G2Flags::rotationSet);
    // The ends turn to (15, -5) and (5, 15). The box around them starts at (5, -5) and is 10 wide
    // and 20 high, so the turn is kept in the geometry itself.
    EXPECT_NEAR(g->bounds().origin.x, 5, 1e-4);
    EXPECT_NEAR(g->bounds().origin.y, -5, 1e-4);
    EXPECT_NEAR(g->bounds().size.width, 10, 1e-4);
    EXPECT_NEAR(g->bounds().size.height, 20, 1e-4);
    // The start (0, 0) turns to (15, -5): the lower right; the line now falls.
    EXPECT_EQ(g->startCorner(), KnobLowerRight);
    EXPECT_TRUE(g->isDownhill());
    // The angle is absolute, not added to the last one. Going back to 0 undoes the quarter turn
    // and brings back the old width, diagonal and start.
    g->setRotation(0);
    EXPECT_NEAR(g->bounds().size.width, 20, 1e-4);
    EXPECT_EQ(g->startCorner(), KnobLowerLeft);
    EXPECT_FALSE(g->isDownhill());

    auto s = line<MLine>({0, 0, 20, 10}, true, KnobUpperLeft);
    s->changeXscaleAndYscale(2, 1);
    // Scaling is about the centre (10, 5): twice the width of 20 reaches from -10 to 30, and the
    // height is left alone. The diagonal and start do not change under a positive scale.
    EXPECT_EQ(s->bounds(), (kit::Rect{-10, 0, 40, 10}));
    EXPECT_TRUE(s->isDownhill());
    EXPECT_EQ(s->startCorner(), KnobUpperLeft);
    const float zero = 0;
    // A scale of zero would flatten the line beyond recovery. It is not taken, and the 2 remains.
    s->changeXscale(&zero);
    EXPECT_EQ(s->xscale(), 2);

    // A vertical line one point wide keeps its width.
    auto v = line<MLine>({10, 0, 1, 20});
    v->setXscaleYScale(3, 2);
    // The length doubles about its middle at y = 10, from -10 to 30. The x scale of 3 leaves the
    // width at 1, as the box of a vertical line gives it a thickness and not a slope.
    EXPECT_EQ(v->bounds(), (kit::Rect{10, -10, 1, 40}));
}

TEST_F(EffectLine, HitByDistanceToTheSegment) {
    auto g = line<MLine>({0, 0, 100, 50});
    g->select();
    EXPECT_TRUE(g->hit({50, 25}));
    // This point is 5 above the line but about 4.5 from it at right angles, which is within reach.
    // The miss at (50, 45) is about 18 away.
    EXPECT_TRUE(g->hit({50, 30}));
    EXPECT_FALSE(g->hit({0, 45}));  // on the box's left edge, far from the line
    EXPECT_FALSE(g->hit({50, 45}));
    // The same box now holds the other diagonal, from (0, 50) to (100, 0), so the hits near the
    // left edge move from the bottom to the top.
    g->setDownhill(true);
    EXPECT_TRUE(g->hit({0, 48}));
    EXPECT_FALSE(g->hit({0, 2}));
}

TEST_F(EffectLine, KnobsAtTheEnds) {
    auto g = line<MLine>({20, 20, 40, 30});
    g->select();
    EXPECT_EQ(g->checkIfKnobHit({20, 20}), KnobLowerLeft);
    EXPECT_EQ(g->checkIfKnobHit({60, 50}), KnobUpperRight);
    // The point is a corner of the box and the line is selected, yet there is no knob: knobs sit
    // at the two ends of the drawn diagonal.
    EXPECT_EQ(g->checkIfKnobHit({20, 50}), -1);  // not a corner of this diagonal
    g->setDownhill(true);
    EXPECT_EQ(g->checkIfKnobHit({20, 50}), KnobUpperLeft);
    EXPECT_EQ(g->checkIfKnobHit({60, 20}), KnobLowerRight);
    g->deselect();
    // Without a selection there are no knobs to find. A point on the line answers 0, which means
    // the body was hit, and -1 still means a miss.
    EXPECT_EQ(g->checkIfKnobHit({40, 35}), 0);
    EXPECT_EQ(g->checkIfKnobHit({100, 100}), -1);
}

TEST_F(EffectLine, ArchiveRoundTripAndDamage) {
    auto g = line<MLine>({10, 20, 40, 30}, true, KnobUpperLeft);
    g->setLineArrow(3);
    const kit::Point d{3, 4};
    g->changeDeltaXandY(&d);
    // The bytes are kept from before the start corner is changed below, because the cuts at the
    // end need a sound archive to shorten.
    kit::Bytes bytes = kit::Archiver::archivedDataWithRootObject(g.get());
    kit::Ref<kit::Object> o = kit::Unarchiver::unarchiveObjectWithData(bytes);
    auto* back = kit::cast<MLine>(o.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->bounds(), g->bounds());
    EXPECT_TRUE(back->isDownhill());
    EXPECT_EQ(back->startCorner(), KnobUpperLeft);
    EXPECT_EQ(back->lineArrow(), 3);
    // The offset must come back with the sign it was set with, although it is stored negated.
    // Negating it once too often on either side would show here.
    EXPECT_EQ(*back->deltaXAndY(), d);
    // A start corner that names no corner of the line is kept.
    g->setStartCorner(7);
    // Assigning to o lets go of the first object read, so back must not be used from here on.
    o = kit::Unarchiver::unarchiveObjectWithData(kit::Archiver::archivedDataWithRootObject(g.get()));
    EXPECT_EQ(kit::cast<MLine>(o.get())->startCorner(), 7);
    // Each cut is a prefix shorter than the archive, starting with no bytes at all. Reading has to
    // throw for each length tried and may not return a half-read line.
    for (std::size_t n = 0; n < bytes.size(); n += 5) {
        kit::Bytes cut(bytes.begin(), bytes.begin() + long(n));
        EXPECT_ANY_THROW(kit::Unarchiver::unarchiveObjectWithData(cut)) << n;
    }
}

// Draws the graphic and answers the PostScript it wrote. It deselects the graphic first and leaves
// it so, which a caller that goes on using the graphic must allow for.
std::string postScriptOf(Graphic& g) {
    g.deselect();
    return test::postScriptFor([&] { g.draw(kit::Rect()); });
}

// Heads where the arrow setting and start corner put them; a foreign start draws none.
TEST_F(EffectLine, ArrowHeads) {
    struct Case {
        bool downhill;
        int start, arrow;
        int heads;
    };
    // Settings 1 and 2 give one head each and 3 gives both. The last two rows ask for both heads,
    // but the start is not an end of the line: the lower left corner is off a falling diagonal,
    // and 7 is no corner of the box. No head is drawn then.
    const Case cases[] = {{false, KnobLowerLeft, 1, 1}, {false, KnobLowerLeft, 3, 2}, {true, KnobUpperLeft, 2, 1},
                          {true, KnobLowerLeft, 3, 0}, {false, 7, 3, 0}};
    auto count = [](const std::string& ps) {
        int n = 0;
        // The search goes on one character past each find, so the same match is not counted twice.
        for (std::size_t at = ps.find(" arrow"); at != std::string::npos; at = ps.find(" arrow", at + 1)) ++n;
        return n;
    };
    // The word can occur in the output of a line without heads as well. That number is taken once
    // as a base and subtracted, which leaves the heads that were drawn.
    const int none = count(postScriptOf(*line<MLine>({20, 20, 60, 40})));
    for (const Case& c : cases) {
        auto g = line<MLine>({20, 20, 60, 40}, c.downhill, c.start);
        g->setLineArrow(c.arrow);
        EXPECT_EQ(count(postScriptOf(*g)) - none, c.heads) << c.start << " " << c.arrow;
    }
    const kit::Size s{40, 40};
    auto g = line<MLine>({0, 0, s.width, s.height});
    // Each angle points outward from the centre through its corner, so a square box gives odd
    // multiples of 45. The lower left answers 225 and not -135, which matters to code that
    // compares angles. The corners off the drawn diagonal are answered too.
    EXPECT_FLOAT_EQ(g->arrowAngle(KnobUpperRight), 45);
    EXPECT_FLOAT_EQ(g->arrowAngle(KnobUpperLeft), 135);
    EXPECT_FLOAT_EQ(g->arrowAngle(KnobLowerRight), -45);
    EXPECT_FLOAT_EQ(g->arrowAngle(KnobLowerLeft), 225);
}

// A named set of changes to put on a fresh line. The two drawing tests below share the list, so an
// effect added there is checked both for its extent and for its drawing.
struct LineEffect {
    const char* name;
    std::function<void(MLine&)> apply;
};

const std::vector<LineEffect>& lineEffects() {
    // Built on the first call and kept for the rest of the run, so the reference handed out stays
    // good. The two rows of copies use offsets in opposite directions, so that the extent has to
    // grow toward either side.
    static const std::vector<LineEffect> e = {
        {"plain", [](MLine&) {}},
        {"wide outline", [](MLine& g) { const float w = 6; g.changeOutWidth(&w); }},
        {"copies", [](MLine& g) {
             g.changeUseMultiple(true);
             g.changeNumber(4);
             const kit::Point d{6, -5};
             g.changeDeltaXandY(&d);
         }},
        {"copies back", [](MLine& g) {
             g.changeUseMultiple(true);
             g.changeNumber(3);
             const kit::Point d{-7, 8};
             g.changeDeltaXandY(&d);
         }},
        {"shadow", [](MLine& g) {
             g.changeUseShadow(true);
             const kit::Point s{-0.5f, 1.3f};
             g.changeShadXandY(&s);
         }},
        {"neon", [](MLine& g) {
             // Neon goes from the outline width of 2 to an end width of 10. The extent has to make
             // room for the wider of the two, not just for the outline width.
             g.changeUseNeon(true);
             g.changeOutlineNeonNumber(4);
             const float w = 2, e = 10;
             g.changeOutWidth(&w);
             g.changeOutEndWidth(&e);
         }},
    };
    return e;
}

TEST_F(EffectLine, InkStaysWithinTheExtendedBounds) {
    for (const LineEffect& e : lineEffects())
        for (bool down : {false, true})
            for (int arrow : {0, 3}) {
                // The start goes with the diagonal. A mismatched pair would draw no heads, and the
                // arrow case would then check nothing.
                auto g = line<MLine>({60, 60, 50, 30}, down, down ? KnobUpperLeft : KnobLowerLeft);
                g->setLineArrow(arrow);
                e.apply(*g);
                // The rectangles are worked out again after the effect is applied, because the
                // extent read next depends on them.
                g->updateRects();
                const kit::Rect ext = g->extendedBounds();
                // The picture takes in 40 more on each side than the extent, so stray ink can be
                // seen. The count that follows makes sure there was ink at all.
                test::Rendering r = test::render(*g, kit::insetRect(ext, -40, -40), false);
                EXPECT_GT(r.inkCount(), 0) << e.name;
                EXPECT_FALSE(r.inkOutside(ext)) << e.name << " " << down << " " << arrow;
            }
}

TEST_F(EffectLine, PainterAndGhostscriptAgree) {
    for (const LineEffect& e : lineEffects())
        for (bool down : {false, true}) {
            auto g = line<MLine>({40, 50, 110, 80}, down, down ? KnobUpperLeft : KnobLowerLeft);
            g->setLineArrow(3);
            const float w = 3;
            g->changeOutWidth(&w);
            // The effect comes after the common width of 3, so effects with a width of their own,
            // 6 for the wide outline and 2 for neon, have the last word.
            e.apply(*g);
            g->updateRects();
            test::expectDrawnAlike(*g, std::string(e.name) + (down ? ", downhill" : ""));
        }
}

// ---- Straight lines ---------------------------------------------------------------------------------

TEST_F(EffectLine, StraightLineEndDrags) {
    struct Case {
        int code;
        kit::Point to;
        kit::Rect bounds;
        int answer, start;
    };
    // The longer way from the fixed end to the mouse decides the direction, and the other side of
    // the box is set to 1. From (0, 0) to (5, 30) the line turns vertical and 30 long. To (-10, 2)
    // it passes back through its start, which then becomes the upper right end.
    const Case cases[] = {
        {KnobUpperRight, {5, 30}, {0, 0, 1, 30}, KnobUpperRight, KnobLowerLeft},
        {KnobUpperRight, {-10, 2}, {-10, 0, 10, 1}, KnobLowerLeft, KnobUpperRight},
        {KnobUpperRight, {3, -12}, {0, -12, 1, 12}, KnobLowerLeft, KnobUpperRight},
        {KnobLowerLeft, {30, 1}, {20, 0, 10, 1}, KnobUpperRight, KnobUpperRight},
        {KnobLowerLeft, {-5, 0}, {-5, 0, 25, 1}, KnobLowerLeft, KnobLowerLeft},
    };
    for (const Case& c : cases) {
        auto g = line<MStraightLine>({0, 0, 20, 1});
        EXPECT_EQ(g->moveCornerToConstrain(c.code, c.to, false), c.answer) << c.to.x << "," << c.to.y;
        EXPECT_EQ(g->bounds(), c.bounds) << c.to.x << "," << c.to.y;
        EXPECT_EQ(g->startCorner(), c.start) << c.to.x << "," << c.to.y;
    }
    // Created by a drag: horizontal or vertical by the longer way, flipped back through the start.
    auto g = Graphic::newGraphic<MStraightLine>();
    // The first point is right of the press and the last one left of it. The last offset is 30
    // across and 4 up, so the line is horizontal, from 20 to 50, with its start at the right end.
    drag({{90, 58}, {20, 54}});
    EXPECT_TRUE(g->createIn(down(50, 50), &canvas));
    EXPECT_EQ(g->bounds(), (kit::Rect{20, 50, 30, 1}));
    EXPECT_EQ(g->startCorner(), KnobUpperRight);
    EXPECT_EQ(g->plainGraphic().name(), "Line");
    // Rotated it is a plain effect line again.
    auto r = line<MStraightLine>({0, 0, 20, 10});
    r->setRotation(30);
    // The angle of 30 fits neither direction, so the rotated line must answer the same corners as
    // an MLine with the same box and diagonal.
    EXPECT_EQ(r->cornerMask(), line<MLine>(r->bounds(), r->isDownhill())->cornerMask());
}

TEST_F(EffectLine, StraightLineOversamplingAndSize) {
    auto g = line<MStraightLine>({0, 0, 20, 1});
    // Oversampling is taken at a width of 2 but not at 1.5, unless neon is on, which allows it at
    // 1.5 too.
    for (auto [width, neon, smoothed] : {std::tuple{1.5f, false, false}, {2.0f, false, true}, {1.5f, true, true}}) {
        // Turned off first and asked for again after the width and neon are in place, so a true
        // left from the row before cannot pass for this row's answer.
        g->changeOverSample(false);
        g->changeOutWidth(&width);
        g->changeUseNeon(neon);
        g->changeOverSample(true);
        EXPECT_EQ(g->overSample(), smoothed) << width << " " << neon;
    }
    // The longer side wins and loses its fraction, so 12.7 becomes 12, while the other side is set
    // to 1 whatever was asked.
    g->sizeTo({12.7f, 3});
    EXPECT_EQ(g->bounds().size, (kit::Size{12, 1}));
    g->sizeTo({3, 12.7f});
    EXPECT_EQ(g->bounds().size, (kit::Size{1, 12}));
}

// ---- Curves ---------------------------------------------------------------------------------------------

TEST_F(EffectLine, CurveBendRadiusAndArrows) {
    auto g = line<MCurve>({0, 0, 40, 100}, true);
    g->setUp(true);
    EXPECT_EQ(g->startStrokeClockwise(), 3);
    const float half = 50;
    g->setRadius(&half);
    // The radius is limited to half the shorter side: for 40 by 100 that makes 20 out of the 50
    // asked for.
    EXPECT_EQ(g->radius(), 20);
    g->setBounds({0, 0, 0, 100});
    // A box without width would limit the radius to 0. The call leaves the earlier 20 instead, so
    // a curve that is flat for a moment during a drag does not lose its radius.
    g->setRadius(&half);
    EXPECT_EQ(g->radius(), 20);
    struct Case {
        bool up, downhill;
        float a3, a12, a15, a16;
    };
    // Each head points outward along the stroke where it ends. The rising curve with its bend not
    // up leaves the lower left straight upward, so the head there points down at -90, and it
    // arrives at the upper right level, at 0. Corners off the diagonal answer 0.
    const Case cases[] = {{false, false, 0, 0, 0, -90}, {false, true, 180, -90, 0, 0}, {true, false, 0, 0, 90, 180},
                          {true, true, 90, 0, 0, 0}};
    for (const Case& c : cases) {
        auto k = line<MCurve>({0, 0, 30, 20}, c.downhill);
        k->setUp(c.up);
        // The two flags make one number: up counts 2 and downhill counts 1.
        EXPECT_EQ(k->startStrokeClockwise(), (c.up ? 2 : 0) + (c.downhill ? 1 : 0));
        EXPECT_EQ(k->arrowAngle(KnobUpperLeft), c.a3);
        EXPECT_EQ(k->arrowAngle(KnobLowerRight), c.a12);
        EXPECT_EQ(k->arrowAngle(KnobUpperRight), c.a15);
        EXPECT_EQ(k->arrowAngle(KnobLowerLeft), c.a16);
    }
    // A drag that flips the height turns the bend over; one that flips only the width does not.
    auto f = line<MCurve>({0, 0, 10, 10});
    // The box turns over in height, so both the diagonal and the bend change. The next drag moves
    // the corner across in width alone: the line rises again, but the bend stays up.
    EXPECT_EQ(f->moveCornerToConstrain(KnobUpperRight, {5, -5}, false), KnobLowerRight);
    EXPECT_TRUE(f->isUp());
    EXPECT_TRUE(f->isDownhill());
    EXPECT_EQ(f->moveCornerToConstrain(KnobLowerRight, {-5, -5}, false), KnobLowerLeft);
    EXPECT_TRUE(f->isUp());
    EXPECT_FALSE(f->isDownhill());
    EXPECT_EQ(f->plainGraphic().name(), "Curve2");
}

// The curve's points by bend and diagonal, read back from its PostScript.
TEST_F(EffectLine, CurvePoints) {
    struct Case {
        bool up, downhill;
        const char* points;
    };
    // One control point lies on the box corner the curve bends toward, and the other falls on the
    // end point. For a rising line that corner is (0, 20) when the bend is not up and (30, 0) when
    // it is.
    const Case cases[] = {{false, false, "0 0 moveto 0 20 30 20 30 20 curveto"},
                          {false, true, "0 20 moveto 30 20 30 0 30 0 curveto"},
                          {true, false, "0 0 moveto 30 0 30 20 30 20 curveto"},
                          {true, true, "0 20 moveto 0 0 30 0 30 0 curveto"}};
    for (const Case& c : cases) {
        auto k = line<MCurve>({0, 0, 30, 20}, c.downhill);
        k->setUp(c.up);
        kit::PSWriter w;
        {
            // The inner block makes the writer the current context just for the drawing. The scope
            // ends before the text is taken.
            kit::ScopedContext scope(&w);
            k->drawPath();
        }
        const std::string text = w.takeText();
        EXPECT_NE(text.find(c.points), std::string::npos) << c.up << c.downhill;
    }
}

TEST_F(EffectLine, CurvesAndStraightLinesArchive) {
    auto c = line<MCurve>({10, 10, 30, 40}, true, KnobUpperLeft);
    c->setUp(true);
    const float half = 50;
    c->setRadius(&half);
    kit::Ref<kit::Object> o =
        kit::Unarchiver::unarchiveObjectWithData(kit::Archiver::archivedDataWithRootObject(c.get()));
    auto* back = kit::cast<MCurve>(o.get());
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->isUp());
    // The 50 asked for was already cut to 15, half the width of 30, before archiving. It is the
    // limited value that travels.
    EXPECT_EQ(back->radius(), 15);
    EXPECT_EQ(back->startStrokeClockwise(), 3);
    EXPECT_EQ(back->startCorner(), KnobUpperLeft);
    auto s = line<MStraightLine>({10, 10, 1, 40}, false, KnobUpperRight);
    o = kit::Unarchiver::unarchiveObjectWithData(kit::Archiver::archivedDataWithRootObject(s.get()));
    ASSERT_NE(kit::cast<MStraightLine>(o.get()), nullptr);
    EXPECT_EQ(kit::cast<MStraightLine>(o.get())->bounds(), s->bounds());
    // A radius that is not a number is refused, naming the class.
    struct RawCurve : MCurve {
        // Writes the field directly, past the limit in setRadius, so that the archive really
        // carries the bad value.
        void setRawRadius(float r) { radius_ = r; }
    };
    auto bad = kit::make<RawCurve>();
    bad->init();
    bad->setBounds({0, 0, 20, 20});
    bad->setRawRadius(std::nanf(""));
    try {
        kit::Unarchiver::unarchiveObjectWithData(kit::Archiver::archivedDataWithRootObject(bad.get()));
        ADD_FAILURE() << "read";
    } catch (const kit::ArchiveError& e) {
        // The object is of a local subclass, yet the message has to name MCurve, the class whose
        // field was refused.
        EXPECT_NE(std::string(e.what()).find("MCurve"), std::string::npos) << e.what();
    }
}

TEST_F(EffectLine, CurvesAndStraightLinesDrawAlike) {
    struct Case {
        const char* name;
        // Each row builds its own kind of line but hands it back as an MLine, so the loop can give
        // them one width and compare them in the same way.
        std::function<kit::Ref<MLine>()> make;
    };
    const Case cases[] = {
        {"open curve", [] {
             auto k = line<MCurve>({40, 40, 110, 90});
             k->setLineArrow(3);
             return kit::Ref<MLine>(k);
         }},
        {"closed filled curve", [] {
             auto k = line<MCurve>({40, 40, 110, 90}, true);
             k->setUp(true);
             // A filled, closed curve covers an area, so this row compares the inside as well as
             // the stroke.
             k->changeClosePath(true);
             k->changeUseFill(true);
             return kit::Ref<MLine>(k);
         }},
        {"straight with heads", [] {
             auto k = line<MStraightLine>({40, 100, 120, 1}, false, KnobLowerLeft);
             k->setLineArrow(3);
             return kit::Ref<MLine>(k);
         }},
        {"vertical with copies", [] {
             auto k = line<MStraightLine>({100, 30, 1, 120});
             k->changeUseMultiple(true);
             k->changeNumber(3);
             const kit::Point d{8, 0};
             k->changeDeltaXandY(&d);
             return kit::Ref<MLine>(k);
         }},
    };
    for (const Case& c : cases) {
        kit::Ref<MLine> g = c.make();
        const float w = 3;
        g->changeOutWidth(&w);
        // Needed after the width changes, so that the rectangles match what is about to be drawn.
        g->updateRects();
        test::expectDrawnAlike(*g, c.name, 50);
    }
}

// Lines and curves become open two-point Bezier paths along their stroke.
TEST_F(EffectLine, ConversionToBezierPaths) {
    // Two path points take 12 floats, as each has three pairs: the handle coming in, the anchor
    // and the handle going out.
    auto points = [](const MBezier& b) { return std::vector<float>(b.points(), b.points() + 12); };
    struct Case {
        bool up, downhill;
        std::vector<float> points;  // in, anchor, out of both points
    };
    // Coordinates are relative to the corner of the box. The rows with the bend not up run from
    // the left end to the right, and the others run from right to left. Only the incoming handle
    // of the second point lies away from its anchor, and it carries the whole bend.
    const Case cases[] = {
        {false, false, {0, 0, 0, 0, 0, 0, 0, 20, 30, 20, 30, 20}},
        {false, true, {0, 20, 0, 20, 0, 20, 30, 20, 30, 0, 30, 0}},
        {true, false, {30, 20, 30, 20, 30, 20, 30, 0, 0, 0, 0, 0}},
        {true, true, {30, 0, 30, 0, 30, 0, 0, 0, 0, 20, 0, 20}},
    };
    for (const Case& c : cases) {
        auto k = line<MCurve>({5, 6, 30, 20}, c.downhill);
        k->setUp(c.up);
        kit::Ref<MBezier> b = MBezier::initFromGraphic(k.get());
        ASSERT_TRUE(b);
        // The length is 1 although the path holds two points, so code that walks the points must
        // not use it as their number.
        EXPECT_EQ(b->length(), 1);
        EXPECT_FALSE(b->closePath());
        // The place on the page is kept apart, as a translation by the origin of the box, and the
        // points themselves do not include it.
        EXPECT_EQ(b->translation(), (kit::Point{5, 6}));
        EXPECT_EQ(points(*b), c.points) << c.up << c.downhill;
    }
    for (bool down : {false, true}) {
        auto l = line<MLine>({0, 0, 30, 20}, down);
        kit::Ref<MBezier> b = MBezier::initFromGraphic(l.get());
        ASSERT_TRUE(b);
        // For a straight line the three pairs of each point are equal. With no handle away from
        // its anchor the path has no bend, and it runs from the left end to the right on either
        // diagonal.
        EXPECT_EQ(points(*b), down ? (std::vector<float>{0, 20, 0, 20, 0, 20, 30, 0, 30, 0, 30, 0})
                                   : (std::vector<float>{0, 0, 0, 0, 0, 0, 30, 20, 30, 20, 30, 20}));
    }
}

}  // namespace
}  // namespace pellum
