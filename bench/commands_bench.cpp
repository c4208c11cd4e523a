// Arrange commands on a whole selection: bring to front, send to back, align, distribute,
// group, ungroup, then undo and redo, each timed on 1,000 and 10,000 selected graphics.
// The last line gives how the time per graphic grows from the smaller to the larger page
// (1 means linear).
#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>

#include "canvas/ChangeManager.h"
#include "canvas/CommandGraphics.h"
#include "canvas/GraphicViewTamberDesign.h"
#include "model/Graphic.h"

namespace {

using Clock = std::chrono::steady_clock;
std::map<int, double> perGraphic;  // total seconds per graphic, by count

// A group holding its members relative to its origin, for the group commands.
class BenchGroup : public pellum::Graphic {
public:
    kit::Class* isa() const override {
        static kit::Class* c = kit::Class::named("Group") ? kit::Class::named("Group")
                                                          : new kit::Class("Group", &Graphic::classObject(), 0, nullptr, false);
        return c;
    }
    std::vector<kit::Ref<Graphic>> subGraphics() const override { return {members.begin(), members.end()}; }
    pellum::GraphicList members;
};

void registerGroup() {
    BenchGroup().isa();
    if (pellum::GraphicView::groupMakerHook()) return;
    pellum::GraphicView::groupMakerHook() = [](const pellum::GraphicList& list, const kit::Rect& box) {
        auto g = kit::make<BenchGroup>();
        g->members = list;
        g->setBounds(box);
        kit::Point shift{-std::ceil(box.origin.x), -std::ceil(box.origin.y)};
        for (auto& m : list) m->moveBy(&shift);
        return kit::Ref<pellum::Graphic>(g);
    };
    pellum::CommandGraphics::shared().transferSubGraphics = [](pellum::Graphic* group, pellum::GraphicList& list,
                                                               std::size_t index) {
        auto* g = static_cast<BenchGroup*>(group);
        kit::Point o = group->origin();
        for (auto& m : g->members) m->moveBy(&o);
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), g->members.begin(), g->members.end());
        g->members.clear();
    };
    pellum::CommandGraphics::shared().setSubGraphics = [](pellum::Graphic* group, const pellum::GraphicList& m) {
        static_cast<BenchGroup*>(group)->members = m;
    };
}

void BM_Commands(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    registerGroup();
    std::map<std::string, double> t;
    for (auto _ : state) {
        state.PauseTiming();
        pellum::ChangeManager manager;
        auto view = kit::make<pellum::GraphicViewTamberDesign>(kit::Rect(0, 0, 612, 792));
        view->setChangeManager(&manager);
        for (int i = 0; i < n; ++i) {
            auto g = kit::make<pellum::Graphic>();
            g->setBounds({float(i % 600), float((i * 7) % 780), 10, 10});
            g->select();
            view->mutableGlist().push_back(g);
        }
        // Every other graphic selected, so the reorders move half the page.
        for (int i = 0; i < n; i += 2) view->mutableGlist()[i]->deselect();
        view->getSelection();
        view->setAlignTopBottom(1);
        view->setAlignLeftRight(2);
        state.ResumeTiming();
        auto time = [&](const char* name, auto&& step) {
            auto a = Clock::now();
            step();
            t[name] += std::chrono::duration<double>(Clock::now() - a).count();
        };
        time("front", [&] { view->bringToFront(nullptr); });
        time("back", [&] { view->sendToBack(nullptr); });
        time("align", [&] { view->align(nullptr); });
        time("distribute", [&] { view->distribute(nullptr); });
        time("group", [&] { view->group(nullptr); });
        time("ungroup", [&] { view->ungroup(nullptr); });
        time("undo", [&] {
            for (int i = 0; i < 6; ++i) manager.undoChange();
        });
        time("redo", [&] {
            for (int i = 0; i < 6; ++i) manager.redoChange();
        });
    }
    const double it = static_cast<double>(state.iterations());
    double total = 0;
    for (auto& [name, s] : t) {
        state.counters[name + "_ms"] = 1e3 * s / it;
        total += s;
    }
    perGraphic[n] = total / it / n;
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
