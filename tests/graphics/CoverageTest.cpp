// Coverage masks against the painter's own rendering of the same fills and strokes, their
// limits and refusals, and blending them into images.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "platform/graphics/Coverage.h"

using kit::CoverageMask;
using kit::DevicePath;
using kit::Matrix;
using kit::StrokeStyle;

namespace {

constexpr int kSide = 120;

QPainterPath toQt(const DevicePath& path) {
    QPainterPath q;
    for (const DevicePath::Elem& e : path.elements()) {
        switch (e.op) {
        case kit::OutlineElement::MoveTo: q.moveTo(e.p[0]); break;
        case kit::OutlineElement::LineTo: q.lineTo(e.p[0]); break;
        case kit::OutlineElement::CurveTo: q.cubicTo(e.p[0], e.p[1], e.p[2]); break;
        case kit::OutlineElement::ClosePath: q.closeSubpath(); break;
        }
    }
    return q;
}

// Alpha of each pixel of a kSide square, as the painter draws white into it.
std::vector<int> painted(const std::function<void(QPainter&)>& draw, bool antialias = true) {
    QImage im(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    im.fill(Qt::transparent);
    {
        QPainter p(&im);
        p.setRenderHint(QPainter::Antialiasing, antialias);
        draw(p);
    }
    std::vector<int> a(std::size_t(kSide * kSide));
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) a[std::size_t(y * kSide + x)] = qAlpha(im.pixel(x, y));
    return a;
}

std::vector<int> spread(const CoverageMask& m) {
    std::vector<int> a(std::size_t(kSide * kSide), 0);
    for (int j = 0; j < m.height; ++j)
        for (int i = 0; i < m.width; ++i) {
            const int x = m.x + i, y = m.y + j;
            if (x >= 0 && y >= 0 && x < kSide && y < kSide)
                a[std::size_t(y * kSide + x)] = m.alpha[std::size_t(j * m.width + i)];
        }
    return a;
}

struct Difference {
    double mean = 0;  // over the pixels either side covers
    int worst = 0;
    int differing = 0;
    double farShare = 0;  // of those pixels, the share a quarter or more apart
};

Difference compare(const std::vector<int>& a, const std::vector<int>& b) {
    Difference d;
    long sum = 0, n = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!a[i] && !b[i]) continue;
        const int e = std::abs(a[i] - b[i]);
        sum += e;
        ++n;
        d.worst = std::max(d.worst, e);
        d.differing += e != 0;
        d.farShare += e >= 64;
    }
    d.mean = n ? double(sum) / double(n) : 0;
    d.farShare = n ? d.farShare / double(n) : 0;
    return d;
}

DevicePath rect(double x0, double y0, double x1, double y1) {
    DevicePath p;
    p.moveTo({x0, y0});
    p.lineTo({x1, y0});
    p.lineTo({x1, y1});
    p.lineTo({x0, y1});
    p.closePath();
    return p;
}

DevicePath circle(double cx, double cy, double r) {
    const double k = 0.5522847498 * r;
    DevicePath p;
    p.moveTo({cx + r, cy});
    p.curveTo({cx + r, cy + k}, {cx + k, cy + r}, {cx, cy + r});
    p.curveTo({cx - k, cy + r}, {cx - r, cy + k}, {cx - r, cy});
    p.curveTo({cx - r, cy - k}, {cx - k, cy - r}, {cx, cy - r});
    p.curveTo({cx + k, cy - r}, {cx + r, cy - k}, {cx + r, cy});
    p.closePath();
    return p;
}

DevicePath star(double cx, double cy, double r) {
    DevicePath p;
    for (int i = 0; i < 5; ++i) {
        const double a = M_PI / 2 + i * 4 * M_PI / 5;
        const QPointF q(cx + r * std::cos(a), cy - r * std::sin(a));
        if (i == 0) p.moveTo(q);
        else p.lineTo(q);
    }
    p.closePath();
    return p;
}

// A walk of short steps joined by curves, as a hand draws a path point by point.
DevicePath walk(unsigned seed, double x, double y, int points) {
    auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % unsigned(n));
    };
    DevicePath p;
    p.moveTo({x, y});
    for (int k = 0; k < points; ++k) {
        const double nx = x + next(17) - 8, ny = y + next(17) - 8;
        if (k % 3 == 1)
            p.lineTo({nx, ny});
        else
            p.curveTo({x + next(9) - 4, y + next(9) - 4}, {nx + next(9) - 4, ny + next(9) - 4}, {nx, ny});
        x = nx;
        y = ny;
    }
    return p;
}

DevicePath polyline(std::initializer_list<QPointF> pts, bool closed = false) {
    DevicePath p;
    bool first = true;
    for (QPointF q : pts) {
        if (first) p.moveTo(q);
        else p.lineTo(q);
        first = false;
    }
    if (closed) p.closePath();
    return p;
}

const QRect kAll(0, 0, kSide, kSide);

struct FillCase {
    std::string name;
    DevicePath path;
    bool evenOdd;
    double mean;  // bounds on the difference from the painter
    int worst;
};

QPainterPath qtFill(const DevicePath& path, bool evenOdd) {
    QPainterPath q = toQt(path);
    q.setFillRule(evenOdd ? Qt::OddEvenFill : Qt::WindingFill);
    return q;
}

TEST(CoverageTest, FillsMatchThePainter) {
    const FillCase cases[] = {
        {"rect on pixel edges", rect(10, 10, 50, 40), false, 0, 0},
        {"rect off pixel edges", rect(10.3, 10.7, 50.6, 40.2), false, 0.2, 2},
        {"sliver", rect(20.2, 5, 20.7, 100), false, 0.1, 1},
        {"circle", circle(60, 60, 40.3), false, 0.8, 32},
        {"star nonzero", star(60, 60, 50), false, 0.2, 4},
        {"star even-odd", star(60, 60, 50), true, 0.3, 4},
        {"walk nonzero", walk(7, 60, 60, 40), false, 4, 40},
        {"walk even-odd", walk(7, 60, 60, 40), true, 4.5, 40},
    };
    for (const FillCase& c : cases) {
        CoverageMask m;
        ASSERT_TRUE(kit::fillCoverage(c.path, c.evenOdd, kAll, &m)) << c.name;
        const QPainterPath q = qtFill(c.path, c.evenOdd);
        const Difference d = compare(spread(m), painted([&](QPainter& p) { p.fillPath(q, Qt::white); }));
        EXPECT_LE(d.mean, c.mean) << c.name;
        EXPECT_LE(d.worst, c.worst) << c.name;
    }
}

TEST(CoverageTest, WholePixelFillsMatchThePainterWithoutSmoothing) {
    // Polygons exactly; curves but for pixels whose centres lie within the flattening.
    const FillCase cases[] = {
        {"rect on pixel edges", rect(10, 10, 50, 40), false, 0, 0},
        {"rect off pixel edges", rect(10.3, 10.7, 50.6, 40.2), false, 0, 0},
        {"star nonzero", star(60, 60, 50), false, 0, 0},
        {"star even-odd", star(60, 60, 50), true, 0, 0},
        {"circle", circle(60, 60, 40.3), false, 0.01, 0},
        // Off the whole pixels, so no edge runs through pixel centres.
        {"walk even-odd", walk(7, 60.25, 60.1, 40), true, 0.03, 0},
    };
    for (const FillCase& c : cases) {
        CoverageMask m;
        ASSERT_TRUE(kit::fillCoverage(c.path, c.evenOdd, kAll, &m, false)) << c.name;
        const QPainterPath q = qtFill(c.path, c.evenOdd);
        const std::vector<int> qt = painted([&](QPainter& p) { p.fillPath(q, Qt::white); }, false);
        const std::vector<int> mine = spread(m);
        long covered = 0;
        for (std::size_t i = 0; i < qt.size(); ++i) {
            ASSERT_TRUE(mine[i] == 0 || mine[i] == 255) << c.name;
            covered += qt[i] != 0;
        }
        EXPECT_LE(compare(mine, qt).differing, c.mean * double(covered)) << c.name;
    }
    // Pixels whose centres lie on the left and top edges are in, on the right and bottom out.
    CoverageMask m;
    ASSERT_TRUE(kit::fillCoverage(rect(10.5, 10.5, 50.5, 40.5), false, kAll, &m, false));
    const std::vector<int> a = spread(m);
    long covered = 0;
    for (int v : a) covered += v == 255;
    EXPECT_EQ(covered, 40 * 30);
    EXPECT_EQ(a[std::size_t(10 * kSide + 10)], 255);
    EXPECT_EQ(a[std::size_t(39 * kSide + 49)], 255);
}

