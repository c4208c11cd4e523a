// The pasteboard and layers of a page: copy and paste of 10,000 graphics, the TIFF that a
// copy of 1,000 graphics makes when another program asks for it, and hiding and showing a
// layer that holds half of a shown 10,000-graphic page. Last line: the layer redraws per
// second.
#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "FrameTimes.h"
#include "ShownCanvas.h"
#include "canvas/PasteboardTypes.h"
#include "model/Circle.h"
#include "model/Rectangle.h"
#include "platform/appkit/Pasteboard.h"
#include "platform/graphics/Color.h"

namespace {

// Times pasteboard and layer work on pages of random circles and rectangles. Page fills a
// ShownCanvas with a given number of them from a fixed seed. The copy benchmark moves graphics
// from one page to another and the TIFF benchmark asks for picture data after a copy, each through
// its own named pasteboard. The layer benchmark keeps its page in layered across calls, and main
// turns its time per round into the redraws per second of the last line.
struct Page : ShownCanvas {
    explicit Page(int count) {
        unsigned seed = 777;
        // A linear congruential generator giving 0 to n - 1; n must not be 0. The upper bits are
        // used because the low bits of such a generator repeat after short periods. Unsigned
        // overflow wraps, which the method relies on.
        auto next = [&seed](int n) {
            seed = seed * 1103515245u + 12345u;
            return int((seed >> 16) % unsigned(n));
        };
        // Changes are off while the page is filled; the enableChanges call after the loop must
        // stay paired with this one.
        manager.disableChanges();
        for (int i = 0; i < count; ++i) {
            kit::Ref<pellum::Graphic> g;
            if (i % 2) g = kit::make<pellum::Circle>();
            else g = kit::make<pellum::Rectangle>();
            g->init();
            // Left and top reach 579 and 759 and the sides run from 4 to 31, so no graphic goes
            // beyond 610 across or 790 down.
            g->setBounds(kit::Rect(float(next(580)), float(next(760)), float(4 + next(28)), float(4 + next(28))));
            g->setFill(1);
            auto c = kit::Color::colorWithCalibratedRGB(next(100) / 100.0f, next(100) / 100.0f, next(100) / 100.0f, 1);
            g->setFillColor(c.get());
            g->deselect();
            canvas->insertGraphic(g.get());
        }
        manager.enableChanges();
    }
};

void BM_CopyPaste10000(benchmark::State& state) {
    Page from(10000), to(0);
    kit::Pasteboard* pb = kit::Pasteboard::named("bench copy");
    from.canvas->selectAll();
    to.manager.disableChanges();
    for (auto _ : state) {
        from.canvas->copyToPasteboard(pb);
        auto pasted = to.canvas->pasteFromPasteboard(pb);
        // The count must match the size of from, or a paste that loses graphics would pass as a
        // fast one.
        if (!pasted || pasted->size() != 10000) state.SkipWithError("paste lost graphics");
        // Empties the target inside the timed round; otherwise it would hold 20,000 graphics after
        // the second paste and go on growing.
        to.canvas->selectAll();
        to.canvas->delete_(nullptr);
    }
}

void BM_LazyTIFF1000(benchmark::State& state) {
    Page from(1000);
    kit::Pasteboard* pb = kit::Pasteboard::named("bench tiff");
    from.canvas->selectAll();
    std::size_t bytes = 0;
    for (auto _ : state) {
        // Copied anew each round, so the TIFF is asked of a fresh copy; the time includes the
        // copying.
        from.canvas->copyToPasteboard(pb);
        auto tiff = pb->dataForType(kit::TIFFPboardType);
        if (!tiff) state.SkipWithError("no TIFF made");
        else bytes = tiff->size();
    }
    state.counters["tiff_bytes"] = double(bytes);
}

std::unique_ptr<Page> layered;

void BM_HideShowLayer(benchmark::State& state) {
    // The library may call this function several times to settle the number of rounds, so the page
    // is built just once.
    if (!layered) {
        layered = std::make_unique<Page>(10000);
        pellum::GraphicList half;
        // Every second graphic goes into the layer: the odd places, 5,000 of 10,000.
        int i = 0;
        for (auto& g : layered->canvas->glist())
            if (i++ % 2) half.push_back(g);
        layered->canvas->addLayerWith("Layer", half);
    }
    pellum::GraphicViewTamberDesign& v = *layered->canvas;
    const int layer = v.nextLayerNumber();
    for (auto _ : state) {
        v.hideLayer(layer);
        v.showLayer(layer);
    }
    // Two redraws a round.
    state.SetItemsProcessed(state.iterations() * 2);
}

}  // namespace

BENCHMARK(BM_CopyPaste10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LazyTIFF1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HideShowLayer)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    FrameTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // A global, so it is released here, while the QApplication still exists.
    layered.reset();
    const double round = reporter.msPerFrameOf("BM_HideShowLayer");
    // A round is two redraws, so 2000 over its milliseconds is redraws per second: 40 ms gives 50.
    // A round of 0 prints 0.0.
    std::printf("pasteboard_bench: %.1f fps\n", round > 0 ? 2000.0 / round : 0.0);
    return 0;
}
