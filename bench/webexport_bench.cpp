// The web export of a whole document, one file per page with the picture contents:
//   webexport_bench [DOC.pellum] [OUTDIR]
// DOC, or a made document of 100 pages of 20 mixed graphics, into OUTDIR or a new scratch
// folder. The first run starts with nothing cached. Prints the time of each phase; last
// line: the seconds of the per-page export.
#include <QApplication>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "LetterPage.h"
#include "app/AppVellix.h"
#include "app/DefaultsTB.h"
#include "app/DocumentVellix.h"
#include "export/WebExport.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/Opener.h"

namespace {

double since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

std::size_t filesIn(const std::string& folder) {
    std::size_t n = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
        n += e.is_regular_file();
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication qapp(argc, argv);
    pellum::DefaultsTB::sharedInstance();
    kit::Ref<pellum::AppVellix> app;
    if (!pellum::AppVellix::shared()) app = kit::make<pellum::AppVellix>();
    // Nothing is shown or opened: alerts are printed, the result is not opened.
    kit::setAlertHook([](const kit::AlertRequest& r) {
        std::printf("alert: %s\n", r.message.c_str());
        return int(kit::AlertDefaultReturn);
    });
    kit::setOpenerHook([](const std::vector<std::string>&) { return true; });

    auto t0 = std::chrono::steady_clock::now();
    kit::Ref<pellum::DocumentVellix> doc;
    if (argc > 1 && argv[1][0]) {
        doc = pellum::DocumentVellix::newFromFile(argv[1]);
        if (!doc) {
            std::fprintf(stderr, "webexport_bench: cannot read %s\n", argv[1]);
            return 1;
        }
    } else {
        doc = pellum::DocumentVellix::newDocument();
        std::string name = "Bench Site.pellum", where = "/tmp";
        doc->setNameAndDirectory(&name, &where);
        doc->addPages(99);
        for (int i = 0; i < 100; ++i) {
            auto* page = doc->pageList()[std::size_t(i)].get();
            scatterMixedShapes(20, 4242u + unsigned(i),
                               [page](pellum::Graphic* g) { page->insertGraphicNoDraw(g); });
        }
    }
    std::printf("document: %d pages in %.3f s\n", doc->numberPages(), since(t0));

    QTemporaryDir scratch;
    std::string out = argc > 2 ? argv[2] : scratch.path().toStdString();
    const std::string perPage = out + "/pages", oneFile = out + "/one";

    app->setIsExportingHTML(true);
    doc->startHTMLProduction();
    t0 = std::chrono::steady_clock::now();
    bool ok = pellum::htmlOnMultiPages(*doc, doc->pageHtmlManager(), perPage, false, false, false);
    const double pages = since(t0);
    std::printf("one file per page (first, nothing cached): %.3f s, %zu files\n", pages,
                ok ? filesIn(perPage) : 0);

    t0 = std::chrono::steady_clock::now();
    bool again =
        pellum::htmlOnMultiPages(*doc, doc->pageHtmlManager(), perPage, false, false, false);
    std::printf("one file per page again, same folder: %.3f s\n", since(t0));

    t0 = std::chrono::steady_clock::now();
    bool one = pellum::htmlOnAPage(*doc, doc->pageHtmlManager(), oneFile, false, false);
    std::printf("all pages in one file: %.3f s\n", since(t0));
    app->setIsExportingHTML(false);

    doc->closeWindowNow();
    if (!ok || !again || !one) {
        std::fprintf(stderr, "webexport_bench: the export failed\n");
        return 1;
    }
    std::printf("webexport_bench: %.3f s\n", pages);
    return 0;
}
