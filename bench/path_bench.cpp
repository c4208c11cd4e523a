// Redraw of a page of 10,000 paths (Bezier, mixed and polylines of 4 to 40 points, a third
// with effects) at zoom 1, and the fit of a free-hand line of 10,000 samples. An optional
// argument names a PNG file for the drawn page. Last line: the page's frames per second,
// drawn in bands on worker threads as the program redraws a page (one thread the line before).
#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FrameTimes.h"
#include "LetterPage.h"
#include "app/DefaultsTB.h"
#include "model/AppServices.h"
#include "paths/MBezier.h"
#include "paths/MPolyBez.h"
#include "paths/MPolyLine.h"
#include "paths/MScribble.h"

namespace {

constexpr int pathCount = 10000;

std::vector<kit::Ref<pellum::MPoly>>& paths() {
    static std::vector<kit::Ref<pellum::MPoly>> all;
    if (!all.empty()) return all;
    pellum::DefaultsTB::sharedInstance();
    unsigned seed = 2024;
    auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % unsigned(n));
    };
    for (int i = 0; i < pathCount; ++i) {
        kit::Ref<pellum::MPoly> g;
        switch (i % 3) {
            case 0: g = pellum::Graphic::newGraphic<pellum::MBezier>(); break;
            case 1: g = pellum::Graphic::newGraphic<pellum::MPolyBez>(); break;
            default: g = pellum::Graphic::newGraphic<pellum::MPolyLine>(); break;
        }
        const int n = 4 + next(37);
        const int f = g->floatsPerSegment();
        std::vector<float> pts(std::size_t(n * f));
        std::vector<std::uint8_t> ops(std::size_t(n), 5);
        // A walk of short steps, as a hand draws a path point by point.
        float x = 0, y = 0;
        for (int k = 0; k < n; ++k) {
            x += float(next(17) - 8);
            y += float(next(17) - 8);
            for (int j = 0; j < f; j += 2) {
                pts[std::size_t(k * f + j)] = x + float(next(9) - 4) * (j != 2);
                pts[std::size_t(k * f + j + 1)] = y + float(next(9) - 4) * (j != 2);
            }
            if (k % 3 == 1) ops[std::size_t(k)] = 3;
        }
        g->setTranslation({float(next(550)), float(next(730))});
        g->setLengthPointsOps(n - 1, pts.data(), ops.data());
        if (i % 3 == 0) {
            switch ((i / 3) % 4) {
                case 0: {
                    g->changeUseMultiple(true);
                    g->changeNumber(4);
                    break;
                }
                case 1: g->changeUseShadow(true); break;
                case 2: g->changeUseFill(true); break;
                default: {
                    g->changeUseNeon(true);
                    const float w = 4;
                    g->changeOutEndWidth(&w);
                    break;
                }
            }
        }
        g->updateAllRects();
        g->deselect();
        all.push_back(g);
    }
    return all;
}

LetterPage& page() {
    static LetterPage page(paths());
    return page;
}

void drawPage() { page().drawInOneGo(); }

// The page as the program redraws it: in bands of rows on worker threads.
void drawPageInBands() { page().drawInBands(); }

void BM_RedrawPageInBands(benchmark::State& state) {
    paths();
    for (auto _ : state) drawPageInBands();
    state.SetItemsProcessed(state.iterations() * int64_t(paths().size()));
}

void BM_RedrawPage(benchmark::State& state) {
    paths();
    for (auto _ : state) drawPage();
    state.SetItemsProcessed(state.iterations() * pathCount);
}


// The fit of a wavy free-hand line of 10,000 samples, in milliseconds.
double fitMilliseconds() {
    auto line = pellum::Graphic::newGraphic<pellum::MScribble>();
    std::vector<float> pts;
    for (int i = 0; i < 10000; ++i) {
        pts.push_back(float(i) * 0.5f);
        pts.push_back(100 * std::sin(float(i) / 150.0f) + 10 * std::sin(float(i) / 13.0f));
    }
    line->setLengthPointsOps(9999, pts.data(), nullptr);
    const auto t0 = std::chrono::steady_clock::now();
    kit::Ref<pellum::Graphic> curve = line->smoothAndReplace();
    const auto t1 = std::chrono::steady_clock::now();
    auto* b = kit::cast<pellum::MBezier>(curve);
    std::printf("fit: 10000 samples to %d curve points\n", b ? b->length() + 1 : 0);
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

}  // namespace

BENCHMARK(BM_RedrawPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawPageInBands)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const std::string out = argc > 1 ? argv[1] : "";
    FrameTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (!out.empty()) {
        drawPage();
        page().image().save(QString::fromStdString(out));
    }
    std::printf("first frame, nothing kept: %.1f ms\n", page().firstFrameMs());
    std::printf("fit time: %.3f ms\n", fitMilliseconds());
    std::printf("one thread: %.1f fps\n", reporter.fpsOf("BM_RedrawPage"));
    std::printf("path_bench: %.1f fps\n", reporter.fpsOf("BM_RedrawPageInBands"));
    return 0;
}
