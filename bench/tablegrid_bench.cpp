// The page of a web document redrawn with and without the layout table's grid: the first
// page of a document, else a page of 10,000 mixed graphics, at zoom 1. Each frame renders
// the whole page into the cache and flushes the window.
// Usage: tablegrid_bench [DOC.pellum] [OUT.png]: the document to draw, a picture of the
// page with its grid.
// Last line: tablegrid_bench: <x> fps, the warm frame rate with the grid.
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "LetterPage.h"
#include "PageSummary.h"
#include "app/AppVellix.h"
#include "app/DefaultsTB.h"
#include "app/DocumentVellix.h"
#include "canvas/GraphicViewTamberDesign.h"
#include "export/ExportStartup.h"
#include "platform/graphics/CoverageCache.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication qt(argc, argv);
    std::string docFile, picture;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.size() > 4 && a.compare(a.size() - 4, 4, ".png") == 0) picture = a;
        else docFile = a;
    }
    pellum::DefaultsTB::sharedInstance();
    kit::Ref<pellum::AppVellix> app = kit::make<pellum::AppVellix>();
    kit::Ref<kit::Object> exportModule = pellum::registerExport();
    kit::Ref<pellum::DocumentVellix> doc =
        docFile.empty() ? pellum::DocumentVellix::newDocument() : pellum::DocumentVellix::newFromFile(docFile);
    if (!doc || !doc->canvas()) {
        std::fprintf(stderr, "tablegrid_bench: cannot open %s\n", docFile.c_str());
        return 1;
    }
    doc->goToPage(1);
    pellum::GraphicViewTamberDesign* canvas = doc->canvas();
    if (docFile.empty()) {
        doc->ChangeManager::disableChanges();
        scatterMixedShapes(10000, 12345, [canvas](pellum::Graphic* g) { canvas->insertGraphic(g); });
        doc->ChangeManager::enableChanges();
    }
    canvas->setZoom(1);
    doc->setIsHTML(true);
    auto frame = [canvas] {
        canvas->cache(canvas->bounds());
        canvas->flushWindow();
    };
    auto forget = [canvas] {
        for (const auto& g : canvas->glist()) g->freeCache();
    };
    doc->setShowTables(false);
    const bench::ZoomFigures plain = bench::measureZoom(frame, forget);
    doc->setShowTables(true);
    const bench::ZoomFigures grid = bench::measureZoom(frame, forget);
    if (!picture.empty()) {
        frame();
        canvas->cacheImage().save(QString::fromStdString(picture));
    }
    std::printf("graphics: %zu\n", canvas->glist().size());
    std::printf("without grid: %.1f fps, first %.1f ms\n", plain.fps, plain.firstMs);
    std::printf("with grid: %.1f fps, first %.1f ms\n", grid.fps, grid.firstMs);
    doc->closeWindowNow();
    doc = nullptr;
    exportModule = nullptr;
    std::printf("tablegrid_bench: %.1f fps\n", grid.fps);
    return 0;
}
