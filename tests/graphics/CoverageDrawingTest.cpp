// Fills and strokes drawn by coverage masks into images: the same pixels as QPainter draws,
// kept masks giving the same pixels again, clips, and the mask cache itself.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <functional>
#include <limits>
#include <atomic>
#include <thread>

#include "platform/graphics/CoverageCache.h"
#include "platform/graphics/PainterContext.h"

using namespace kit;

namespace {

using Draw = std::function<void(PainterContext&)>;

// Drawn into a premultiplied image (by coverage) or, with viaQt, into a plain ARGB image,
// which the painter context leaves to QPainter; both answered as ARGB32.
QImage drawn(const Draw& draw, bool viaQt, bool smooth = true, const std::function<void(QPainter&)>& prepare = {}) {
    QImage img(120, 100, viaQt ? QImage::Format_ARGB32 : QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    if (prepare) prepare(p);
    {
        PainterContext ctx(&p, Matrix(1, 0, 0, -1, 0, img.height()), true);
        ctx.setAntialiasing(smooth);
        ScopedContext focus(&ctx);
        draw(ctx);
        ctx.end();
    }
    p.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

struct Diff {
    double mean = 0;
    int worst = 0;
};

Diff compare(const QImage& a, const QImage& b) {
    Diff d;
    long sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int e = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q))});
            sum += e;
            d.worst = std::max(d.worst, e);
        }
    d.mean = double(sum) / (a.width() * a.height());
    return d;
}

void wiggle(PainterContext& c, float x, float y) {
    c.moveto(x, y);
    for (int i = 0; i < 12; ++i) {
        const float s = (i % 2 ? 1.f : -1.f) * 6;
        c.curveto(x + 3, y + s, x + 5, y - s, x + 8, y + s / 2);
        x += 8;
        y += i % 3 == 0 ? 3 : -2;
    }
}

}  // namespace

TEST(CoverageDrawing, FillsAndStrokesLookAsQPainterDrawsThem) {
    struct Case {
        const char* name;
        Draw draw;
        bool smooth;
    };
    const Case cases[] = {
        {"wide stroke", [](PainterContext& c) { c.setlinewidth(3); c.setrgbcolor(0.8f, 0.1f, 0.2f); wiggle(c, 10, 50); c.stroke(); }, true},
        {"thin stroke", [](PainterContext& c) { c.setlinewidth(1); wiggle(c, 10, 40); c.stroke(); }, true},
        {"fill", [](PainterContext& c) { c.setrgbcolor(0.1f, 0.5f, 0.2f); wiggle(c, 10, 50); c.closepath(); c.fill(); }, true},
        {"even-odd", [](PainterContext& c) { wiggle(c, 10, 50); c.closepath(); c.eofill(); }, true},
        {"see-through", [](PainterContext& c) { c.setrgbcolor(0, 0, 1); c.setalpha(0.4f); c.setlinewidth(5); wiggle(c, 10, 50); c.stroke(); }, true},
        {"rough edges", [](PainterContext& c) { c.setlinewidth(2.5f); wiggle(c, 10, 50); c.stroke(); }, false},
        {"sheared", [](PainterContext& c) { c.concat(Matrix(1, 0, 0.8, 1, 0, 0)); c.setlinewidth(2); wiggle(c, 0, 50); c.stroke(); }, true},
        {"clipped", [](PainterContext& c) {
             c.moveto(20, 20); c.lineto(90, 30); c.lineto(60, 85); c.closepath(); c.clip(); c.newpath();
             c.setlinewidth(4); wiggle(c, 10, 50); c.stroke();
             c.setgray(0.5f); c.rectfill(0, 0, 40, 100); }, true},
        // Two squares wound the same way: even-odd leaves the inner one out.
        {"even-odd clip", [](PainterContext& c) {
             c.moveto(10, 10); c.lineto(110, 10); c.lineto(110, 90); c.lineto(10, 90); c.closepath();
             c.moveto(35, 30); c.lineto(85, 30); c.lineto(85, 70); c.lineto(35, 70); c.closepath();
             c.eoclip(); c.newpath();
             c.setrgbcolor(0.2f, 0.3f, 0.9f); c.rectfill(0, 0, 120, 100); }, true},
        {"clip on clip", [](PainterContext& c) {
             c.rectclip(10.5f, 10.5f, 60, 60);
             c.moveto(20, 20); c.curveto(120, 20, 0, 120, 80, 80); c.closepath(); c.clip(); c.newpath();
             c.rectfill(0, 0, 120, 100); }, true},
    };
    for (const Case& k : cases) {
        const Diff d = compare(drawn(k.draw, false, k.smooth), drawn(k.draw, true, k.smooth));
        EXPECT_LT(d.mean, 1.5) << k.name;
        EXPECT_LE(d.worst, k.smooth ? 140 : 255) << k.name;
        EXPECT_GT(compare(drawn(k.draw, false, k.smooth), drawn([](PainterContext&) {}, true)).mean, 0.5)
            << k.name << " drew nothing";
    }
}

