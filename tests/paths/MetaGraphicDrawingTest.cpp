// The drawing pipeline: no ink outside extendedBounds for any effect combination, and
// the offscreen image rebuilt only when a mark or the zoom asks for it.
#include <functional>
#include <vector>

#include "EffectTestSupport.h"
#include "paths/MCircle.h"
#include "paths/MRectangle.h"
#include "paths/MRoundBox.h"

using namespace pellum;
using namespace pellum::test;

namespace {

// Draws shapes into images and inspects the pixels, either through the cached offscreen image, as
// on the screen, or directly, as in print. Two tables supply effects and placements, which are
// applied in that order to a fresh shape from makeShape. getReadyToDisplay then has to run before
// the bounds are read, since the drawing area and the size of the cached image are taken from
// them. The remaining tests count cache renderings, compare the two ways of drawing, and try sizes
// and counts at their lower limits.
class MetaGraphicDrawing : public EffectTest {};

// Kind 0 is a circle, 1 a rectangle, and any other value a rounded box. The shapes share one rect
// away from the origin, so a transform about the wrong point moves the ink visibly.
kit::Ref<MetaGraphic> makeShape(int kind) {
    kit::Ref<MetaGraphic> g;
    if (kind == 0) g = Graphic::newGraphic<MCircle>();
    else if (kind == 1) g = Graphic::newGraphic<MRectangle>();
    else g = Graphic::newGraphic<MRoundBox>();
    g->deselect();
    g->setDrawRect({100, 120, 80, 50});
    return g;
}

// One row of the table: apply changes a fresh shape in place, and name labels the row in failure
// traces.
struct Effects {
    const char* name;
    std::function<void(MetaGraphic&)> apply;
};

// ScreenAndPrintPaintTheSamePixels picks rows by index, counted from 0, so 13 is the plain fan and
// 15 the ovals as lines. Inserting a row in the middle silently changes what that test covers; add
// new ones at the end.
const std::vector<Effects>& effectTable() {
    // The values are static because the lambdas capture nothing and yet take their addresses, also
    // long after this function has returned.
    static const float w3 = 3, w6 = 6, w1 = 1, w8 = 8;
    // The signs are mixed so that copies and shadows reach out on different sides of the shape.
    // Bounds that grow in one direction only would then miss some ink.
    static const float dx = 4, dy = -3, shx = 0.4f, shy = 0.8f, sdx = -0.6f, sdy = 0.5f, off = 6;
    static const std::vector<Effects> t = {
        {"plain outline", [](MetaGraphic& g) { g.changeOutWidth(&w3); }},
        {"fill only", [](MetaGraphic& g) { g.changeUseOutline(false); g.changeUseFill(true); }},
        {"copies", [](MetaGraphic& g) { g.changeUseMultiple(true); g.changeNumber(6); g.changeDeltaX(&dx); g.changeDeltaY(&dy); }},
        {"copies outlined each", [](MetaGraphic& g) {
             g.changeUseMultiple(true); g.changeOutlineTopCopy(false); g.changeOutWidth(&w3); g.changeDeltaX(&dx); }},
        {"shadow", [](MetaGraphic& g) { g.changeUseShadow(true); g.changeOutWidth(&w3); }},
        {"shadow sheared offset", [](MetaGraphic& g) {
             g.changeUseShadow(true); g.changeShadX(&sdx); g.changeShadY(&sdy); g.changeUseShadowOffset(true);
             g.changeShadOff(&off); g.changeUseFill(true); }},
        {"shadow under copies", [](MetaGraphic& g) {
             g.changeUseShadow(true); g.changeShadX(&shx); g.changeUseMultiple(true); g.changeNumber(5);
             g.changeDeltaX(&dx); g.changeDeltaY(&dy); g.changeOutWidth(&w3); }},
        {"shadow top copy", [](MetaGraphic& g) {
             g.changeUseShadow(true); g.changeShadowTopCopy(true); g.changeShadY(&sdy); g.changeUseMultiple(true);
             g.changeNumber(5); g.changeDeltaX(&dx); g.changeDeltaY(&dy); }},
        {"skew", [](MetaGraphic& g) { g.changeUseSkew(true); g.changeXShear(&shx); g.changeYShear(&shy); g.changeOutWidth(&w3); }},
        {"neon", [](MetaGraphic& g) { g.changeUseNeon(true); g.changeOutWidth(&w1); g.changeOutEndWidth(&w8); }},
        {"neon narrowing", [](MetaGraphic& g) { g.changeUseNeon(true); g.changeOutWidth(&w6); g.changeOutEndWidth(&w1); }},
        {"fill bands down", [](MetaGraphic& g) { g.changeUseFill(true); g.changeFillDirection(0); g.changeNumFillSteps(7); }},
        {"fill bands across as lines", [](MetaGraphic& g) {
             g.changeUseFill(true); g.changeFillDirection(1); g.changeClipWithLines(true); g.changeFillUnderLines(true); }},
        {"fill fan", [](MetaGraphic& g) { g.changeUseFill(true); g.changeFillDirection(2); }},
        {"fill fan as lines", [](MetaGraphic& g) { g.changeUseFill(true); g.changeFillDirection(2); g.changeClipWithLines(true); }},
        {"fill ovals as lines", [](MetaGraphic& g) { g.changeUseFill(true); g.changeFillDirection(3); g.changeClipWithLines(true); }},
        {"pattern fill", [](MetaGraphic& g) { g.setPatternName("Dots"); }},
        {"fill if needed", [](MetaGraphic& g) { g.changeFillIfNeeded(true); g.changeOutWidth(&w6); }},
        {"everything", [](MetaGraphic& g) {
             g.changeUseMultiple(true); g.changeNumber(4); g.changeDeltaX(&dx); g.changeUseShadow(true);
             g.changeShadX(&sdx); g.changeUseSkew(true); g.changeXShear(&shx); g.changeUseFill(true);
             g.changeUseNeon(true); g.changeOutEndWidth(&w6); g.changeFillTopCopy(false); }},
    };
    return t;
}

// Works like Effects but changes where and how the finished shape stands, so any effect can be
// paired with any placement.
struct Placement {
    const char* name;
    std::function<void(MetaGraphic&)> apply;
};

// The rows differ in the order of their calls too: one turns before it flips, another flips before
// it turns. The scaled row stretches the axes unequally, 1.6 against 0.7, and then turns the
// shape. The screen and print test uses these indices as well.
const std::vector<Placement>& placementTable() {
    static const float big = 1.6f, small = 0.7f;
    static const std::vector<Placement> t = {
        {"upright", [](MetaGraphic&) {}},
        {"turned 30", [](MetaGraphic& g) { g.setRotation(30); }},
        {"turned 135 flipped", [](MetaGraphic& g) { g.setRotation(135); g.flipH(); }},
        {"flipped both turned -70", [](MetaGraphic& g) { g.flipV(); g.flipH(); g.setRotation(-70); }},
        {"scaled", [](MetaGraphic& g) { g.changeXscale(&big); g.changeYscale(&small); g.setRotation(200); }},
    };
    return t;
}

}  // namespace

