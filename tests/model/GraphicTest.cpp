// State, flags, class settings, geometry, transforms, knobs and hit tests of Graphic.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "GraphicFakes.h"

namespace pellum::testing {

// The classes are declared in a header that several test files include; their definitions stand in
// this one translation unit so that they exist once in the program.
KIT_DEFINE_ARCHIVABLE_CLASS(SquareGraphic, Graphic, 0)
KIT_DEFINE_ARCHIVABLE_CLASS(TurnedGraphic, Graphic, 0)

namespace {

// The graphic comes out selected, active and unfilled, so its knobs can be hit but its inside
// cannot until a test sets a fill.
kit::Ref<Graphic> graphicAt(kit::Rect r) {
    auto g = Graphic::newGraphic<Graphic>();
    g->setBounds(r);
    return g;
}

TEST(GraphicClass, KnobWidthRoundsToOddSizesFrom5To19) {
    // Even sizes go up to the next odd one (8 to 9, 18 to 19), and the result is held between 5
    // and 19, so 0 gives 5 and 40 gives 19.
    const struct { int in; float out; } cases[] = {{7, 7}, {4, 5}, {0, 5}, {8, 9}, {18, 19}, {19, 19}, {40, 19}};
    for (const auto& c : cases) {
        Graphic::setKnobWidth(c.in);
        EXPECT_EQ(KNOB_WIDTH, c.out) << c.in;
        EXPECT_EQ(KNOB_HEIGHT, c.out) << c.in;
        EXPECT_GE(Graphic::knobWidth(), 3);
    }
    // The larger side decides for both: 30 is cut to 19, and the 7 is ignored.
    Graphic::setKnobSize({7, 30});
    EXPECT_EQ(KNOB_WIDTH, 19);
    EXPECT_EQ(KNOB_HEIGHT, 19);
    // The setting is shared by all graphics, so it goes back to 7 for the tests that follow.
    Graphic::setKnobWidth(7);
}

TEST(GraphicClass, IdentifiersAreConsecutiveAndTheCounterNeverGoesDown) {
    auto a = Graphic::newGraphic<Graphic>();
    auto b = Graphic::newGraphic<Graphic>();
    EXPECT_EQ(b->identifier(), a->identifier() + 1);
    // currentGraphicIdentifier only looks at the number to be given out next; it does not use it
    // up.
    int next = Graphic::currentGraphicIdentifier();
    // A lower number must be ignored, or identifiers already in use would be given out again.
    Graphic::updateCurrentGraphicIdentifier(next - 5);
    EXPECT_EQ(Graphic::currentGraphicIdentifier(), next);
    // The jump lasts for the rest of the process, so tests compare identifiers with each other or
    // with the counter, not with fixed numbers.
    Graphic::updateCurrentGraphicIdentifier(next + 100);
    EXPECT_EQ(Graphic::currentGraphicIdentifier(), next + 100);
    // The value is returned first and the counter raised afterwards, so next + 101 is what
    // resetIdentifier gets.
    EXPECT_EQ(Graphic::nextCurrentGraphicIdentifier(), next + 100);
    EXPECT_EQ(Graphic::currentGraphicIdentifier(), next + 101);
    a->resetIdentifier();
    EXPECT_EQ(a->identifier(), next + 101);
}

TEST(GraphicState, NewGraphicTakesDefaultsAndCurrentLayer) {
    ScopedFakeApp fake;
    ScopedDefaults d{{"LineWidth", 2.5}, {"UseAntialias", true}};
    for (int layer : {0, 3}) {
        // The layer is read when a graphic is created, so it has to be set before newGraphic.
        fake.app.layer = layer;
        auto g = Graphic::newGraphic<Graphic>();
        EXPECT_EQ(g->layerNumber(), layer);
        EXPECT_EQ(bool(g->g2Flags() & G2Flags::layerNotZero), layer != 0);
        EXPECT_TRUE(g->isSelected() && g->isActive() && g->isFramed());
        // An exact comparison: the width of 2.5 taken from the defaults does not set linewidthSet
        // at creation. The archive test looks at that bit after a round trip.
        EXPECT_EQ(g->gFlags(), GFlags::selected | GFlags::active | GFlags::isFramed);
        EXPECT_FLOAT_EQ(g->lineWidth(), 2.5f);
        EXPECT_TRUE(g->color()->isEqual(kit::Color::black().get()));
        EXPECT_TRUE(g->overSample());
        EXPECT_EQ(g->xscale(), 1);
        EXPECT_EQ(g->bounds(), kit::Rect());
    }
}

TEST(GraphicState, NoOversamplingWhenTheDefaultIsOff) {
    ScopedDefaults d{{"UseAntialias", false}};
    auto g = Graphic::newGraphic<Graphic>();
    EXPECT_FALSE(g->overSample());
    // With oversampling off there is no key to store, and so no dictionary.
    EXPECT_EQ(g->graphicDict(), nullptr);
}

TEST(GraphicState, FlagSettersTouchOnlyTheirBits) {
    auto g = Graphic::newGraphic<Graphic>();
    g->setFill(1);
    // Going from 1 to 2 must clear the eofill bit as well as set the fill bit, or the two kinds
    // would mix.
    g->setFill(2);
    EXPECT_EQ(g->fill(), 2);
    EXPECT_FALSE(g->gFlags() & GFlags::eofill);
    // Values outside the range are ignored, not clamped or masked; the same holds for cap 3 and
    // arrow 4 below.
    g->setFill(3);
    EXPECT_EQ(g->fill(), 2);
    g->setLineCap(2);
    g->setLineCap(3);
    g->setLineJoin(1);
    g->setLineArrow(3);
    g->setLineArrow(4);
    EXPECT_EQ(g->lineCap(), 2);
    EXPECT_EQ(g->lineJoin(), 1);
    EXPECT_EQ(g->lineArrow(), 3);
    // No setter may spill over into the upper half of the word.
    EXPECT_EQ(g->gFlags() >> 16, 0u);
    g->setCanMove(false);
    EXPECT_FALSE(g->canMove());
    g->setVisible(false);
    EXPECT_FALSE(g->isVisible());
    EXPECT_EQ(g->g2Flags(), G2Flags::cantMove | G2Flags::hidden);
    // With neither fill nor frame the graphic would be invisible, so an outline is used. Fill 2
    // removes the need for it; fill 1 does not.
    g->setFill(0);
    g->setFramed(false);
    EXPECT_TRUE(g->useOutline());
    g->setFill(2);
    EXPECT_FALSE(g->useOutline());
    g->setFill(1);
    EXPECT_TRUE(g->useOutline());
}

TEST(GraphicState, LockingCopiesTheMinimalDrawingSetting) {
    ScopedFakeApp fake;
    // Set before locking, since lockGraphic copies the application's setting into the graphic's
    // own flag.
    fake.app.lockMinimum = true;
    auto g = Graphic::newGraphic<Graphic>();
    g->lockGraphic();
    EXPECT_TRUE(g->isLocked());
    EXPECT_TRUE(g->g2Flags() & G2Flags::lockDrawsMinimum);
    EXPECT_TRUE(g->drawsReduced());
    g->unlockGraphic();
    EXPECT_FALSE(g->isLocked());
    // Unlocking leaves the copied bit alone. Reduced drawing needs both the bit and the lock, so
    // it stops all the same.
    EXPECT_TRUE(g->g2Flags() & G2Flags::lockDrawsMinimum);
    EXPECT_FALSE(g->drawsReduced());
    // While this object lives, reduced drawing applies to an unlocked graphic too.
    ScopedDrawStatus resizing(1);
    EXPECT_TRUE(g->drawsReduced());
}

TEST(GraphicState, OversampleKeyLeavesNoDictionaryWhenOff) {
    auto g = Graphic::newGraphic<Graphic>();
    g->changeOverSample(true);
    ASSERT_NE(g->graphicDict(), nullptr);
    g->changeOverSample(false);
    // Taking out the last key removes the dictionary itself, so it looks the same as in a graphic
    // that never had one.
    EXPECT_EQ(g->graphicDict(), nullptr);
    // A lookup without a dictionary answers false.
    EXPECT_FALSE(g->booleanForKey("Other"));
}

TEST(GraphicState, TakeEffectsCopiesColoursNotShares) {
    auto a = Graphic::newGraphic<Graphic>();
    auto b = Graphic::newGraphic<Graphic>();
    a->changeColor(kit::Color::red().get());
    a->setFill(2);
    a->setBounds({1, 2, 3, 4});
    a->setRotation(30);
    // becomeLike takes over the frame as well as the appearance, which the bounds check at the end
    // confirms.
    b->becomeLike(a.get());
    EXPECT_TRUE(b->color()->isEqual(kit::Color::red().get()));
    EXPECT_NE(b->color(), a->color());
    EXPECT_EQ(b->fill(), 2);
    EXPECT_EQ(b->rotation(), 30);
    EXPECT_EQ(b->bounds(), a->bounds());
}

// ---- Geometry ------------------------------------------------------------------------------

TEST(GraphicGeometry, MovesRoundToWholeDevicePixels) {
    ScopedFakeApp fake;
    // The step is rounded, not the position. At zoom 1 a step of 0.5 is half a pixel and becomes
    // 0; at zoom 2 it is one whole pixel and stays 0.5. The fractions .3 and .7 of the origin
    // survive.
    const struct { float zoom; kit::Point expect; } cases[] = {{1, {10.3f, 20.7f}}, {2, {10.8f, 21.2f}}};
    for (const auto& c : cases) {
        fake.app.zoomValue = c.zoom;
        auto g = graphicAt({10.3f, 20.7f, 5, 5});
        kit::Point d{0.5f, 0.5f};
        g->moveBy(&d);
        EXPECT_FLOAT_EQ(g->origin().x, c.expect.x) << c.zoom;
        EXPECT_FLOAT_EQ(g->origin().y, c.expect.y) << c.zoom;
        EXPECT_EQ(g->outerBounds(), g->bounds());
    }
    // The zoom is still 2 from the last row, yet moveTo drops the fraction to whole units: 15.6
    // becomes 15, not 15.5.
    auto g = graphicAt({10, 3, 5, 5});
    g->moveTo({15.6f, 4.2f});
    EXPECT_EQ(g->origin(), (kit::Point{15, 4}));
    // A null offset leaves the graphic where it is.
    g->moveBy(nullptr);
    EXPECT_EQ(g->origin(), (kit::Point{15, 4}));
}

TEST(GraphicGeometry, ExtraPreciseMovesExactly) {
    // This default switches the pixel rounding off, so both fractions of the step arrive in full.
    ScopedDefaults d{{"Extra_Precise", true}};
    auto g = graphicAt({10.3f, 20.7f, 5, 5});
    kit::Point delta{0.5f, 0.25f};
    g->moveBy(&delta);
    EXPECT_FLOAT_EQ(g->origin().x, 10.8f);
    EXPECT_FLOAT_EQ(g->origin().y, 20.95f);
}

// The margin is 7 at width 0 and 8 at width 1; arrows raise it to 20 at width 0 and 14 at width 2.
// The result grows outward to whole units: in the last row 0.5 - 8 goes down to -8 and 10.5 + 8 up
// to 19, so the size is 27. A negative height is turned round first, so -10 becomes a frame from
// -10 to 0.
TEST(GraphicGeometry, ExtendedBounds) {
    const struct {
        kit::Rect bounds;
        float width;
        int arrow;
        kit::Rect expect;
    } cases[] = {
        {{0, 0, 0.5f, -10}, 1, 0, {-8, -18, 17, 26}},
        {{0, 0, 10, 10}, 0, 0, {-7, -7, 24, 24}},
        {{0, 0, 10, 10}, 0, 1, {-20, -20, 50, 50}},
        {{0, 0, 10, 10}, 2, 3, {-14, -14, 38, 38}},
        {{0.5f, 0.5f, 10, 10}, 1, 0, {-8, -8, 27, 27}},
    };
    for (const auto& c : cases) {
        auto g = Graphic::newGraphic<Graphic>();
        g->setBounds(c.bounds);
        g->setLineWidth(&c.width);
        g->setLineArrow(c.arrow);
        EXPECT_EQ(g->extendedBounds(), c.expect) << c.width << " " << c.arrow;
    }
}

TEST(GraphicGeometry, RotationKeepsOuterBounds) {
    // The centre (10, 5) stays fixed, so a quarter turn gives a box 10 wide and 20 high that
    // starts at (5, -5).
    auto g = graphicAt({0, 0, 20, 10});
    g->setRotation(90);
    EXPECT_TRUE(g->g2Flags() & G2Flags::rotationSet);
    kit::Rect o = g->outerBounds();
    EXPECT_NEAR(o.origin.x, 5, 1e-4);
    EXPECT_NEAR(o.origin.y, -5, 1e-4);
    EXPECT_NEAR(o.size.width, 10, 1e-4);
    EXPECT_NEAR(o.size.height, 20, 1e-4);
    // Zero clears the bit, and the outer bounds equal the bounds exactly, with no rounding left
    // over from the turn.
    g->setRotation(0);
    EXPECT_FALSE(g->g2Flags() & G2Flags::rotationSet);
    EXPECT_EQ(g->outerBounds(), g->bounds());
}

TEST(GraphicGeometry, SizesAndEdges) {
    auto g = graphicAt({10, 10, 20, 30});
    // Widths below 1 are refused, so the 20 stays.
    g->setWidthTo(0.5f);
    EXPECT_EQ(g->size().width, 20);
    g->setWidthTo(41.7f);
    EXPECT_EQ(g->size().width, 41);
    float f = 0.5f;
    // Both sides are scaled and cut to whole units: 41 by 30 becomes 20.5 by 15 and then 20 by 15.
    g->scaleTo(&f);
    EXPECT_EQ(g->size(), (kit::Size{20, 15}));
    float v = 100;
    g->moveRightEdgeTo(&v);
    EXPECT_EQ(g->origin().x, 80);
    g->moveHorizontalCenterTo(&v);
    EXPECT_EQ(g->origin().x, 90);
    g->moveTopEdgeTo(&v);
    EXPECT_EQ(g->origin().y, 85);
    // 100 - 7.5 is 92.5, which goes up to 93 here, whereas sizes are cut down.
    g->moveVerticalCenterTo(&v);
    EXPECT_EQ(g->origin().y, 93);
    float zero = 0;
    // A factor of zero is ignored, since it would leave a graphic without a size.
    g->scaleBy(&zero);
    EXPECT_EQ(g->size(), (kit::Size{20, 15}));
    // Only the size of the rectangle counts, not its origin at 1000. The graphic is centred: (100
    // - 20) / 2 is 40, and (50 - 15) / 2 is 17.5, cut to 17.
    EXPECT_TRUE(g->moveIntoBounds({1000, 1000, 100, 50}));
    EXPECT_EQ(g->origin(), (kit::Point{40, 17}));
}

TEST(GraphicGeometry, GridSnapping) {
    FakeCanvas canvas;
    canvas.spacing = 10;
    auto g = graphicAt({12, 17, 31, 20});
    // Origin and size both snap: 12 goes to 10, 17 to 20 and the width 31 to 30.
    g->sizeToGrid(&canvas);
    EXPECT_EQ(g->bounds(), (kit::Rect{10, 20, 30, 20}));
    g->setBounds({14, 26, 3, 3});
    // Unlike sizeToGrid, this moves only the origin, so the 3 by 3 size stays off the grid.
    g->alignToGrid(&canvas);
    EXPECT_EQ(g->bounds(), (kit::Rect{10, 30, 3, 3}));
}

// The ratio is width over height, and the side that is too long shrinks: 40 by 10 becomes 20 by
// 10, and 10 by 40 becomes 10 by 5. The edge opposite the knob stays put, so a left knob moves x
// to 20 and a bottom knob moves y to 35.
TEST(GraphicGeometry, AspectConstraintMovesTheKnobsEdges) {
    const struct { int code; kit::Rect in; kit::Rect out; } cases[] = {
        {KnobUpperRight, {0, 0, 40, 10}, {0, 0, 20, 10}},
        {KnobUpperRight, {0, 0, 10, 40}, {0, 0, 10, 5}},
        {KnobLowerLeft, {0, 0, 40, 10}, {20, 0, 20, 10}},
        {KnobBottomMiddle, {0, 0, 10, 40}, {0, 35, 10, 5}},
        {KnobLeftMiddle, {0, 0, 40, 10}, {20, 0, 20, 10}},
    };
    for (const auto& c : cases) {
        auto g = graphicAt(c.in);
        g->constrainCornerToAspectRatio(c.code, 2);
        EXPECT_EQ(g->bounds(), c.out) << c.code;
    }
}

TEST(GraphicGeometry, FlipsAndMatrixStateRoundTrip) {
    auto g = graphicAt({0, 0, 10, 10});
    g->flipH();
    float sx, sy, r;
    int h, v;
    g->getXScaleYScaleRotationHFlipVFlip(&sx, &sy, &r, &h, &v);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(v, 0);
    // The flips are set to the given values, not toggled, so the earlier horizontal flip
    // disappears.
    g->setXScaleYScaleRotationHFlipVFlip(2, 3, 45, 0, 1);
    EXPECT_FALSE(g->hFlip());
    EXPECT_TRUE(g->vFlip());
    EXPECT_EQ(g->rotation(), 45);
    EXPECT_FALSE(g->g2Flags() & G2Flags::rotationSet);  // left as it was
    g->revertToDefaultMatrix();
    EXPECT_EQ(g->xscale(), 1);
    EXPECT_FALSE(g->vFlip());
}

// ---- Transformation functions --------------------------------------------------------------

TEST(GraphicTransforms, MirrorAboutTheMiddleOfThePoints) {
    // Null centre pointers mean the middle of the points themselves. Here x runs from 0 to 10, so
    // each x becomes 10 - x (4 gives 6), and y is untouched.
    float pts[6] = {0, 0, 10, 5, 4, 20};
    Graphic::transformPoints(pts, 3, 1, 1, 0, 0, 0, 0, 1, nullptr, nullptr, true, true, false);
    const float expect[6] = {10, 0, 0, 5, 6, 20};
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(pts[i], expect[i]) << i;
}

TEST(GraphicTransforms, ReverseUndoesForwardWithTheCallersConvention) {
    // The fixed seed makes a failing trial repeatable. Scales and vertical skew stay well above
    // zero because their reciprocals are needed below.
    std::mt19937 rng(421);
    std::uniform_real_distribution<float> coord(-200, 200), scale(0.2f, 4), angle(-360, 360), skew(-1, 1),
        vskew(0.3f, 3);
    for (int trial = 0; trial < 500; ++trial) {
        float sx = scale(rng), sy = scale(rng), rot = angle(rng), tx = coord(rng), ty = coord(rng);
        float skx = skew(rng), sky = vskew(rng), cx = coord(rng), cy = coord(rng);
        // The three low bits of the trial number run through all eight combinations of flips and
        // skew.
        bool fh = trial & 1, fv = trial & 2, useSkew = trial & 4;
        float pts[8], orig[8];
        for (float& p : orig) p = coord(rng);
        std::copy(orig, orig + 8, pts);
        Graphic::transformPoints(pts, 4, sx, sy, rot, tx, ty, skx, sky, &cx, &cy, useSkew, fh, fv);
        // The caller inverts most arguments: reciprocal scales and vertical skew, negated rotation
        // and offset. The horizontal skew, the centre and the flips are passed unchanged, so the
        // function must reverse those itself.
        Graphic::invTransformPoints(pts, 4, 1 / sx, 1 / sy, -rot, -tx, -ty, skx, 1 / sky, &cx, &cy, useSkew, fh,
                                    fv);
        for (int i = 0; i < 8; ++i) ASSERT_NEAR(pts[i], orig[i], 0.02f) << "trial " << trial << " value " << i;
    }
}

TEST(GraphicTransforms, ConcatMatrixMapsLikeThePointFunction) {
    float cx = 7, cy = -3;
    float m[6];
    Graphic::getConcatMatrix(m, 2, 0.5f, 30, 4, 5, 0.3f, 1.5f, &cx, &cy, true, true, false);
    float pts[2] = {11, 13};
    Graphic::transformPoints(pts, 1, 2, 0.5f, 30, 4, 5, 0.3f, 1.5f, &cx, &cy, true, true, false);
    // The six numbers are in PostScript order: x takes elements 0, 2 and 4, and y takes 1, 3 and
    // 5.
    EXPECT_NEAR(m[0] * 11 + m[2] * 13 + m[4], pts[0], 1e-3);
    EXPECT_NEAR(m[1] * 11 + m[3] * 13 + m[5], pts[1], 1e-3);
    // An offset as small as 0.001 must still count as a transformation.
    const float id[6] = {1, 0, 0, 1, 0, 0}, moved[6] = {1, 0, 0, 1, 0.001f, 0};
    EXPECT_TRUE(isIdentityMatrix(id));
    EXPECT_FALSE(isIdentityMatrix(moved));
}

// ---- Knobs and hit testing -------------------------------------------------------------------

TEST(GraphicKnobs, HitTable) {
    Graphic::setKnobWidth(7);
    struct Case { kit::Point p; bool filled; std::uint32_t mask; int expect; };
    // Knobs are tried before the inside. The point (1, 25) lies on the left-middle knob, which the
    // mask in the last two rows leaves out, so the answer depends on the fill alone.
    const Case cases[] = {
        {{0, 0}, false, ~0u, KnobLowerLeft},     {{50, 50}, false, ~0u, KnobTopMiddle},
        {{100, 25}, false, ~0u, KnobRightMiddle}, {{50, 25}, false, ~0u, KnobNone},
        {{50, 25}, true, ~0u, KnobInside},        {{100, 0}, false, ~0u, KnobLowerRight},
        {{0, 50}, false, ~0u, KnobUpperLeft},     {{200, 200}, true, ~0u, KnobNone},
        {{1, 25}, true, (1u << 16) | (1u << 15), KnobInside},
        {{1, 25}, false, (1u << 16) | (1u << 15), KnobNone},
    };
    class Masked : public Graphic {
    public:
        std::uint32_t mask = ~0u;
        std::uint32_t cornerMask() const override { return mask; }
    };
    for (const auto& c : cases) {
        kit::Ref<Masked> g = kit::make<Masked>();
        // Nothing else here selects or activates the graphic, and knobs answer only when it is
        // both, so init has to run.
        g->init();
        g->setBounds({0, 0, 100, 50});
        g->setFill(c.filled ? 2 : 0);
        g->mask = c.mask;
        EXPECT_EQ(g->checkIfKnobHit(c.p), c.expect) << c.p.x << "," << c.p.y;
    }
}

TEST(GraphicKnobs, FractionalHalfWidthShiftsMiddleKnobs) {
    // Half of 101 is 50.5, which the top knob rounds down and the bottom knob rounds up.
    auto g = graphicAt({0, 0, 101, 50});
    // X0 = -3: the top-middle square starts at X0 + 50, the bottom-middle one at X0 + 51.
    EXPECT_EQ(g->checkIfKnobHit({47.5f, 50}), KnobTopMiddle);
    // The top square covers 47 to 54 and the bottom one starts at 48, so 47.5 hits the first and
    // misses the second.
    EXPECT_EQ(g->checkIfKnobHit({47.5f, 0}), KnobNone);
    EXPECT_EQ(g->checkIfKnobHit({48.5f, 0}), KnobBottomMiddle);
}

TEST(GraphicKnobs, LockedHiddenOrInactiveIsNeverHit) {
    for (int which = 0; which < 3; ++which) {
        auto g = graphicAt({0, 0, 100, 50});
        // The fill matters: without it (50, 25) would miss anyway and prove nothing about the
        // three states.
        g->setFill(2);
        if (which == 0) g->lockGraphic();
        if (which == 1) g->setVisible(false);
        if (which == 2) g->deactivate();
        EXPECT_EQ(g->checkIfKnobHit({0, 0}), KnobNone);
        EXPECT_EQ(g->checkIfKnobHit({50, 25}), KnobNone);
        EXPECT_FALSE(g->hit({50, 25}));
    }
    auto g = graphicAt({0, 0, 100, 50});
    // Deselecting removes only the knobs; the body can still be hit, or the graphic could not be
    // selected again with a click.
    g->deselect();
    EXPECT_EQ(g->checkIfKnobHit({0, 0}), KnobNone);
    EXPECT_TRUE(g->hit({50, 25}));
}

TEST(GraphicKnobs, RotatedGraphicIsTestedInItsOwnFrame) {
    auto g = graphicAt({0, 0, 100, 50});
    g->setRotation(90);
    // The unrotated upper-right corner (100, 50) turns to (25, 75) about the centre (50, 25).
    EXPECT_EQ(g->knobHit({25, 75}), KnobUpperRight);
    EXPECT_EQ(g->knobHit({100, 50}), KnobNone);
    // The outer bounds run from (25, -25) to (75, 75), so y = 70 counts although the unrotated
    // frame ends at 50.
    EXPECT_TRUE(g->hit({50, 70}));  // inside the outer bounds only
}

TEST(GraphicKnobs, NearEdgeToleranceFollowsTheZoom) {
    ScopedFakeApp fake;
    auto g = graphicAt({0, 0, 100, 100});
    // The tolerance is 4 divided by the zoom, which keeps it equally wide on screen: 4 units at
    // zoom 1, 8 at 0.5 and 2 at zoom 2. It also reaches outside the frame, as 101.9 shows.
    const struct { float zoom; kit::Point p; bool near; } cases[] = {
        {1, {3.9f, 50}, true}, {1, {5, 50}, false}, {0.5f, {7.9f, 50}, true}, {0.5f, {8.5f, 50}, false},
        {2, {50, 101.9f}, true}, {2, {50, 102.5f}, false},
    };
    for (const auto& c : cases) {
        fake.app.zoomValue = c.zoom;
        EXPECT_EQ(g->nearEdge(c.p), c.near) << c.zoom << " " << c.p.x << "," << c.p.y;
    }
}

TEST(GraphicKnobs, ColourDropsByPosition) {
    auto g = graphicAt({0, 0, 200, 200});
    g->setFill(0);
    EXPECT_EQ(g->whatWillBeColoredAt({100, 100}), 4);
    // A drop in the middle of an unfilled graphic also switches the fill on, as the colour would
    // otherwise not be seen.
    g->acceptColorAtPoint(kit::Color::red().get(), {100, 100});
    EXPECT_EQ(g->fill(), 2);
    EXPECT_TRUE(g->color()->isEqual(kit::Color::red().get()));
    // One unit from the left edge is within the edge tolerance, so the colour goes to the border
    // and the fill keeps its red.
    g->acceptColorAtPoint(kit::Color::blue().get(), {1, 100});
    EXPECT_TRUE(g->borderColor()->isEqual(kit::Color::blue().get()));
    EXPECT_TRUE(g->color()->isEqual(kit::Color::red().get()));
    EXPECT_EQ(g->colorAcceptorAt({100, 100}), g.get());
    EXPECT_EQ(g->colorAcceptorAt({300, 100}), nullptr);
}

// ---- Named accessors ---------------------------------------------------------------------------

TEST(GraphicAccessors, PairsFoundByEitherName) {
    auto g = Graphic::newGraphic<Graphic>();
    const GraphicAccessor* width = accessorForGetter("lineWidth");
    ASSERT_NE(width, nullptr);
    // Equal pointers mean that both names lead to the same table entry. The setter's name includes
    // its colon.
    EXPECT_EQ(width, accessorForSetter("setLineWidth:"));
    EXPECT_EQ(width->type, AccessorType::Float);
    // std::get throws if the pair is of another kind, so the entry's type and its stored pair have
    // to agree.
    const auto& pair = std::get<FloatAccessor>(width->pair);
    // Float setters take a pointer, while the int setter used below takes its value directly.
    float w = 4;
    (g.get()->*pair.set)(&w);
    EXPECT_EQ((g.get()->*pair.get)(), 4);
    const auto& fill = std::get<IntAccessor>(accessorForGetter("fill")->pair);
    (g.get()->*fill.set)(1);
    EXPECT_EQ(g->fill(), 1);
    // An unknown name gives null, so callers have to test the result before using it.
    EXPECT_EQ(accessorForGetter("noSuchThing"), nullptr);
}

}  // namespace
}  // namespace pellum::testing