struct StrokeCase {
    std::string name;
    DevicePath path;
    StrokeStyle style;
    Matrix toDevice;
    double mean;
    int worst;
};

Qt::PenCapStyle qtCap(int c) { return c == 1 ? Qt::RoundCap : c == 2 ? Qt::SquareCap : Qt::FlatCap; }
Qt::PenJoinStyle qtJoin(int j) { return j == 1 ? Qt::RoundJoin : j == 2 ? Qt::BevelJoin : Qt::SvgMiterJoin; }

// The painter's outline of the stroke (in user space, mapped), filled.
std::vector<int> paintedStroke(const DevicePath& path, const StrokeStyle& style, const Matrix& m) {
    const Matrix inv = m.inverted();
    QPainterPath user;
    for (const DevicePath::Elem& e : path.elements()) {
        QPointF p[3];
        for (int i = 0; i < 3; ++i) {
            double x, y;
            inv.transform(e.p[i].x(), e.p[i].y(), &x, &y);
            p[i] = {x, y};
        }
        switch (e.op) {
        case kit::OutlineElement::MoveTo: user.moveTo(p[0]); break;
        case kit::OutlineElement::LineTo: user.lineTo(p[0]); break;
        case kit::OutlineElement::CurveTo: user.cubicTo(p[0], p[1], p[2]); break;
        case kit::OutlineElement::ClosePath: user.closeSubpath(); break;
        }
    }
    QPen pen(Qt::white, style.width, Qt::SolidLine, qtCap(style.cap), qtJoin(style.join));
    pen.setMiterLimit(style.miterLimit);
    QPainterPathStroker stroker(pen);
    QPainterPath outline = QTransform(m.a, m.b, m.c, m.d, m.tx, m.ty).map(stroker.createStroke(user));
    outline.setFillRule(Qt::WindingFill);
    return painted([&](QPainter& p) { p.fillPath(outline, Qt::white); });
}

TEST(CoverageTest, StrokesMatchThePainter) {
    const DevicePath corner = polyline({{20, 90}, {60, 30.5}, {100.3, 90.2}});
    const DevicePath zigzag = polyline({{10, 30}, {40, 90}, {60, 20}, {90, 95}, {110, 40}});
    const DevicePath triangle = polyline({{20, 20}, {100, 30}, {50, 100}}, true);
    // The sides meet at about 5 degrees: a miter would be 23 widths long.
    const DevicePath sharp = polyline({{10, 40}, {110, 48}, {10, 57}});
    const DevicePath crossing = polyline({{10, 10}, {110, 110}});
    const DevicePath square = polyline({{20, 90}, {20, 30}, {100, 30}});
    const Matrix id;
    const Matrix turned = Matrix::rotation(30).then(Matrix::scaling(2, 2));
    const Matrix sheared(1, 0, 0.8, 1.5, 10, 5);
    auto style = [](double w, int cap, int join) { return StrokeStyle{w, cap, join, 10}; };
    const StrokeCase cases[] = {
        {"width 2 butt miter", corner, style(2, 0, 0), id, 1.2, 4},
        {"width 4 round round", corner, style(4, 1, 1), id, 1, 70},
        {"width 12 square bevel", corner, style(12, 2, 2), id, 0.4, 4},
        {"width 12 butt miter", zigzag, style(12, 0, 0), id, 0.4, 5},
        {"width 12 round round", zigzag, style(12, 1, 1), id, 0.7, 40},
        {"width 12 butt bevel", zigzag, style(12, 0, 2), id, 0.4, 5},
        {"sharp miter falls back to bevel", sharp, style(6, 0, 0), id, 0.3, 3},
        {"sharp miter within a larger limit", sharp, StrokeStyle{6, 0, 0, 40}, id, 0.3, 3},
        // A right angle's miter is sqrt(2) widths long.
        {"right angle just within the limit", square, StrokeStyle{6, 0, 0, 1.4143}, id, 0.3, 3},
        {"right angle just past the limit", square, StrokeStyle{6, 0, 0, 1.4142}, id, 0.3, 3},
        {"closed miter", triangle, style(10, 0, 0), id, 0.4, 4},
        {"closed round", triangle, style(10, 2, 1), id, 0.6, 70},
        {"one line", crossing, style(7, 2, 0), id, 0.5, 3},
        {"rotated and scaled", polyline({{30, 30}, {80, 40}, {60, 90}}), style(3, 2, 0), turned, 0.4, 4},
        {"sheared butt miter", polyline({{20, 20}, {75, 27}, {55, 95}}), style(6, 0, 0), sheared, 0.6, 6},
        {"sheared round round", polyline({{20, 20}, {75, 27}, {55, 95}}), style(6, 1, 1), sheared, 0.8, 20},
        {"sheared square bevel", polyline({{20, 20}, {75, 27}, {55, 95}}), style(6, 2, 2), sheared, 0.6, 6},
    };
    for (const StrokeCase& c : cases) {
        CoverageMask m;
        ASSERT_TRUE(kit::strokeCoverage(c.path, c.style, c.toDevice, kAll, &m)) << c.name;
        const Difference d = compare(spread(m), paintedStroke(c.path, c.style, c.toDevice));
        EXPECT_LE(d.mean, c.mean) << c.name;
        EXPECT_LE(d.worst, c.worst) << c.name;
    }
}

// Random walks have cusps, where the painter's outlines of curves leave holes and run
// thinner than the pen: alike but for those.
TEST(CoverageTest, StrokedWalksMatchThePainter) {
    const Matrix id;
    const StrokeStyle styles[] = {{1, 1, 1, 10}, {2, 0, 0, 10}, {4, 1, 1, 10}, {9, 2, 2, 10}};
    for (const StrokeStyle& st : styles)
        for (unsigned seed : {11u, 12u, 13u}) {
            const DevicePath p = walk(seed, 60, 60, 22);
            CoverageMask m;
            ASSERT_TRUE(kit::strokeCoverage(p, st, id, kAll, &m));
            const Difference d = compare(spread(m), paintedStroke(p, st, id));
            EXPECT_LE(d.mean, 16) << st.width << " " << seed;
            EXPECT_LE(d.farShare, 0.08) << st.width << " " << seed;
        }
}

TEST(CoverageTest, CurvedStrokesAndFillsHaveTheirArea) {
    // A ring of a circle's stroke and the disc, against their exact areas; thin rings too.
    for (double width : {1.0, 2.0, 9.0, 20.0}) {
        CoverageMask m;
        ASSERT_TRUE(kit::strokeCoverage(circle(60, 60, 30), StrokeStyle{width, 0, 0, 10}, Matrix(), kAll, &m));
        double ink = 0;
        for (std::uint8_t a : m.alpha) ink += a / 255.0;
        EXPECT_NEAR(ink, 2 * M_PI * 30 * width, 2 * M_PI * 30 * width * 0.01) << width;
    }
    CoverageMask m;
    ASSERT_TRUE(kit::fillCoverage(circle(60, 60, 30), false, kAll, &m));
    double ink = 0;
    for (std::uint8_t a : m.alpha) ink += a / 255.0;
    EXPECT_NEAR(ink, M_PI * 900, M_PI * 900 * 0.003);
}