TEST(CoverageDrawing, KeptMasksDrawTheSamePixelsAgainAndWholePixelMovesShareThem) {
    CoverageCache::shared().clear();
    auto once = [](float dx) {
        return drawn([dx](PainterContext& c) { c.setlinewidth(2); wiggle(c, 10 + dx, 50); c.stroke(); }, false);
    };
    const QImage first = once(0);
    // Kept from the second use on: the first is made for the clip only.
    EXPECT_EQ(CoverageCache::shared().bytes(), 0u);
    EXPECT_EQ(once(0), first);
    const std::size_t kept = CoverageCache::shared().bytes();
    EXPECT_GT(kept, 0u);
    EXPECT_EQ(once(0), first);
    EXPECT_EQ(CoverageCache::shared().bytes(), kept);
    // Moved by five whole pixels: the same mask, the same pixels five pixels on.
    const QImage moved = once(5);
    EXPECT_EQ(CoverageCache::shared().bytes(), kept);
    EXPECT_EQ(moved.copy(5, 0, 115, 100), first.copy(0, 0, 115, 100));
    // Moved by part of a pixel: a mask of its own, kept when drawn again.
    once(0.5f);
    once(0.5f);
    EXPECT_GT(CoverageCache::shared().bytes(), kept);
    // A clip path's kept mask (kept to its rows' spans) clips as the fresh one did.
    auto clipped = [] {
        return drawn([](PainterContext& c) {
            wiggle(c, 10.3f, 50);
            c.closepath();
            c.clip();
            c.newpath();
            c.rectfill(0, 0, 120, 100);
        }, false);
    };
    const QImage clipFirst = clipped();
    EXPECT_EQ(clipped(), clipFirst);
    EXPECT_EQ(clipped(), clipFirst);
}

// A short thin line is kept from its use in a later redraw only: a redraw drawing it
// many times packs no mask for it, the next keeps it, and the kept mask draws what the
// fresh one drew.
TEST(CoverageDrawing, ShortThinShapesAreKeptFromALaterRedraw) {
    CoverageCache& cache = CoverageCache::shared();
    cache.clear();
    auto once = [] {
        return drawn([](PainterContext& c) {
            // Copies of one shape whole pixels apart.
            for (int copy = 0; copy < 3; ++copy) {
                c.moveto(10.3f, 10.6f + 25 * copy);
                c.curveto(40, 40 + 25 * copy, 70, 5 + 25 * copy, 110.2f, 20 + 25 * copy);
                c.lineto(100, 15 + 25 * copy);
                c.stroke();
            }
        }, false);
    };
    cache.fitPage(120 * 100);
    const QImage first = once();
    EXPECT_EQ(once(), first);
    EXPECT_EQ(cache.bytes(), 0u);
    cache.fitPage(120 * 100);
    EXPECT_EQ(once(), first);
    const std::size_t kept = cache.bytes();
    EXPECT_GT(kept, 0u);
    cache.fitPage(120 * 100);
    EXPECT_EQ(once(), first);
    EXPECT_EQ(cache.bytes(), kept);
    cache.clear();
}

