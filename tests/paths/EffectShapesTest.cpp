// The three effect shapes, and resizing, hit testing and effect transfer of effect graphics.
#include "EffectTestSupport.h"
#include "paths/MCircle.h"
#include "paths/MRectangle.h"
#include "paths/MLine.h"
#include "paths/MRoundBox.h"

using namespace pellum;
using namespace pellum::test;

namespace {

// Builds effect graphics with a known draw rectangle, changes their effects through the setters,
// and checks what the getters, hit tests and rendered pixels answer. The fixture adds nothing to
// EffectTest, whose SetUp registers the defaults and installs the fake zoom and pattern services.
// A test that changes effects and then depends on the resulting frame calls getReadyToDisplay
// again, because the helper's own call came before the change.
class EffectShapes : public EffectTest {};

template <class T>
kit::Ref<T> shape(kit::Rect r) {
    auto g = Graphic::newGraphic<T>();
    g->setDrawRect(r);
    g->getReadyToDisplay();
    return g;
}

}  // namespace

TEST_F(EffectShapes, RoundBoxRadiusIsClampedAndConvertedRelative) {
    // The radius can reach at most half the shorter side, here 20 / 2 = 10. So 15 reads back as
    // 10, while 7 fits and stays. isValid runs before each reading.
    auto b = shape<MRoundBox>({0, 0, 30, 20});
    EXPECT_EQ(b->radius(), 10);  // its own default
    const float r15 = 15, r7 = 7;
    b->changeRadius(&r15);
    b->isValid();
    EXPECT_EQ(b->radius(), 10);
    b->changeRadius(&r7);
    b->isValid();
    EXPECT_EQ(b->radius(), 7);

    auto t = Graphic::newGraphic<MRoundBox>();
    t->changeUseOutline(false);
    // The relative radius is a fraction of half the shorter side: 40 / 2 = 20, so a radius of 10
    // is 0.5, and 0.5 converts back to 10.
    t->setBounds({0, 0, 40, 100});
    const float r10 = 10, half = 0.5f;
    t->changeRadius(&r10);
    EXPECT_FLOAT_EQ(t->radiusToRelative(), 0.5f);
    EXPECT_FLOAT_EQ(t->relativeToRadius(0.5f), 10);
    t->changeRelativeRadius(&half);
    EXPECT_FLOAT_EQ(t->radius(), 10);
    EXPECT_FLOAT_EQ(*t->relativeRadiusPtr(), 0.5f);
    // With no width there is no half side to divide by, and the answer must be a plain 0.
    t->setBounds({0, 0, 0, 100});
    EXPECT_EQ(t->radiusToRelative(), 0);
}

TEST_F(EffectShapes, RoundBoxKeepsItsRadiusWhenTakingEffects) {
    auto a = shape<MRoundBox>({0, 0, 80, 80});
    auto b = shape<MRoundBox>({0, 0, 80, 80});
    // An 80 by 80 box allows radii up to 40, so 30 is legal. If a still has 10 afterwards, the
    // radius was left out of the transfer and not merely limited.
    const float r30 = 30;
    b->changeRadius(&r30);
    b->changeUseShadow(true);
    a->takeEffectsFrom(b.get());
    EXPECT_EQ(a->radius(), 10);
    EXPECT_TRUE(a->useShadow());
    // The shadow that came over needs room, so the cached image can't keep its old size.
    EXPECT_TRUE(a->mustResizeCache());
}

TEST_F(EffectShapes, RectangleDropsOversamplingOfAThinPlainOutline) {
    struct Case {
        const char* name;
        std::function<void(MRectangle&)> setup;
        bool applied;
    };
    const float w1 = 1, w2 = 2;
    // The first case is the base: one point wide, unfilled, unrotated, no neon. Each later case
    // changes one of these, and that alone must let oversampling through.
    const std::vector<Case> cases = {
        {"thin outline", [&](MRectangle& r) { r.changeOutWidth(&w1); }, false},
        {"filled", [&](MRectangle& r) { r.changeOutWidth(&w1); r.changeUseFill(true); }, true},
        {"rotated", [&](MRectangle& r) { r.changeOutWidth(&w1); r.setRotation(10); }, true},
        {"two points", [&](MRectangle& r) { r.changeOutWidth(&w2); }, true},
        {"neon", [&](MRectangle& r) { r.changeOutWidth(&w1); r.changeUseNeon(true); }, true},
    };
    for (const Case& c : cases) {
        auto r = shape<MRectangle>({0, 0, 50, 50});
        // Start from off, so that a true at the end can only come from the request below.
        r->changeOverSample(false);
        // The setup must come before the request, because changeOverSample decides by the width,
        // fill, rotation and neon it finds at that moment.
        c.setup(*r);
        r->changeOverSample(true);
        EXPECT_EQ(r->overSample(), c.applied) << c.name;
    }
}

TEST_F(EffectShapes, PlainTwinsAndTitles) {
    EXPECT_EQ(shape<MCircle>({0, 0, 9, 9})->title(), "Circle");
    EXPECT_EQ(shape<MRoundBox>({0, 0, 9, 9})->title(), "Round Box");
    EXPECT_EQ(MCircle::classObject().version(), 420);
    EXPECT_EQ(MetaGraphic::classObject().version(), 420);
}

TEST_F(EffectShapes, CircleResizingShowsTheBoundsOval) {
    auto c = shape<MCircle>({20, 20, 60, 30});
    c->deselect();
    const kit::Rect area{0, 0, 120, 80};
    Rendering r;
    {
        // The status holds only inside this block, so the checks below run with the former value
        // restored.
        ScopedDrawStatus status(1);
        r = render(*c, area, true);
    }
    EXPECT_GT(r.inkCount(), 0);
    // The negative inset grows the bounds by 2 points on each side, which leaves room for the
    // stroke and its soft edge.
    EXPECT_FALSE(r.inkOutside(kit::insetRect(c->bounds(), -2, -2)));
    EXPECT_EQ(c->cache(), nullptr);  // the reduced form is never cached
}