TEST(CoverageTest, ThinLinesAreAPixelWide) {
    // Thinner than a pixel on the device (here under a shrinking matrix too) is drawn as
    // one pixel wide, with the ink of a one-pixel band.
    const DevicePath line = polyline({{10.5, 20.5}, {110.5, 20.5}});
    const DevicePath slanted = polyline({{10, 10}, {100, 70}});
    const struct {
        const char* name;
        const DevicePath& path;
        StrokeStyle style;
        Matrix toDevice;
        double ink;  // pixels' worth
    } cases[] = {
        {"hairline", line, {0, 0, 0, 10}, Matrix(), 100},
        {"half a pixel", line, {0.5, 0, 0, 10}, Matrix(), 100},
        {"shrunk", line, {1.5, 0, 0, 10}, Matrix::scaling(0.5, 0.5), 100},
        {"square caps", line, {0.5, 2, 0, 10}, Matrix(), 101},
        {"slanted", slanted, {1, 0, 0, 10}, Matrix(), std::hypot(90, 60)},
    };
    for (const auto& c : cases) {
        CoverageMask m;
        ASSERT_TRUE(kit::strokeCoverage(c.path, c.style, c.toDevice, kAll, &m)) << c.name;
        double ink = 0;
        for (std::uint8_t a : m.alpha) ink += a / 255.0;
        EXPECT_NEAR(ink, c.ink, c.ink * 0.02) << c.name;
    }
    // The same line made of many short pieces: their shares of a pixel add up before they
    // are rounded.
    for (double step : {0.001, 0.002, 0.005, 0.01, 0.3}) {
        DevicePath pieces;
        pieces.moveTo({10.5, 20.5});
        for (double x = 10.5 + step; x < 110.5; x += step) pieces.lineTo({x, 20.5});
        pieces.lineTo({110.5, 20.5});
        CoverageMask m;
        ASSERT_TRUE(kit::strokeCoverage(pieces, StrokeStyle{0, 0, 0, 10}, Matrix(), kAll, &m)) << step;
        double ink = 0;
        for (std::uint8_t a : m.alpha) ink += a / 255.0;
        EXPECT_NEAR(ink, 100, 1) << "pieces of " << step;
    }
    // Caps lengthen the line by their share of a pixel at each end: the end pixels of a
    // line from and to pixel middles are half covered with butt caps.
    const struct {
        int cap;
        int end;  // coverage of each end pixel
    } caps[] = {{0, 128}, {1, int(255 * (0.5 + M_PI / 8) + 0.5)}, {2, 255}};
    for (const auto& c : caps) {
        CoverageMask m;
        ASSERT_TRUE(kit::strokeCoverage(line, StrokeStyle{0.5, c.cap, 0, 10}, Matrix(), kAll, &m));
        const std::vector<int> a = spread(m);
        EXPECT_NEAR(a[std::size_t(20 * kSide + 10)], c.end, 3) << "cap " << c.cap;
        EXPECT_NEAR(a[std::size_t(20 * kSide + 110)], c.end, 3) << "cap " << c.cap;
        EXPECT_EQ(a[std::size_t(20 * kSide + 9)], 0) << "cap " << c.cap;
        EXPECT_EQ(a[std::size_t(20 * kSide + 111)], 0) << "cap " << c.cap;
    }
    // A level line on pixel centres fills its row and nothing else.
    CoverageMask m;
    ASSERT_TRUE(kit::strokeCoverage(line, StrokeStyle{0.3, 0, 0, 10}, Matrix(), kAll, &m));
    const std::vector<int> a = spread(m);
    EXPECT_EQ(a[std::size_t(20 * kSide + 50)], 255);
    EXPECT_EQ(a[std::size_t(19 * kSide + 50)], 0);
    EXPECT_EQ(a[std::size_t(21 * kSide + 50)], 0);
    // Against the painter's one-pixel outline.
    const StrokeStyle hair{1, 0, 0, 10};
    ASSERT_TRUE(kit::strokeCoverage(slanted, hair, Matrix(), kAll, &m));
    const Difference d = compare(spread(m), paintedStroke(slanted, hair, Matrix()));
    EXPECT_LE(d.mean, 12);
}

TEST(CoverageTest, StrokePiecesAddUp) {
    // Pieces of one stroke that overlap, whatever their direction, cover once: the two
    // lines of an X, a path that doubles back, a dot of round caps.
    DevicePath x = polyline({{10, 10}, {110, 110}});
    x.moveTo({110, 10});
    x.lineTo({10, 110});
    CoverageMask m;
    ASSERT_TRUE(kit::strokeCoverage(x, StrokeStyle{10, 0, 0, 10}, Matrix(), kAll, &m));
    std::vector<int> a = spread(m);
    EXPECT_EQ(a[std::size_t(60 * kSide + 60)], 255);
    EXPECT_EQ(a[std::size_t(60 * kSide + 20)], 0);

    const DevicePath back = polyline({{20, 60}, {100, 60}, {40, 60.01}});
    ASSERT_TRUE(kit::strokeCoverage(back, StrokeStyle{8, 0, 1, 10}, Matrix(), kAll, &m));
    a = spread(m);
    for (int y = 57; y < 63; ++y) EXPECT_EQ(a[std::size_t(y * kSide + 70)], 255) << y;

    // A segment of no length draws a dot with round caps, nothing else.
    const DevicePath zero = polyline({{60.5, 60.5}, {60.5, 60.5}});
    ASSERT_TRUE(kit::strokeCoverage(zero, StrokeStyle{20, 1, 0, 10}, Matrix(), kAll, &m));
    double ink = 0;
    for (std::uint8_t v : m.alpha) ink += v / 255.0;
    EXPECT_NEAR(ink, M_PI * 100, 3);
    ASSERT_TRUE(kit::strokeCoverage(zero, StrokeStyle{20, 2, 0, 10}, Matrix(), kAll, &m));
    EXPECT_TRUE(m.empty());

    // A moveto alone, or after the last segment, draws nothing whatever the caps and width.
    DevicePath lone;
    lone.moveTo({60.5, 60.5});
    DevicePath trailing = polyline({{10.5, 10.5}, {30.5, 10.5}});
    trailing.moveTo({60.5, 60.5});
    for (double width : {20.0, 0.5})
        for (int cap : {0, 1, 2}) {
            ASSERT_TRUE(kit::strokeCoverage(lone, StrokeStyle{width, cap, 0, 10}, Matrix(), kAll, &m));
            EXPECT_TRUE(m.empty()) << width << " cap " << cap;
            ASSERT_TRUE(kit::strokeCoverage(trailing, StrokeStyle{width, cap, 0, 10}, Matrix(), kAll, &m));
            EXPECT_FALSE(m.empty());
            EXPECT_EQ(spread(m)[std::size_t(60 * kSide + 60)], 0) << width << " cap " << cap;
        }
}

TEST(CoverageTest, MasksAreTightAndCutToTheLimit) {
    CoverageMask m;
    ASSERT_TRUE(kit::fillCoverage(rect(10.5, 10.5, 20.2, 30), false, kAll, &m));
    EXPECT_EQ(m.rect(), QRect(10, 10, 11, 20));

    // Parts left of the limit still wind the pixels right of them; the rest is cut.
    const DevicePath shapes[] = {walk(7, 60, 60, 40), star(60, 60, 50), circle(30, 60, 45)};
    const QRect limits[] = {QRect(40, 30, 50, 40), QRect(-20, 70, 200, 10), QRect(55, 0, 3, 120)};
    for (const DevicePath& p : shapes)
        for (const QRect& limit : limits)
            for (bool evenOdd : {false, true}) {
                CoverageMask whole, part;
                ASSERT_TRUE(kit::fillCoverage(p, evenOdd, QRect(-500, -500, 1000, 1000), &whole));
                ASSERT_TRUE(kit::fillCoverage(p, evenOdd, limit, &part));
                ASSERT_TRUE(limit.contains(part.rect()));
                EXPECT_EQ(part.rect(), whole.rect() & limit);
                const std::vector<int> a = spread(whole), b = spread(part);
                for (int y = 0; y < kSide; ++y)
                    for (int x = 0; x < kSide; ++x) {
                        const std::size_t i = std::size_t(y * kSide + x);
                        if (part.rect().contains(x, y)) {
                            ASSERT_LE(std::abs(a[i] - b[i]), 1) << x << "," << y;
                        }
                    }
            }

    // One-pixel outlines of circles about the origin cut at a row, as a band cuts them:
    // alike where both reach (a segment at 45 degrees runs one way whatever row the mask
    // begins at).
    const StrokeStyle pen;
    const QRect around(-100, -100, 300, 300);
    for (int i = 0; i < 300; ++i) {
        const double cx = (i * 389 % 10240) / 1024.0 - 5, cy = (i * 619 % 10240) / 1024.0 - 5;
        const double r = 2 + (i * 53 % 3000) / 256.0;
        CoverageMask whole, part;
        const QRect below(-100, int(std::floor(cy - r)) + 1 + i % int(r), 300, 300);
        ASSERT_TRUE(kit::strokeCoverage(circle(cx, cy, r), pen, Matrix(), around, &whole));
        ASSERT_TRUE(kit::strokeCoverage(circle(cx, cy, r), pen, Matrix(), below, &part));
        ASSERT_EQ(part.rect(), whole.rect() & below);
        for (int y = part.y; y < part.y + part.height; ++y)
            for (int x = part.x; x < part.x + part.width; ++x) {
                const int a = whole.alpha[std::size_t((y - whole.y) * whole.width + x - whole.x)];
                const int b = part.alpha[std::size_t((y - part.y) * part.width + x - part.x)];
                ASSERT_LE(std::abs(a - b), 1) << "circle " << i << " at " << x << "," << y;
            }
    }

    // Nothing inside the limit: an empty mask, and a path with no area.
    ASSERT_TRUE(kit::fillCoverage(rect(10, 10, 20, 20), false, QRect(50, 50, 10, 10), &m));
    EXPECT_TRUE(m.empty());
    DevicePath line = polyline({{10, 10}, {50, 10}});
    ASSERT_TRUE(kit::fillCoverage(line, false, kAll, &m));
    EXPECT_TRUE(m.empty());
}