// Strokes whose points all lie outside a clip while their pens, caps or joins reach into
// it draw there what they draw unclipped; shapes wholly outside draw nothing.
TEST(CoverageDrawing, ShapesJustOutsideAClipDrawWhatReachesIn) {
    struct Case {
        const char* name;
        Draw draw;
        bool reaches = true;
    };
    const Case cases[] = {
        {"miter spike", [](PainterContext& c) {
             c.setlinewidth(6); c.setmiterlimit(10);
             c.moveto(30, 10); c.lineto(40, 37); c.lineto(50, 10); c.stroke(); }},
        {"square cap", [](PainterContext& c) {
             c.setlinewidth(8); c.setlinecap(2);
             c.moveto(30, 10); c.lineto(30, 37); c.stroke(); }},
        {"round cap under a scale", [](PainterContext& c) {
             c.scale(1, 3); c.setlinewidth(4); c.setlinecap(1);
             c.moveto(10, 12.3f); c.lineto(100, 12.3f); c.stroke(); }},
        {"thin line", [](PainterContext& c) {
             c.setlinewidth(1); c.moveto(10, 20); c.lineto(90, 39.8f); c.stroke(); }},
        {"wholly outside", [](PainterContext& c) {
             c.setlinewidth(3); c.moveto(10, 10); c.lineto(90, 30); c.stroke(); }, false},
    };
    // The clip: rows 40 and up in user space, the top sixty rows of the image.
    for (const Case& k : cases) {
        const QImage whole = drawn(k.draw, false);
        const QImage clipped = drawn([&k](PainterContext& c) { c.rectclip(0, 40, 120, 60); k.draw(c); }, false);
        EXPECT_EQ(clipped.copy(0, 0, 120, 60), whole.copy(0, 0, 120, 60)) << k.name;
        QImage blank(120, 60, QImage::Format_ARGB32);
        blank.fill(Qt::white);
        EXPECT_EQ(whole.copy(0, 0, 120, 60) != blank, k.reaches) << k.name;
        for (int y = 60; y < 100; ++y)
            for (int x = 0; x < 120; ++x) ASSERT_EQ(clipped.pixel(x, y), qRgb(255, 255, 255)) << k.name;
    }
}

