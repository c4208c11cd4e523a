// Paths draw with every effect inside their extended bounds, on the screen and in print,
// and their PostScript shows the path's own operators.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>

#include "../support/DrawingCompare.h"
#include "EffectTestSupport.h"
#include "paths/MBezier.h"
#include "paths/MPolyBez.h"
#include "paths/MPolyLine.h"
#include "platform/graphics/PSWriter.h"
#include "platform/graphics/PainterContext.h"

namespace pellum {
namespace {

// Checks what paths put on the page: that ink stays inside the extended bounds, that shadows and
// filled copies have the right place and colour, and that the path operators come out in order.
// Small builders make a graphic, effects are applied, and updateAllRects() follows before bounds
// are read. The result is then rendered to an image and judged by its pixels, or captured as
// PostScript text or path elements and compared as a string. The last test draws the same graphic
// through the painter and through Ghostscript and compares the two images.
class PathDrawing : public test::EffectTest {};

// Points come in threes for a spline: control before, node, control after. Nine points therefore
// make three nodes, (0, 0), (40, 30) and (80, 10), which is length 2.
kit::Ref<MPoly> curve() {
    auto g = Graphic::newGraphic<MBezier>();
    const float f[18] = {-10, 0, 0, 0, 10, 20, 30, 40, 40, 30, 50, 20, 70, 0, 80, 10, 90, 20};
    g->setTranslation({100, 100});
    g->setLengthPointsOps(2, f, nullptr);
    g->updateAllRects();
    return g;
}

// A polyline has one point per node, so four points are length 3. Closing it adds the side from
// (5, 35) back to (0, 0).
kit::Ref<MPoly> closedLine() {
    auto g = Graphic::newGraphic<MPolyLine>();
    const float f[8] = {0, 0, 60, 10, 40, 50, 5, 35};
    g->setTranslation({120, 90});
    g->setLengthPointsOps(3, f, nullptr);
    g->changeClosePath(true);
    g->updateAllRects();
    return g;
}

// Op codes 1, 3 and 5 are moveto, lineto and curveto, one per node, while the points still come in
// threes. The arrow is set before updateAllRects() so that the bounds are computed with it.
kit::Ref<MPoly> arrowed() {
    auto g = Graphic::newGraphic<MPolyBez>();
    const float f[18] = {0, 0, 0, 0, 0, 0, 40, 0, 40, 0, 40, 0, 40, 30, 60, 40, 80, 50};
    std::vector<std::uint8_t> ops = {1, 3, 5};
    g->setTranslation({90, 110});
    g->setLengthPointsOps(2, f, ops.data());
    g->setLineArrow(3);
    g->updateAllRects();
    return g;
}

// The name only serves to identify a failing combination; the function changes the graphic it is
// given in place.
struct Effect {
    const char* name;
    std::function<void(MPoly&)> apply;
};

// Built once and shared by reference. An entry sets only what its effect needs and leaves the rest
// at the defaults, so it must be applied to a new graphic.
const std::vector<Effect>& effects() {
    static const std::vector<Effect> e = {
        {"outline", [](MPoly& g) { const float w = 6; g.changeOutWidth(&w); }},
        {"copies down-left", [](MPoly& g) {
             g.changeUseMultiple(true);
             g.changeNumber(5);
             // Copies step down and to the left here and up and to the right in the next entry, so
             // the bounds have to grow on opposite sides.
             const kit::Point d{-4, -6};
             g.changeDeltaXandY(&d);
         }},
        {"copies up-right", [](MPoly& g) {
             g.changeUseMultiple(true);
             g.changeNumber(4);
             const kit::Point d{5, 7};
             g.changeDeltaXandY(&d);
         }},
        {"shadow under the back copy", [](MPoly& g) {
             g.changeUseMultiple(true);
             g.changeNumber(3);
             const kit::Point d{3, -4};
             g.changeDeltaXandY(&d);
             g.changeUseShadow(true);
             const kit::Point s{0.8f, 0.5f};
             g.changeShadXandY(&s);
         }},
        {"shadow under the top copy with offset", [](MPoly& g) {
             g.changeUseMultiple(true);
             g.changeNumber(3);
             const kit::Point d{3, -4};
             g.changeDeltaXandY(&d);
             g.changeUseShadow(true);
             g.changeShadowTopCopy(true);
             g.changeUseShadowOffset(true);
             // A negative offset, a shear to the left and a height factor above 1 are combined so
             // that the shadow reaches well past the shape it belongs to.
             const float o = -9;
             g.changeShadOff(&o);
             const kit::Point s{-1.2f, 1.4f};
             g.changeShadXandY(&s);
         }},
        {"fill", [](MPoly& g) { g.changeUseFill(true); }},
        {"neon", [](MPoly& g) {
             g.changeUseNeon(true);
             // The neon outline runs between widths 2 and 12, so the bounds must leave room for
             // the widest stroke, which reaches 6 to either side of the path.
             const float w = 2, e = 12;
             g.changeOutWidth(&w);
             g.changeOutEndWidth(&e);
         }},
    };
    return e;
}

TEST_F(PathDrawing, InkStaysWithinTheExtendedBounds) {
    const std::vector<std::pair<const char*, kit::Ref<MPoly> (*)()>> shapes = {
        {"curve", curve}, {"closed line", closedLine}, {"arrowed", arrowed}};
    // Three shapes, seven effects, three placements and two output modes make 126 renderings.
    for (auto [shapeName, make] : shapes)
        for (const Effect& e : effects())
            for (int placement = 0; placement < 3; ++placement)
                for (bool screen : {true, false}) {
                    // Made anew for each combination, because effects and flips would otherwise
                    // pile up from one round to the next.
                    kit::Ref<MPoly> g = make();
                    e.apply(*g);
                    if (placement == 1) g->setRotation(33);
                    if (placement == 2) {
                        g->flipH();
                        g->flipV();
                    }
                    // Must come after the effect and the placement: the bounds read next would
                    // otherwise belong to the plain shape.
                    g->updateAllRects();
                    const kit::Rect ext = g->extendedBounds();
                    // The negative inset widens the area by 60 on each side. Rendering only the
                    // bounds would crop stray ink away, and the test could not fail.
                    test::Rendering r = test::render(*g, kit::insetRect(ext, -60, -60), screen);
                    const std::string what = std::string(shapeName) + ", " + e.name + ", placement " +
                                             std::to_string(placement) + (screen ? ", screen" : ", print");
                    // An empty image has no ink outside the bounds either, so something must have
                    // been drawn for the next check to mean anything.
                    EXPECT_GT(r.inkCount(), 0) << what;
                    EXPECT_FALSE(r.inkOutside(ext)) << what;
                }
}

// The shadow lies under the copy it belongs to: with the top copy it meets the front copy
// at the path's own place, without it the back copy.
TEST_F(PathDrawing, ShadowLiesUnderItsCopy) {
    for (bool top : {false, true}) {
        auto g = Graphic::newGraphic<MPolyLine>();
        const float f[8] = {0, 0, 20, 0, 20, 20, 0, 20};  // a filled square
        g->setTranslation({50, 50});
        g->setLengthPointsOps(3, f, nullptr);
        g->changeClosePath(true);
        // Outline and fill effects are both off, so the copies are plain solid squares, large
        // enough to hide a shadow of the same shape.
        g->changeUseOutline(false);
        g->changeUseFill(false);
        g->changeUseMultiple(true);
        g->changeNumber(3);
        const kit::Point d{10, 10};
        g->changeDeltaXandY(&d);
        g->changeUseShadow(true);
        g->changeShadowTopCopy(top);
        const kit::Point s{0, 1};  // no shear
        g->changeShadXandY(&s);
        g->changeShadColor(kit::Color::red().get());
        // Both ends of the colour range are blue, so the steps between copies bring in no other
        // hue and red can only come from the shadow.
        g->changeMultipleStartColor(kit::Color::blue().get());
        g->changeMultipleEndColor(kit::Color::blue().get());
        g->updateAllRects();
        test::Rendering r = test::render(*g, {0, 0, 160, 160}, false);
        // Without shear or offset the shadow has the shape of its copy and is drawn first:
        // the copy covers it wholly, so no red shows.
        int red = 0;
        for (int y = 0; y < r.image.height(); ++y)
            for (int x = 0; x < r.image.width(); ++x) {
                const QColor c = r.image.pixelColor(x, y);
                // Asks for strong red with little blue, so a purple edge pixel where a copy blends
                // over the shadow is not counted.
                if (c.alpha() > 0 && c.red() > 150 && c.blue() < 100) ++red;
            }
        EXPECT_EQ(red, 0) << (top ? "top copy" : "back copy");
        // The copy rectangle reaches the shadow wherever it lies.
        EXPECT_FALSE(r.inkOutside(g->extendedBounds())) << top;
    }
}

// Copies of an outlined path filled where needed: the one copy filled takes the path's own
// colour, the front copy (drawn leftmost here), or the back one under a neon outline.
TEST_F(PathDrawing, CopyFilledWhereNeededTakesThePathColour) {
    for (bool neon : {false, true}) {
        auto g = Graphic::newGraphic<MPolyLine>();
        const float f[8] = {0, 0, 20, 0, 20, 20, 0, 20};
        g->setTranslation({40, 50});
        g->setLengthPointsOps(3, f, nullptr);
        g->changeClosePath(true);
        g->changeUseFill(false);
        g->changeUseOutline(true);
        g->changeFillIfNeeded(true);
        g->changeUseMultiple(true);
        g->changeNumber(3);
        g->changeOutlineTopCopy(false);
        // The step of 30 is wider than the 20-unit square, so the copies stand apart and no copy
        // covers the fill of another.
        const kit::Point d{30, 0};
        g->changeDeltaXandY(&d);
        const float w = 1;
        g->changeOutWidth(&w);
        if (neon) {
            g->changeUseNeon(true);
            // The neon end width equals the start width, which keeps the outline thin and leaves
            // the fill as the main difference between the two rounds.
            g->changeOutEndWidth(&w);
        }
        // Outlines are black and the copy colours blue, so red pixels can only be the fill in the
        // path's own colour.
        g->changeColor(kit::Color::red().get());
        g->changeOutColor(kit::Color::black().get());
        g->changeOutEndColor(kit::Color::black().get());
        g->changeMultipleStartColor(kit::Color::blue().get());
        g->changeMultipleEndColor(kit::Color::blue().get());
        g->updateAllRects();
        test::Rendering r = test::render(*g, {0, 0, 200, 160}, true);
        // Sums of x positions and pixel counts, from which the mean x of the red pixels and of all
        // ink can be compared.
        long redX = 0, red = 0, inkX = 0, ink = 0;
        for (int y = 0; y < r.image.height(); ++y)
            for (int x = 0; x < r.image.width(); ++x) {
                const QColor c = r.image.pixelColor(x, y);
                if (c.alpha() == 0) continue;
                inkX += x;
                ++ink;
                if (c.red() > 200 && c.green() < 60 && c.blue() < 60) {
                    redX += x;
                    ++red;
                }
            }
        // Makes sure a copy was really filled; the square covers 400 square units, so a few stray
        // edge pixels are not enough.
        ASSERT_GT(red, 100) << neon;
        // Compares two means without dividing: redX / red > inkX / ink is the same as redX * ink >
        // inkX * red, as both counts are positive. In the round without neon the filled square is
        // centred near x = 50, and the copies to its right pull the mean of all ink above that.
        if (neon) EXPECT_GT(redX * ink, inkX * red) << "the back copy, right of the middle";
        else EXPECT_LT(redX * ink, inkX * red) << "the front copy, left of the middle";
    }
}

TEST_F(PathDrawing, PostScriptShowsThePathOperators) {
    auto g = Graphic::newGraphic<MPolyBez>();
    const float f[18] = {0, 0, 0, 0, 0, 0, 40, 0, 40, 0, 40, 0, 40, 30, 60, 40, 80, 50};
    std::vector<std::uint8_t> ops = {1, 3, 5};
    g->setLengthPointsOps(2, f, ops.data());
    g->updateAllRects();
    auto ps = [&](MPoly& p) {
        kit::PSWriter w;
        {
            // The scope ends before the text is taken, so the writer is no longer the current
            // context when its output is read.
            kit::ScopedContext scope(&w);
            p.deselect();
            p.draw(kit::Rect());
        }
        return w.takeText();
    };
    // The operators in order, by either of their names.
    auto operators = [](const std::string& text) {
        std::istringstream in(text);
        std::string word, out;
        const std::map<std::string, std::string> names = {{"moveto", "m"}, {"m", "m"}, {"lineto", "l"}, {"l", "l"},
                                                          {"curveto", "c"}, {"c", "c"}, {"closepath", "C"}, {"C", "C"}};
        while (in >> word)
            if (auto it = names.find(word); it != names.end()) out += it->second;
        return out;
    };
    EXPECT_EQ(operators(ps(*g)), "mlc");
    g->changeClosePath(true);  // curveClose flips off: a closepath
    EXPECT_FALSE(g->curveClose());
    EXPECT_EQ(operators(ps(*g)), "mlcC");
    g->changeClosePath(true);  // and on: a closing curve
    EXPECT_EQ(operators(ps(*g)), "mlcc");
    g->setLineArrow(3);
    // The path is open again, so anything after the first three operators comes from the arrows
    // and not from a closing.
    g->changeClosePath(false);
    const std::string arrows = operators(ps(*g));
    EXPECT_EQ(arrows.substr(0, 3), "mlc");
    EXPECT_GT(arrows.size(), 3u);  // the heads
}

// On the screen a path goes to the context in runs: it holds the graphic's own points, in
// order, as in print.
TEST_F(PathDrawing, ScreenPathHoldsThePointsInOrder) {
    // The values count upward from 1, so a number in the output shows which point it came from,
    // and a swapped or skipped point is visible at once.
    const float six[18] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    const float two[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The number of closings matters because a repeated changeClosePath(true) flips the kind of
    // closing. For the mixed path, one call ends in a closepath and two end in a curve.
    auto make = [](kit::Ref<MPoly> g, const float* f, int length, std::vector<std::uint8_t> ops, int closings) {
        g->setLengthPointsOps(length, f, ops.empty() ? nullptr : ops.data());
        for (int i = 0; i < closings; ++i) g->changeClosePath(true);
        return g;
    };
    struct Case {
        const char* name;
        kit::Ref<MPoly> g;
        const char* path;
    };
    // The expected strings show which control points are used. An open spline starts at its first
    // node, 3 4, and leaves out 1 2 and 17 18; a closing curve uses just those and returns to 3 4.
    // A line segment skips the controls between its nodes, so it goes from 3 4 straight to 9 10.
    const Case cases[] = {
        {"spline", make(Graphic::newGraphic<MBezier>(), six, 2, {}, 0), "m 3 4 c 5 6 7 8 9 10 c 11 12 13 14 15 16"},
        {"closed spline", make(Graphic::newGraphic<MBezier>(), six, 2, {}, 1),
         "m 3 4 c 5 6 7 8 9 10 c 11 12 13 14 15 16 c 17 18 1 2 3 4"},
        {"line then curve", make(Graphic::newGraphic<MPolyBez>(), six, 2, {1, 3, 5}, 0),
         "m 3 4 l 9 10 c 11 12 13 14 15 16"},
        {"curve then line, closed", make(Graphic::newGraphic<MPolyBez>(), six, 2, {1, 5, 3}, 1),
         "m 3 4 c 5 6 7 8 9 10 l 15 16 C"},
        {"curve then line, closed by a curve", make(Graphic::newGraphic<MPolyBez>(), six, 2, {1, 5, 3}, 2),
         "m 3 4 c 5 6 7 8 9 10 l 15 16 c 17 18 1 2 3 4"},
        {"closed polyline", make(Graphic::newGraphic<MPolyLine>(), two, 3, {}, 1), "m 1 2 l 3 4 l 5 6 l 7 8 C"},
    };
    auto text = [](const std::vector<kit::PathElement>& path) {
        std::string out;
        for (const kit::PathElement& e : path) {
            // A curve carries three points, a closepath none, the other two one each. The letter
            // is picked by the numeric value of the operator, so "mlcC" has to keep the order of
            // the enum. The coordinates are whole numbers here, and the cast to int loses nothing.
            const int n = e.op == kit::PathElement::CurveTo ? 3 : e.op == kit::PathElement::ClosePath ? 0 : 1;
            out += out.empty() ? "" : " ";
            out += "mlcC"[int(e.op)];
            for (int i = 0; i < n; ++i) out += " " + std::to_string(int(e.pts[i].x)) + " " + std::to_string(int(e.pts[i].y));
        }
        return out;
    };
    // The image only gives the painter something to work on; the path is read back as elements, so
    // its size does not matter.
    QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
    for (const Case& c : cases) {
        kit::PainterContext screen(&image, 1.0, true);
        kit::ScopedContext scope(&screen);
        // With the identity matrix the points come back in the graphic's own coordinates and can
        // be compared as written.
        screen.setmatrix(kit::Matrix());
        c.g->drawPath();
        EXPECT_EQ(text(screen.pathforall()), c.path) << c.name;
    }
}

// Painter and PostScript through Ghostscript agree for open, closed (both closings) and
// arrowed paths.
TEST_F(PathDrawing, PainterAndGhostscriptAgree) {
    // Four nodes joined by a line and two curves. The first changeClosePath(true) gives the
    // straight closing and a second one the curved closing, so curveClose has no effect unless
    // close is set too.
    auto mixed = [](bool close, bool curveClose) {
        auto g = Graphic::newGraphic<MPolyBez>();
        const float f[24] = {20, 20, 20, 20, 20, 20, 120, 30, 120, 30, 120, 30,
                             150, 60, 170, 110, 190, 160, 90, 150, 60, 170, 40, 180};
        std::vector<std::uint8_t> ops = {1, 3, 5, 5};
        g->setLengthPointsOps(3, f, ops.data());
        if (close) {
            g->changeClosePath(true);  // curveClose off: a closepath
            if (curveClose) g->changeClosePath(true);
        }
        const float w = 3;
        g->changeOutWidth(&w);
        g->updateAllRects();
        // Names the base type so that the lambda returns the same type as the make functions in
        // the table below.
        return kit::Ref<MPoly>(g);
    };
    struct Case {
        const char* name;
        std::function<kit::Ref<MPoly>()> make;
    };
    const Case cases[] = {
        {"open", [&] { return mixed(false, false); }},
        {"closed straight", [&] { return mixed(true, false); }},
        {"closed curved", [&] { return mixed(true, true); }},
        {"arrowed", [&] {
             kit::Ref<MPoly> g = mixed(false, false);
             g->setLineArrow(3);
             return g;
         }},
        {"filled copies", [&] {
             kit::Ref<MPoly> g = mixed(true, true);
             g->changeUseMultiple(true);
             g->changeNumber(3);
             g->changeUseFill(true);
             g->updateAllRects();
             return g;
         }},
    };
    for (const Case& c : cases) {
        kit::Ref<MPoly> g = c.make();
        g->deselect();
        // One closure serves both renderers, so any difference in the images comes from the output
        // path and not from the graphic.
        test::Drawing d = [&] { g->draw(kit::Rect()); };
        const QImage painted = test::renderPainter(d);
        QString error;
        const QImage printed = test::renderGhostscript(test::postScriptFor(d), &error);
        // A failed Ghostscript run gives a null image; the test stops here with its message rather
        // than comparing against nothing.
        ASSERT_FALSE(printed.isNull()) << error.toStdString();
        const test::Diff diff = test::compare(painted, printed);
        // Two blank images would agree perfectly, so a minimum of ink is required first.
        EXPECT_GT(diff.inked, 200) << c.name;
        // Allows one percent of the inked pixels plus 20 to differ, since the two rasterisers
        // treat edges differently: 5000 inked pixels permit 70.
        EXPECT_LE(diff.differing, diff.inked / 100 + 20) << c.name << ": " << diff.differing << " of " << diff.inked;
    }
}

}  // namespace
}  // namespace pellum