TEST_F(EffectShapes, ConstrainedCornerKeepsTheAspect) {
    // The frame is 100 by 50, an aspect of 2. The pointer alone would not keep that, so the last
    // argument asks for the constraint.
    MetaGraphic::setDeltasForCornerUsingAndPointConstrain(KnobUpperRight, 50, 25, {80, 30}, true);
    // The deltas land in state shared by the whole class, so they have to be read before another
    // resize overwrites them.
    const auto& rs = MetaGraphic::resizeState();
    EXPECT_FLOAT_EQ((100 + rs.dscaleX) / (50 + rs.dscaleY), 2);
}

TEST_F(EffectShapes, HitsKnobsAndColourDrops) {
    auto r = shape<MRectangle>({100, 100, 80, 40});
    r->changeUseFill(true);
    // The frame spans x 100 to 180 and y 100 to 140 around (140, 120). Turned by 90 degrees it
    // spans x 120 to 160 and y 80 to 160, which takes in (140, 155) and leaves out (105, 120).
    r->setRotation(90);
    r->getReadyToDisplay();
    EXPECT_TRUE(r->hit({140, 120}));
    EXPECT_TRUE(r->hit({140, 155}));   // turned: the frame now stands upright
    EXPECT_FALSE(r->hit({105, 120}));
    r->select();
    // The right-middle knob of the turned shape sits at the top.
    EXPECT_EQ(r->knobHit({140, 160}), KnobRightMiddle);

    auto n = shape<MCircle>({100, 100, 80, 40});
    const float w1 = 1, w8 = 8;
    n->changeUseNeon(true);
    n->changeOutWidth(&w1);
    n->changeOutEndWidth(&w8);
    n->getReadyToDisplay();
    auto green = kit::Color::colorWithCalibratedRGB(0, 1, 0);
    // One point past the right edge at mid height is outside the bounds, yet a drop there still
    // counts. The answer 2 goes with the outline's end colour, which is where acceptColorAtPoint
    // then puts the green.
    const kit::Point outside{n->bounds().maxX() + 1, n->bounds().midY()};
    EXPECT_EQ(n->whatWillBeColoredAt(outside), 2);
    n->acceptColorAtPoint(green.get(), outside);
    EXPECT_TRUE(n->outEndColor()->isEqual(green.get()));
}

TEST_F(EffectShapes, PatternNames) {
    auto g = shape<MRectangle>({0, 0, 40, 40});
    g->setPatternName("Dots");
    EXPECT_TRUE(g->usePattern());
    EXPECT_TRUE(g->useFill());
    // Removing the pattern in use makes the graphic fall back to the default name instead of
    // keeping one that no longer exists.
    g->patternWillBeRemoved("Dots");
    EXPECT_EQ(g->patternName(), "Default_Pattern");
    // Clearing drops the held name, but with false the pattern stays switched on, and patternName
    // answers with the default.
    g->clearPatternName(false);
    EXPECT_FALSE(g->heldPatternName());
    EXPECT_TRUE(g->usePattern());
    EXPECT_EQ(g->patternName(), "Default_Pattern");
    // A damaged pattern is logged, and drawing goes on.
    g->setPatternName("Broken");
    g->getReadyToDisplay();
    // TilePatterns throws for this name once a context is current, so the exception arises while
    // drawing and must not leave draw.
    EXPECT_NO_THROW(render(*g, {-20, -20, 80, 80}, false));
}

// A dash breaks the outline of a rectangle and a straight line, in the screen's cached
// image as in print: runs of inked columns along one side, not one stroke.
TEST_F(EffectShapes, ADashBreaksTheOutlineOfRectanglesAndLines) {
    // Runs of columns with ink in image rows [top, bottom].
    auto runs = [](const QImage& im, int top, int bottom) {
        // A run starts where an inked column follows an empty one. Only alpha above 128 counts as
        // ink, so faint antialiased pixels can't bridge the gap between two dashes.
        int n = 0;
        bool ink = false;
        for (int x = 0; x < im.width(); ++x) {
            bool now = false;
            for (int y = top; y <= bottom && !now; ++y) now = qAlpha(im.pixel(x, y)) > 128;
            if (now && !ink) ++n;
            ink = now;
        }
        return n;
    };
    const float width = 2;
    for (bool toScreen : {true, false}) {
        for (int which = 0; which < 2; ++which) {
            kit::Ref<MetaGraphic> g;
            if (which == 0) {
                g = shape<MRectangle>({20, 20, 120, 60});
            } else {
                g = Graphic::newGraphic<MLine>();
                g->setBounds({20, 40, 120, 20});
                g->getReadyToDisplay();
            }
            g->deselect();
            g->changeOutWidth(&width);
            g->changeOverSample(false);
            auto count = [&](int dash) {
                g->setDash(dash);
                // Each count draws afresh with the new dash. The page is 100 high, so y 20 falls
                // on image row 100 - 20 = 80, and rows 78 to 81 catch the bottom side without the
                // top one.
                Rendering r = render(*g, {0, 0, 160, 100}, toScreen);
                // The rectangle's bottom side (page y 20), the whole line.
                return which == 0 ? runs(r.image, 78, 81) : runs(r.image, 0, 99);
            };
            const char* what = which == 0 ? "rectangle" : "line";
            EXPECT_EQ(count(0), 1) << what << toScreen;
            EXPECT_GT(count(2), 8) << what << toScreen;
        }
    }
}
