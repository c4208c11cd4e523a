// Scrolling a shown page of 10,000 mixed graphics (the redraw benchmark's page): 100 steps
// of 10 lines (a line is 16 points, a third of a wheel notch) down the page and back up
// where it ends, each step shown in the window as the event loop shows it; at zoom 8,
// where the page has no cache, and at zoom 2.
// Usage: scroll_bench [PAGE.json] [OUT.pellum]: another page to scroll; a document of the
// page scrolled, for the program to open.
// Last line: milliseconds per step at zoom 2 (the median of the steps).
#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include "LetterPage.h"
#include "PageSummary.h"
#include "ShownCanvas.h"
#include "app/DocumentPackage.h"
#include "canvas/GraphicViewVellix.h"

namespace {

constexpr int kSteps = 100;
constexpr float kLine = 16, kLinesPerStep = 10;

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    bench::PageArgs args(argc, argv);
    ShownCanvas shown;
    if (!args.page.empty()) {
        shown.loadPage(args.page, "scroll_bench");
    } else {
        shown.manager.disableChanges();
        scatterMixedShapes(10000, 12345, [&shown](pellum::Graphic* g) { shown.canvas->insertGraphic(g); });
        shown.manager.enableChanges();
    }
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.size() > 7 && a.compare(a.size() - 7, 7, ".pellum") == 0) {
            // The graphics on a page of a document's own class.
            auto page = kit::make<pellum::GraphicViewVellix>(shown.canvas->bounds());
            page->mutableGlist() = shown.canvas->glist();
            pellum::DocumentContents doc;
            doc.pages = {page};
            doc.contentRect = {0, 0, 612, 792};
            const pellum::FileResult r = pellum::saveDocumentPackage(a, doc, false);
            std::printf("%s %s\n", r.ok ? "wrote" : "cannot write", a.c_str());
        }
    }
    // Steps at a zoom: the first, then the median, mean and slowest after warming.
    auto scrollAt = [&shown](float zoom, double* first, double* mean, double* slowest) {
        shown.canvas->setZoom(zoom);
        shown.scroll->scrollToPoint({0, shown.canvas->bounds().maxY()});
        shown.window->display();
        float direction = 1;
        const float step = kLine * kLinesPerStep;
        auto scrollOnce = [&] {
            const kit::Point before = shown.scroll->scrollPosition();
            shown.scroll->scrollBy(0, direction * step);
            if (shown.scroll->scrollPosition() == before) {
                // At the end: back the other way.
                direction = -direction;
                shown.scroll->scrollBy(0, direction * step);
            }
            shown.window->displayIfNeeded();
        };
        *first = bench::millisecondsOf(scrollOnce);
        for (int i = 0; i < 5; ++i) scrollOnce();  // warmed
        std::vector<double> ms;
        for (int i = 0; i < kSteps; ++i) ms.push_back(bench::millisecondsOf(scrollOnce));
        *mean = std::accumulate(ms.begin(), ms.end(), 0.0) / double(ms.size());
        *slowest = *std::max_element(ms.begin(), ms.end());
        return bench::median(ms);
    };
    double first = 0, mean = 0, slowest = 0;
    // Above the zoom of "FastZoomAbove" the page has no cache: each step draws graphics.
    const double uncached = scrollAt(8, &first, &mean, &slowest);
    std::printf("zoom 8, no page cache: %.2f ms/step (first %.2f, mean %.2f, slowest %.2f)\n", uncached, first, mean,
                slowest);
    const double cached = scrollAt(2, &first, &mean, &slowest);
    std::printf("zoom 2: %.2f ms/step (first %.2f, mean %.2f, slowest %.2f)\n", cached, first, mean, slowest);
    std::printf("scroll_bench: %.2f ms/step\n", cached);
    return 0;
}
