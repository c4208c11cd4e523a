// Redraw of a shown page of 10,000 mixed graphics through the page cache: the whole page
// and a 100 x 100 point area, at zoom 1 and 2. Each frame renders the area into the cache,
// copies it to the window and flushes.
// Usage: redraw_bench [PAGE.json] [OUT.png]: another page to draw, a picture of the page.
// Last line: the full page, warm and first with nothing kept, at zoom 1 and 2; a line
// before it, the same at 25% and 135%.
#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "FrameTimes.h"
#include "LetterPage.h"
#include "ShownCanvas.h"
#include "canvas/ChangeManager.h"
#include "canvas/GraphicViewTamberDesign.h"
#include "canvas/TiledScrollView.h"
#include "platform/appkit/Window.h"

namespace {

constexpr int graphicCount = 10000;

std::string pageFile;  // the page to draw in place of the mixed page, when named

struct Page : ShownCanvas {
    Page() {
        if (!pageFile.empty()) {
            loadPage(pageFile, "redraw_bench");
            return;
        }
        // A fixed pseudo-random layout: the same page on every run.
        manager.disableChanges();
        scatterMixedShapes(graphicCount, 12345, [this](pellum::Graphic* g) { canvas->insertGraphic(g); });
        manager.enableChanges();
    }
};

std::unique_ptr<Page> thePage;

Page& page() {
    if (!thePage) thePage = std::make_unique<Page>();
    return *thePage;
}

void BM_Redraw(benchmark::State& state, float zoom, bool fullPage) {
    Page& p = page();
    p.canvas->setZoom(zoom);
    const kit::Rect area = fullPage ? p.canvas->bounds() : kit::Rect(250, 350, 100, 100);
    for (int i = 0; i < 3; ++i) p.canvas->cache(area);  // warmed
    for (auto _ : state) {
        p.canvas->cache(area);
        p.canvas->flushWindow();
    }
    state.SetLabel(std::string(fullPage ? "full page" : "100x100") + " zoom " + std::to_string(int(zoom)));
}


}  // namespace

BENCHMARK_CAPTURE(BM_Redraw, full_zoom1, 1.0f, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Redraw, area_zoom1, 1.0f, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Redraw, full_zoom2, 2.0f, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Redraw, area_zoom2, 2.0f, false)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    bench::PageArgs args(argc, argv);
    pageFile = args.page;
    benchmark::Initialize(&argc, argv);
    FrameTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    Page& p = page();
    const bench::ZoomFigures one = p.measureAt(1), two = p.measureAt(2);
    bench::printOtherZooms([&p](float zoom) { return p.measureAt(zoom); });
    p.canvas->setZoom(1);
    p.canvas->cache(p.canvas->bounds());
    if (!args.picture.empty()) p.canvas->cacheImage().save(QString::fromStdString(args.picture));
    if (thePage) {
        // How much of the page the graphics cover: a check that the frames drew them.
        const QImage& cache = thePage->canvas->cacheImage();
        long inked = 0;
        for (int y = 0; y < cache.height(); y += 4)
            for (int x = 0; x < cache.width(); x += 4) inked += cache.pixel(x, y) != 0xffffffffu;
        std::printf("graphics: %zu, inked samples: %ld\n", thePage->canvas->glist().size(), inked);
    }
    thePage.reset();
    for (const auto& [name, ms] : reporter.msPerFrame()) std::printf("%s: %.3f ms/frame\n", name.c_str(), ms);
    bench::printSummary("redraw_bench", one, two);
    return 0;
}
