// An outline width edit through the outline pane, its undo and redo, each followed by the
// rebuild of the offscreen images and a redraw, over the effect graphics of a document's
// first page (effect_pane_bench [DOC.pellum] [OUT.png]), else over 1,000 and 10,000
// made here. The time per graphic should stay flat; the first frame is drawn with
// nothing cached.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/AppVellix.h"
#include "app/DefaultsPL.h"
#include "app/DefaultsTB.h"
#include "app/DocumentVellix.h"
#include "canvas/ChangeManager.h"
#include "canvas/GraphicView.h"
#include "model/AppServices.h"
#include "panels/LineView.h"
#include "panels/OutlineInspector.h"
#include "panels/SliderDualActing.h"
#include "panels/VellixController.h"
#include "paths/MRectangle.h"
#include "paths/MRoundBox.h"
#include "platform/graphics/PainterContext.h"

namespace {

using namespace pellum;

// Stands in for the application while the panes run, handing them the controller that Setup puts
// here. The pointer does not own the controller; Setup's own reference keeps it alive.
class BenchApp : public AppServices {
public:
    InspectorServices* inspector() override { return controller; }
    InspectorServices* controller = nullptr;
};

std::vector<kit::Ref<Graphic>> made(int n) {
    std::vector<kit::Ref<Graphic>> v;
    v.reserve(n);
    const float w = 2, d = 2;
    for (int i = 0; i < n; ++i) {
        // Round boxes and rectangles alternate, each with outline, multiple and shadow turned on,
        // so the graphics carry several effects and not just the outline being edited.
        kit::Ref<MetaGraphic> g;
        if (i % 2) g = Graphic::newGraphic<MRoundBox>();
        else g = Graphic::newGraphic<MRectangle>();
        // The multipliers scatter the graphics over the page in a repeatable way: i = 20 gives x =
        // 740 % 560 = 180 and y = 1060 % 740 = 320.
        g->setDrawRect({float((i * 37) % 560), float((i * 53) % 740), 40, 30});
        g->changeUseOutline(true);
        g->changeOutWidth(&w);
        g->changeUseMultiple(true);
        g->changeNumber(3);
        g->changeDeltaX(&d);
        g->changeDeltaY(&d);
        g->changeUseShadow(true);
        // Called after the setters, so that the graphic is prepared with its final settings.
        g->getReadyToDisplay();
        v.push_back(g);
    }
    return v;
}

// The effect graphics of the document's first page; none when it cannot be read.
std::vector<kit::Ref<Graphic>> fromDocument(const std::string& path) {
    std::vector<kit::Ref<Graphic>> v;
    DefaultsTB::sharedInstance();
    // An application object is made only when none exists yet. Being static, the reference keeps
    // it alive after this function returns.
    if (!AppVellix::shared()) static kit::Ref<AppVellix> keep = kit::make<AppVellix>();
    kit::Ref<DocumentVellix> doc = DocumentVellix::newFromFile(path);
    if (!doc || !doc->canvas()) return v;
    doc->setCurrentPageNumber(0);
    for (const kit::Ref<Graphic>& g : doc->canvas()->glist())
        if (kit::cast<MetaGraphic>(g.get())) v.push_back(g);
    return v;
}

// Joins a view, its change manager and an outline pane so that an edit takes the path it takes in
// the program. Members are destroyed in reverse order, so the manager, declared first, outlasts
// the view and controller that use it.
struct Setup {
    ChangeManager manager;
    GraphicView view{kit::Rect(0, 0, 612, 792)};
    BenchApp app;
    kit::Ref<VellixController> c = kit::make<VellixController>();
    OutlineInspector* pane = nullptr;
    QImage image{612, 792, QImage::Format_ARGB32_Premultiplied};

