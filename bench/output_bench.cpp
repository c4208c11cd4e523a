// Output of a mixed page: its EPS with the embedded graphics block is made and timed, and
// our LZW codec is timed against the compress program on the page's archive. Given a
// folder, it leaves page.eps and page.png (the painter's picture at 72 dpi) there and
// tells how many graphics the block gives back. The last line gives our codec's speed
// over compress's.
#include <QGuiApplication>
#include <QImage>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "canvas/EmbeddedGraphics.h"
#include "canvas/GraphicViewVellix.h"
#include "platform/foundation/Archiver.h"
#include "platform/foundation/FileAccess.h"
#include "platform/foundation/LZW.h"
#include "platform/foundation/Task.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/PainterContext.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace pellum;

// Every plain graphic class the registry knows, many times over, some turned and flipped.
kit::Ref<GraphicViewVellix> mixedPage() {
    auto page = kit::make<GraphicViewVellix>(kit::Rect(0, 0, 612, 792));
    int n = 0;
    for (int row = 0; row < 20; ++row)
        for (const char* name : {"Rectangle", "Circle", "RoundBox", "Line", "Curve", "Curve2", "CurveUp",
                                 "StraightLine", "BoxGraphic", "TextGraphic"}) {
            const kit::Class* c = kit::Class::named(name);
            if (!c || !c->canCreate()) continue;
            kit::Ref<Graphic> g(kit::cast<Graphic>(c->create()));
            if (!g) continue;
            g->init();
            g->setBounds({float(20 + (n % 10) * 55), float(20 + row * 37), 40, 28});
            if (n % 3 == 0) g->setRotation(float(n % 90));
            if (n % 4 == 0) g->setFill(1);
            g->deselect();
            page->insertGraphic(g.get());
            ++n;
        }
    return page;
}

kit::Ref<GraphicViewVellix> page;
kit::Bytes archive;

void BM_PageEPSWithBlock(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(page->dataForPS());
}
BENCHMARK(BM_PageEPSWithBlock)->Unit(benchmark::kMillisecond);

void BM_OurLZW(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(kit::lzwCompress(archive));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(archive.size()));
}
BENCHMARK(BM_OurLZW)->Unit(benchmark::kMillisecond);

double seconds(const std::function<void()>& f, int runs) {
    auto t0 = Clock::now();
    for (int i = 0; i < runs; ++i) f();
    return std::chrono::duration<double>(Clock::now() - t0).count() / runs;
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::string folder;
    std::vector<char*> args = {argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] != '-' && folder.empty()) folder = argv[i];
        else args.push_back(argv[i]);
    }
    kit::UserDefaults::standardUserDefaults().setBoolForKey(true, "EmbedPellumObjectsInEPS");
    page = mixedPage();
    GraphicView::writePellumListToDataForView(page->glist(), archive, page.get());
    int bargc = int(args.size());
    benchmark::Initialize(&bargc, args.data());
    benchmark::RunSpecifiedBenchmarks();

    if (!folder.empty()) {
        kit::Bytes eps = page->dataForPS();
        kit::writeFileAtomically(folder + "/page.eps", eps);
        QImage img(612, 792, QImage::Format_RGB32);
        img.fill(Qt::white);
        {
            kit::PainterContext ctx(&img);
            page->drawPageInto(&ctx, page->bounds(), false);
            ctx.end();
        }
        img.save(QString::fromStdString(folder + "/page.png"));
        kit::Bytes back;
        std::size_t got = 0;
        if (decodeEmbedded(eps, &back)) {
            try {
                kit::Unarchiver coder(back);
                got = GraphicView::coreRead(coder).size();
            } catch (const std::exception& e) {
                std::fprintf(stderr, "the block's archive could not be read: %s\n", e.what());
            }
        }
        std::printf("reimport: %zu/%zu graphics\n", got, page->glist().size());
    }

    // Ours in memory against the compress program on the same bytes.
    const double ours = seconds([] { benchmark::DoNotOptimize(kit::lzwCompress(archive)); }, 20);
    double theirs = 0;
    if (!kit::Task::findProgram("compress").empty()) {
        theirs = seconds(
            [] {
                kit::Task t("compress", {"-c"});
                t.setStandardInput(std::string(archive.begin(), archive.end()));
                t.run();
            },
            20);
    }
    std::printf("archive %zu bytes, ours %.3f ms, compress %.3f ms\n", archive.size(), ours * 1e3, theirs * 1e3);
    std::printf("output_bench: ratio %.2f\n", theirs > 0 && ours > 0 ? theirs / ours : 0.0);
    return 0;
}
