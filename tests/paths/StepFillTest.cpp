// Stepped fills: on the screen they are painted in one image through the clip; that image
// shows what painting the steps one by one shows, and the PostScript is the steps one by one.
#include <QFile>
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "EffectTestSupport.h"
#include "paths/MCircle.h"
#include "paths/MPolyLine.h"
#include "paths/MRectangle.h"
#include "platform/graphics/PSWriter.h"

using namespace pellum;
using namespace pellum::test;

namespace {

class StepFill : public EffectTest {};

struct FillCase {
    const char* name;
    int direction;
    bool lines;
    bool copies;
};

const FillCase kCases[] = {
    {"bands-down", 0, false, false},  {"bands-across", 1, false, true}, {"fan", 2, false, false},
    {"ovals", 3, false, true},        {"bands-down-lines", 0, true, true}, {"bands-across-lines", 1, true, false},
    {"fan-lines", 2, true, true},     {"ovals-lines", 3, true, false},
};

void applyFill(MetaGraphic& g, const FillCase& c, int steps) {
    g.changeUseOutline(false);
    g.changeUseFill(true);
    g.changeFillDirection(c.direction);
    g.changeNumFillSteps(steps);
    g.changeFillStartColor(kit::Color::colorWithCalibratedRGB(0.9f, 0.1f, 0.1f, 1).get());
    g.changeFillEndColor(kit::Color::colorWithCalibratedRGB(0.1f, 0.2f, 0.9f, 1).get());
    if (c.lines) {
        g.changeClipWithLines(true);
        g.changeFillUnderLines(true);
        g.changeFillUnderLineColor(kit::Color::colorWithCalibratedRGB(1, 0.9f, 0.3f, 1).get());
        const float w = 1.5f;
        g.changeFillLineWidth(&w);
    }
    if (c.copies) {
        g.changeUseMultiple(true);
        g.changeNumber(3);
        const kit::Point d{7, -5};
        g.changeDeltaXandY(&d);
        g.changeFillTopCopy(false);
    }
}

// A closed polygon with a notch, so the clip is no rectangle.
kit::Ref<MPoly> polygon(const FillCase& c, int steps) {
    auto g = Graphic::newGraphic<MPolyLine>();
    const float f[12] = {0, 0, 90, 8, 70, 45, 45, 30, 20, 70, 3, 40};
    g->setTranslation({40.3f, 50.6f});
    g->setLengthPointsOps(5, f, nullptr);
    g->changeClosePath(true);
    applyFill(*g, c, steps);
    g->updateAllRects();
    g->deselect();
    return g;
}

// A turned, stretched rectangle: the steps drawn under a matrix with rotation and scale.
kit::Ref<MetaGraphic> turnedRectangle(const FillCase& c, int steps, bool cached = true) {
    auto g = Graphic::newGraphic<MRectangle>();
    g->setDrawRect({60.2f, 70.7f, 80, 50});
    applyFill(*g, c, steps);
    g->setRotation(28);
    const float sx = 1.3f;
    g->changeXscale(&sx);
    g->getReadyToDisplay();
    g->deselect();
    g->setCacheable(cached);
    return kit::Ref<MetaGraphic>(g);
}

std::string postScriptOf(MetaGraphic& g) {
    kit::PSWriter w;
    {
        kit::ScopedContext scope(&w);
        g.draw(kit::Rect());
    }
    return w.takeText();
}

std::string fileText(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return "(missing " + path.toStdString() + ")";
    return f.readAll().toStdString();
}

// The text the steps wrote when they were always drawn one by one, byte for byte.
TEST_F(StepFill, PostScriptIsTheStepsOneByOne) {
    for (const FillCase& c : kCases) {
        kit::Ref<MPoly> g = polygon(c, 6);
        EXPECT_EQ(postScriptOf(*g), fileText(QString(PELLUM_TEST_DATA "/paths/stepfill/%1.ps").arg(c.name))) << c.name;
        kit::Ref<MetaGraphic> r = turnedRectangle(c, 5);
        EXPECT_EQ(postScriptOf(*r), fileText(QString(PELLUM_TEST_DATA "/paths/stepfill/turned-%1.ps").arg(c.name)))
            << c.name;
    }
}

// The graphic drawn into a transparent image of the page area: on the screen the steps come
// in one image, elsewhere one by one.
// Under a clip of its own when `under` is given (a closed polygon, page points).
QImage paint(MetaGraphic& g, const kit::Rect& area, bool screen, bool smooth, float zoom,
             const std::vector<kit::Point>& under = {}) {
    QImage image(int(std::ceil(area.size.width * zoom)), int(std::ceil(area.size.height * zoom)),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    kit::PainterContext ctx(&image, zoom, screen);
    ctx.setAntialiasing(smooth);
    {
        kit::ScopedContext focus(&ctx);
        ctx.translate(-area.origin.x, -area.origin.y);
        if (!under.empty()) {
            ctx.newpath();
            ctx.moveto(under[0].x, under[0].y);
            for (std::size_t i = 1; i < under.size(); ++i) ctx.lineto(under[i].x, under[i].y);
            ctx.closepath();
            ctx.clip();
            ctx.newpath();
        }
        g.draw(kit::Rect());
    }
    ctx.end();
    return image;
}

struct Difference {
    int largest = 0;   // largest difference of a channel
    int over = 0;      // pixels differing by more than the tolerance
    int compared = 0;  // pixels compared
};

// Channels of a and b, where mask (when given) carries no ink.
Difference differ(const QImage& a, const QImage& b, const QImage* mask, int tolerance) {
    Difference d;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            if (mask && qAlpha(mask->pixel(x, y)) != 0) continue;
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int m = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            ++d.compared;
            d.largest = std::max(d.largest, m);
            if (m > tolerance) ++d.over;
        }
    return d;
}

// The screen's one image shows what the steps painted one by one show: everywhere when
// edges are not smoothed; with smooth edges away from the clip's edge, where painting
// each step through the smoothed clip darkens the edge more than one image does.
TEST_F(StepFill, ScreenImageShowsTheStepsOneByOne) {
    for (const FillCase& c : kCases)
        for (int steps : {3, 40})
            for (float zoom : {1.0f, 1.5f})
                for (int shape = 0; shape < 2; ++shape) {
                    kit::Ref<MetaGraphic> g = shape == 0 ? kit::Ref<MetaGraphic>(polygon(c, steps)) : turnedRectangle(c, steps, false);
                    const kit::Rect area = kit::insetRect(g->extendedBounds(), -4, -4);
                    const std::string what = std::string(c.name) + (shape ? ", turned rectangle" : ", polygon") +
                                             ", " + std::to_string(steps) + " steps, zoom " + std::to_string(zoom);
                    for (bool smooth : {false, true}) {
                        const QImage fast = paint(*g, area, true, smooth, zoom);
                        const QImage slow = paint(*g, area, false, smooth, zoom);
                        QImage edges;
                        if (smooth) {
                            // The clip's edges: the outlines of the copies, a few pixels wide.
                            kit::Ref<MetaGraphic> e = shape == 0 ? kit::Ref<MetaGraphic>(polygon(c, steps)) : turnedRectangle(c, steps, false);
                            e->changeUseFill(false);
                            e->changeUseOutline(true);
                            e->changeFillIfNeeded(false);
                            e->changeOutlineTopCopy(false);
                            const float w = 4 / zoom;
                            e->changeOutWidth(&w);
                            edges = paint(*e, area, false, true, zoom);
                        }
                        // Without smoothing a pixel whose centre lies on an edge may go either
                        // way; the painter fills and strokes circles flattened to within a
                        // fraction of a pixel (rings the most), which the one image does not.
                        const int tolerance = !smooth ? 2 : c.lines && c.direction == 3 ? 64 : 24;
                        const Difference d = differ(fast, slow, smooth ? &edges : nullptr, tolerance);
                        EXPECT_GT(d.compared, 1000) << what;
                        EXPECT_LE(d.over, d.compared / (smooth ? 1000 : 50))
                            << what << (smooth ? ", smooth" : ", sharp") << ": " << d.over << " of " << d.compared
                            << " differ, up to " << d.largest;
                    }
                }
}

// Steps that let what lies under them show are painted one by one on the screen too.
TEST_F(StepFill, TranslucentStepsArePaintedOneByOne) {
    kit::Ref<MPoly> g = polygon(kCases[3], 12);
    g->changeFillEndColor(kit::Color::colorWithCalibratedRGB(0.1f, 0.2f, 0.9f, 0.5f).get());
    const kit::Rect area = kit::insetRect(g->extendedBounds(), -4, -4);
    const Difference d = differ(paint(*g, area, true, true, 1), paint(*g, area, false, true, 1), nullptr, 0);
    EXPECT_EQ(d.largest, 0);
}

// A stepped fill drawn again on the screen shows the same pixels; after a change of what
// it shows, those of the changed fill, never the ones kept from before.
TEST_F(StepFill, KeptFillsFollowEveryChange) {
    struct Change {
        const char* name;
        bool (*applies)(const FillCase&);
        void (*apply)(MPoly&);
        float zoom = 1;
        bool smooth = true;
    };
    auto always = [](const FillCase&) { return true; };
    const Change changes[] = {
        {"direction", always, [](MPoly& g) { g.changeFillDirection((g.fillDirection() + 1) % 4); }},
        {"first colour", always,
         [](MPoly& g) { g.changeFillStartColor(kit::Color::colorWithCalibratedRGB(0.2f, 0.8f, 0.1f, 1).get()); }},
        {"last colour", always,
         [](MPoly& g) { g.changeFillEndColor(kit::Color::colorWithCalibratedRGB(0.9f, 0.9f, 0.1f, 1).get()); }},
        {"steps", always, [](MPoly& g) { g.changeNumFillSteps(g.numFillSteps() + 3); }},
        {"centre", [](const FillCase& c) { return c.direction == 3; },
         [](MPoly& g) {
             const kit::Point p{0.2f, 0.7f};
             g.changeFillOffset(&p);
         }},
        {"line width", [](const FillCase& c) { return c.lines; },
         [](MPoly& g) {
             const float w = 3.5f;
             g.changeFillLineWidth(&w);
         }},
        {"colour under the lines", [](const FillCase& c) { return c.lines; },
         [](MPoly& g) { g.changeFillUnderLineColor(kit::Color::colorWithCalibratedRGB(0.1f, 0.9f, 0.9f, 1).get()); }},
        {"shape", always,
         [](MPoly& g) {
             const float f[12] = {0, 0, 90, 8, 80, 55, 45, 30, 20, 70, 3, 40};
             g.setLengthPointsOps(5, f, nullptr);
             g.updateAllRects();
         }},
        {"size", always,
         [](MPoly& g) {
             const float sx = 1.2f;
             g.changeXscale(&sx);
             g.updateAllRects();
         }},
        {"turn", always,
         [](MPoly& g) {
             g.setRotation(17);
             g.updateAllRects();
         }},
        {"place", always,
         [](MPoly& g) {
             g.setTranslation({41.55f, 50.6f});
             g.updateAllRects();
         }},
        {"zoom", always, [](MPoly&) {}, 1.5f},
        {"smoothing", always, [](MPoly&) {}, 1, false},
    };
    for (const Change& ch : changes)
        for (const FillCase& c : kCases) {
            if (!ch.applies(c)) continue;
            const std::string what = std::string(ch.name) + ", " + c.name;
            kit::Ref<MPoly> g = polygon(c, 7);
            g->setCacheable(false);
            const kit::Rect area = kit::insetRect(g->extendedBounds(), -30, -30);
            kit::PainterContext::forgetKeptSteps();
            const QImage before = paint(*g, area, true, true, 1);
            EXPECT_TRUE(paint(*g, area, true, true, 1) == before) << what << ": drawn again";
            ch.apply(*g);
            const QImage after = paint(*g, area, true, ch.smooth, ch.zoom);
            kit::PainterContext::forgetKeptSteps();
            const QImage fresh = paint(*g, area, true, ch.smooth, ch.zoom);
            EXPECT_FALSE(fresh == before) << what << ": the change shows";
            EXPECT_TRUE(after == fresh) << what << ": after the change";
        }
}

// The steps drawn through a clip outside the graphic's own are made only where that clip
// lets them through: drawn again without it, they show whole, as drawn fresh. So too
// within a hole of the clip, drawn again through a clip of the same rows without the hole.
TEST_F(StepFill, KeptFillsFollowTheClipAround) {
    const std::vector<kit::Point> wedge{{30, 40}, {150, 60}, {40, 140}};
    const std::vector<kit::Point> square{{20.3f, 30.4f}, {160.2f, 30.4f}, {160.2f, 150.6f}, {20.3f, 150.6f}};
    // The same square, with a hole wound the other way, reached along a cut that cancels out.
    std::vector<kit::Point> holed = square;
    for (kit::Point p : {square[0], {55.5f, 60.5f}, {55.5f, 80.5f}, {85.5f, 80.5f}, {85.5f, 60.5f}, {55.5f, 60.5f}})
        holed.push_back(p);
    struct Clips {
        const char* name;
        std::vector<kit::Point> whole, clip;
    };
    const Clips clips[] = {{"wedge", {}, wedge}, {"hole", square, holed}};
    for (const Clips& k : clips)
        for (const FillCase& c : kCases) {
            kit::Ref<MPoly> g = polygon(c, 7);
            g->setCacheable(false);
            const kit::Rect area = kit::insetRect(g->extendedBounds(), -30, -30);
            const std::string what = std::string(c.name) + ", " + k.name;
            for (float zoom : {1.f, 2.f}) {
                kit::PainterContext::forgetKeptSteps();
                const QImage fresh = paint(*g, area, true, true, zoom, k.whole);
                kit::PainterContext::forgetKeptSteps();
                const QImage clipped = paint(*g, area, true, true, zoom, k.clip);
                EXPECT_FALSE(clipped == fresh) << what << ": the clip shows";
                EXPECT_TRUE(paint(*g, area, true, true, zoom, k.whole) == fresh) << what << " at zoom " << zoom;
                EXPECT_TRUE(paint(*g, area, true, true, zoom, k.clip) == clipped) << what << " at zoom " << zoom;
            }
        }
}

// The screen's one image, edges unsmoothed, agrees with the interpreter's steps.
TEST_F(StepFill, ScreenImageAgreesWithGhostscript) {
    for (const FillCase& c : kCases)
        for (int shape = 0; shape < 2; ++shape) {
            kit::Ref<MetaGraphic> g = shape == 0 ? kit::Ref<MetaGraphic>(polygon(c, 12)) : turnedRectangle(c, 12, false);
            const std::string what = std::string(c.name) + (shape ? ", turned rectangle" : ", polygon");
            Drawing d = [&] { g->draw(kit::Rect()); };
            QImage screen(kW, kH, QImage::Format_RGB32);
            screen.fill(Qt::white);
            {
                kit::PainterContext ctx(&screen, 1.0, true);
                ctx.setAntialiasing(false);
                kit::ScopedContext scope(&ctx);
                d();
                ctx.end();
            }
            QString error;
            const QImage gs = renderGhostscript(postScriptFor(d), &error);
            ASSERT_FALSE(gs.isNull()) << error.toStdString();
            const Diff diff = compare(screen, gs);
            EXPECT_GT(diff.inked, 2000) << what;
            EXPECT_LT(diff.differing, diff.inked / 50 + 3) << what << ": " << diff.differing << " of " << diff.inked;
            EXPECT_NEAR(diff.inkA, diff.inkB, 0.05 * diff.inkA + 500) << what;
        }
}

}  // namespace
