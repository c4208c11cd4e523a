// Arrange commands on the whole page selected (Select All): bring to front, send to back,
// a nudge, align, distribute, group, ungroup, then undo (each Undo checked to give back the
// saved page of before its command) and redo, timed on 1,000 and 10,000 of the program's
// own graphics.
// The last line gives how the time per graphic grows from the smaller to the larger page
// (1 means linear).
#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>

#include <vector>

#include "canvas/ChangeManager.h"
#include "canvas/GraphicViewTamberDesign.h"
#include "model/Rectangle.h"
#include "paths/MRectangle.h"
#include "platform/foundation/Array.h"

namespace {

using Clock = std::chrono::steady_clock;
std::map<int, double> perGraphic;  // total seconds per graphic, by count
int mismatches = 0;                // Undo steps that did not give back the saved page

// The saved form of the page: what an Undo must give back exactly.
kit::Bytes savedPage(const pellum::GraphicView& view) {
    auto list = kit::Array::array();
    std::vector<pellum::Graphic*> selected;
    for (const auto& g : view.glist()) {
        list->addObject(g);
        if (g->isSelected()) selected.push_back(g.get());
        g->deselect();
    }
    kit::Bytes data = kit::Archiver::archivedDataWithRootObject(list.get());
    for (pellum::Graphic* g : selected) g->select();
    return data;
}

void BM_Commands(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    mismatches = 0;
    std::map<std::string, double> t;
    for (auto _ : state) {
        state.PauseTiming();
        pellum::ChangeManager manager;
        auto view = kit::make<pellum::GraphicViewTamberDesign>(kit::Rect(0, 0, 612, 792));
        view->setChangeManager(&manager);
        // The program's own graphics: plain and effect rectangles, all selected.
        for (int i = 0; i < n; ++i) {
            const kit::Rect r{float(i % 600), float((i * 7) % 780), 10, 10};
            kit::Ref<pellum::Graphic> g;
            if (i % 2) {
                kit::Ref<pellum::MRectangle> m = pellum::Graphic::newGraphic<pellum::MRectangle>();
                m->setDrawRect(r);
                m->getReadyToDisplay();
                g = m;
            } else {
                g = pellum::Graphic::newGraphic<pellum::Rectangle>();
                g->setBounds(r);
            }
            g->deselect();
            view->mutableGlist().push_back(g);
        }
        view->selectAll(nullptr);
        view->setAlignTopBottom(1);
        view->setAlignLeftRight(2);
        std::vector<kit::Bytes> before;  // the page before each command
        state.ResumeTiming();
        auto time = [&](const char* name, auto&& step) {
            auto a = Clock::now();
            step();
            t[name] += std::chrono::duration<double>(Clock::now() - a).count();
        };
        auto command = [&](const char* name, auto&& step) {
            state.PauseTiming();
            before.push_back(savedPage(*view));
            state.ResumeTiming();
            time(name, step);
        };
        command("front", [&] { view->bringToFront(nullptr); });
        command("back", [&] { view->sendToBack(nullptr); });
        command("nudge", [&] {
            view->moveGraphicsByAndDraw({1, 0}, true);
            view->moveGraphicsByAndDraw({0, -1}, true);  // merged into the same Undo step
        });
        command("align", [&] { view->align(nullptr); });
        command("distribute", [&] { view->distribute(nullptr); });
        command("group", [&] { view->group(nullptr); });
        command("ungroup", [&] { view->ungroup(nullptr); });
        const std::size_t steps = before.size();
        for (std::size_t i = 0; i < steps; ++i) {
            time("undo", [&] { manager.undoChange(); });
            state.PauseTiming();
            // Each Undo gives back the page as it was before its command.
            if (savedPage(*view) != before[steps - 1 - i]) {
                ++mismatches;
                std::fprintf(stderr, "commands_bench: undo %zu of %zu did not give back the page as it was\n", i + 1,
                             steps);
            }
            state.ResumeTiming();
        }
        time("redo", [&] {
            for (std::size_t i = 0; i < steps; ++i) manager.redoChange();
        });
    }
    const double it = static_cast<double>(state.iterations());
    double total = 0;
    for (auto& [name, s] : t) {
        state.counters[name + "_ms"] = 1e3 * s / it;
        total += s;
    }
    state.counters["undo_mismatches"] = mismatches / it;
    perGraphic[n] = total / it / n;
    if (mismatches) std::printf("commands_bench: %d Undo steps did not give back the page\n", mismatches);
}
BENCHMARK(BM_Commands)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (perGraphic.size() >= 2) {
        double growth = perGraphic.rbegin()->second / perGraphic.begin()->second;
        std::printf("commands_bench: ratio %.2f\n", growth);
    }
    return 0;
}
