// A colour edit through the line and fill pane, its undo and redo, over 1,000 and
// 10,000 selected graphics: the time per graphic should stay flat.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "canvas/ChangeManager.h"
#include "canvas/GraphicView.h"
#include "model/AppServices.h"
#include "panels/GraphicInspector.h"
#include "panels/VellixController.h"
#include "platform/appkit/ColorWell.h"

namespace {

using namespace pellum;

// Times a colour change made through the inspector pane, with its undo and redo, at two selection
// sizes. Setup wires a change manager, a view full of selected graphics and a controller together,
// and publishes this class as the shared services object through which the controller is found.
// round() then performs one edit cycle. Setup is built outside the timed part both in the
// benchmark and in microsecondsPerGraphic().
class BenchApp : public AppServices {
public:
    InspectorServices* inspector() override { return controller; }
    InspectorServices* controller = nullptr;
};

// Members are destroyed in reverse order, so the manager and the view, declared first, outlast the
// controller that was handed the view. pane and app.controller are plain pointers and own nothing.
struct Setup {
    ChangeManager manager;
    GraphicView view{kit::Rect(0, 0, 612, 792)};
    BenchApp app;
    kit::Ref<VellixController> c = kit::make<VellixController>();
    GraphicInspector* pane = nullptr;
    explicit Setup(int n) {
        view.setChangeManager(&manager);
        app.controller = c.get();
        AppServices::setShared(&app);
        c->initInTimeMonitorDone(nullptr, nullptr);
        c->setGraphicView(&view);
        for (int i = 0; i < n; ++i) {
            auto g = kit::make<Graphic>();
            g->setBounds({static_cast<float>(i % 500), static_cast<float>(i % 700), 20, 10});
            g->select();
            view.mutableGlist().push_back(g);
        }
        // The graphics went straight into the list, so the selection is fetched once they are all
        // there and before the pane is used.
        view.getSelection();
        pane = dynamic_cast<GraphicInspector*>(c->lineInspector());
        pane->view();
    }
    ~Setup() {
        // The shared pointer refers to a member of this object and would dangle after it. Clearing
        // both also lets the next Setup start fresh, as several are built in turn.
        AppServices::setShared(nullptr);
        CanvasInspector::setShared(nullptr);
    }
    void round(int i) {
        // The grey level changes each round, so consecutive edits differ: round 1 gives 0.01,
        // round 99 gives 0.99 and round 100 starts again at 0.
        float w = static_cast<float>(i % 100) / 100.0f;
        pane->fillColorWell()->takeColorFrom(kit::Color::colorWithCalibratedWhite(w).get());
        manager.undoChange();
        manager.redoChange();
    }
};

void BM_ColorEditUndoRedo(benchmark::State& state) {
    Setup s(static_cast<int>(state.range(0)));
    int i = 0;
    for (auto _ : state) s.round(++i);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ColorEditUndoRedo)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

double microsecondsPerGraphic(int n) {
    Setup s(n);
    const int rounds = 5;
    auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < rounds; ++r) s.round(r);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Seconds become microseconds per graphic and round: 0.01 s for 5 rounds over 1,000 graphics
    // is 10,000 / 5,000 = 2.
    return seconds * 1e6 / (rounds * static_cast<double>(n));
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    double small = microsecondsPerGraphic(1000);
    double large = microsecondsPerGraphic(10000);
    std::printf("inspector_bench: 1000 graphics %.3f us/graphic, 10000 graphics %.3f us/graphic\n",
                small, large);
    // Near 1 means the cost per graphic does not depend on the selection size; work growing with
    // the square of it would push this towards 10.
    std::printf("inspector_bench: ratio %.2f\n", large / small);
    std::printf("inspector_bench: %.3f us/graphic\n", large);
    return 0;
}
