// The same 10,000 mixed shapes drawn with raw QPainter calls and through PainterContext;
// the last line is the ratio of the two times (context / raw).
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QGlyphRun>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/graphics/PainterContext.h"
#include "platform/graphics/Wraps.h"

namespace {

// Measures what PainterContext adds to plain QPainter by drawing one fixed list of shapes through
// each. drawRaw and drawContext handle the same four kinds of shape in parallel switches, so a
// change to one needs its match in the other for the ratio to mean anything. The raw side flips y
// itself, while the context side passes the coordinates as they are. RatioReporter keeps the times
// as the library reports them, and main divides one by the other.
constexpr int kShapes = 10000;
constexpr int kSize = 1000;

// The kind selects an ellipse (0), a filled round box (1), a stroked curve (2) or a word of text
// (3). y is measured upwards from the bottom of the image.
struct Shape {
    int kind;
    float x, y, w, h, r, g, b;
};

const std::vector<Shape>& shapes() {
    static const std::vector<Shape> s = [] {
        std::vector<Shape> v;
        unsigned seed = 12345;
        auto rnd = [&](float lo, float hi) {
            seed = seed * 1103515245u + 12345u;
            // Takes 16 bits of the seed, 0 to 65535, so both lo and hi can be reached.
            return lo + (hi - lo) * float((seed >> 8) & 0xFFFF) / 65535.f;
        };
        for (int i = 0; i < kShapes; ++i)
            v.push_back({i % 4, rnd(0, 900), rnd(0, 900), rnd(10, 100), rnd(10, 100), rnd(0, 1), rnd(0, 1), rnd(0, 1)});
        return v;
    }();
    return s;
}

void roundBox(QPainterPath& p, float x, float y, float w, float h, float r) {
    p.moveTo(x + r, y);
    // Both control points sit on the box's corner, which makes the turn squarer than a circular
    // arc. With r = 8 the middle of the curve is 1 pixel in from each side, where an arc would
    // pass about 2.3 pixels in.
    p.cubicTo(x, y, x, y, x, y + r);
    p.lineTo(x, y + h - r);
    p.cubicTo(x, y + h, x, y + h, x + r, y + h);
    p.lineTo(x + w - r, y + h);
    p.cubicTo(x + w, y + h, x + w, y + h, x + w, y + h - r);
    p.lineTo(x + w, y + r);
    p.cubicTo(x + w, y, x + w, y, x + w - r, y);
    p.closeSubpath();
}

void drawRaw(QImage& img) {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    kit::Ref<kit::Font> font = kit::Font::fontWithName("Helvetica", 14);
    QRawFont raw = font->rawFontAtPixelSize(14);
    QGlyphRun run;
    run.setRawFont(raw);
    QList<quint32> glyphs = raw.glyphIndexesForString("Pellum");
    run.setGlyphIndexes(glyphs);
    run.setPositions(raw.advancesForGlyphIndexes(glyphs));
    QList<QPointF> pos;
    qreal x = 0;
    // A glyph run needs positions, not advances, so the advances are summed: advances of 9, 8 and
    // 7 place the glyphs at 0, 9 and 17.
    for (const QPointF& a : raw.advancesForGlyphIndexes(glyphs)) pos.push_back(QPointF(x, 0)), x += a.x();
    run.setPositions(pos);
    QPainterPath path;
    for (const Shape& s : shapes()) {
        QColor c = QColor::fromRgbF(s.r, s.g, s.b);
        switch (s.kind) {
        case 0:
            p.setPen(QPen(Qt::black, 1));
            p.setBrush(c);
            // QPainter's y runs downwards and names the top edge: y = 100 with height 50 becomes
            // 1000 - 100 - 50 = 850.
            p.drawEllipse(QRectF(s.x, kSize - s.y - s.h, s.w, s.h));
            break;
        case 1:
            path.clear();
            roundBox(path, s.x, kSize - s.y - s.h, s.w, s.h, 8);
            p.fillPath(path, c);
            break;
        case 2:
            path.clear();
            path.moveTo(s.x, kSize - s.y);
            path.cubicTo(s.x + s.w, kSize - s.y - s.h, s.x, kSize - s.y - s.h, s.x + s.w, kSize - s.y);
            p.strokePath(path, QPen(c, 2));
            break;
        default:
            p.setPen(c);
            p.drawGlyphRun(QPointF(s.x, kSize - s.y), run);
            break;
        }
    }
}

void drawContext(QImage& img) {
    kit::PainterContext ctx(&img);
    // The drawing calls below take no context argument; this makes ctx their target until the
    // function returns. It is declared after ctx, so it ends first.
    kit::ScopedContext scope(&ctx);
    kit::PSselectfont("Helvetica", 14);
    for (const Shape& s : shapes()) {
        switch (s.kind) {
        case 0:
            kit::PSgsave();
            kit::PSsetrgbcolor(s.r, s.g, s.b);
            kit::PSsetlinewidth(1);
            kit::PSOval2(0, s.x, s.y, s.w, s.h);
            kit::PSgrestore();
            break;
        case 1:
            kit::PSsetrgbcolor(s.r, s.g, s.b);
            kit::PSnewpath();
            kit::PSRoundBoxPath(8, s.x, s.y, s.w, s.h);
            kit::TBfill();
            break;
        case 2:
            kit::PSsetrgbcolor(s.r, s.g, s.b);
            kit::TBsetlinewidth(2);
            kit::PSCurve(s.x, s.y, s.x + s.w, s.y + s.h, s.x, s.y + s.h, s.x + s.w, s.y);
            break;
        default:
            kit::PSsetrgbcolor(s.r, s.g, s.b);
            kit::TBmoveto(s.x, s.y);
            kit::PSshow("Pellum");
            break;
        }
    }
}

void BM_RawQPainter(benchmark::State& state) {
    QImage img(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Clearing is timed on both sides alike, which adds the same amount to both times and
        // draws the ratio slightly towards 1.
        img.fill(Qt::white);
        drawRaw(img);
    }
}

void BM_PainterContext(benchmark::State& state) {
    QImage img(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        img.fill(Qt::white);
        drawContext(img);
    }
}

// The minimum time becomes part of the benchmark's name, and main looks the result up by that full
// name.
BENCHMARK(BM_RawQPainter)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PainterContext)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Keeps each benchmark's time per iteration for the closing ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration) times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // operator[] gives 0 for a name that was not recorded, and that sends main to the search by
    // part of the name below.
    double raw = reporter.times["BM_RawQPainter/min_time:1.000"];
    double ctx = reporter.times["BM_PainterContext/min_time:1.000"];
    if (raw <= 0 || ctx <= 0) {
        for (auto& [k, v] : reporter.times) {
            if (k.find("Raw") != std::string::npos) raw = v;
            if (k.find("Context") != std::string::npos) ctx = v;
        }
    }
    // 12 ms through the context against 10 ms raw prints 1.200.
    std::printf("drawing_bench: ratio %.3f\n", raw > 0 ? ctx / raw : 0.0);
    return 0;
}
