// Opening and drawing a page: a page of ovals, rounded boxes and lines read from the
// shared benchmark files is saved as a document; opening that document and rendering its
// page at zoom 1 into a bitmap is timed at 1,000 and 10,000 graphics. A 10-page document
// of 10,000 graphics is saved and opened too. The last line gives the time and the memory
// per graphic between the two sizes.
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

kit::Ref<kit::Color> rgb(const QJsonValue& v) {
    QJsonArray a = v.toArray();
    return kit::Color::colorWithCalibratedRGB(float(a.at(0).toDouble() / 255), float(a.at(1).toDouble() / 255),
                                              float(a.at(2).toDouble() / 255));
}

kit::Ref<pellum::GraphicView> pageFromJson(const std::string& file) {
    QFile f(QString::fromStdString(file));
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "page_bench: cannot read %s\n", file.c_str());
        std::exit(1);
    }
    QJsonObject root = QJsonDocument::fromJson(f.readAll()).object();
    QJsonArray size = root.value("page").toArray();
    auto page = kit::make<pellum::GraphicView>(
        kit::Rect(0, 0, float(size.at(0).toDouble(612)), float(size.at(1).toDouble(792))));
    const float radius = 25;
    for (const QJsonValue& item : root.value("graphics").toArray()) {
        QJsonObject o = item.toObject();
        const QString kind = o.value("kind").toString();
        kit::Ref<pellum::Graphic> g;
        if (kind == "oval") g = pellum::Graphic::newGraphic<pellum::Circle>();
        else if (kind == "roundbox") {
            auto box = pellum::Graphic::newGraphic<pellum::RoundBox>();
            box->setRadius(&radius);
            g = box;
        } else if (kind == "line") g = pellum::Graphic::newGraphic<pellum::Line>();
        else continue;
        g->setBounds({float(o.value("x").toDouble()), float(o.value("y").toDouble()), float(o.value("w").toDouble()),
                      float(o.value("h").toDouble())});
        float width = float(o.value("linewidth").toDouble(1));
        g->setLineWidth(&width);
        g->changeBorderColor(rgb(o.value("line")).get());
        g->setFramed(true);
        if (kind != "line") {
            g->setFillColor(rgb(o.value("fill")).get());
            g->setFill(2);
        }
        g->deselect();
        page->mutableGlist().push_front(g);  // the file lists back to front
    }
    return page;
}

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
    documents[1000] = saveDocument({pageFromJson(shared + "page-1000-notext.json")}, "Page1000.pellum");
    auto big = pageFromJson(shared + "page-10000-notext.json");
    documents[10000] = saveDocument({big}, "Page10000.pellum");
    // Ten pages of 1,000 graphics each: 10,000 graphics in all.
    auto small = pageFromJson(shared + "page-1000-notext.json");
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