// A mask to the byte: its place, size, values and spans.
std::uint64_t fingerprint(const CoverageMask& m) {
    std::uint64_t h = 1469598103934665603ull;
    auto add = [&h](std::uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    for (int v : {m.x, m.y, m.width, m.height}) add(std::uint64_t(std::uint32_t(v)));
    for (std::uint8_t a : m.alpha) add(a);
    for (std::uint16_t s : m.spans) add(s);
    return h;
}

// Each row's spans run from its first value other than 0 to its last.
void expectTightSpans(const CoverageMask& m, const std::string& name) {
    ASSERT_EQ(m.spans.size(), std::size_t(m.height) * 2) << name;
    for (int j = 0; j < m.height; ++j) {
        const std::uint8_t* row = m.alpha.data() + std::size_t(j) * std::size_t(m.width);
        int a = 0, b = m.width;
        while (a < b && row[a] == 0) ++a;
        while (b > a && row[b - 1] == 0) --b;
        if (a == b) a = b = m.width;
        ASSERT_EQ(m.spans[std::size_t(j) * 2], a) << name << " row " << j;
        ASSERT_EQ(m.spans[std::size_t(j) * 2 + 1], b) << name << " row " << j;
    }
}

TEST(CoverageTest, MasksKeepTheirBytes) {
    // Rows are summed only where edges wrote to them: masks stay what a pass over every
    // pixel made, to the byte, on the shapes where that is easiest to get wrong.
    DevicePath bowtie = polyline({{10, 10}, {90, 70}, {90, 10}, {10, 70}}, true);
    DevicePath twoStars = star(40, 50, 35);
    twoStars.moveTo({70, 20});
    twoStars.lineTo({110, 90});
    twoStars.lineTo({20, 100});
    twoStars.closePath();
    // Teeth of one row and of four, two and a half columns across, their points on whole
    // rows: short edges that end on a row's foot, the mask's last row among them.
    DevicePath teeth;
    teeth.moveTo({10.5, 10});
    for (int i = 1; i <= 40; ++i) teeth.lineTo({10.5 + 2.5 * i, i % 2 ? 11.0 : 10.0});
    for (int i = 40; i >= 0; --i) teeth.lineTo({10.25 + 2.5 * i, i % 2 ? 13.0 : 17.0});
    teeth.closePath();
    const QRect wide(-500, -500, 1000, 1000), band(0, 37, kSide, 23);
    struct Case {
        std::string name;
        DevicePath path;
        int kind;  // 0 nonzero fill, 1 even-odd fill, 2 stroke
        double width;
        int cap;
        QRect limit;
        bool smooth;
        std::uint64_t bytes;
    };
    const Case cases[] = {
        {"sliver upright", polyline({{20.3, 5}, {20.35, 5}, {20.32, 95}}, true), 0, 0, 0, wide, true, 0xf2a64a656cb30e7dull},
        {"sliver flat", polyline({{5, 40.61}, {115, 40.64}, {5, 40.66}}, true), 0, 0, 0, wide, true, 0xdadbd24e85b62f4eull},
        {"sliver at a column edge", rect(30.999, 2, 31.01, 50), 0, 0, 0, wide, true, 0xc1f2047243450135ull},
        {"bowtie even-odd", bowtie, 1, 0, 0, wide, true, 0xd4dd919c35589067ull},
        {"stars even-odd", twoStars, 1, 0, 0, wide, true, 0x61493835b1e797c2ull},
        {"stars nonzero", twoStars, 0, 0, 0, wide, true, 0xb33f7ae3be61fa62ull},
        {"stars even-odd in a band", twoStars, 1, 0, 0, band, true, 0x5e4a80d4cd151aefull},
        {"stars whole pixels in a band", twoStars, 1, 0, 0, band, false, 0xce64fbc12ff2cf59ull},
        {"long thin diagonal", polyline({{2, 3}, {2.4, 3}, {118.4, 117}, {118, 117}}, true), 0, 0, 0, wide, true, 0xcaa76ee55b1881dfull},
        {"circle across a band", circle(60, 50, 30.3), 0, 0, 0, band, true, 0xad450cbc57cee912ull},
        {"diamond on whole pixels", polyline({{10, 10}, {50, 30}, {10, 50}, {30, 30}}, true), 0, 0, 0, wide, true, 0x897270184da34fa7ull},
        {"circle past the left", circle(10, 50, 30.3), 0, 0, 0, QRect(15, 0, 80, 120), true, 0x411ce58dff6e88e9ull},
        {"circle past the right", circle(100, 50, 30.3), 0, 0, 0, QRect(0, 0, 95, 120), true, 0x1f804def1cce7be7ull},
        {"walk stroked in a band", walk(11, 60, 50, 30), 2, 2.5, 1, band, true, 0xe1b8ddb6a69f986full},
        {"walk thin lines", walk(11, 60, 50, 30), 2, 0.6, 2, wide, true, 0x5b6f124d9b644e4bull},
        // Two pixels wide: consecutive short edges that add to the same cells, in their order.
        {"walk stroked two pixels wide", walk(23, 60, 60, 10), 2, 2, 0, wide, true, 0x22e0313654054a63ull},
        // Another, whose bytes change if any cell's share is worked out in another order.
        {"walk stroked two pixels wide, rounding", walk(93, 60, 60, 10), 2, 2, 0, wide, true, 0xf3f46e6e98ec6128ull},
        // Longer: its bytes change if the third and fourth of four short edges in a row add
        // to their cells the other way round.
        {"longer walk stroked two pixels wide", walk(42, 60, 60, 20), 2, 2, 0, wide, true, 0x735b4707d15af5e8ull},
        {"long thin line", polyline({{1.2, 118.7}, {119.3, 2.1}}), 2, 0.8, 0, band, true, 0xb50740df6dda50e3ull},
        {"teeth", teeth, 0, 0, 0, wide, true, 0x52c8adc52feb4722ull},
        {"teeth cut by a band", teeth, 1, 0, 0, QRect(0, 12, kSide, 4), true, 0xcf3fee0cf5a8c6c5ull},
    };
    for (const Case& c : cases) {
        CoverageMask m;
        StrokeStyle style;
        style.width = c.width;
        style.cap = c.cap;
        const bool ok = c.kind == 2 ? kit::strokeCoverage(c.path, style, Matrix(), c.limit, &m, c.smooth)
                                    : kit::fillCoverage(c.path, c.kind == 1, c.limit, &m, c.smooth);
        ASSERT_TRUE(ok) << c.name;
        ASSERT_FALSE(m.empty()) << c.name;
        expectTightSpans(m, c.name);
        EXPECT_EQ(fingerprint(m), c.bytes) << c.name << std::hex << " 0x" << fingerprint(m);
        // Packed for keeping: every row gives back its bytes, within the same spans.
        const std::shared_ptr<const CoverageMask> packed = kit::packCoverage(m);
        ASSERT_TRUE(packed) << c.name;
        EXPECT_EQ(packed->rect(), m.rect()) << c.name;
        std::vector<std::uint8_t> row(std::size_t(m.width));
        for (int j = 0; j < m.height; ++j) {
            packed->copyRow(j, 0, m.width, row.data());
            ASSERT_TRUE(std::equal(row.begin(), row.end(), m.alpha.begin() + std::ptrdiff_t(j) * m.width))
                << c.name << " row " << j;
            const bool none = m.spanFrom(j) >= m.spanTo(j);
            ASSERT_EQ(packed->spanFrom(j) >= packed->spanTo(j), none) << c.name << " row " << j;
            if (!none) {
                ASSERT_EQ(packed->spanFrom(j), m.spanFrom(j)) << c.name << " row " << j;
                ASSERT_EQ(packed->spanTo(j), m.spanTo(j)) << c.name << " row " << j;
            }
        }
        // Packed as it is made: the same block as packing the mask, to the byte (masks of
        // lines under a pixel wide are made whole and left to the caller to pack).
        CoverageMask rest;
        std::shared_ptr<const CoverageMask> made;
        ASSERT_TRUE(c.kind == 2 ? kit::strokeCoverage(c.path, style, Matrix(), c.limit, &rest, c.smooth, &made)
                                : kit::fillCoverage(c.path, c.kind == 1, c.limit, &rest, c.smooth, &made))
            << c.name;
        if (c.kind == 2 && c.width < 1) {
            EXPECT_FALSE(made) << c.name;
            EXPECT_EQ(fingerprint(rest), c.bytes) << c.name;
            continue;
        }
        ASSERT_TRUE(made) << c.name;
        EXPECT_TRUE(rest.empty() && rest.alpha.empty()) << c.name;
        EXPECT_EQ(made->rect(), packed->rect()) << c.name;
        ASSERT_EQ(made->packedBytes, packed->packedBytes) << c.name;
        const std::size_t rowBytes = sizeof(kit::CoverageRow) * std::size_t(m.height);
        EXPECT_EQ(std::memcmp(made->rows, packed->rows, rowBytes), 0) << c.name;
        EXPECT_EQ(std::memcmp(made->values, packed->values, packed->packedBytes - sizeof(CoverageMask) - rowBytes), 0)
            << c.name;
    }
}

TEST(CoverageTest, PackedRowsLeaveOutLongGapsOnly) {
    // Packing leaves out runs of 16 zeros or more within a row's span, wherever they fall
    // against the words it reads: rows of values and gaps of 1 to 40 zeros from every
    // offset, told against a plain count of the gaps.
    constexpr int kGap = 16, width = 120, height = 400;
    CoverageMask m;
    m.width = width;
    m.height = height;
    m.alpha.assign(std::size_t(width) * height, 0);
    m.spans.assign(std::size_t(height) * 2, 0);
    std::uint32_t seed = 7;
    auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % unsigned(n));
    };
    std::size_t expected = sizeof(CoverageMask) + std::size_t(height) * sizeof(kit::CoverageRow);
    for (int j = 0; j < height; ++j) {
        std::uint8_t* row = m.alpha.data() + std::size_t(j) * width;
        int from = width, to = width;
        if (j % 50 != 49) {
            // Values of one to three bytes between gaps, the first from column j % 9.
            int i = j % 9;
            from = i;
            while (true) {
                const int n = 1 + next(3);
                if (i + n > width) break;
                for (int k = 0; k < n; ++k) row[i + k] = std::uint8_t(1 + next(255));
                to = i + n;
                i = to + 1 + (next(3) ? next(20) : 10 + next(31));
            }
        }
        m.spans[std::size_t(j) * 2] = std::uint16_t(from);
        m.spans[std::size_t(j) * 2 + 1] = std::uint16_t(to);
        int runs = 0, values = 0;
        for (int i = from; i < to;) {
            int end = i + 1;
            while (end < to) {
                int zeros = 0;
                while (end + zeros < to && row[end + zeros] == 0) ++zeros;
                if (zeros >= kGap) break;
                end += zeros + 1;
            }
            ++runs;
            values += end - i;
            i = end;
            while (i < to && row[i] == 0) ++i;
        }
        expected += std::size_t(values) + (runs > 1 ? 2 + 4 * std::size_t(runs) : 0);
    }
    const std::shared_ptr<const CoverageMask> packed = kit::packCoverage(m);
    ASSERT_TRUE(packed);
    EXPECT_EQ(packed->packedBytes, expected);
    std::vector<std::uint8_t> row(width);
    for (int j = 0; j < height; ++j) {
        packed->copyRow(j, 0, width, row.data());
        ASSERT_TRUE(std::equal(row.begin(), row.end(), m.alpha.begin() + std::ptrdiff_t(j) * width)) << "row " << j;
    }
}