// One-pixel outlines (open ellipses, a rounded box, arcs) keep their masks: a kept mask
// draws exactly the pixels a fresh one draws, at any part of a pixel, at zoom 1 and 2, for
// a copy moved by whole pixels, and for the part a clip lets through.
TEST(CoverageDrawing, KeptMasksOfOutlinesEqualFreshOnes) {
    struct Shape {
        const char* name;
        std::function<void(PainterContext&, float, float)> draw;  // strokes at (x, y)
    };
    // An ellipse's outline of four curves, ending where it began and left open.
    auto ellipse = [](PainterContext& c, float cx, float cy, float rx, float ry) {
        const float k = 0.5523f;
        c.moveto(cx + rx, cy);
        c.curveto(cx + rx, cy + k * ry, cx + k * rx, cy + ry, cx, cy + ry);
        c.curveto(cx - k * rx, cy + ry, cx - rx, cy + k * ry, cx - rx, cy);
        c.curveto(cx - rx, cy - k * ry, cx - k * rx, cy - ry, cx, cy - ry);
        c.curveto(cx + k * rx, cy - ry, cx + rx, cy - k * ry, cx + rx, cy);
    };
    // Each drawn twice in one path, long enough for its mask to be kept.
    const Shape shapes[] = {
        {"circle", [&](PainterContext& c, float x, float y) {
             ellipse(c, x + 20, y + 20, 13, 13);
             ellipse(c, x + 50, y + 20, 13, 13);
             c.stroke();
         }},
        {"ellipse", [&](PainterContext& c, float x, float y) {
             ellipse(c, x + 30, y + 20, 25.5f, 11);
             ellipse(c, x + 30, y + 50, 25.5f, 11);
             c.stroke();
         }},
        {"round box", [](PainterContext& c, float x, float y) {
             // Four sides and four quarter turns of radius 6, closed.
             const float w = 30, h = 20, r = 6, k = 0.5523f * r;
             c.moveto(x + r, y);
             c.lineto(x + w - r, y);
             c.curveto(x + w - r + k, y, x + w, y + r - k, x + w, y + r);
             c.lineto(x + w, y + h - r);
             c.curveto(x + w, y + h - r + k, x + w - r + k, y + h, x + w - r, y + h);
             c.lineto(x + r, y + h);
             c.curveto(x + r - k, y + h, x, y + h - r + k, x, y + h - r);
             c.lineto(x, y + r);
             c.curveto(x, y + r - k, x + r - k, y, x + r, y);
             c.closepath();
             c.stroke();
         }},
        {"arc", [](PainterContext& c, float x, float y) {
             for (float at : {20.f, 55.f, 90.f}) c.arc(x + at, y + 20, 17, 20, 250);
             c.stroke();
         }},
    };
    for (float zoom : {1.f, 2.f})
        for (const Shape& s : shapes)
            for (float part : {0.f, 0.25f, 0.5f, 0.3f, 0.77f}) {
                auto once = [&](float dx, int cut = 0) {
                    return drawn([&](PainterContext& c) {
                        // Cut as a band's rows cut it: from the top down to a whole pixel.
                        if (cut) c.rectclip(0, 0, 120, float(cut));
                        c.scale(zoom, zoom);
                        c.setlinewidth(1 / zoom);
                        s.draw(c, (8 + dx + part) / zoom, (10 + part) / zoom);
                    }, false);
                };
                const std::string what = std::string(s.name) + " zoom " + std::to_string(zoom) + " part " +
                                         std::to_string(part);
                CoverageCache::shared().clear();
                const QImage fresh = once(0);
                EXPECT_EQ(once(0), fresh) << what << ", mask made to keep";
                EXPECT_GT(CoverageCache::shared().bytes(), 0u) << what;
                EXPECT_EQ(once(0), fresh) << what << ", kept mask";
                const QImage moved = once(7);
                CoverageCache::shared().clear();
                EXPECT_EQ(moved, once(7)) << what << ", moved copy";
                for (int cut : {40, 33, 27}) {
                    const QImage rows = once(0, cut);
                    EXPECT_EQ(rows.copy(0, 100 - cut, 120, cut), fresh.copy(0, 100 - cut, 120, cut))
                        << what << ", cut at " << cut;
                }
            }
}

// Strokes of one path in other caps and joins are other shapes: a kept mask of one is
// never drawn for another.
TEST(CoverageDrawing, KeptMasksTellCapsAndJoinsApart) {
    auto stroked = [](int cap, int join) {
        return drawn([cap, join](PainterContext& c) {
            c.setlinewidth(12);
            c.setlinecap(cap);
            c.setlinejoin(join);
            c.moveto(20, 20); c.lineto(60, 80); c.lineto(100, 30);
            c.stroke();
        }, false);
    };
    const std::pair<int, int> styles[] = {{0, 0}, {2, 0}, {1, 0}, {0, 2}, {0, 1}, {2, 1}};
    std::vector<QImage> alone;
    for (auto [cap, join] : styles) {
        CoverageCache::shared().clear();
        alone.push_back(stroked(cap, join));
    }
    CoverageCache::shared().clear();
    for (std::size_t i = 0; i < std::size(styles); ++i) {
        for (int round = 0; round < 3; ++round) {
            EXPECT_EQ(stroked(styles[i].first, styles[i].second), alone[i])
                << "cap " << styles[i].first << " join " << styles[i].second << ", drawing " << round;
        }
    }
    for (std::size_t i = 1; i < alone.size(); ++i) EXPECT_NE(alone[i], alone[i - 1]) << i;
}

