// The page cache rendered in bands on worker threads matches the page drawn in one go:
// plain shapes, paths with every effect, effect shapes with their own images, and groups
// of shapes and pictures, at zoom 1 and 2, for the whole page and for a part of it; texts
// among them too.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/DefaultsTB.h"
#include "canvas/ChangeManager.h"
#include "canvas/GraphicViewTamberDesign.h"
#include "canvas/TiledScrollView.h"
#include "model/Circle.h"
#include "model/Group.h"
#include "model/Image.h"
#include "model/DefaultsAccess.h"
#include "model/Line.h"
#include "model/Rectangle.h"
#include "model/RoundBox.h"
#include "model/TextGraphic.h"
#include "panels/Pattern.h"
#include "paths/Arc.h"
#include "paths/MRectangle.h"
#include "paths/MPolyBez.h"
#include "paths/PathText.h"
#include "paths/VXGraphic.h"
#include "paths/MBezier.h"
#include "paths/MCircle.h"
#include "paths/MPolyLine.h"
#include "platform/appkit/Window.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/PainterContext.h"
#include "platform/graphics/Wraps.h"
#include "tests/support/DrawingCompare.h"

namespace pellum {
namespace {

// Pictures are alike within 8 levels: edges shifted by whole pixels round a level or two apart.
using test::largestDifference;

// Strokes the edges of its bounds two points wide, one point of it past the extended
// bounds it answers: as far as strokes of the program's graphics reach past theirs.
class EdgeStroke : public Graphic {
public:
    using Graphic::draw;
    kit::Rect extendedBounds() const override { return bounds(); }
    bool draw() override {
        const kit::Rect& b = bounds();
        kit::PSsetlinewidth(2);
        kit::PSrectstroke(b.origin.x, b.origin.y, b.size.width, b.size.height);
        return true;
    }
    bool prepareToDrawOnThreads() override { return true; }
};

struct BandedRedraw : testing::Test {
    void SetUp() override {
        DefaultsTB::sharedInstance();
        window = kit::make<kit::Window>(kit::Rect(0, 0, 700, 900));
        scroll = kit::make<TiledScrollView>(kit::Rect(0, 0, 700, 900));
        canvas = kit::make<GraphicViewTamberDesign>(kit::Rect(0, 0, 612, 792));
        canvas->setChangeManager(&manager);
        scroll->setDocumentView(canvas->hostView());
        window->setContentView(scroll.get());
    }

    void add(const kit::Ref<Graphic>& g) {
        g->deselect();
        canvas->insertGraphic(g.get());
    }