TEST(CoverageTest, RefusesWhatItCannotDraw) {
    const double nan = std::nan(""), inf = HUGE_VAL;
    const DevicePath bad[] = {polyline({{10, 10}, {nan, 20}, {30, 40}}), polyline({{10, 10}, {inf, 20}, {30, 40}})};
    DevicePath badCurve;
    badCurve.moveTo({0, 0});
    badCurve.curveTo({nan, 1}, {2, 2}, {3, 0});
    for (const DevicePath* p : {&bad[0], &bad[1], const_cast<const DevicePath*>(&badCurve)}) {
        CoverageMask m;
        m.width = 3;
        EXPECT_FALSE(kit::fillCoverage(*p, false, kAll, &m));
        EXPECT_TRUE(m.empty());
        EXPECT_FALSE(kit::strokeCoverage(*p, StrokeStyle{3, 0, 0, 10}, Matrix(), kAll, &m));
        EXPECT_FALSE(kit::strokeCoverage(*p, StrokeStyle{0.5, 0, 0, 10}, Matrix(), kAll, &m));
    }
    // Too many pixels, unless the limit cuts them down.
    const DevicePath huge = rect(0, 0, 5000, 5000);
    const QRect wide(0, 0, 8000, 8000);
    CoverageMask m;
    EXPECT_FALSE(kit::fillCoverage(huge, false, wide, &m));
    EXPECT_FALSE(kit::strokeCoverage(huge, StrokeStyle{4, 0, 0, 10}, Matrix(), wide, &m));
    EXPECT_FALSE(kit::strokeCoverage(huge, StrokeStyle{1, 0, 0, 10}, Matrix(), wide, &m));
    ASSERT_TRUE(kit::fillCoverage(huge, false, QRect(100, 100, 50, 50), &m));
    EXPECT_EQ(m.rect(), QRect(100, 100, 50, 50));
    for (std::uint8_t a : m.alpha) ASSERT_EQ(a, 255);
    // A pen so wide that a miter of a sharp turn lies past the doubles, on the device
    // and mapped there.
    const DevicePath sharp = polyline({{10, 10}, {60, 10}, {10, 10.00000075}});
    EXPECT_FALSE(kit::strokeCoverage(sharp, StrokeStyle{1e301, 0, 0, 1e30}, Matrix(), QRect(0, 0, 20, 20), &m));
    EXPECT_TRUE(m.empty());
    EXPECT_FALSE(kit::strokeCoverage(sharp, StrokeStyle{1e301, 0, 0, 1e30}, Matrix(1, 0.5, 0, 1, 0, 0),
                                     QRect(0, 0, 20, 20), &m));
    EXPECT_TRUE(m.empty());
    // Far off, and far out of range of an int: nothing to draw.
    ASSERT_TRUE(kit::fillCoverage(rect(1e12, 1e12, 2e12, 2e12), false, kAll, &m));
    EXPECT_TRUE(m.empty());
    ASSERT_TRUE(kit::fillCoverage(rect(-1e12, 10, 1e12, 20), false, kAll, &m));
    EXPECT_EQ(m.rect(), QRect(0, 10, kSide, 10));
}

