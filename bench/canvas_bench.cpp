// Canvas and undo costs: insert N graphics, select all, move them, undo, redo. Each step
// is timed at several sizes; the last line gives how the time per graphic grows from the
// smallest to the largest size (1 means linear).
#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>

#include "canvas/ChangeManager.h"
#include "canvas/GraphicView.h"
#include "model/Graphic.h"

namespace {

using Clock = std::chrono::steady_clock;
// The library may run the benchmark several times at one size while it settles the iteration
// count; each run overwrites the entry for that size, so the last one stands.
std::map<int, double> perGraphic;  // total seconds per graphic, by count

void BM_CanvasEdits(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    double insertT = 0, selectT = 0, moveT = 0, undoT = 0, redoT = 0;
    for (auto _ : state) {
        // Building the manager, the view and the graphics is left out of the library's time, and
        // the step clocks start only after timing resumes.
        state.PauseTiming();
        // Declared before the view, which is given its address, so that it is destroyed after the
        // view.
        pellum::ChangeManager manager;
        pellum::GraphicView view(kit::Rect(0, 0, 612, 792));
        view.setChangeManager(&manager);
        std::vector<kit::Ref<pellum::Graphic>> graphics;
        for (int i = 0; i < n; ++i) {
            auto g = kit::make<pellum::Graphic>();
            g->setBounds({float(i % 600), float(i % 780), 10, 10});
            g->deselect();
            graphics.push_back(g);
        }
        state.ResumeTiming();
        auto t0 = Clock::now();
        for (auto& g : graphics) view.insertGraphic(g.get());
        auto t1 = Clock::now();
        view.selectAll(&view);
        auto t2 = Clock::now();
        view.moveGraphicsByAndDraw({5, 3}, true);
        auto t3 = Clock::now();
        manager.undoChange();
        auto t4 = Clock::now();
        manager.redoChange();
        auto t5 = Clock::now();
        auto s = [](auto a, auto b) { return std::chrono::duration<double>(b - a).count(); };
        insertT += s(t0, t1);
        selectT += s(t1, t2);
        moveT += s(t2, t3);
        undoT += s(t3, t4);
        redoT += s(t4, t5);
    }
    const double it = static_cast<double>(state.iterations());
    state.counters["insert_ms"] = 1e3 * insertT / it;
    state.counters["selectAll_ms"] = 1e3 * selectT / it;
    state.counters["move_ms"] = 1e3 * moveT / it;
    state.counters["undo_ms"] = 1e3 * undoT / it;
    state.counters["redo_ms"] = 1e3 * redoT / it;
    // The five sums cover all iterations, so they are divided by the iterations and then by the
    // count: 20 ms per iteration over 1,000 graphics is 20 microseconds each.
    perGraphic[n] = (insertT + selectT + moveT + undoT + redoT) / it / n;
}
BENCHMARK(BM_CanvasEdits)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The last argument 0 keeps a platform already set in the environment. This has to come before
    // the application object, which picks its platform plugin when constructed.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (perGraphic.size() >= 2) {
        // The map is ordered by count, so begin() is the smallest size and rbegin() the largest:
        // 20 microseconds against 30 prints 1.50. With a single size run there is nothing to
        // compare and no line is printed.
        double growth = perGraphic.rbegin()->second / perGraphic.begin()->second;
        std::printf("canvas_bench: ratio %.2f\n", growth);
    }
    return 0;
}