    // Graphics across every band, overlapping, so that their order shows.
    // A text every textEvery graphics (0: none), every other one along a path unless
    // onlyRichTexts.
    void fillPage(int textEvery, bool onlyRichTexts = false) {
        manager.disableChanges();
        unsigned seed = 7;
        auto next = [&seed](int n) {
            seed = seed * 1103515245u + 12345u;
            return int((seed >> 16) % unsigned(n));
        };
        for (int i = 0; i < 240; ++i) {
            const float x = float(next(560)), y = float(next(740)), w = float(8 + next(60)),
                        h = float(8 + next(60));
            kit::Ref<Graphic> g;
            switch (i % 6) {
                case 0:
                    g = kit::make<Rectangle>();
                    break;
                case 1:
                    g = kit::make<Circle>();
                    break;
                case 2:
                    g = kit::make<Line>();
                    break;
                case 3: {
                    auto p = Graphic::newGraphic<MBezier>();
                    float pts[] = {0, 0,  10,  30, 20, 40, 40, 10, 50,
                                   0, 60, -20, 70, 20, 80, 30, 90, 10};
                    std::uint8_t ops[] = {5, 5, 5};
                    p->setTranslation({x, y});
                    p->setLengthPointsOps(2, pts, ops);
                    switch ((i / 6) % 4) {
                        case 0:
                            p->changeUseMultiple(true);
                            p->changeNumber(4);
                            break;
                        case 1:
                            p->changeUseShadow(true);
                            break;
                        case 2:
                            p->changeUseFill(true);
                            break;
                        default: {
                            p->changeUseNeon(true);
                            const float e = 6;
                            p->changeOutEndWidth(&e);
                        }
                    }
                    p->updateAllRects();
                    add(p);
                    continue;
                }
                case 4: {
                    // Effect shapes, with images of their own made on the band threads.
                    kit::Ref<MetaGraphic> m;
                    if ((i / 6) % 2) m = Graphic::newGraphic<MCircle>();
                    else m = Graphic::newGraphic<MRectangle>();
                    m->setBounds({x, y, w, h});
                    m->setDrawRect(m->bounds());
                    m->changeUseShadow(true);
                    if (i % 4 == 0) m->changeUseFill(true);
                    m->getReadyToDisplay();
                    add(m);
                    continue;
                }
                default: {
                    if (textEvery == 0) {
                        addOtherKind(i / 6, x, y, w, h);
                        continue;
                    }
                    if (i % textEvery != 5) continue;
                    if (!onlyRichTexts && (i / textEvery) % 2) {
                        // Text along a path: a path class that draws glyphs.
                        auto v = Graphic::newGraphic<VXGraphic>();
                        v->setFont(kit::Font::fontWithName("Times-Roman", 14).get());
                        v->setStringValue("Along a path " + std::to_string(i));
                        std::vector<float> pts = {0, 0, 0, 0, 0, 0, 0, 0, 80, 0, 80, 0, 100, 0, 120, 20, 120, 40};
                        std::vector<std::uint8_t> ops = {MPoly::OpMoveto, MPoly::OpLineto, MPoly::OpCurveto};
                        auto p = Graphic::newGraphic<MPolyBez>();
                        p->initWithPointsOpsLengthOrigin(pts, ops, 2, x, y);
                        p->changeClosePath(false);
                        auto pt = Graphic::newGraphic<PathText>();
                        if (pt->initList({v, p})) add(pt);
                        continue;
                    }
                    auto t = Graphic::newGraphic<TextGraphic>();
                    kit::Ref<kit::Font> f = kit::Font::fontWithName("Helvetica", 14);
                    t->setTextFontAlignmentView("Bands of rows " + std::to_string(i), f.get(), 0,
                                                nullptr);
                    t->setBounds({x, y, 120, 20});
                    add(t);
                    continue;
                }
            }
            g->init();
            g->setBounds({x, y, w, h});
            if (i % 4 == 0) g->setFill(1);
            auto c = kit::Color::colorWithCalibratedRGB(next(100) / 100.0f, next(100) / 100.0f,
                                                        next(100) / 100.0f, 1);
            g->setFillColor(c.get());
            add(g);
        }
        manager.enableChanges();
    }

    // The other kinds drawn in bands: rounded boxes, polylines, arcs, pictures, and groups
    // (some turned) holding shapes and pictures.
    void addOtherKind(int k, float x, float y, float w, float h) {
        switch (k % 4) {
            case 0: {
                auto r = Graphic::newGraphic<RoundBox>();
                r->setBounds({x, y, w, h});
                r->setFill(2);
                r->setFillColor(kit::Color::colorWithCalibratedRGB(0.2f, 0.6f, 0.3f, 1).get());
                add(r);
                return;
            }
            case 1: {
                const float pts[8] = {0, 0, 30, 20, 50, -10, 70, 25};
                auto p = Graphic::newGraphic<MPolyLine>();
                p->setTranslation({x, y});
                p->setLengthPointsOps(3, pts, nullptr);
                p->updateAllRects();
                add(p);
                return;
            }
            case 2: {
                auto a = Graphic::newGraphic<Arc>();
                a->revertToDefaultMatrix();
                a->updateRadiusCenter(w / 2, x + w / 2, y + h / 2);
                a->setStartAngle(20);
                a->setEndAngle(250);
                add(a);
                return;
            }
            default: {
                if (k % 8 == 7) {
                    // A picture of its own, scaled to its bounds.
                    auto image = kit::make<Image>();
                    image->initWithImage(picture().get());
                    image->setBounds({x, y, w, h});
                    add(image);
                    return;
                }
                std::vector<kit::Ref<Graphic>> members;
                kit::Rect box;
                for (int m = 0; m < 4; ++m) {
                    kit::Ref<Graphic> g;
                    if (m == 0) {
                        auto image = kit::make<Image>();
                        image->initWithImage(picture().get());
                        g = image;
                    } else if (m % 2) {
                        g = Graphic::newGraphic<Rectangle>();
                        g->setFill(1);
                    } else {
                        g = Graphic::newGraphic<Circle>();
                    }
                    g->setBounds({x + 7 * m, y + 5 * m, 10 + w / 3, 8 + h / 3});
                    g->setFillColor(kit::Color::colorWithCalibratedRGB(0.9f, 0.3f, 0.1f * m, 1).get());
                    g->deselect();
                    box = kit::unionRect(box, g->bounds());
                    members.push_back(g);
                }
                auto group = kit::make<Group>();
                group->initListBounds(members, box);
                if (k % 8 == 3) group->setRotation(30);
                add(group);
            }
        }
    }