// Two clip paths taken one after the other leave what both let through: the same pixels
// whichever comes first, and ink only where both reach; one alone, what filling it shows.
TEST(CoverageDrawing, ClipsOnClipsMeetInEitherOrder) {
    const Draw first = [](PainterContext& c) {
        c.moveto(8, 12); c.curveto(70, -10, 130, 40, 96, 88); c.lineto(30, 70); c.closepath();
    };
    const Draw second = [](PainterContext& c) { wiggle(c, 4, 45); c.lineto(100, 95); c.lineto(20, 90); c.closepath(); };
    auto through = [](const Draw& a, const Draw& b) {
        return drawn([&](PainterContext& c) {
            a(c); c.clip(); c.newpath();
            b(c); c.clip(); c.newpath();
            c.setrgbcolor(0.1f, 0.3f, 0.8f); c.rectfill(0, 0, 120, 100);
        }, false);
    };
    const QImage ab = through(first, second), ba = through(second, first);
    EXPECT_EQ(ab, ba);
    const QImage onlyFirst = drawn([&](PainterContext& c) {
        first(c); c.clip(); c.newpath(); c.setrgbcolor(0.1f, 0.3f, 0.8f); c.rectfill(0, 0, 120, 100);
    }, false);
    const QImage onlySecond = drawn([&](PainterContext& c) {
        second(c); c.clip(); c.newpath(); c.setrgbcolor(0.1f, 0.3f, 0.8f); c.rectfill(0, 0, 120, 100);
    }, false);
    int ink = 0;
    for (int y = 0; y < ab.height(); ++y)
        for (int x = 0; x < ab.width(); ++x) {
            if (ab.pixel(x, y) == qRgb(255, 255, 255)) continue;
            ++ink;
            ASSERT_NE(onlyFirst.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
            ASSERT_NE(onlySecond.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
        }
    EXPECT_GT(ink, 1000);
    // Through one clip path, a rectangle over it shows the path filled.
    const QImage filled = drawn([&](PainterContext& c) {
        second(c); c.setrgbcolor(0.1f, 0.3f, 0.8f); c.fill();
    }, false);
    EXPECT_EQ(onlySecond, filled);
}

TEST(CoverageDrawing, ClipsAndCompositionItCannotFollowAreLeftToQPainter) {
    const Draw wide = [](PainterContext& c) { c.setlinewidth(6); wiggle(c, 10, 50); c.stroke(); };
    // The painter came with a clip of its own: nothing may land outside it.
    const QImage clipped = drawn(wide, false, true, [](QPainter& p) { p.setClipRect(0, 0, 50, 100); });
    for (int y = 0; y < 100; ++y)
        for (int x = 50; x < 120; ++x) ASSERT_EQ(clipped.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
    // Another composition mode is QPainter's to apply.
    const QImage cleared = drawn(wide, false, true, [](QPainter& p) { p.setCompositionMode(QPainter::CompositionMode_Clear); });
    EXPECT_LT(compare(cleared, drawn(wide, true, true, [](QPainter& p) { p.setCompositionMode(QPainter::CompositionMode_Clear); })).mean, 0.5);
    // Dashed lines are stroked by QPainter.
    const Draw dashed = [](PainterContext& c) { const float d[] = {4, 3}; c.setdash(d, 2, 0); c.setlinewidth(2); wiggle(c, 10, 50); c.stroke(); };
    EXPECT_EQ(drawn(dashed, false), drawn(dashed, true).convertToFormat(QImage::Format_ARGB32));
    // A clip path taken while drawing by coverage still holds for what QPainter paints, and
    // goes with grestore.
    auto inkRightOf = [](const QImage& im, int x0) {
        int n = 0;
        for (int y = 0; y < im.height(); ++y)
            for (int x = x0; x < im.width(); ++x) n += qGray(im.pixel(x, y)) < 200;
        return n;
    };
    const QImage inside = drawn([&](PainterContext& c) {
        c.gsave();
        c.moveto(0, 0); c.lineto(50, 0); c.curveto(60, 50, 40, 60, 50, 100); c.lineto(0, 100); c.closepath();
        c.clip(); c.newpath();
        c.setlinewidth(4); wiggle(c, 10, 60); c.stroke();
        dashed(c);
        c.grestore();
    }, false);
    EXPECT_EQ(inkRightOf(inside, 62), 0);
    const QImage after = drawn([&](PainterContext& c) {
        c.gsave();
        c.moveto(0, 0); c.lineto(50, 0); c.curveto(60, 50, 40, 60, 50, 100); c.lineto(0, 100); c.closepath();
        c.clip(); c.newpath();
        c.grestore();
        dashed(c);
    }, false);
    EXPECT_GT(inkRightOf(after, 62), 50);
}

// Widths no graphic keeps (an archive's 5e34, not a number) are bounded where they are
// set: the widest pen covers the whole picture, a width that is not a number strokes the
// thinnest line, and the PostScript written names bounded numbers only.
TEST(CoverageDrawing, PenWidthsAreBoundedWhereTheyAreSet) {
    struct Case {
        float width;
        float kept;
        bool covers;  // the pen covers the far corner of the picture
    } cases[] = {{5e34f, 1e7f, true}, {-5e34f, -1e7f, false}, {std::numeric_limits<float>::quiet_NaN(), 0, false},
                 {std::numeric_limits<float>::infinity(), 1e7f, true}, {3, 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(PSContext::boundedLineWidth(c.width), c.kept);
        for (bool viaQt : {false, true}) {
            QImage img = drawn(
                [&](PainterContext& ctx) {
                    ctx.setgray(0);
                    ctx.setlinewidth(c.width);
                    for (int i = 0; i < 20; ++i) wiggle(ctx, 60, 50);  // enough segments for a kept mask
                    ctx.stroke();
                },
                viaQt);
            EXPECT_EQ(qRed(img.pixel(1, 1)) == 0, c.covers) << viaQt;
            EXPECT_EQ(qRed(img.pixel(60, 50)), 0) << viaQt;  // the line itself is drawn
        }
    }
}

TEST(CoverageCache, KeepsTheMostRecentWithinItsBytesAndNeverConfusesKeys) {
    CoverageCache cache(64 * 4096);  // 4096 bytes a shard
    auto mask = [](int side) {
        auto m = std::make_shared<CoverageMask>();
        m->width = m->height = side;
        m->alpha.assign(std::size_t(side * side), 7);
        return m;
    };
    auto key = [](int n) {
        CoverageCache::Key k;
        k.words = {n, n * 3, 11};
        k.seal();
        return k;
    };
    for (int i = 0; i < 2000; ++i) cache.put(key(i), mask(20));
    EXPECT_LE(cache.bytes(), std::size_t(64 * 4096));
    EXPECT_NE(cache.find(key(1999)), nullptr);
    EXPECT_EQ(cache.find(key(0)), nullptr);
    // Same hash, other words: not the same shape.
    CoverageCache::Key forged = key(1999);
    forged.words.push_back(1);
    EXPECT_EQ(cache.find(forged), nullptr);
    // A mask larger than a shard is not kept.
    cache.put(key(1000), mask(100));
    EXPECT_EQ(cache.find(key(1000)), nullptr);
    // A shape counts as asked for before from its second asking on, once each time.
    EXPECT_FALSE(cache.askedBefore(key(5000)));
    EXPECT_TRUE(cache.askedBefore(key(5000)));
    EXPECT_FALSE(cache.askedBefore(key(5000)));
    EXPECT_FALSE(cache.askedBefore(key(5001)));
    cache.clear();
    EXPECT_FALSE(cache.askedBefore(key(5001)));
    // Asked for in an earlier redraw: however often asked in one, never; in the next, one
    // asker of them; forgotten with the rest.
    const struct {
        bool redrawBegins;
        int shape;
        bool earlier;
    } asks[] = {
        {true, 6000, false}, {false, 6000, false}, {false, 6000, false}, {true, 6000, true},
        {false, 6000, false}, {false, 6001, false}, {true, 6000, true},  {true, 6002, false},
        {true, 6002, true},
    };
    for (const auto& a : asks) {
        if (a.redrawBegins) cache.fitPage(612L * 792);
        EXPECT_EQ(cache.askedInEarlierRedraw(key(a.shape)), a.earlier) << a.shape;
    }
    cache.askedInEarlierRedraw(key(6003));
    cache.clear();
    cache.fitPage(612L * 792);
    EXPECT_FALSE(cache.askedInEarlierRedraw(key(6003)));

    // Many threads at once.
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                cache.put(key(t * 10000 + i % 50), mask(8));
                if (auto m = cache.find(key(t * 10000 + (i + 7) % 50))) EXPECT_EQ(m->alpha[0], 7);
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_LE(cache.bytes(), std::size_t(64 * 4096));
}

// Finders take no lock: while others put masks again, trim and clear, a mask found stays
// whole until the finder's reading ends.
TEST(CoverageCache, MasksFoundStayWholeWhileOthersPutTrimAndClear) {
    CoverageCache cache(64 * 8192);
    auto key = [](int n) {
        CoverageCache::Key k;
        k.words = {n, 5, n * 7};
        k.seal();
        return k;
    };
    // Each key's mask is filled with its own value, whoever puts it.
    auto mask = [](int n, int side) {
        auto m = std::make_shared<CoverageMask>();
        m->width = m->height = side;
        m->alpha.assign(std::size_t(side * side), std::uint8_t(n % 251));
        return m;
    };
    constexpr int kKeys = 400;
    std::atomic<bool> done{false};
    std::atomic<long> found{0}, torn{0}, traced{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // Each shape found asked for ahead of the next finding, as a redraw asks for
            // those the last one found: by then it may well be let go and freed.
            CoverageCache::Trace last;
            for (int i = 0; !done.load(); ++i) {
                const int n = (i * 13 + t * 101) % kKeys;
                const CoverageCache::Key k = key(n);
                CoverageCache::askAhead(last);
                CoverageCache::Reading reading;
                if (const CoverageMask* m = cache.findHeld(k, &last)) {
                    ++found;
                    for (std::uint8_t v : m->alpha) torn += v != n % 251;
                    traced += last.mask == reinterpret_cast<std::uintptr_t>(m);
                }
            }
        });
    std::vector<std::thread> writers;
    for (int t = 0; t < 2; ++t)
        writers.emplace_back([&, t] {
            for (int i = 0; i < 20000; ++i) {
                const int n = (i * 7 + t * 3) % kKeys;
                cache.put(key(n), mask(n, 8 + (i % 5) * 4));
                if (t == 0 && i % 5000 == 4999) cache.clear();
            }
        });
    for (auto& w : writers) w.join();
    done = true;
    for (auto& th : threads) th.join();
    EXPECT_GT(found.load(), 0);
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(traced.load(), found.load());
    EXPECT_LE(cache.bytes(), std::size_t(64 * 8192));
}

// The limit follows the largest page drawn lately, within its bounds; a smaller page drawn
// right after a larger one leaves it.
TEST(CoverageCache, LimitFitsThePagesShown) {
    CoverageCache cache(CoverageCache::kLeastLimit);
    const struct {
        long pixels;
        std::size_t limit;
    } steps[] = {
        {612L * 792, CoverageCache::kLeastLimit},  // a page at zoom 1 needs less than the least
        {1224L * 1584, 1224 * 1584 * CoverageCache::kBytesPerPagePixel},
        {612L * 792, 1224 * 1584 * CoverageCache::kBytesPerPagePixel},
        {4896L * 6336, CoverageCache::kMostLimit},
        {0, CoverageCache::kMostLimit},
    };
    for (const auto& s : steps) {
        cache.fitPage(s.pixels);
        EXPECT_NEAR(double(cache.limit()), double(s.limit), CoverageCache::kLeastLimit / 1000.0) << s.pixels;
    }
}