TEST(CoverageTest, AStrokeIsItsOwnWhateverWasStrokedBefore) {
    // Each second stroke against the same stroke made after an unrelated one: what one
    // stroke keeps for the next serves only a path and matrix equal to its own.
    struct Stroke {
        DevicePath path;
        StrokeStyle style;
        Matrix m;
    };
    const DevicePath curve = walk(5, 60, 60, 12);
    DevicePath bent = curve, closed = curve, trailing = curve, bad = curve;
    {
        // The last curve's middle control points moved: all else the same.
        DevicePath moved;
        for (const DevicePath::Elem& e : curve.elements()) {
            if (&e == &curve.elements().back()) moved.curveTo(e.p[0], e.p[1] + QPointF(0, 3), e.p[2]);
            else if (e.op == kit::OutlineElement::MoveTo) moved.moveTo(e.p[0]);
            else if (e.op == kit::OutlineElement::LineTo) moved.lineTo(e.p[0]);
            else moved.curveTo(e.p[0], e.p[1], e.p[2]);
        }
        bent = moved;
    }
    ASSERT_EQ(curve.elements().back().op, kit::OutlineElement::CurveTo);
    closed.closePath();
    trailing.moveTo({20, 20});
    trailing.lineTo({30, 25});
    bad.lineTo({std::nan(""), 4});
    // A segment longer than the arithmetic measures draws nothing; the rest is drawn.
    DevicePath far = polyline({{10, 10}, {1e300, 10}});
    far.moveTo({30, 30});
    far.lineTo({60, 40});
    const Matrix shear(1.5, 0.5, -0.25, 0.75, 0, 0), swapped(1.5, -0.25, 0.5, 0.75, 0, 0);
    const StrokeStyle thin{0.6, 0, 0, 10}, two{2, 0, 0, 10}, eight{8, 1, 1, 10}, squared{3, 2, 0, 10};
    const StrokeStyle roundTwo{2, 1, 1, 10};
    struct Case {
        std::string name;
        Stroke first, second;
    };
    const Case cases[] = {
        {"another width", {curve, two, Matrix()}, {curve, eight, Matrix()}},
        {"round caps at another width", {curve, roundTwo, Matrix()}, {curve, eight, Matrix()}},
        {"round caps at another width, sheared", {curve, eight, shear}, {curve, roundTwo, shear}},
        {"another width, sheared", {curve, two, shear}, {curve, eight, shear}},
        {"a matrix of the same scale", {curve, two, shear}, {curve, two, swapped}},
        {"sheared after upright", {curve, two, Matrix()}, {curve, two, shear}},
        {"a control point moved", {curve, squared, Matrix()}, {bent, squared, Matrix()}},
        {"closed", {curve, squared, Matrix()}, {closed, squared, Matrix()}},
        {"a subpath more", {curve, two, Matrix()}, {trailing, two, Matrix()}},
        {"two subpaths at another width", {trailing, two, Matrix()}, {trailing, eight, Matrix()}},
        {"a segment out of measure at another width", {far, two, Matrix()}, {far, eight, Matrix()}},
        {"one pixel, then wide", {curve, thin, Matrix()}, {curve, two, Matrix()}},
        {"wide, then one pixel", {curve, two, Matrix()}, {curve, thin, Matrix()}},
        {"after a path not finite", {bad, two, Matrix()}, {curve, two, Matrix()}},
    };
    const DevicePath other = star(30, 30, 20);
    auto stroke = [](const Stroke& s, CoverageMask* m) { return kit::strokeCoverage(s.path, s.style, s.m, kAll, m); };
    auto alone = [&](const Stroke& s, CoverageMask* m) {
        kit::strokeCoverage(other, two, Matrix(), kAll, m);
        return stroke(s, m);
    };
    for (const Case& c : cases) {
        CoverageMask first, second, m;
        const bool firstOk = alone(c.first, &first), secondOk = alone(c.second, &second);
        ASSERT_TRUE(secondOk) << c.name;
        ASSERT_FALSE(second.empty()) << c.name;
        // The same as on a thread that stroked nothing before.
        CoverageMask fresh;
        std::thread([&] { kit::strokeCoverage(c.second.path, c.second.style, c.second.m, kAll, &fresh); }).join();
        EXPECT_EQ(fresh.rect(), second.rect()) << c.name;
        EXPECT_TRUE(fresh.alpha == second.alpha) << c.name;
        // In a row, and the second again.
        for (const CoverageMask* want : {&first, &second, &second}) {
            const Stroke& s = want == &first ? c.first : c.second;
            ASSERT_EQ(stroke(s, &m), want == &first ? firstOk : secondOk) << c.name;
            EXPECT_EQ(m.rect(), want->rect()) << c.name;
            EXPECT_TRUE(m.alpha == want->alpha) << c.name;
        }
    }
    // A path not finite is refused when stroked again, as the first time.
    CoverageMask m;
    EXPECT_FALSE(kit::strokeCoverage(bad, two, Matrix(), kAll, &m));
    EXPECT_FALSE(kit::strokeCoverage(bad, eight, Matrix(), kAll, &m));
    EXPECT_TRUE(m.empty());
}

TEST(CoverageTest, ThreadsDrawAlike) {
    // Each thread's masks, made at once with the others', are those made alone.
    struct Job {
        DevicePath path;
        StrokeStyle style;
        bool stroke;
    };
    std::vector<Job> jobs;
    for (unsigned seed = 1; seed <= 12; ++seed)
        jobs.push_back({walk(seed, 60, 60, 30), StrokeStyle{double(seed % 4), int(seed % 3), int(seed % 3), 10},
                        seed % 3 != 0});
    jobs.push_back({rect(-500, -500, 900, 900), StrokeStyle{}, false});
    auto make = [&](const Job& j, CoverageMask* m) {
        return j.stroke ? kit::strokeCoverage(j.path, j.style, Matrix(), kAll, m)
                        : kit::fillCoverage(j.path, false, QRect(-400, -400, 1200, 1200), m);
    };
    std::vector<CoverageMask> alone(jobs.size());
    for (std::size_t i = 0; i < jobs.size(); ++i) ASSERT_TRUE(make(jobs[i], &alone[i]));
    std::vector<int> mismatches(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            CoverageMask m;
            for (int round = 0; round < 20; ++round)
                for (std::size_t i = 0; i < jobs.size(); ++i) {
                    const std::size_t k = (i + std::size_t(t) * 3) % jobs.size();
                    if (!make(jobs[k], &m) || m.rect() != alone[k].rect() || m.alpha != alone[k].alpha)
                        ++mismatches[std::size_t(t)];
                }
        });
    for (std::thread& t : threads) t.join();
    for (int n : mismatches) EXPECT_EQ(n, 0);
}

// Blending ------------------------------------------------------------------------------------------

CoverageMask maskOf(int x, int y, int w, int h, std::vector<std::uint8_t> alpha) {
    CoverageMask m;
    m.x = x;
    m.y = y;
    m.width = w;
    m.height = h;
    m.alpha = std::move(alpha);
    return m;
}

TEST(CoverageTest, BlendingIsSourceOver) {
    // Wide enough to take the sixteen-pixel runs and the leftovers.
    const int w = 37;
    std::vector<std::uint8_t> ramp(std::size_t(w) * 3);
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = std::uint8_t(i % 5 == 0 ? 0 : i % 7 == 0 ? 255 : i * 37);
    for (std::size_t i = 40; i < 60; ++i) ramp[i] = 255;
    const CoverageMask mask = maskOf(2, 1, w, 3, ramp);
    const QRgb colors[] = {qRgba(200, 30, 90, 255), qPremultiply(qRgba(200, 30, 90, 128)), qRgba(0, 0, 0, 255),
                           qPremultiply(qRgba(255, 255, 255, 3))};
    for (QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32})
        for (QRgb color : colors) {
            QImage im(45, 6, format);
            for (int y = 0; y < im.height(); ++y)
                for (int x = 0; x < im.width(); ++x)
                    im.setPixel(x, y, format == QImage::Format_RGB32 ? qRgb(x * 5, y * 40, 77)
                                                                     : qPremultiply(qRgba(x * 5, y * 40, 77, x * 6)));
            const QImage before = im.copy();
            kit::blendCoverage(im, mask, 1, 1, color, im.rect());
            for (int y = 0; y < im.height(); ++y)
                for (int x = 0; x < im.width(); ++x) {
                    const int mx = x - 3, my = y - 2;
                    const bool in = mx >= 0 && my >= 0 && mx < w && my < 3;
                    const int a = in ? ramp[std::size_t(my * w + mx)] : 0;
                    const QRgb d = before.pixel(x, y), got = im.pixel(x, y);
                    if (a == 0) {
                        ASSERT_EQ(got, d) << x << "," << y;
                        continue;
                    }
                    if (a == 255 && qAlpha(color) == 255) {
                        ASSERT_EQ(got, color) << x << "," << y;
                        continue;
                    }
                    const double s = a / 255.0, keep = 1 - qAlpha(color) * s / 255.0;
                    const int want[4] = {int(std::lround(qRed(color) * s + qRed(d) * keep)),
                                         int(std::lround(qGreen(color) * s + qGreen(d) * keep)),
                                         int(std::lround(qBlue(color) * s + qBlue(d) * keep)),
                                         int(std::lround(qAlpha(color) * s + qAlpha(d) * keep))};
                    ASSERT_NEAR(qRed(got), want[0], 1) << x << "," << y;
                    ASSERT_NEAR(qGreen(got), want[1], 1) << x << "," << y;
                    ASSERT_NEAR(qBlue(got), want[2], 1) << x << "," << y;
                    if (format == QImage::Format_RGB32) ASSERT_EQ(qAlpha(got), 255);
                    else ASSERT_NEAR(qAlpha(got), want[3], 1) << x << "," << y;
                }
        }
}

