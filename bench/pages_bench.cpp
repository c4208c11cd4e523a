// Page switches in a document window between two pages of 10,000 mixed graphics (each
// switch shows the other page whole), and the thumbnails of a 100-page document as the
// page-order panel makes them. Last line: the switches per second.
#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "FrameTimes.h"
#include "LetterPage.h"
#include "app/AppVellix.h"
#include "app/DefaultsTB.h"
#include "app/DocumentVellix.h"
#include "app/PageOrder.h"
#include "canvas/ChangeManager.h"

namespace {

// Times page switches in a two-page document and the making of thumbnails for a 100-page one.
// documents() builds both on first use, before the timed loops, and the benchmarks share them;
// fill puts the shapes in without drawing and leaves them deselected. main must free them while
// the QApplication still exists.
void fill(pellum::GraphicViewTamberDesign* page, int count, unsigned seed) {
    scatterMixedShapes(count, seed, [page](pellum::Graphic* g) {
        page->insertGraphicNoDraw(g);
        g->deselect();
    });
}

struct Documents {
    kit::Ref<pellum::AppVellix> app;
    kit::Ref<pellum::DocumentVellix> twoPages, hundredPages;
    Documents() {
        pellum::DefaultsTB::sharedInstance();
        // Makes the application object only if there is none yet; app then keeps it for the life
        // of the documents.
        if (!pellum::AppVellix::shared()) app = kit::make<pellum::AppVellix>();
        twoPages = pellum::DocumentVellix::newDocument();
        // A new document already has one page, so adding 1 gives two, and adding 99 below gives a
        // hundred.
        twoPages->addPages(1);
        fill(twoPages->pageList()[0].get(), 10000, 12345);
        fill(twoPages->pageList()[1].get(), 10000, 54321);
        // Shows page 1, where BM_Switch begins its count, so its first step goes to page 2.
        twoPages->goToPage(1);
        hundredPages = pellum::DocumentVellix::newDocument();
        hundredPages->addPages(99);
        // Seeds 777 to 876: each page differs from the next, yet every run gets the same pages.
        for (int i = 0; i < 100; ++i) fill(hundredPages->pageList()[std::size_t(i)].get(), 50, 777u + unsigned(i));
    }
    ~Documents() {
        twoPages->closeWindowNow();
        hundredPages->closeWindowNow();
    }
};

// Built late because documents with windows need the QApplication, which does not exist yet when
// globals are initialized.
std::unique_ptr<Documents> theDocuments;

Documents& documents() {
    if (!theDocuments) theDocuments = std::make_unique<Documents>();
    return *theDocuments;
}

void BM_Switch(benchmark::State& state) {
    pellum::DocumentVellix* d = documents().twoPages.get();
    int n = 1;
    for (auto _ : state) {
        // Alternates between 2 and 1: 3 - 1 is 2, 3 - 2 is 1.
        n = 3 - n;
        d->goToPage(n);
    }
    state.SetLabel("two 10,000-graphic pages");
}

void BM_Thumbnails(benchmark::State& state) {
    pellum::DocumentVellix* d = documents().hundredPages.get();
    for (auto _ : state) {
        pellum::PageOrder::shared()->prepareMatrixFromList(d->pageList());
        // Freed within the round, so the next one starts without these images; the time covers
        // making and freeing.
        pellum::PageOrder::shared()->freeImagesInMatrix();
    }
    state.SetLabel("100 pages");
}

}  // namespace

BENCHMARK(BM_Switch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Thumbnails)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    FrameTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Closes the windows now; left to the global's own destruction, this would happen after app is
    // gone.
    theDocuments.reset();
    pellum::DocumentVellix::releaseAllDocuments();
    for (const auto& [name, ms] : reporter.msPerFrame()) std::printf("%s: %.3f ms/frame\n", name.c_str(), ms);
    std::printf("pages_bench: %.1f fps\n", reporter.fpsOf("BM_Switch"));
    return 0;
}