    explicit Setup(std::vector<kit::Ref<Graphic>> graphics) {
        view.setChangeManager(&manager);
        app.controller = c.get();
        // Set before the controller is initialised and the pane loaded, so that code asking for
        // the shared services finds this object.
        AppServices::setShared(&app);
        c->initInTimeMonitorDone(nullptr, nullptr);
        c->setGraphicView(&view);
        for (auto& g : graphics) {
            // The graphics are selected as they go straight into the list, and getSelection is
            // called once the list is complete.
            g->select();
            view.mutableGlist().push_back(g);
        }
        view.getSelection();
        pane = dynamic_cast<OutlineInspector*>(c->outline());
        c->loadInspector(pane);
    }
    ~Setup() {
        // The shared pointers are cleared before the members go, so that they are not left
        // pointing at destroyed objects.
        AppServices::setShared(nullptr);
        CanvasInspector::setShared(nullptr);
    }
    std::size_t count() const { return view.glist().size(); }
    void redraw() {
        image.fill(Qt::white);
        kit::PainterContext ctx(&image, 1.0, true);
        kit::ScopedContext focus(&ctx);
        // Drawn from the end of the list to its start, so the first graphic is painted last and
        // lies on top.
        for (auto it = view.glist().rbegin(); it != view.glist().rend(); ++it) (*it)->draw(kit::Rect());
        ctx.end();
    }
    void round(int i) {
        // The width runs through 1 to 5 and starts again (i = 4 gives 5, i = 5 gives 1), so each
        // round after the first sets a width different from the one before.
        pane->lineWidthView()->setFloatValue(float(1 + i % 5));
        pane->setTheLineWidth();
        redraw();
        manager.undoChange();
        redraw();
        // The redo leaves the new width in place, so the next round edits from there. A round is
        // one edit, one undo, one redo and three redraws.
        manager.redoChange();
        redraw();
    }
};

std::vector<kit::Ref<Graphic>>& documentGraphics() {
    static std::vector<kit::Ref<Graphic>> v;
    return v;
}

std::vector<kit::Ref<Graphic>> graphicsFor(int n) {
    // With a document loaded, n is ignored and both sizes run on the same graphics. The vector is
    // copied but its references still point to the same objects, so edits carry over between runs.
    return documentGraphics().empty() ? made(n) : documentGraphics();
}

void BM_OutlineWidthEditUndoRedo(benchmark::State& state) {
    Setup s(graphicsFor(int(state.range(0))));
    // Draws the first frame before the loop, so the cost of starting with nothing cached stays out
    // of the rounds.
    s.redraw();
    int i = 0;
    for (auto _ : state) s.round(++i);
    state.SetItemsProcessed(state.iterations() * int64_t(s.count()));
}
BENCHMARK(BM_OutlineWidthEditUndoRedo)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

double seconds(const std::function<void()>& f) {
    auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Microseconds per graphic of one round; the first frame's time, nothing cached, too.
double microsecondsPerGraphic(std::vector<kit::Ref<Graphic>> graphics, double* firstFrame, const std::string& out) {
    Setup s(std::move(graphics));
    *firstFrame = seconds([&] { s.redraw(); });
    const int rounds = 3;
    const double t = seconds([&] {
        for (int r = 0; r < rounds; ++r) s.round(r);
    });
    if (!out.empty()) s.image.save(QString::fromStdString(out));
    // Three rounds over 1,000 graphics in 0.06 s are 60,000 microseconds over 3,000, or 20 each.
    // The count is raised to at least 1 so that an empty view does not divide by zero.
    return t * 1e6 / (rounds * double(std::max<std::size_t>(1, s.count())));
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    DefaultsPL::initialize();
    std::string doc, out;
    int shift = 0;
    // The file names come before any flags. Moving argv on by shift puts the last name where the
    // program's name was, a place the library does not read as a flag.
    if (argc > 1 && argv[1][0] != '-') doc = argv[1], shift = 1;
    if (argc > 2 && argv[2][0] != '-') out = argv[2], shift = 2;
    argc -= shift;
    argv += shift;
    if (!doc.empty()) {
        documentGraphics() = fromDocument(doc);
        if (documentGraphics().empty()) DocumentVellix::releaseAllDocuments();
        if (documentGraphics().empty()) std::printf("effect_pane_bench: no effect graphics on the first page of %s\n", doc.c_str());
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    double first = 0;
    if (!documentGraphics().empty()) {
        const double us = microsecondsPerGraphic(documentGraphics(), &first, out);
        std::printf("effect_pane_bench: %zu graphics, first frame %.1f ms with nothing cached\n",
                    documentGraphics().size(), first * 1e3);
        std::printf("effect_pane_bench: %.3f us/graphic\n", us);
        // The references to the graphics are dropped before the documents they came from are
        // released.
        documentGraphics().clear();
        DocumentVellix::releaseAllDocuments();
        return 0;
    }
    double firstSmall = 0, firstLarge = 0;
    const double small = microsecondsPerGraphic(made(1000), &firstSmall, {});
    const double large = microsecondsPerGraphic(made(10000), &firstLarge, out);
    std::printf("effect_pane_bench: first frame %.1f ms (1000) and %.1f ms (10000) with nothing cached\n",
                firstSmall * 1e3, firstLarge * 1e3);
    std::printf("effect_pane_bench: 1000 graphics %.3f us/graphic, 10000 graphics %.3f us/graphic\n", small, large);
    // Near 1 the cost per graphic stays flat: 2.0 microseconds at 1,000 and 2.2 at 10,000 print
    // 1.10.
    std::printf("effect_pane_bench: ratio %.2f\n", large / small);
    std::printf("effect_pane_bench: %.3f us/graphic\n", large);
    return 0;
}
