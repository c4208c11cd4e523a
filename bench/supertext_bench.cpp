// Draws a page of 10,000 text-effects graphics (every layout, a third with effects) once,
// then redraws it.
// Usage: supertext_bench [PAGE.json] [OUT.png]: another page to draw, a picture of the page.
// Last line: the page drawn as the program redraws a page, warm and first with nothing
// kept (the texts' own images made again), at zoom 1 and 2; a line before it, the same at
// 25% and 135%.
#include <QApplication>
#include <QImage>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "LetterPage.h"
#include "PageJson.h"
#include "PageSummary.h"
#include "app/DefaultsPL.h"
#include "paths/VXGraphic.h"
#include "platform/graphics/PainterContext.h"

using namespace pellum;

namespace {

// Builds a fixed set of text graphics, draws them whole on one thread into a bitmap, then draws
// them again in bands through a LetterPage. The registered benchmark and the hand-timed part of
// main each make a set of their own, so drawing in one leaves nothing cached in the graphics of
// the other. main keeps its set for the banded figures too, unless a page was read from a file.
constexpr int kTexts = 10000;

// The layout depends on the index alone, so each call gives an equal page. Origins come from two
// remainders that repeat together only after 16,500 steps, so no two of the 10,000 texts start at
// the same point: text 100 is at (700, 900). Text 6 gets both special branches, as 6 % 5 is 1 and
// 6 % 3 is 0.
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
        // Bounds were given with zero size, so the rects are fixed up only once font, string and
        // effects are set.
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
    // Drawn once outside the loop, so the timed frames leave out the first draw.
    drawAll(texts, image);
    for (auto _ : state) drawAll(texts, image);
}
BENCHMARK(BM_Redraw)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    DefaultsPL::initialize();
    // The page arguments are read before benchmark::Initialize, which takes its own flags out of
    // argv.
    bench::PageArgs args(argc, argv);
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
    // The mean of the five redraws in seconds: 0.25 s in all gives 0.05, printed as 50.0 ms.
    const double each = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / frames;
    // Totals taken after six draws of the same set. A text with no cache adds nothing to the kept
    // pixels.
    long renders = 0, pixels = 0, kept = 0;
    for (auto& g : texts) {
        renders += g->cacheRenderCount();
        pixels += long(g->cacheSide().width) * long(g->cacheSide().height);
        if (const kit::Bitmap* c = g->cache()) kept += long(c->pixelsWide()) * c->pixelsHigh();
    }
    std::printf("offscreen images painted %ld times, %ld pixels in them, %ld kept\n", renders, pixels, kept);
    std::printf("%d text-effects graphics, one thread: first draw %.0f ms, redraw %.1f ms\n", kTexts, first * 1e3,
                each * 1e3);

    kit::Ref<GraphicView> filePage = args.page.empty() ? nullptr : bench::pageFromJson(args.page, "supertext_bench");
    LetterPage page = filePage ? LetterPage(LetterPage::backToFront(filePage->glist())) : LetterPage(texts);
    // The made texts start as far out as 1499 by 1099, so their page gets the size of the bitmap
    // above.
    if (!filePage) page.setPageSize({1600, 1200});
    // Saved before atZoom first changes the page's zoom.
    if (!args.picture.empty()) {
        page.drawInBands();
        page.image().save(QString::fromStdString(args.picture));
    }
    auto atZoom = [&page](float zoom) {
        page.setZoom(zoom);
        return bench::measureZoom([&page] { page.drawInBands(); }, [&page] { page.forget(); });
    };
    const bench::ZoomFigures one = atZoom(1), two = atZoom(2);
    bench::printOtherZooms(atZoom);
    bench::printSummary("supertext_bench", one, two);
    return 0;
}
