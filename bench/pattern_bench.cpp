// Full redraws at zoom 1 of a page filled with patterns: the first page of the document
// named by the first argument, else 10,000 effect rectangles filled with library patterns.
// A second argument names a PNG file for the last frame. Last line: frames per second of
// the page drawn in bands, as the program redraws a page.
#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FrameTimes.h"
#include "LetterPage.h"
#include "app/DefaultsTB.h"
#include "app/DocumentVellix.h"
#include "app/FileOpening.h"
#include "canvas/GraphicViewVellix.h"
#include "panels/Pattern.h"
#include "paths/MRectangle.h"

namespace {

constexpr int rectangleCount = 10000;
std::string documentPath;

std::vector<kit::Ref<pellum::Graphic>>& graphics() {
    static std::vector<kit::Ref<pellum::Graphic>> all;
    if (!all.empty()) return all;
    pellum::DefaultsTB::sharedInstance();
    pellum::Pattern::registerLibrary();
    if (!documentPath.empty()) {
        if (pellum::DocumentVellix* doc = pellum::FileOpening::openDocument(documentPath, false))
            if (!doc->pageList().empty())
                for (const auto& g : doc->pageList().front()->glist()) all.push_back(g);
        if (all.empty()) std::fprintf(stderr, "%s: no graphics on a first page\n", documentPath.c_str());
        return all;
    }
    // Four patterns of the tiles' kinds, each filling a quarter of the rectangles.
    std::vector<std::string> names;
    for (int k = 0; k < 4; ++k) {
        auto tile = kit::make<pellum::MRectangle>();
        tile->init();
        tile->setBounds({1, 1, float(2 + k), float(2 + k)});
        tile->setDrawRect(tile->bounds());
        tile->changeUseFill(true);
        auto list = kit::Array::array();
        list->addObject(tile);
        float box[4] = {0, 0, float(6 + 2 * k), float(6 + 2 * k)};
        const std::string name = "BenchTile" + std::to_string(k);
        auto p = kit::make<pellum::Pattern>();
        p->initPatternNameBboxTilingTypeXStepYStepAndGraphics(name, box, 1, box[2], box[3], list);
        if (!pellum::Pattern::patternExists(name)) pellum::Pattern::patternHash()[name] = p;
        names.push_back(name);
    }
    unsigned seed = 77;
    auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % unsigned(n));
    };
    for (int i = 0; i < rectangleCount; ++i) {
        auto r = kit::make<pellum::MRectangle>();
        r->init();
        r->setBounds({float(next(580)), float(next(760)), float(6 + next(40)), float(6 + next(40))});
        r->setDrawRect(r->bounds());
        r->setPatternName(names[std::size_t(i) % names.size()]);
        r->deselect();
        all.push_back(r);
    }
    return all;
}

LetterPage& page() {
    static LetterPage page(graphics());
    return page;
}

void BM_RedrawPatternPage(benchmark::State& state) {
    graphics();
    for (auto _ : state) page().drawInBands();
    state.SetItemsProcessed(state.iterations() * int64_t(graphics().size()));
}

void BM_RedrawPatternPageOneThread(benchmark::State& state) {
    graphics();
    for (auto _ : state) page().drawInOneGo();
}

}  // namespace

BENCHMARK(BM_RedrawPatternPageOneThread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawPatternPage)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // What benchmark left: the document and the picture.
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i) rest.push_back(argv[i]);
    if (!rest.empty() && rest[0].size() > 7 && rest[0].rfind(".pellum") == rest[0].size() - 7) documentPath = rest[0];
    const std::string out = rest.size() > 1 ? rest[1] : (documentPath.empty() && !rest.empty() ? rest[0] : "");
    graphics();
    std::printf("first frame, nothing kept: %.1f ms\n", page().firstFrameMs());
    FrameTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (!out.empty()) page().image().save(QString::fromStdString(out));
    std::printf("graphics: %zu\n", graphics().size());
    std::printf("one thread: %.1f fps\n", reporter.fpsOf("BM_RedrawPatternPageOneThread"));
    std::printf("pattern_bench: %.1f fps\n", reporter.fpsOf("BM_RedrawPatternPage"));
    return 0;
}