// Covers 3 shapes, 19 effects, 5 placements and both ways of drawing, 570 renderings. Each gets a
// new shape, so no setting or cached image carries over from the one before.
TEST_F(MetaGraphicDrawing, NoInkOutsideExtendedBounds) {
    for (int kind = 0; kind < 3; ++kind) {
        for (const Effects& e : effectTable()) {
            for (const Placement& p : placementTable()) {
                for (bool toScreen : {false, true}) {
                    auto g = makeShape(kind);
                    e.apply(*g);
                    p.apply(*g);
                    g->getReadyToDisplay();
                    const kit::Rect ext = g->extendedBounds();
                    // The image is 40 units larger on each side than the bounds under test.
                    // Without this margin stray ink would fall off the image and go unnoticed.
                    const kit::Rect area = kit::insetRect(ext, -40, -40);
                    Rendering r = render(*g, area, toScreen);
                    SCOPED_TRACE(std::string(g->className()) + " / " + e.name + " / " + p.name +
                                 (toScreen ? " / screen" : " / print"));
                    // An empty picture would pass the check for ink outside, so some ink is
                    // required first.
                    EXPECT_GT(r.inkCount(), 0);
                    EXPECT_FALSE(r.inkOutside(ext));
                }
            }
        }
    }
    // Shows that patterns were really asked for during the run, so the pattern row did not just
    // draw a plain fill.
    EXPECT_GT(patterns.calls, 0);
}