// Rows are blended many pixels at a time where the processor can: a row drawn whole, packed
// to its spans or not, and through a clip mask or not, gives exactly the pixels each pixel
// drawn alone gives.
TEST(CoverageTest, BlendingGivesThePixelsOfEachPixelAlone) {
    const int w = 83, h = 4;
    std::vector<std::uint8_t> values(std::size_t(w) * h), clip(std::size_t(w + 10) * (h + 2));
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = std::uint8_t(i % 11 == 0 ? 0 : (i / 8) % 3 == 0 ? 255 : i * 53);
    for (std::size_t i = 40; i < 80; ++i) values[i] = 0;  // a run of nothing
    for (std::size_t i = 0; i < clip.size(); ++i) clip[i] = std::uint8_t(i % 13 == 0 ? 255 : i * 29);
    CoverageMask spanned = maskOf(1, 0, w, h, values);
    spanned.spans.resize(std::size_t(h) * 2);
    for (int j = 0; j < h; ++j) {
        spanned.spans[std::size_t(j) * 2] = std::uint16_t(j * 5);
        spanned.spans[std::size_t(j) * 2 + 1] = std::uint16_t(w - j * 3);
        for (int i = 0; i < w; ++i)
            if (i < j * 5 || i >= w - j * 3) values[std::size_t(j * w + i)] = 0;
    }
    spanned.alpha = values;
    const CoverageMask whole = maskOf(1, 0, w, h, values);
    // Packed, the first row's run of nothing cuts it in two.
    const std::shared_ptr<const CoverageMask> packed = kit::packCoverage(spanned);
    ASSERT_TRUE(packed && packed->packed());
    ASSERT_LT(packed->bytes(), sizeof(CoverageMask) + values.size());
    ASSERT_TRUE(packed->rows[0].at & kit::CoverageRow::kRuns);
    std::vector<std::uint8_t> row(std::size_t(w) + 7);
    for (int j = 0; j < h; ++j)
        for (int i : {0, 3, 41, 70}) {
            const int n = std::min(w - i, 7 + 29 * (j % 3));
            packed->copyRow(j, i, n, row.data());
            ASSERT_TRUE(std::equal(row.begin(), row.begin() + n, values.begin() + j * w + i)) << j << "," << i;
        }
    const CoverageMask clipMask = maskOf(0, 0, w + 10, h + 2, clip);
    const QRgb colors[] = {qRgba(200, 30, 90, 255), qPremultiply(qRgba(20, 230, 90, 140)), qRgba(255, 255, 255, 255)};
    for (QRgb color : colors)
        for (bool clipped : {false, true}) {
            QImage base(w + 10, h + 2, QImage::Format_ARGB32_Premultiplied);
            for (int y = 0; y < base.height(); ++y)
                for (int x = 0; x < base.width(); ++x)
                    base.setPixel(x, y, qPremultiply(qRgba(x * 3, y * 40, 255 - x * 2, (x * 37 + y * 11) % 256)));
            const CoverageMask* k = clipped ? &clipMask : nullptr;
            QImage alone = base.copy();
            for (int j = 0; j < h; ++j)
                for (int i = 0; i < w; ++i) {
                    const CoverageMask one = maskOf(1 + i, j, 1, 1, {values[std::size_t(j * w + i)]});
                    kit::blendCoverage(alone, one, 2, 1, color, alone.rect(), k);
                }
            for (const CoverageMask* m : {&whole, static_cast<const CoverageMask*>(&spanned), packed.get()}) {
                QImage im = base.copy();
                kit::blendCoverage(im, *m, 2, 1, color, im.rect(), k);
                EXPECT_EQ(im, alone) << std::hex << color << (clipped ? " clipped" : "")
                                     << (m->packed() ? " packed" : "");
            }
        }
}

// Source over, each product rounded to the nearest 1/255: the pixels blending gives exactly.
QRgb overRounded(QRgb d, QRgb color, int a) {
    auto div255 = [](int x) { return (x + 127) / 255; };
    const int s[4] = {div255(qRed(color) * a), div255(qGreen(color) * a), div255(qBlue(color) * a),
                      div255(qAlpha(color) * a)};
    const int keep = 255 - s[3];
    return qRgba(s[0] + div255(qRed(d) * keep), s[1] + div255(qGreen(d) * keep), s[2] + div255(qBlue(d) * keep),
                 s[3] + div255(qAlpha(d) * keep));
}

// Runs of every length up to past two words, anywhere in a row, the last at the very end of
// the mask's values and masks smaller than a word: whole, to their spans and packed, each
// pixel as its own source-over gives.
TEST(CoverageTest, RunsOfAnyLengthBlendExactly) {
    struct Shape {
        int w, h;
    };
    const Shape shapes[] = {{1, 1}, {3, 1}, {7, 1}, {8, 1}, {9, 2}, {12, 3}, {17, 3}, {23, 4}, {40, 2}};
    const QRgb colors[] = {qRgba(200, 30, 90, 255), qPremultiply(qRgba(20, 230, 90, 140))};
    for (const Shape& sh : shapes)
        for (int variant = 0; variant < 3; ++variant) {
            const int w = sh.w, h = sh.h;
            std::vector<std::uint8_t> values(std::size_t(w) * std::size_t(h), 0);
            std::vector<std::uint16_t> spans(std::size_t(h) * 2);
            for (int j = 0; j < h; ++j) {
                // Row spans of lengths and places that vary with the row and the variant.
                const int from = std::min(w - 1, (j * 3 + variant) % std::max(1, w / 2));
                const int to = std::max(from + 1, w - (j + variant * 2) % std::max(1, w / 3));
                spans[std::size_t(j) * 2] = std::uint16_t(from);
                spans[std::size_t(j) * 2 + 1] = std::uint16_t(to);
                for (int i = from; i < to; ++i) {
                    const int k = i - from;
                    values[std::size_t(j * w + i)] =
                        std::uint8_t(i == from || i == to - 1 ? 1 + (i * 71 + j) % 254
                                     : (k / 8 + variant) % 2 == 0 ? 255
                                     : k % 5 == 0 ? 0
                                                  : (i * 53 + j * 19) % 256);
                }
            }
            CoverageMask spanned = maskOf(1, 0, w, h, values);
            spanned.spans = spans;
            const CoverageMask whole = maskOf(1, 0, w, h, values);
            const std::shared_ptr<const CoverageMask> packed = kit::packCoverage(spanned);
            ASSERT_TRUE(packed && packed->packed()) << w << "x" << h;
            for (QRgb color : colors) {
                QImage base(w + 5, h + 2, QImage::Format_ARGB32_Premultiplied);
                for (int y = 0; y < base.height(); ++y)
                    for (int x = 0; x < base.width(); ++x)
                        base.setPixel(x, y, qPremultiply(qRgba(x * 13, y * 40, 255 - x * 7, (x * 37 + y * 11) % 256)));
                QImage want = base.copy();
                for (int j = 0; j < h; ++j)
                    for (int i = 0; i < w; ++i)
                        want.setPixel(i + 3, j + 1,
                                      overRounded(base.pixel(i + 3, j + 1), color, values[std::size_t(j * w + i)]));
                for (const CoverageMask* m : {&whole, static_cast<const CoverageMask*>(&spanned), packed.get()}) {
                    QImage im = base.copy();
                    kit::blendCoverage(im, *m, 2, 1, color, im.rect());
                    EXPECT_EQ(im, want) << w << "x" << h << " variant " << variant << " " << std::hex << color
                                        << (m->packed() ? " packed" : m->spans.empty() ? " whole" : " spanned");
                }
            }
        }
}

