// Redrawing a page whose quarter of graphics are rich texts (the shared page of 10,000
// graphics, or the page given), each frame the whole page at zoom 1 into a bitmap; and
// RTF reading and writing of the page's texts. Last line: frames per second, the page
// drawn in bands on worker threads as the program redraws it, warm and first with nothing
// kept, at zoom 1 and 2; a line before it, the same at 25% and 135%.
// Usage: richtext_bench [PAGE.json] [OUT.png]
#include <QGuiApplication>
#include <QImage>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "LetterPage.h"
#include "PageJson.h"
#include "PageSummary.h"
#include "canvas/BandedDrawing.h"
#include "platform/appkit/RTFReader.h"
#include "platform/appkit/RTFWriter.h"
#include "platform/graphics/PainterContext.h"

namespace {

using Clock = std::chrono::steady_clock;
kit::Ref<pellum::GraphicView> thePage;
std::vector<std::string> texts;  // the RTF of the page's texts
double framesPerSecond = 0, framesPerSecondInBands = 0;

void render(QImage& image) {
    image.fill(Qt::white);
    kit::PainterContext ctx(&image, 1.0);
    kit::ScopedContext focus(&ctx);
    const auto& list = thePage->glist();
    for (auto it = list.rbegin(); it != list.rend(); ++it) (*it)->draw(kit::Rect());
}

void BM_RedrawPage(benchmark::State& state) {
    QImage image(612, 792, QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < 3; ++i) render(image);  // the first frame lays the texts out; warmed
    double seconds = 0;
    int frames = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        render(image);
        benchmark::DoNotOptimize(image.constBits());
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
        ++frames;
    }
    framesPerSecond = frames / seconds;
    state.counters["fps"] = framesPerSecond;
}
BENCHMARK(BM_RedrawPage)->Unit(benchmark::kMillisecond);

// The page as the program redraws it: in bands of rows on worker threads.
void renderInBands(QImage& image, const std::vector<pellum::Graphic*>& list) {
    image.fill(Qt::white);
    if (!pellum::drawGraphicsInBands(image, 1, list, kit::Rect(0, 0, 612, 792))) render(image);
}

void BM_RedrawPageInBands(benchmark::State& state) {
    QImage image(612, 792, QImage::Format_ARGB32_Premultiplied);
    std::vector<pellum::Graphic*> list;
    const auto& glist = thePage->glist();
    for (auto it = glist.rbegin(); it != glist.rend(); ++it) list.push_back(it->get());
    for (int i = 0; i < 3; ++i) renderInBands(image, list);  // warmed
    double seconds = 0;
    int frames = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        renderInBands(image, list);
        benchmark::DoNotOptimize(image.constBits());
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
        ++frames;
    }
    framesPerSecondInBands = frames / seconds;
    state.counters["fps"] = framesPerSecondInBands;
}
BENCHMARK(BM_RedrawPageInBands)->Unit(benchmark::kMillisecond);

std::size_t totalBytes() {
    std::size_t n = 0;
    for (const auto& t : texts) n += t.size();
    return n;
}

void BM_ReadRTF(benchmark::State& state) {
    for (auto _ : state)
        for (const auto& t : texts) benchmark::DoNotOptimize(kit::RTFReader::read(t));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(totalBytes()));
}
BENCHMARK(BM_ReadRTF)->Unit(benchmark::kMillisecond);

void BM_WriteRTF(benchmark::State& state) {
    std::vector<kit::TextStorage> storages;
    for (const auto& t : texts) storages.push_back(kit::RTFReader::read(t));
    for (auto _ : state)
        for (const auto& s : storages) benchmark::DoNotOptimize(kit::RTFWriter::write(s));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(totalBytes()));
}
BENCHMARK(BM_WriteRTF)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    bench::PageArgs args(argc, argv);
    const std::string file =
        args.page.empty() ? std::string(PELLUM_SOURCE_DIR) + "/../shared/bench/page-10000.json" : args.page;
    const std::string out = args.picture;
    thePage = bench::pageFromJson(file, "richtext_bench");
    for (const auto& g : thePage->glist())
        if (auto* t = kit::cast<pellum::TextGraphic>(g.get()); t && t->richTextData()) texts.push_back(*t->richTextData());

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!out.empty()) {
        QImage image(612, 792, QImage::Format_ARGB32_Premultiplied);
        render(image);
        image.save(QString::fromStdString(out));
    }
    std::printf("one thread: %.1f fps\n", framesPerSecond);
    std::printf("zoom 1 in bands (benchmark): %.1f fps\n", framesPerSecondInBands);
    LetterPage page(LetterPage::backToFront(thePage->glist()));
    page.setPageSize(thePage->bounds().size);
    auto atZoom = [&page](float zoom) {
        page.setZoom(zoom);
        return bench::measureZoom([&page] { page.drawInBands(); }, [&page] { page.forget(); });
    };
    const bench::ZoomFigures one = atZoom(1), two = atZoom(2);
    bench::printOtherZooms(atZoom);
    bench::printSummary("richtext_bench", one, two);
    return 0;
}