// Each step fill clips and paints inside its own saves: the caller's matrix, clip and
// saved states are as they were, so what is drawn after the fill lands in place.
TEST_F(MetaGraphicDrawing, StepFillLeavesTheGraphicsStateBalanced) {
    struct Case {
        int direction;
        bool lines;
    };
    const Case cases[] = {{0, false}, {1, false}, {0, true}, {1, true}, {2, false}, {2, true}, {3, false}, {3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("direction " + std::to_string(c.direction) + (c.lines ? " lines" : ""));
        auto g = makeShape(1);
        g->changeUseFill(true);
        g->changeFillDirection(c.direction);
        g->changeClipWithLines(c.lines);
        g->changeNumFillSteps(5);
        // The fill receives a bare pointer without a length. The vector must hold a colour for
        // each of the 5 steps set above.
        std::vector<kit::Ref<kit::Color>> colors(5, kit::Color::blue());
        QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        kit::PainterContext ctx(&image, 1.0, false);
        // The fill call below is given no context. It draws into the one in focus, so this must
        // stay alive until the drawing is done.
        kit::ScopedContext focus(&ctx);
        // The two matrices mark the two save levels: outer before the first save, inner after the
        // move and turn.
        const kit::Matrix outer = ctx.currentmatrix();
        ctx.gsave();
        ctx.translate(100, 100);
        ctx.rotate(30);
        const kit::Matrix inner = ctx.currentmatrix();
        // This save encloses the path and whatever clip the fill sets from it, so the matching
        // grestore takes both away.
        ctx.gsave();
        ctx.newpath();
        ctx.acsRect(40, 30, 0, 0);
        g->clipAndFillRectWith({0, 0, 40, 30}, colors.data());
        // Checked before the restore, which would otherwise hide a matrix the fill had left
        // changed.
        EXPECT_EQ(ctx.currentmatrix(), inner);
        ctx.grestore();
        EXPECT_EQ(ctx.currentmatrix(), inner);
        ctx.grestore();
        // Also finds a save left open by the fill. The two restores would then undo that one and
        // the inner one, and the matrix would still be inner here.
        EXPECT_EQ(ctx.currentmatrix(), outer);
        // The clip went with its save: a fill far from the shape shows.
        ctx.setgray(0);
        // The small square at the origin lies outside the 40 by 30 shape placed around 100, 100. A
        // leftover clip would swallow it.
        ctx.rectfill(0, 0, 10, 10);
        // Painting has to be finished before the pixels are read.
        ctx.end();
        // Image rows count from the top and the context's y from the bottom, so row 195 of 200 is
        // about 5 units up, inside the square.
        EXPECT_GT(qAlpha(image.pixel(5, 195)), 0);
    }
}

TEST_F(MetaGraphicDrawing, ScreenAndPrintPaintTheSamePixels) {
    // Copies upright, and step fills followed by an outline under rotation and flips.
    const struct {
        size_t effect, placement;
    } cases[] = {{2, 0}, {13, 1}, {15, 2}, {5, 1}};
    for (const auto& c : cases) {
        // Two equal shapes, one for each way of drawing, so the print picture comes from a graphic
        // that has never been drawn to the screen.
        auto a = makeShape(1), b = makeShape(1);
        for (auto* g : {a.get(), b.get()}) {
            effectTable()[c.effect].apply(*g);
            placementTable()[c.placement].apply(*g);
            g->getReadyToDisplay();
        }
        SCOPED_TRACE(std::string(effectTable()[c.effect].name) + " / " + placementTable()[c.placement].name);
        const kit::Rect area = kit::insetRect(a->extendedBounds(), -10, -10);
        Rendering screen = render(*a, area, true), print = render(*b, area, false);
        // Counts pixels whose alpha differs by more than 8 of 255; colours are not compared. Fewer
        // than a twentieth of the inked pixels may differ, so with 4000 of them at most 199.
        int differ = 0;
        for (int y = 0; y < screen.image.height(); ++y)
            for (int x = 0; x < screen.image.width(); ++x)
                // Steps painted in one image on the screen round a little otherwise.
                if (std::abs(qAlpha(screen.image.pixel(x, y)) - qAlpha(print.image.pixel(x, y))) > 8) ++differ;
        EXPECT_LT(differ, screen.inkCount() / 20);
    }
}

TEST_F(MetaGraphicDrawing, CacheIsRebuiltOnlyWhenMarked) {
    auto g = makeShape(1);
    g->getReadyToDisplay();
    const kit::Rect area = kit::insetRect(g->extendedBounds(), -10, -10);
    render(*g, area, true);
    ASSERT_TRUE(g->cache());
    EXPECT_EQ(g->cacheRenderCount(), 1);
    // Kept to tell the two kinds of rebuilding apart: after a redraw mark the same bitmap must
    // still be there with new contents.
    const kit::Bitmap* first = g->cache();
    // The side is the width plus one, rounded up, so a width of 83.5 gives 85. The spare pixel
    // leaves room for a shape that does not start on a whole pixel.
    EXPECT_EQ(g->cacheSide().width, std::ceil(g->bounds().size.width + 1));
    EXPECT_LE(first->pixelsWide(), int(g->cacheSide().width));
    render(*g, area, true);
    EXPECT_EQ(g->cacheRenderCount(), 1);  // composited again

    g->changeOutColor(kit::Color::red().get());  // redraw mark
    render(*g, area, true);
    EXPECT_EQ(g->cacheRenderCount(), 2);
    EXPECT_EQ(g->cache(), first);  // painted again in place

    const float w = 5;
    g->changeOutWidth(&w);  // resize mark
    // A wider outline changes the bounds. They have to be worked out again before drawing, or the
    // image would be made at the old size.
    g->getReadyToDisplay();
    render(*g, area, true);
    EXPECT_EQ(g->cacheRenderCount(), 3);
    EXPECT_EQ(g->cacheSide().width, std::ceil(g->bounds().size.width + 1));

    // A setter whose effect is off clears the mark: the image is reused.
    g->changeDeltaX(&w);
    // deltaX belongs to the copies, which are off here, so the picture cannot have changed and the
    // count stays at 3.
    render(*g, area, true);
    EXPECT_EQ(g->cacheRenderCount(), 3);

    // Printing never uses or makes the image.
    render(*g, area, false);
    EXPECT_EQ(g->cacheRenderCount(), 3);
}

TEST_F(MetaGraphicDrawing, ZoomChangeRebuildsAtTheNewSize) {
    auto g = makeShape(0);
    g->getReadyToDisplay();
    const kit::Rect area = kit::insetRect(g->extendedBounds(), -10, -10);
    render(*g, area, true);
    const int w1 = int(g->cacheSide().width);
    // No setter is called on the graphic, so it carries no new mark. The changed zoom alone has to
    // cause the second rendering.
    app.zoom_ = 2;
    Rendering r = render(*g, area, true, 2);
    EXPECT_EQ(g->cacheRenderCount(), 2);
    EXPECT_EQ(g->cacheSide().width, std::ceil(2 * g->bounds().size.width + 1));
    // Both sides are rounded up, so the new one need not be exactly double. For a width of 80.5
    // the sides are 82 and 162, and 2 x 82 - 3 = 161 is still below.
    EXPECT_GT(g->cacheSide().width, 2 * w1 - 3);
    EXPECT_FALSE(r.inkOutside(g->extendedBounds()));
}

TEST_F(MetaGraphicDrawing, TinyGraphicsDrawOnlyWhenAPixelWide) {
    auto g = makeShape(1);
    g->changeUseOutline(false);
    g->setDrawRect({100, 100, 0.5f, 20});
    g->getReadyToDisplay();
    // Set by hand after getReadyToDisplay, which works out bounds of its own and would replace
    // these. The limit is then met exactly: 0.5 wide at zoom 1 is half a pixel and draws nothing,
    // at zoom 2 it is one pixel and draws.
    g->setBounds({100, 100, 0.5f, 20});
    const kit::Rect area{90, 90, 30, 40};
    EXPECT_EQ(render(*g, area, false).inkCount(), 0);
    app.zoom_ = 2;
    EXPECT_GT(render(*g, area, false, 2).inkCount(), 0);
}

TEST_F(MetaGraphicDrawing, CountsBelowOneDrawNothingForTheirEffect) {
    auto g = makeShape(2);
    g->changeUseMultiple(true);
    // Zero copies means no shape at all, not one plain shape. The setter must also keep the 0
    // instead of raising it.
    g->changeNumber(0);
    g->getReadyToDisplay();
    const kit::Rect area = kit::insetRect(g->extendedBounds(), -10, -10);
    EXPECT_EQ(render(*g, area, false).inkCount(), 0);
    EXPECT_EQ(g->number(), 0);

    auto n = makeShape(0);
    n->changeUseNeon(true);
    // A negative number of strokes acts like none. Neon and fill are both on, so with their counts
    // below one nothing remains to paint.
    n->changeOutlineNeonNumber(-2);
    n->changeUseFill(true);
    n->changeNumFillSteps(0);
    n->getReadyToDisplay();
    // Neither strokes nor fill bands: the shape is left empty, and nothing fails.
    EXPECT_EQ(render(*n, kit::insetRect(n->extendedBounds(), -10, -10), false).inkCount(), 0);
}

TEST_F(MetaGraphicDrawing, ShadowLiesInsideTheCacheWhereItIsDrawn) {
    // A shadow cast by the back copy far from the front one, or by the front copy, and
    // moved down by its offset.
    for (bool topCopy : {false, true}) {
        // Six copies lie five steps apart from first to last, 5 x 10 = 50 across and 5 x 8 = 40 up
        // or down. Which end casts the shadow therefore moves it a long way.
        SCOPED_TRACE(topCopy ? "front copy" : "back copy");
        auto g = makeShape(1);
        const float dx = 10, dy = 8, off = 15;
        g->changeUseOutline(false);
        g->changeUseMultiple(true);
        g->changeNumber(6);
        g->changeDeltaX(&dx);
        g->changeDeltaY(&dy);
        g->changeUseShadow(true);
        g->changeShadowTopCopy(topCopy);
        g->changeUseShadowOffset(true);
        g->changeShadOff(&off);
        g->getReadyToDisplay();
        const kit::Rect area = kit::insetRect(g->extendedBounds(), -40, -40);
        Rendering screen = render(*g, area, true);
        // The same graphic serves for both pictures, because printing draws directly even when a
        // cached image exists.
        Rendering print = render(*g, area, false);
        // The cached picture holds as much ink as the direct one: nothing was cut off.
        EXPECT_NEAR(screen.inkCount(), print.inkCount(), print.inkCount() / 50);
        // Compared with bounds, not extendedBounds, since the cached image takes its size from
        // bounds and ink beyond them would be lost there.
        EXPECT_FALSE(print.inkOutside(g->bounds()));
    }
}