// Pixels of an image of two rows with no memory before or after them: touching a pixel
// outside the image stops the test.
class GuardedPixels {
public:
    GuardedPixels(int width, bool atEnd) {
        const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE)), bytes = std::size_t(width) * 8;
        size_ = page * 3;
        void* p = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        base_ = p == MAP_FAILED ? nullptr : static_cast<std::uint8_t*>(p);
        if (!base_) return;
        mprotect(base_, page, PROT_NONE);
        mprotect(base_ + 2 * page, page, PROT_NONE);
        bits_ = atEnd ? base_ + 2 * page - bytes : base_ + page;
        image_ = QImage(bits_, width, 2, width * 4, QImage::Format_ARGB32_Premultiplied);
    }
    ~GuardedPixels() {
        if (base_) munmap(base_, size_);
    }
    GuardedPixels(const GuardedPixels&) = delete;
    GuardedPixels& operator=(const GuardedPixels&) = delete;
    QImage& image() { return image_; }

private:
    std::uint8_t* base_ = nullptr;
    std::uint8_t* bits_ = nullptr;
    std::size_t size_ = 0;
    QImage image_;
};

// Short runs, and the last few pixels of runs past eight, are drawn a word of pixels at a
// time around them: at every place in rows of every width, to either side of a clip that
// cuts the row, alone or as a packed row of two runs, each pixel of a run as its own
// source-over gives, every other pixel as it was and nothing outside the image touched.
TEST(CoverageTest, ShortRunsLeaveTheRestOfTheirRow) {
    const QRgb colors[] = {qRgba(200, 30, 90, 255), qPremultiply(qRgba(20, 230, 90, 140))};
    for (int width : {1, 2, 3, 4, 5, 7, 8, 9, 12, 45})
        for (int n = 1; n <= std::min(width, 13); ++n)
            for (int at = 0; at + n <= width; ++at)
                for (int cut = 0; cut < 3; ++cut) {
                    // The clip: the whole image, from the run on, or up to its end.
                    const QRect clip = cut == 0 ? QRect(0, 0, width, 2)
                                       : cut == 1 ? QRect(at, 0, width - at, 2)
                                                  : QRect(0, 0, at + n, 2);
                    // Row 0 the run alone; row 1 the run and, 16 zeros past it, another of n.
                    const int w = at + 2 * n + 16;
                    std::vector<std::uint8_t> values(std::size_t(w) * 2, 0);
                    for (int j = 0; j < 2; ++j)
                        for (int i = 0; i < n; ++i) {
                            values[std::size_t(j * w + at + i)] = std::uint8_t(i == 1 ? 255 : 1 + (i * 97 + at) % 255);
                            if (j == 1) values[std::size_t(w + at + n + 16 + i)] = std::uint8_t(255 - i * 20);
                        }
                    CoverageMask spanned = maskOf(0, 0, w, 2, values);
                    spanned.spans = {std::uint16_t(at), std::uint16_t(at + n), std::uint16_t(at),
                                     std::uint16_t(w)};
                    const std::shared_ptr<const CoverageMask> packed = kit::packCoverage(spanned);
                    ASSERT_TRUE(packed && (packed->rows[1].at & kit::CoverageRow::kRuns)) << n;
                    for (QRgb color : colors) {
                        QImage base(width, 2, QImage::Format_ARGB32_Premultiplied);
                        for (int y = 0; y < 2; ++y)
                            for (int x = 0; x < width; ++x)
                                base.setPixel(x, y, qPremultiply(qRgba(x * 13, y * 40, 255 - x * 5, (x * 37 + y * 11) % 256)));
                        QImage want = base.copy();
                        for (int y = 0; y < 2; ++y)
                            for (int x = std::max(at, clip.left()); x <= std::min({width - 1, clip.right(), w - 1}); ++x)
                                want.setPixel(x, y, overRounded(base.pixel(x, y), color, values[std::size_t(y * w + x)]));
                        for (const CoverageMask* m : {static_cast<const CoverageMask*>(&spanned), packed.get()})
                            for (bool atEnd : {false, true}) {
                                GuardedPixels pixels(width, atEnd);
                                QImage& im = pixels.image();
                                ASSERT_FALSE(im.isNull());
                                for (int y = 0; y < 2; ++y)
                                    std::memcpy(im.scanLine(y), base.constScanLine(y), std::size_t(width) * 4);
                                kit::blendCoverage(im, *m, 0, 0, color, clip);
                                ASSERT_EQ(im, want) << "width " << width << " run " << n << " at " << at << " cut "
                                                    << cut << std::hex << " " << color << (m->packed() ? " packed" : "");
                            }
                    }
                }
}

// Premultiplied pixels over a row, all covered or through a row of coverage, at every length
// to past two words: each pixel as its own source-over gives, the pixels past the row untouched.
TEST(CoverageTest, PixelsBlendExactlyOverARow) {
    const int most = 21;
    std::vector<std::uint32_t> src(most);
    std::vector<std::uint8_t> cover(most);
    for (int i = 0; i < most; ++i) {
        // Opaque runs of eight, clear pixels, translucent ones.
        src[std::size_t(i)] = i / 8 == 1 ? qRgb(i * 11, 200, 255 - i)
                              : i % 7 == 3 ? 0u
                                           : qPremultiply(qRgba(i * 11, 90, 30, (i * 41) % 256));
        cover[std::size_t(i)] = std::uint8_t(i % 5 == 0 ? 0 : i / 8 == 1 ? 255 : (i * 67) % 256);
    }
    for (bool covered : {false, true})
        for (int n = 0; n <= most; ++n) {
            std::vector<std::uint32_t> under(most + 2), want;
            for (int i = 0; i < most + 2; ++i) under[std::size_t(i)] = qPremultiply(qRgba(i * 9, 255 - i * 5, 60, i * 12));
            want = under;
            for (int i = 0; i < n; ++i)
                want[std::size_t(i) + 1] =
                    overRounded(under[std::size_t(i) + 1], src[std::size_t(i)], covered ? cover[std::size_t(i)] : 255);
            std::vector<std::uint32_t> got = under;
            kit::blendRow(got.data() + 1, src.data(), covered ? cover.data() : nullptr, n);
            EXPECT_EQ(got, want) << n << (covered ? " covered" : "");
        }
}

TEST(CoverageTest, BlendingKeepsToItsClip) {
    const CoverageMask mask = maskOf(0, 0, 20, 20, std::vector<std::uint8_t>(400, 255));
    const QRgb red = qRgb(255, 0, 0), white = qRgb(255, 255, 255);
    QImage im(30, 30, QImage::Format_RGB32);
    im.fill(white);
    // Moved by (5, 5), within the rectangle (8, 0, 100, 12): pixels 8..24 by 5..11.
    kit::blendCoverage(im, mask, 5, 5, red, QRect(8, 0, 100, 12));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(im.pixel(x, y), (x >= 8 && x < 25 && y >= 5 && y < 12) ? red : white) << x << "," << y;

    // A clip mask scales the coverage where it lies, in image pixels, and stops it elsewhere.
    im.fill(white);
    std::vector<std::uint8_t> clip(100, 0);
    for (int i = 0; i < 100; ++i) clip[std::size_t(i)] = i % 10 < 5 ? 255 : 128;
    const CoverageMask clipMask = maskOf(10, 10, 10, 10, clip);
    kit::blendCoverage(im, mask, 0, 0, red, im.rect(), &clipMask);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            const QRgb p = im.pixel(x, y);
            if (x < 10 || y < 10 || x >= 20 || y >= 20) ASSERT_EQ(p, white) << x << "," << y;
            else if (x < 15) ASSERT_EQ(p, red) << x << "," << y;
            else ASSERT_EQ(p, qRgb(255, 127, 127)) << x << "," << y;
        }

    // Other formats, empty masks and clear colours leave the image as it is.
    QImage mono(30, 30, QImage::Format_Grayscale8);
    mono.fill(0);
    kit::blendCoverage(mono, mask, 0, 0, red, mono.rect());
    EXPECT_EQ(mono.pixelColor(3, 3).red(), 0);
    im.fill(white);
    kit::blendCoverage(im, CoverageMask(), 0, 0, red, im.rect());
    kit::blendCoverage(im, mask, 0, 0, 0, im.rect());
    EXPECT_EQ(im.pixel(3, 3), white);
}

}  // namespace
