// Opening and drawing a page: a page of ovals, rounded boxes, lines and texts read from
// the shared benchmark files (or the two pages given, the smaller first) is saved as a
// document; opening that document and rendering its page at zoom 1 into a bitmap is
// timed at 1,000 and 10,000 graphics. A 10-page document of 10,000 graphics is saved and
// opened too. The last line gives the time and the memory per graphic between the two.
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <malloc.h>

#include "PageJson.h"
#include "app/DocumentPackage.h"
#include "canvas/GraphicView.h"
#include "model/Circle.h"
#include "model/Line.h"
#include "model/RoundBox.h"
#include "platform/graphics/PainterContext.h"

namespace {

using Clock = std::chrono::steady_clock;
QTemporaryDir* scratch = nullptr;
std::map<int, std::string> documents;  // saved page document by graphic count
std::map<int, double> secondsPerOpen;  // open + render, by graphic count
std::map<int, double> kibPerDocument;  // memory a whole open document takes

// The heap in use, in KiB.
double heapKiB() { return double(mallinfo2().uordblks) / 1024.0; }

std::string saveDocument(const std::vector<kit::Ref<pellum::GraphicView>>& pages, const std::string& name) {
    pellum::DocumentContents doc;
    doc.pages = pages;
    doc.contentRect = {0, 0, 612, 792};
    std::string path = scratch->filePath(QString::fromStdString(name)).toStdString();
    pellum::FileResult r = pellum::saveDocumentPackage(path, doc, false);
    if (!r.ok) {
        std::fprintf(stderr, "page_bench: cannot save %s: %s\n", path.c_str(), r.error.c_str());
        std::exit(1);
    }
    return path;
}

void renderPage(const pellum::GraphicView& page, QImage& image) {
    image.fill(Qt::white);
    kit::PainterContext ctx(&image, 1.0);
    kit::ScopedContext focus(&ctx);
    const auto& list = page.glist();
    for (auto it = list.rbegin(); it != list.rend(); ++it) (*it)->draw(kit::Rect());
}

void BM_OpenAndRender(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string& path = documents.at(n);
    double seconds = 0;
    int runs = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        pellum::DocumentContents doc;
        pellum::FileResult r = pellum::readDocumentFile(path, doc);
        if (!r.ok) state.SkipWithError(r.error.c_str());
        const auto& page = *doc.pages.front();
        QImage image(int(page.frame().size.width), int(page.frame().size.height), QImage::Format_ARGB32_Premultiplied);
        renderPage(page, image);
        benchmark::DoNotOptimize(image.constBits());
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
        ++runs;
    }
    secondsPerOpen[n] = seconds / runs;
    // The memory an open document holds.
    double before = heapKiB();
    {
        std::vector<pellum::DocumentContents> open(3);
        for (auto& d : open) pellum::readDocumentFile(path, d);
        kibPerDocument[n] = (heapKiB() - before) / 3;
    }
    state.counters["graphics"] = n;
}
BENCHMARK(BM_OpenAndRender)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

std::vector<kit::Ref<pellum::GraphicView>> tenPages;

void BM_SaveTenPages(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(saveDocument(tenPages, "TenPages.pellum"));
}
BENCHMARK(BM_SaveTenPages)->Unit(benchmark::kMillisecond);

void BM_OpenTenPages(benchmark::State& state) {
    const std::string path = saveDocument(tenPages, "TenPagesOpen.pellum");
    for (auto _ : state) {
        pellum::DocumentContents doc;
        if (!pellum::readDocumentFile(path, doc).ok) state.SkipWithError("open failed");
        benchmark::DoNotOptimize(doc.pages.size());
    }
}
BENCHMARK(BM_OpenTenPages)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    scratch = &dir;
    const std::string shared = std::string(PELLUM_SOURCE_DIR) + "/../shared/bench/";
    std::string smallFile = shared + "page-1000-notext.json", bigFile = shared + "page-10000-notext.json";
    if (argc >= 3 && argv[1][0] != '-' && argv[2][0] != '-') {
        smallFile = argv[1];
        bigFile = argv[2];
        for (int i = 3; i <= argc; ++i) argv[i - 2] = argv[i];
        argc -= 2;
    }
    documents[1000] = saveDocument({bench::pageFromJson(smallFile, "page_bench")}, "Page1000.pellum");
    auto big = bench::pageFromJson(bigFile, "page_bench");
    documents[10000] = saveDocument({big}, "Page10000.pellum");
    // Ten pages of 1,000 graphics each: 10,000 graphics in all.
    auto small = bench::pageFromJson(smallFile, "page_bench");
    for (int i = 0; i < 10; ++i) tenPages.push_back(kit::cast<pellum::GraphicView>(kit::deepCopy(small.get())));

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (secondsPerOpen.count(1000) && secondsPerOpen.count(10000)) {
        double us = (secondsPerOpen[10000] - secondsPerOpen[1000]) / 9000.0 * 1e6;
        double kib = (kibPerDocument[10000] - kibPerDocument[1000]) / 9000.0;
        std::printf("page_bench: %.2f us/graphic %.3f KiB/graphic\n", us, kib);
    }
    return 0;
}
