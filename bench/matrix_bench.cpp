// One drag step of a 500-row layer matrix: a mouse move and the painting it causes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include <QApplication>
#include <QMouseEvent>
#include <QScrollArea>

#include "panels/LayoutMatrix.h"

using namespace pellum;

namespace {

// Measures what one mouse move of a control-drag costs in a 500-row LayoutMatrix. Setup fills the
// matrix, shows it in a small scroll area and presses the button, so a drag is under way as long
// as it lives; its destructor releases the button. Between the two, dragStep sends a move and lets
// the painting happen. BM_DragStep and microsecondsPerStep each make their own Setup, and main
// runs the second after the benchmarks to print the last line.
struct Setup {
    QScrollArea area;
    LayoutMatrix* matrix = new LayoutMatrix;
    int step = 0;
    Setup() {
        std::vector<LayoutMatrix::Row> rows;
        for (int i = 0; i < 500; ++i) rows.push_back({"Layer " + std::to_string(i), i, i % 2 == 0, i % 3 == 0});
        matrix->renewRows(rows);
        matrix->placeIn(&area);
        area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area.resize(220, 240);
        area.show();
        send(QEvent::MouseButtonPress, {20, 30});
    }
    ~Setup() { send(QEvent::MouseButtonRelease, {20, 30}); }
    void send(QEvent::Type type, QPoint at) {
        // In Qt the first button is the one that caused the event and the second those still held:
        // a move has no cause but the left button down, a release has nothing down.
        QMouseEvent e(type, QPointF(at), QPointF(matrix->mapToGlobal(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::ControlModifier);
        QApplication::sendEvent(matrix, &e);
    }
    // Inside the visible rows, so the step never scrolls.
    void dragStep() {
        // y runs from 20 to 179 in a 240-pixel area; the step after 179 jumps back to 20.
        send(QEvent::MouseMove, {20, 20 + (step++ % 160)});
        // Qt puts off widget updates to the event loop, so without this call the painting would
        // fall outside the step.
        QApplication::processEvents();
    }
};

void BM_DragStep(benchmark::State& state) {
    Setup s;
    for (auto _ : state) s.dragStep();
}
BENCHMARK(BM_DragStep)->Unit(benchmark::kMicrosecond);

double microsecondsPerStep() {
    Setup s;
    const int steps = 2000;
    auto start = std::chrono::steady_clock::now();
    const long drawn = s.matrix->cellDrawCount();
    for (int i = 0; i < steps; ++i) s.dragStep();
    std::printf("cells drawn during %d steps: %ld\n", steps, s.matrix->cellDrawCount() - drawn);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() * 1e6 / steps;
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before the QApplication, which picks its platform plugin when it is made. An empty
    // value counts as unset.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("matrix_bench: %.2f us/step\n", microsecondsPerStep());
    return 0;
}
