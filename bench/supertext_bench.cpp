// Draws a page of 10,000 text-effects graphics (every layout, a third with effects) once,
// then redraws it at zoom 1; the last line gives the redraws per second.
// Optional argument: a path the redrawn page is written to as PNG.
#include <QApplication>
#include <QImage>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/DefaultsPL.h"
#include "paths/VXGraphic.h"
#include "platform/graphics/PainterContext.h"

using namespace pellum;

namespace {

constexpr int kTexts = 10000;

std::vector<kit::Ref<VXGraphic>> makeTexts() {
    std::vector<kit::Ref<VXGraphic>> v;
    v.reserve(kTexts);
    auto font = kit::Font::fontWithName("Helvetica", 14);
    const float d = 2, w = 1.5f, angle = 90;
    for (int i = 0; i < kTexts; ++i) {
        auto g = Graphic::newGraphic<VXGraphic>();
        g->deselect();
        g->setFont(font.get());
        g->setBounds({float((i * 37) % 1500), float((i * 53) % 1100), 0, 0});
        g->setStringValue(i % 2 ? "Super" : "Text");
        g->setEffect(i % 5);
        if (i % 5 == 1) {
            g->changeNumberRoseCopies(4);
            g->changeRoseAngle(&angle);
        }
        if (i % 3 == 0) {
            g->changeUseMultiple(true);
            g->changeNumber(3);
            g->changeDeltaX(&d);
            g->changeDeltaY(&d);
            g->changeUseOutline(true);
            g->changeOutWidth(&w);
            g->changeUseShadow(true);
        }
        g->fixUpRects();
        g->getReadyToDisplay();
        v.push_back(g);
    }
    return v;
}

void drawAll(std::vector<kit::Ref<VXGraphic>>& texts, QImage& image) {
    kit::PainterContext ctx(&image, 1.0, true);
    kit::ScopedContext focus(&ctx);
    for (auto& g : texts) g->draw(kit::Rect());
    ctx.end();
}

void BM_Redraw(benchmark::State& state) {
    auto texts = makeTexts();
    QImage image(1600, 1200, QImage::Format_ARGB32_Premultiplied);
    drawAll(texts, image);
    for (auto _ : state) drawAll(texts, image);
}
BENCHMARK(BM_Redraw)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    DefaultsPL::initialize();
    const char* out = argc > 1 && argv[1][0] != '-' ? argv[1] : nullptr;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    auto texts = makeTexts();
    QImage image(1600, 1200, QImage::Format_ARGB32_Premultiplied);
    auto t0 = std::chrono::steady_clock::now();
    drawAll(texts, image);  // the first frame makes the offscreen images
    const double first = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    constexpr int frames = 5;
    t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) drawAll(texts, image);
    const double each = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / frames;
    if (out) image.save(out);
    long renders = 0, pixels = 0;
    for (auto& g : texts) {
        renders += g->cacheRenderCount();
        if (const kit::Bitmap* c = g->cache()) pixels += long(c->pixelsWide()) * c->pixelsHigh();
    }
    std::printf("offscreen images painted %ld times, %ld pixels in them\n", renders, pixels);
    std::printf("%d text-effects graphics: first draw %.0f ms, redraw %.1f ms\n", kTexts, first * 1e3, each * 1e3);
    std::printf("supertext_bench: %.1f fps\n", each > 0 ? 1 / each : 0.0);
    return 0;
}
