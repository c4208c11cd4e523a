// Fills and strokes of random-walk paths (22 curves and lines of short steps, as a hand
// draws a path point by point) drawn through coverage masks and by the painter, at widths
// 1, 2 and 4. An optional argument names a PNG file: the masks' drawing above the
// painter's. Last line: the time of one wide (4 pixel) stroke through a mask, blend included.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "FrameTimes.h"
#include "platform/graphics/Coverage.h"

namespace {

// Compares two ways of drawing the same random paths: computing a coverage mask for each path and
// blending it into an image, or handing the path to QPainter. walks() builds both forms of the
// paths once, and the benchmarks share them along with one canvas image. Some benchmarks time the
// whole drawing, others only making masks or only blending them, so a change in the total can be
// traced to one half. main runs them through a reporter that keeps the times, then looks these up
// by benchmark name to print the times per path and the ratios.
constexpr int kPaths = 400;
constexpr int kWidth = 612, kHeight = 792;

// Both lists hold the same paths at the same index, one in each library's form, so the two ways of
// drawing get equal work.
struct Walks {
    std::vector<kit::DevicePath> device;
    std::vector<QPainterPath> qt;
};

// The paths are built on the first call and returned as they are after that. The benchmarks call
// this before their timed loops so that building is not measured.
const Walks& walks() {
    static Walks w;
    if (!w.device.empty()) return w;
    unsigned seed = 2024;
    // The result is taken from the upper bits because the low bits of this kind of generator
    // repeat after short periods. next(17) gives 0 to 16, so next(17) - 8 is a step of -8 to 8.
    auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % unsigned(n));
    };
    for (int i = 0; i < kPaths; ++i) {
        // Starts lie at least 30 pixels inside the page, but 22 steps of up to 8 pixels can drift
        // 176 pixels, so a path may run over the edge.
        double x = 30 + next(kWidth - 60), y = 30 + next(kHeight - 60);
        kit::DevicePath p;
        QPainterPath q;
        p.moveTo({x, y});
        q.moveTo(x, y);
        for (int k = 0; k < 22; ++k) {
            const double nx = x + next(17) - 8, ny = y + next(17) - 8;
            // True for k = 1, 4, 7 and so on up to 19, which makes 7 lines and 15 curves in each
            // path.
            if (k % 3 == 1) {
                p.lineTo({nx, ny});
                q.lineTo(nx, ny);
            } else {
                // Each control point stays within 4 pixels of its end of the curve in both
                // directions, which keeps the curves short and tight.
                const QPointF c1(x + next(9) - 4, y + next(9) - 4), c2(nx + next(9) - 4, ny + next(9) - 4);
                p.curveTo(c1, c2, {nx, ny});
                q.cubicTo(c1, c2, {nx, ny});
            }
            x = nx;
            y = ny;
        }
        // One path in four is closed, 100 of the 400.
        if (i % 4 == 0) {
            p.closePath();
            q.closeSubpath();
        }
        w.device.push_back(std::move(p));
        w.qt.push_back(std::move(q));
    }
    return w;
}

