// Shapes that cross the edges between bands share one mask among the bands: the page
// drawn in bands, with nothing kept and again with its masks kept, shows what the page
// drawn in one go shows, each shape made afresh. One path drawn with each cap, join and fill rule, the copies
// whole pixels apart, so that a mask kept for one style and drawn for another shows.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "canvas/BandedDrawing.h"
#include "bench/WalkPaths.h"
#include "model/Graphic.h"
#include "platform/graphics/CoverageCache.h"
#include "platform/graphics/PainterContext.h"
#include "platform/graphics/Wraps.h"
#include "tests/support/DrawingCompare.h"

namespace pellum {
namespace {

// A zigzag with sharp turns, open at both ends, stroked in a cap and join; or a star
// filled by a rule; or a short tall patch filled or stroked thin, simple enough to be
// kept only from a later redraw.
class Zigzag : public Graphic {
public:
    enum Paint { Stroke, Fill, EvenOddFill, Patch, ThinPatch };
    Zigzag(Paint paint, int cap, int join, float width) : paint_(paint), cap_(cap), join_(join), width_(width) {}
    using Graphic::draw;
    kit::Rect extendedBounds() const override {
        const float m = width_ * 6;
        return kit::insetRect(bounds(), -m, -m);
    }
    bool draw() override {
        const kit::Point o = bounds().origin;
        kit::PSsetgray(0.2f);
        kit::PSsetlinewidth(width_);
        kit::PSsetlinecap(cap_);
        kit::PSsetlinejoin(join_);
        kit::PSnewpath();
        if (paint_ == Patch || paint_ == ThinPatch) {
            const float pts[][2] = {{3.3f, 0.7f}, {41.9f, 37.1f}, {17.6f, 81.3f}, {47.2f, 158.9f}, {1.7f, 121.4f}};
            kit::PSmoveto(o.x + pts[0][0], o.y + pts[0][1]);
            for (int k = 1; k < 5; ++k) kit::PSlineto(o.x + pts[k][0], o.y + pts[k][1]);
            kit::PSclosepath();
            if (paint_ == Patch) kit::PSfill();
            else kit::PSstroke();
            return true;
        }
        if (paint_ != Stroke) {
            // A tall nine-pointed star, its middle wound four times.
            for (int k = 0; k < 9; ++k) {
                const double a = k * 8 * M_PI / 9;
                const float x = o.x + 25 + float(25 * std::sin(a)), y = o.y + 80 + float(80 * std::cos(a));
                if (k == 0) kit::PSmoveto(x, y);
                else kit::PSlineto(x, y);
            }
            kit::PSclosepath();
            if (paint_ == Fill) kit::PSfill();
            else kit::PSeofill();
            return true;
        }
        kit::PSmoveto(o.x, o.y);
        kit::PSlineto(o.x + 30, o.y + 160);
        kit::PSlineto(o.x + 8, o.y + 150);
        kit::PSlineto(o.x + 40, o.y + 20);
        kit::PScurveto(o.x + 60, o.y + 0, o.x - 10, o.y + 90, o.x + 36, o.y + 120);
        kit::PSstroke();
        return true;
    }
    bool prepareToDrawOnThreads() override { return true; }

private:
    Paint paint_;
    int cap_, join_;
    float width_;
};

// Fills its bounds black, by a path.
class Sheet : public Graphic {
public:
    using Graphic::draw;
    bool draw() override {
        const kit::Rect& b = bounds();
        kit::PSsetgray(0);
        kit::PSnewpath();
        kit::PSmoveto(b.minX(), b.minY());
        kit::PSlineto(b.maxX(), b.minY());
        kit::PSlineto(b.maxX(), b.maxY());
        kit::PSlineto(b.minX(), b.maxY());
        kit::PSclosepath();
        kit::PSfill();
        return true;
    }
    bool prepareToDrawOnThreads() override { return true; }
};

struct Style {
    Zigzag::Paint paint;
    int cap, join;
    float width;
};

using test::largestDifference;

TEST(BandedMasks, ShapesAcrossBandEdgesDrawAsInOneGo) {
    const std::vector<Style> styles = {
        {Zigzag::Stroke, 0, 0, 7},  {Zigzag::Stroke, 1, 0, 7},  {Zigzag::Stroke, 2, 0, 7},
        {Zigzag::Stroke, 0, 1, 7},  {Zigzag::Stroke, 0, 2, 7},  {Zigzag::Stroke, 1, 1, 2.5f},
        {Zigzag::Stroke, 2, 2, 0.5f}, {Zigzag::Fill, 0, 0, 1},  {Zigzag::EvenOddFill, 0, 0, 1},
        {Zigzag::Patch, 0, 0, 1},   {Zigzag::ThinPatch, 0, 0, 0.75f},
    };
    std::vector<kit::Ref<Zigzag>> shapes;
    std::vector<Graphic*> page;
    // Each style at whole points apart across the page, and down it over many band edges.
    for (std::size_t i = 0; i < styles.size(); ++i)
        for (int row = 0; row < 4; ++row) {
            const Style& s = styles[i];
            auto g = kit::make<Zigzag>(s.paint, s.cap, s.join, s.width);
            g->init();
            g->setBounds({float(8 + 54 * i), float(20 + 190 * row), 50, 160});
            g->deselect();
            page.push_back(g.get());
            shapes.push_back(g);
        }
    const kit::Rect all(0, 0, 612, 792);
    for (float zoom : {1.0f, 1.5f, 2.0f}) {
        const QSize size(int(612 * zoom), int(792 * zoom));
        QImage whole(size, QImage::Format_ARGB32_Premultiplied);
        whole.fill(Qt::white);
        {
            // Each shape drawn afresh, sharing nothing.
            kit::PainterContext ctx(&whole, 1.0, true, zoom);
            kit::ScopedContext focus(&ctx);
            for (Graphic* g : page) {
                kit::CoverageCache::shared().clear();
                g->draw(all);
            }
            ctx.end();
        }
        kit::CoverageCache::shared().clear();
        for (const char* when : {"nothing kept", "masks kept"}) {
            QImage banded(size, QImage::Format_ARGB32_Premultiplied);
            banded.fill(Qt::white);
            ASSERT_TRUE(drawGraphicsInBands(banded, zoom, page, all));
            // The same bytes: every band draws a shape from its whole mask, kept or not.
            EXPECT_EQ(largestDifference(banded, whole), 0) << "zoom " << zoom << ", " << when;
        }
    }
}

// A page of walks with copies, shadows, fills and neon outlines, some over the page's
// edges, which cut what they draw as a band's edges would: its first redraw with nothing
// kept shows what the redraws after it show, at every zoom; seen small too, where its
// graphics are many for its pixels.
TEST(BandedMasks, FirstRedrawShowsWhatLaterRedrawsShow) {
    const std::vector<kit::Ref<MPoly>> walks = bench::walkPaths(1500, -20, 652, -20, 832);
    std::vector<Graphic*> page;
    for (const auto& g : walks) page.push_back(g.get());
    const kit::Rect all(0, 0, 612, 792);
    for (float zoom : {1.0f, 1.5f, 2.0f, 0.25f}) {
        const QSize size(int(612 * zoom), int(792 * zoom));
        kit::CoverageCache::shared().clear();
        kit::PainterContext::forgetKeptSteps();
        std::vector<QImage> redraws;
        for (int k = 0; k < 3; ++k) {
            QImage banded(size, QImage::Format_ARGB32_Premultiplied);
            banded.fill(Qt::white);
            ASSERT_TRUE(drawGraphicsInBands(banded, zoom, page, all));
            redraws.push_back(banded);
        }
        EXPECT_EQ(largestDifference(redraws[0], redraws[2]), 0) << "zoom " << zoom;
        EXPECT_EQ(largestDifference(redraws[1], redraws[2]), 0) << "zoom " << zoom;
    }
    kit::CoverageCache::shared().clear();
    kit::PainterContext::forgetKeptSteps();
}

// An area whose edges fall between device pixels clips every band by its coverage, as one
// context clipped to it does: the walks' fills, clipped by their own paths too, and
// strokes over the area's edges; nothing past its pixels is drawn, and its edge pixels
// show as much as lies inside them.
TEST(BandedMasks, AreasEdgedBetweenPixelsClipAsOneContextDoes) {
    const std::vector<kit::Ref<MPoly>> walks = bench::walkPaths(600, -20, 652, -20, 832);
    std::vector<Graphic*> page;
    for (const auto& g : walks) page.push_back(g.get());
    struct Case {
        float zoom;
        kit::Rect area;
    };
    for (const Case& c : {Case{1.35f, {0, 0, 612, 792}}, Case{1, {40.5f, 101.25f, 500.3f, 430.7f}}}) {
        const float zoom = c.zoom;
        const kit::Rect& area = c.area;
        const QSize size(int(std::ceil(612 * zoom)), int(std::ceil(792 * zoom)));
        QImage whole(size, QImage::Format_ARGB32_Premultiplied);
        whole.fill(Qt::black);
        {
            kit::CoverageCache::shared().clear();
            kit::PainterContext ctx(&whole, 1.0, true, zoom);
            kit::ScopedContext focus(&ctx);
            ctx.rectclip(area.origin.x, area.origin.y, area.size.width, area.size.height);
            for (Graphic* g : page) g->draw(area);
            ctx.end();
        }
        for (const char* when : {"nothing kept", "masks kept"}) {
            if (when[0] == 'n') {
                kit::CoverageCache::shared().clear();
                kit::PainterContext::forgetKeptSteps();
            }
            QImage banded(size, QImage::Format_ARGB32_Premultiplied);
            banded.fill(Qt::black);
            ASSERT_TRUE(drawGraphicsInBands(banded, zoom, page, area));
            // A band's clip is cut to its rows: the area's edge pixels round a level apart.
            EXPECT_LE(largestDifference(banded, whole), 1) << "zoom " << zoom << ", " << when;
            // The area's pixels, rounded out; none past them is touched.
            const int H = size.height();
            const QRect pixels(QPoint(int(std::floor(area.minX() * zoom)), int(std::floor(H - area.maxY() * zoom))),
                               QPoint(int(std::ceil(area.maxX() * zoom)) - 1, int(std::ceil(H - area.minY() * zoom)) - 1));
            long past = 0;
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < size.width(); ++x)
                    past += !pixels.contains(x, y) && banded.pixel(x, y) != qRgb(0, 0, 0);
            EXPECT_EQ(past, 0) << "zoom " << zoom << ", " << when;
        }
    }
    // A sheet over the whole page, in bands over the area: the area's edge columns show as
    // much of it as they lie inside, half of each; the columns next to them, all of it.
    auto sheet = kit::make<Sheet>();
    sheet->init();
    sheet->setBounds({0, 0, 612, 792});
    sheet->deselect();
    const std::vector<Graphic*> sheetPage = {sheet.get()};
    QImage banded(612, 792, QImage::Format_ARGB32_Premultiplied);
    banded.fill(Qt::white);
    ASSERT_TRUE(drawGraphicsInBands(banded, 1, sheetPage, {40.5f, 100.5f, 500, 600}));
    for (int y : {150, 400, 650}) {
        for (int x : {40, 540}) EXPECT_NEAR(qGray(banded.pixel(x, y)), 128, 2) << x << ", " << y;
        for (int x : {41, 539}) EXPECT_EQ(qGray(banded.pixel(x, y)), 0) << x << ", " << y;
    }
    kit::CoverageCache::shared().clear();
    kit::PainterContext::forgetKeptSteps();
}

// A band's context that only makes masks for the other bands, while its band would wait
// on another's: it paints nothing, keeps the masks of shapes crossing into other bands as
// the band itself would make them, and makes nothing of what only its band draws.
TEST(BandedMasks, MakerKeepsSharedMasksAndPaintsNothing) {
    const float zoom = 2;
    const int W = 300, H = 600, y0 = 200, y1 = 300;  // the band's rows of the page
    auto bandContext = [&](QImage* rows) {
        auto ctx = std::make_unique<kit::PainterContext>(rows, 1.0, true, zoom);
        ctx->setBandOfPage(-y0, H - y0);
        const kit::Matrix page(1, 0, 0, -1, 0, double(H - y0));
        ctx->setDefaultMatrix(page);
        ctx->setmatrix(kit::Matrix::scaling(zoom, zoom).then(page));
        return ctx;
    };
    // Page rows 200 to 300 are points 150 to 200 up the page.
    auto crossing = kit::make<Zigzag>(Zigzag::Stroke, 1, 1, 3);  // points 60 to 220 up
    crossing->init();
    crossing->setBounds({20, 60, 50, 160});
    auto inside = kit::make<Zigzag>(Zigzag::Patch, 0, 0, 1);
    inside->init();
    inside->setBounds({80, 160, 50, 30});
    kit::Rect all(0, 0, W / zoom, H / zoom);

    auto drawnByBand = [&](Graphic* g) {
        QImage rows(W, y1 - y0, QImage::Format_ARGB32_Premultiplied);
        rows.fill(Qt::white);
        auto ctx = bandContext(&rows);
        kit::ScopedContext focus(ctx.get());
        g->draw(all);
        ctx->end();
        return rows;
    };
    kit::CoverageCache::shared().clear();
    const QImage madeByBand = drawnByBand(crossing.get());

    for (bool filledFirst : {false, true}) {
        kit::CoverageCache::shared().clear();
        QImage standIn(W, y1 - y0, QImage::Format_ARGB32_Premultiplied);
        standIn.fill(QColor(10, 200, 30));
        const QImage before = standIn.copy();
        auto maker = bandContext(&standIn);
        maker->setMakesSharedMasksOnly(true);
        {
            kit::ScopedContext focus(maker.get());
            if (filledFirst) kit::PSrectfill(10, 160, 100, 20);
            inside->draw(all);
        }
        EXPECT_EQ(kit::CoverageCache::shared().bytes(), 0u) << "what only the band draws is left to it";
        {
            kit::ScopedContext focus(maker.get());
            crossing->draw(all);
        }
        maker->end();
        EXPECT_GT(kit::CoverageCache::shared().bytes(), 0u) << "the crossing shape's mask is kept";
        EXPECT_EQ(largestDifference(standIn, before), 0) << "the maker paints nothing";
        // The band then draws from the kept mask what it draws making its own.
        EXPECT_EQ(largestDifference(drawnByBand(crossing.get()), madeByBand), 0);
    }
    kit::CoverageCache::shared().clear();
}

}  // namespace
}  // namespace pellum