    // A small picture of distinct pixels, so that a shifted or rescaled copy shows.
    static kit::Ref<kit::Image> picture() {
        QImage img(24, 16, QImage::Format_RGB32);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 24; ++x) img.setPixel(x, y, qRgb(x * 10, y * 15, (x * y) % 256));
        kit::Ref<kit::Image> picture = kit::make<kit::Image>();
        picture->addRepresentation(kit::make<kit::BitmapImageRep>(kit::make<kit::Bitmap>(img)));
        return picture;
    }

    // The page drawn in one go into an image of the cache's size, with nothing kept from
    // the banded drawing.
    QImage oneGo() {
        for (const auto& g : canvas->glist()) g->freeCache();
        const QImage& cache = canvas->cacheImage();
        QImage image(cache.size(), cache.format());
        image.fill(Qt::white);
        kit::PainterContext ctx(&image, 1.0, true, canvas->zoom());
        canvas->drawPageInto(&ctx, canvas->bounds(), true);
        ctx.end();
        return image;
    }

    ChangeManager manager;
    kit::Ref<kit::Window> window;
    kit::Ref<TiledScrollView> scroll;
    kit::Ref<GraphicViewTamberDesign> canvas;
};

TEST_F(BandedRedraw, MatchesThePageDrawnInOneGo) {
    fillPage(0);
    for (float zoom : {1.0f, 2.0f}) {
        canvas->setZoom(zoom);
        canvas->cache(canvas->bounds());
        // Drawn in bands with nothing kept, as on opening or zooming.
        for (const auto& g : canvas->glist()) g->freeCache();
        ASSERT_TRUE(canvas->drawPageInBands(canvas->bounds())) << "zoom " << zoom;
        const QImage banded = canvas->cacheImage().copy();
        const QImage whole = oneGo();
        ASSERT_EQ(banded.size(), whole.size());
        const QRect all(QPoint(0, 0), whole.size());
        EXPECT_LE(largestDifference(banded, whole, all), 8) << "zoom " << zoom;

        // A part of the page, begun and ended inside bands, on a cache of another picture.
        QImage& cache = const_cast<QImage&>(canvas->cacheImage());
        cache.fill(Qt::black);
        const kit::Rect part(40.5f, 101.25f, 500, 430);
        canvas->cache(part);
        const int H = whole.height();
        const QRect inside(int(std::ceil(part.minX() * zoom)) + 1,
                           int(std::ceil(H - part.maxY() * zoom)) + 1,
                           int(part.size.width * zoom) - 3, int(part.size.height * zoom) - 3);
        EXPECT_LE(largestDifference(canvas->cacheImage(), whole, inside), 8) << "zoom " << zoom;
        // Nothing outside the area was drawn.
        EXPECT_EQ(canvas->cacheImage().pixel(2, 2), qRgb(0, 0, 0));
        EXPECT_EQ(canvas->cacheImage().pixel(2, H - 2), qRgb(0, 0, 0));
    }
}

// Redraws of the same area follow the graphics where they now are: the lower half of the
// page moved up into the top rows and back, the bands of each redraw cut for the graphics as
// the redraw before found them.
TEST_F(BandedRedraw, GraphicsMovedBetweenRedrawsOfTheSameArea) {
    // Shapes, pictures and groups (some with the cache of where they were); then shapes
    // among texts, some drawn by the main thread.
    for (int textEvery : {0, 48}) {
        SetUp();
        fillPage(textEvery);
        std::vector<Graphic*> lower;
        for (const auto& g : canvas->glist())
            if (g->bounds().origin.y < 396) lower.push_back(g.get());
        ASSERT_GT(lower.size(), 60u);
        for (float zoom : {1.0f, 2.0f}) {
            canvas->setZoom(zoom);
            for (int redraw = 0; redraw < 5; ++redraw) {
                canvas->cache(canvas->bounds());
                const QImage banded = canvas->cacheImage().copy();
                const QImage whole = oneGo();
                EXPECT_LE(largestDifference(banded, whole, QRect(QPoint(0, 0), whole.size())), 8)
                    << "a text every " << textEvery << ", zoom " << zoom << ", redraw " << redraw;
                // Moved after the first and the third redraw: the next redraw is cut for where
                // they were, the one after it for where they are.
                if (redraw % 2 == 0) {
                    const kit::Point by{0, redraw % 4 == 0 ? 340.0f : -340.0f};
                    for (Graphic* g : lower) {
                        g->moveBy(&by);
                        g->getReadyToDisplay();
                    }
                }
            }
        }
    }
}

// A group nudged as the arrow keys nudge it draws where it now is, whether its cache goes
// along (whole device pixels) or is made again (exact moves by parts of a pixel).
TEST_F(BandedRedraw, NudgedGroupsDrawWhereTheyNowAre) {
    struct Case {
        float zoom;
        kit::Point by;
        bool exact;
    };
    for (const Case& c : {Case{1, {60, 0}, false}, Case{1.5f, {7, -13}, false}, Case{2, {-7.25f, 3.5f}, false},
                          Case{2, {-7.25f, 3.25f}, true}}) {
        SetUp();
        manager.disableChanges();
        std::vector<kit::Ref<Graphic>> members;
        kit::Rect box;
        for (int m = 0; m < 3; ++m) {
            kit::Ref<Graphic> g = Graphic::newGraphic<Rectangle>();
            g->setFill(1);
            g->setBounds({100.0f + 20 * m, 300.0f + 10 * m, 30, 20});
            g->setFillColor(kit::Color::colorWithCalibratedRGB(0.9f, 0.3f, 0.1f * m, 1).get());
            g->deselect();
            box = m ? kit::unionRect(box, g->bounds()) : g->bounds();
            members.push_back(g);
        }
        auto group = kit::make<Group>();
        group->initListBounds(members, box);
        add(group);
        manager.enableChanges();
        canvas->setZoom(c.zoom);
        canvas->selectGraphic(group.get());
        canvas->cache(canvas->bounds());
        ASSERT_NE(group->cache(), nullptr);
        {
            std::optional<Graphic::ExactMoves> exact;
            if (c.exact) exact.emplace();
            canvas->moveGraphicsByAndDraw(c.by, true);
        }
        canvas->deselectAll();
        canvas->cache(canvas->bounds());
        const QImage shown = canvas->cacheImage().copy();
        EXPECT_LE(largestDifference(shown, oneGo(), QRect(QPoint(0, 0), shown.size())), 8)
            << "zoom " << c.zoom << ", by " << c.by.x << " " << c.by.y << (c.exact ? ", exact" : "");
    }
}

// Rectangles filled with a pattern, overlapping across the bands.
TEST_F(BandedRedraw, PatternFillsMatchThePageDrawnInOneGo) {
    Pattern::registerLibrary();
    auto tile = kit::make<MRectangle>();
    tile->init();
    tile->setBounds({1, 1, 3, 4});
    tile->setDrawRect(tile->bounds());
    tile->changeUseFill(true);
    auto tiles = kit::Array::array();
    tiles->addObject(tile);
    float box[4] = {0, 0, 7, 9};
    auto pattern = kit::make<Pattern>();
    pattern->initPatternNameBboxTilingTypeXStepYStepAndGraphics("BandTile", box, 1, 7, 9, tiles);
    Pattern::patternHash()["BandTile"] = pattern;
    manager.disableChanges();
    for (int i = 0; i < 200; ++i) {
        auto r = kit::make<MRectangle>();
        r->init();
        r->setBounds({float(13 + (i * 37) % 540), float(5 + (i * 53) % 740), float(9 + i % 50), float(7 + i % 40)});
        r->setDrawRect(r->bounds());
        r->setPatternName("BandTile");
        add(r);
    }
    manager.enableChanges();
    // Drawn again as the last redraw of the area cut it, its tiles readied while the bands draw.
    for (float zoom : {1.0f, 2.0f}) {
        canvas->setZoom(zoom);
        for (int redraw = 0; redraw < 2; ++redraw) {
            canvas->cache(canvas->bounds());
            const QImage whole = oneGo();
            EXPECT_EQ(largestDifference(canvas->cacheImage(), whole, QRect(QPoint(0, 0), whole.size())), 0)
                << "zoom " << zoom << ", redraw " << redraw;
        }
    }
    Pattern::patternHash().erase("BandTile");
}

// A band draws the graphics whose strokes reach into it from just past its rows.
TEST_F(BandedRedraw, StrokesReachingPastTheirBoundsAcrossBands) {
    manager.disableChanges();
    // Edges a fraction of a point apart from one another's steps down the page, so that
    // some lie just outside each band's rows.
    for (int i = 0; i < 180; ++i) {
        auto g = kit::make<EdgeStroke>();
        g->init();
        g->setBounds({float(20 + (i % 6) * 95), 4.0f + float(i) * 4.3f, 80, 3.1f});
        add(g);
    }
    manager.enableChanges();
    for (float zoom : {1.0f, 2.0f}) {
        canvas->setZoom(zoom);
        canvas->cache(canvas->bounds());
        const QImage whole = oneGo();
        EXPECT_LE(largestDifference(canvas->cacheImage(), whole, QRect(QPoint(0, 0), whole.size())), 8)
            << "zoom " << zoom;
    }
}

// Text-effects graphics draw their own images on the main thread; the bands composite them.
TEST_F(BandedRedraw, SuperTextsDrawInBands) {
    manager.disableChanges();
    kit::Ref<kit::Font> font = kit::Font::fontWithName("Times-Bold", 24);
    const float d = 2, w = 1.5f;
    for (int i = 0; i < 90; ++i) {
        auto v = Graphic::newGraphic<VXGraphic>();
        v->setFont(font.get());
        v->setBounds({float((i * 53) % 520), float((i * 97) % 740), 0, 0});
        v->setStringValue(i % 2 ? "Bands" : "Rows");
        v->setEffect(i % 5);
        if (i % 3 == 0) {
            v->changeUseMultiple(true);
            v->changeNumber(3);
            v->changeDeltaX(&d);
            v->changeDeltaY(&d);
            v->changeUseOutline(true);
            v->changeOutWidth(&w);
        }
        v->fixUpRects();
        v->getReadyToDisplay();
        add(v);
    }
    manager.enableChanges();
    for (float zoom : {1.0f, 2.0f}) {
        canvas->setZoom(zoom);
        for (int redraw = 0; redraw < 2; ++redraw) {
            canvas->cache(canvas->bounds());
            const QImage whole = oneGo();
            EXPECT_LE(largestDifference(canvas->cacheImage(), whole, QRect(QPoint(0, 0), whole.size())), 8)
                << "zoom " << zoom << ", redraw " << redraw;
        }
    }
}

// Rich texts lay out on the main thread and draw on the bands' threads with fonts of
// their own.
TEST_F(BandedRedraw, RichTextsDrawInBands) {
    fillPage(6, true);
    for (float zoom : {1.0f, 2.0f}) {
        canvas->setZoom(zoom);
        canvas->cache(canvas->bounds());
        const QImage whole = oneGo();
        EXPECT_LE(largestDifference(canvas->cacheImage(), whole, QRect(QPoint(0, 0), whole.size())), 8)
            << "zoom " << zoom;
    }
}

// A few texts are drawn by the main thread into the band that meets them, in their place
// in the page's order; a page of many is drawn in one go.
TEST_F(BandedRedraw, TextsKeepTheirPlace) {
    for (int textEvery : {48, 6}) {
        SetUp();
        fillPage(textEvery);
        for (float zoom : {1.0f, 2.0f}) {
            canvas->setZoom(zoom);
            canvas->cache(canvas->bounds());
            const QImage whole = oneGo();
            EXPECT_LE(
                largestDifference(canvas->cacheImage(), whole, QRect(QPoint(0, 0), whole.size())),
                8)
                << "a text every " << textEvery << ", zoom " << zoom;
        }
    }
}

}  // namespace
}  // namespace pellum