// One image serves the benchmarks and is not cleared between iterations, so later frames draw over
// ink that is already there.
QImage& canvas() {
    static QImage im(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    return im;
}

// Premultiplied to match the canvas format; drawByPainter turns it back, since QColor takes plain
// components.
const QRgb kInk = qPremultiply(qRgba(20, 60, 200, 255));
const QRect kPage(0, 0, kWidth, kHeight);

void drawFillsByMasks(QImage& im) {
    // One mask is reused for the whole set of paths; each path is blended before the next one
    // overwrites it. A path for which no coverage is reported is skipped.
    kit::CoverageMask m;
    for (const kit::DevicePath& p : walks().device)
        if (kit::fillCoverage(p, false, kPage, &m)) kit::blendCoverage(im, m, 0, 0, kInk, kPage);
}

void drawStrokesByMasks(QImage& im, double width) {
    kit::CoverageMask m;
    const kit::StrokeStyle style{width, 1, 1, 10};
    for (const kit::DevicePath& p : walks().device)
        if (kit::strokeCoverage(p, style, kit::Matrix(), kPage, &m)) kit::blendCoverage(im, m, 0, 0, kInk, kPage);
}

void drawByPainter(QImage& im, double width, bool fill) {
    // The painter is made on each call, so its setup is part of the measured time, spread over the
    // 400 paths. The width has no effect when fill is true.
    QPainter painter(&im);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = QColor::fromRgba(qUnpremultiply(kInk));
    QPen pen(ink, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    for (const QPainterPath& q : walks().qt) {
        if (fill) painter.fillPath(q, ink);
        else painter.strokePath(q, pen);
    }
}

void BM_MaskFill(benchmark::State& state) {
    walks();
    for (auto _ : state) drawFillsByMasks(canvas());
    state.SetItemsProcessed(state.iterations() * kPaths);
}

void BM_PainterFill(benchmark::State& state) {
    walks();
    for (auto _ : state) drawByPainter(canvas(), 1, true);
    state.SetItemsProcessed(state.iterations() * kPaths);
}

void BM_MaskStroke(benchmark::State& state) {
    walks();
    for (auto _ : state) drawStrokesByMasks(canvas(), double(state.range(0)));
    state.SetItemsProcessed(state.iterations() * kPaths);
}

void BM_PainterStroke(benchmark::State& state) {
    walks();
    for (auto _ : state) drawByPainter(canvas(), double(state.range(0)), false);
    state.SetItemsProcessed(state.iterations() * kPaths);
}

// The painter's one-pixel lines: a cosmetic pen.
void BM_PainterCosmeticStroke(benchmark::State& state) {
    walks();
    // A pen of width 0 is cosmetic in Qt: one pixel wide whatever the transform.
    for (auto _ : state) drawByPainter(canvas(), 0, false);
    state.SetItemsProcessed(state.iterations() * kPaths);
}

// The masks alone (two-pixel strokes as the path page's at zoom 2), and blending alone.
// Packed: each mask also packed, as a shape drawn again is kept.
template <bool kPacked>
void BM_StrokeMask(benchmark::State& state) {
    walks();
    kit::CoverageMask m;
    const kit::StrokeStyle style{double(state.range(0)), 1, 1, 10};
    for (auto _ : state)
        for (const kit::DevicePath& p : walks().device) {
            kit::strokeCoverage(p, style, kit::Matrix(), kPage, &m);
            // The condition is a template constant, so the choice costs nothing in the loop.
            // DoNotOptimize keeps the compiler from dropping a result that nothing else reads.
            if (kPacked) benchmark::DoNotOptimize(kit::packCoverage(m));
            else benchmark::DoNotOptimize(m.alpha.data());
        }
    state.SetItemsProcessed(state.iterations() * kPaths);
}
void BM_StrokeMaskOnly(benchmark::State& state) { BM_StrokeMask<false>(state); }
void BM_StrokeMaskPacked(benchmark::State& state) { BM_StrokeMask<true>(state); }

void BM_FillMaskOnly(benchmark::State& state) {
    walks();
    kit::CoverageMask m;
    for (auto _ : state)
        for (const kit::DevicePath& p : walks().device) {
            kit::fillCoverage(p, false, kPage, &m);
            benchmark::DoNotOptimize(m.alpha.data());
        }
    state.SetItemsProcessed(state.iterations() * kPaths);
}

void BM_BlendOnly(benchmark::State& state) {
    std::vector<kit::CoverageMask> masks(kPaths);
    const kit::StrokeStyle style{4, 1, 1, 10};
    // The masks are made ahead of the loop and kept, one for each path, so that the loop times
    // blending alone.
    for (int i = 0; i < kPaths; ++i) kit::strokeCoverage(walks().device[std::size_t(i)], style, kit::Matrix(), kPage, &masks[std::size_t(i)]);
    for (auto _ : state)
        for (const kit::CoverageMask& m : masks) kit::blendCoverage(canvas(), m, 0, 0, kInk, kPage);
    state.SetItemsProcessed(state.iterations() * kPaths);
}

// Blending alone of kept masks: two-pixel strokes packed as the cache keeps them, short runs
// of a few values in most rows, as a warm redraw of the path page at zoom 2 blends them.
void BM_BlendPackedOnly(benchmark::State& state) {
    std::vector<std::shared_ptr<const kit::CoverageMask>> masks;
    const kit::StrokeStyle style{2, 1, 1, 10};
    kit::CoverageMask m;
    for (const kit::DevicePath& p : walks().device)
        if (kit::strokeCoverage(p, style, kit::Matrix(), kPage, &m))
            if (auto packed = kit::packCoverage(m)) masks.push_back(std::move(packed));
    for (auto _ : state)
        for (const auto& k : masks) kit::blendCoverage(canvas(), *k, 0, 0, kInk, kPage);
    // Only paths that gave both a mask and a packed form are in the list, so the items are counted
    // from the list and not from kPaths.
    state.SetItemsProcessed(state.iterations() * int64_t(masks.size()));
}

}  // namespace

BENCHMARK(BM_MaskFill)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PainterFill)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MaskStroke)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PainterStroke)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PainterCosmeticStroke)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StrokeMaskOnly)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StrokeMaskPacked)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FillMaskOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlendOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlendPackedOnly)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Read after Initialize, which takes the flags it knows out of argv, so the first argument
    // left is the file name.
    const std::string out = argc > 1 ? argv[1] : "";
    canvas().fill(Qt::white);
    FrameTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (!out.empty()) {
        // Masks on the top half of the page, the painter on the bottom.
        QImage im(kWidth, kHeight * 2, QImage::Format_ARGB32_Premultiplied);
        im.fill(Qt::white);
        QImage top = im.copy(0, 0, kWidth, kHeight), bottom = top;
        drawStrokesByMasks(top, 4);
        drawByPainter(bottom, 4, false);
        QPainter p(&im);
        p.drawImage(0, 0, top);
        p.drawImage(0, kHeight, bottom);
        p.end();
        if (!im.save(QString::fromStdString(out))) std::printf("could not write %s\n", out.c_str());
    }
    // Runs repeated report their median.
    auto per = [&](const std::string& name) {
        // A repeated benchmark may have no time under its plain name, so the name with _median is
        // tried next. A frame of 1.2 ms over 400 paths comes to 3 microseconds per path.
        const double ms = reporter.msPerFrameOf(name);
        return (ms > 0 ? ms : reporter.msPerFrameOf(name + "_median")) * 1000 / kPaths;
    };
    auto ratio = [&](const std::string& qt, const std::string& mine) {
        // Above 1 the masks are faster: 6 microseconds by painter and 2 by mask print 3.0x. A
        // benchmark left out by a filter gives 0 here and not a division by zero.
        const double m = per(mine);
        return m > 0 ? per(qt) / m : 0.0;
    };
    std::printf("fill: %.2f us by mask, %.2f us by painter (%.1fx)\n", per("BM_MaskFill"), per("BM_PainterFill"),
                ratio("BM_PainterFill", "BM_MaskFill"));
    // The library appends the argument to the name, so these strings must match the Arg values
    // registered above.
    for (const char* w : {"1", "2", "4"})
        std::printf("stroke %s: %.2f us by mask, %.2f us by painter (%.1fx)\n", w,
                    per(std::string("BM_MaskStroke/") + w), per(std::string("BM_PainterStroke/") + w),
                    ratio(std::string("BM_PainterStroke/") + w, std::string("BM_MaskStroke/") + w));
    std::printf("cosmetic stroke by painter: %.2f us\n", per("BM_PainterCosmeticStroke"));
    std::printf("coverage_bench: %.2f us per wide stroke\n", per("BM_MaskStroke/4"));
    return 0;
}
