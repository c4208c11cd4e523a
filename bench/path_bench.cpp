// Redraw of a page of 10,000 paths (Bezier, mixed and polylines of 4 to 40 points, a third
// with effects), and the fit of a free-hand line of 10,000 samples.
// Usage: path_bench [PAGE.json] [OUT.png]: another page to draw, a picture of the page.
// Last line: the page drawn in bands on worker threads as the program redraws a page, warm
// and first with nothing kept, at zoom 1 and 2; the line before it, the same at 25% and
// 135%.
#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "FrameTimes.h"
#include "LetterPage.h"
#include "PageJson.h"
#include "PageSummary.h"
#include "WalkPaths.h"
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
    if (all.empty()) all = bench::walkPaths(pathCount, 0, 550, 0, 730);
    return all;
}

kit::Ref<pellum::GraphicView> filePage;  // the page file's page, when one is named
std::unique_ptr<LetterPage> thePage;

LetterPage& page() {
    if (!thePage)
        thePage = filePage ? std::make_unique<LetterPage>(LetterPage::backToFront(filePage->glist()))
                           : std::make_unique<LetterPage>(paths());
    return *thePage;
}

void drawPage() { page().drawInOneGo(); }

// The page as the program redraws it: in bands of rows on worker threads.
void drawPageInBands() { page().drawInBands(); }

void BM_RedrawPageInBands(benchmark::State& state) {
    for (int i = 0; i < 3; ++i) drawPageInBands();  // warmed: masks and images made
    for (auto _ : state) drawPageInBands();
    state.SetItemsProcessed(state.iterations() * int64_t(page().graphics().size()));
}

void BM_RedrawPage(benchmark::State& state) {
    for (int i = 0; i < 3; ++i) drawPage();
    for (auto _ : state) drawPage();
    state.SetItemsProcessed(state.iterations() * int64_t(page().graphics().size()));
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
    bench::PageArgs args(argc, argv);
    if (!args.page.empty()) filePage = bench::pageFromJson(args.page, "path_bench");
    benchmark::Initialize(&argc, argv);
    FrameTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (!args.picture.empty()) {
        drawPage();
        page().image().save(QString::fromStdString(args.picture));
    }
    std::printf("fit time: %.3f ms\n", fitMilliseconds());
    std::printf("one thread: %.1f fps\n", reporter.fpsOf("BM_RedrawPage"));
    std::printf("zoom 1 in bands (benchmark): %.1f fps\n", reporter.fpsOf("BM_RedrawPageInBands"));
    LetterPage& p = page();
    auto atZoom = [&p](float zoom) {
        p.setZoom(zoom);
        return bench::measureZoom([&p] { p.drawInBands(); }, [&p] { p.forget(); });
    };
    const bench::ZoomFigures one = atZoom(1), two = atZoom(2);
    bench::printOtherZooms(atZoom);
    p.setZoom(1);
    bench::printSummary("path_bench", one, two);
    thePage.reset();
    filePage = nullptr;
    return 0;
}
