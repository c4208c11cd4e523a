// Draws 1,000 effect shapes on a screen image with the offscreen images and without them,
// and prints both times and their ratio; then one text graphic whose copies and neon
// strokes are as many as its drawing cost allows, once.
#include <QApplication>
#include <QImage>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/DefaultsPL.h"
#include "paths/MCircle.h"
#include "paths/MRectangle.h"
#include "paths/MRoundBox.h"
#include "paths/VXGraphic.h"
#include "platform/graphics/PainterContext.h"

using namespace pellum;

namespace {

// Measures drawing by building graphics outside the clock and timing only the painting.
// makeShapes() builds the list with caching on or off, and drawAll() paints it into a QImage
// through a PainterContext that is the focused context for the duration. The registered benchmarks
// and secondsPerFrame() both go through this pair, so the library's figures and the printed ratio
// cover the same work. The text case stands apart: textAtTheBound() builds one graphic and
// secondsAtTheBound() times a single draw of it.
constexpr int kShapes = 1000;

std::vector<kit::Ref<MetaGraphic>> makeShapes(bool cacheable) {
    std::vector<kit::Ref<MetaGraphic>> v;
    v.reserve(kShapes);
    const float dx = 3, dy = -2, w = 2;
    for (int i = 0; i < kShapes; ++i) {
        kit::Ref<MetaGraphic> g;
        switch (i % 3) {
        case 0: g = Graphic::newGraphic<MCircle>(); break;
        case 1: g = Graphic::newGraphic<MRectangle>(); break;
        default: g = Graphic::newGraphic<MRoundBox>(); break;
        }
        g->deselect();
        // The multipliers scatter the shapes but keep each 60 x 40 rectangle inside the 1000 x 800
        // image before rotation and effects: x runs from 20 to at most 919 and y from 20 to at
        // most 719. Shape 25 lands at x = 20 + 925 % 900 = 45 and y = 20 + 1325 % 700 = 645.
        g->setDrawRect({float(20 + (i * 37) % 900), float(20 + (i * 53) % 700), 60, 40});
        g->changeUseMultiple(true);
        g->changeDeltaX(&dx);
        g->changeDeltaY(&dy);
        g->changeUseFill(true);
        g->changeUseShadow(true);
        g->changeUseNeon(true);
        g->changeOutWidth(&w);
        g->setRotation(float(i % 90));
        g->setCacheable(cacheable);
        g->getReadyToDisplay();
        v.push_back(g);
    }
    return v;
}

void drawAll(std::vector<kit::Ref<MetaGraphic>>& shapes, QImage& image) {
    kit::PainterContext ctx(&image, 1.0, true);
    // draw() is given no context, so this focus is what directs the shapes to ctx; it has to be in
    // place before the loop.
    kit::ScopedContext focus(&ctx);
    for (auto& g : shapes) g->draw(kit::Rect());
    ctx.end();
}

double secondsPerFrame(bool cacheable, int frames) {
    auto shapes = makeShapes(cacheable);
    QImage image(1000, 800, QImage::Format_ARGB32_Premultiplied);
    drawAll(shapes, image);  // the first frame makes the images
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) drawAll(shapes, image);
    // The mean over the timed frames, so frames must be above zero. Opening and ending the painter
    // context is part of each frame.
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / frames;
}

void BM_DrawCached(benchmark::State& state) {
    auto shapes = makeShapes(true);
    QImage image(1000, 800, QImage::Format_ARGB32_Premultiplied);
    drawAll(shapes, image);
    for (auto _ : state) drawAll(shapes, image);
}
BENCHMARK(BM_DrawCached)->Unit(benchmark::kMillisecond);

void BM_DrawUncached(benchmark::State& state) {
    auto shapes = makeShapes(false);
    QImage image(1000, 800, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) drawAll(shapes, image);
}
BENCHMARK(BM_DrawUncached)->Unit(benchmark::kMillisecond);

// A text graphic with copies and neon strokes up to the drawing cost bound.
kit::Ref<VXGraphic> textAtTheBound() {
    auto g = Graphic::newGraphic<VXGraphic>();
    auto f = kit::Font::fontWithName("Helvetica", 24);
    g->setFont(f.get());
    g->setBounds({20, 20, 0, 0});
    g->setStringValue("Bounded drawing");
    g->deselect();
    g->changeUseOutline(true);
    g->changeUseNeon(true);
    g->changeUseMultiple(true);
    g->changeNumFillSteps(1);
    // This count and the next are requests; main() reads the counts back from the graphic for its
    // report instead of repeating these numbers.
    g->changeOutlineNeonNumber(1000);
    g->changeNumber(1000000);
    g->setCacheable(false);
    g->getReadyToDisplay();
    return g;
}

double secondsAtTheBound() {
    auto g = textAtTheBound();
    QImage image(600, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    auto t0 = std::chrono::steady_clock::now();
    kit::PainterContext ctx(&image, 1.0, true);
    {
        kit::ScopedContext focus(&ctx);
        g->draw(kit::Rect());
    }
    // Ending the context comes before the clock is read, so work the painter finishes at the end
    // is counted too.
    ctx.end();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_DrawTextAtTheCostBound(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(secondsAtTheBound());
}
// One iteration is fixed because the library would otherwise choose the count itself, repeating a
// draw that is costly by design.
BENCHMARK(BM_DrawTextAtTheCostBound)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    // The last argument 0 keeps a platform already set in the environment. Qt reads the variable
    // when the application object is built, so this must come first.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    DefaultsPL::initialize();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double cached = secondsPerFrame(true, 5), direct = secondsPerFrame(false, 5);
    std::printf("1000 effect shapes: with cache %.2f ms, without cache %.2f ms\n", cached * 1e3, direct * 1e3);
    // Above 1 the cache pays off: 4 ms cached against 20 ms direct prints 5.00. A cached time of
    // zero prints 0.00 instead of dividing by it.
    std::printf("effects_bench: ratio %.2f\n", cached > 0 ? direct / cached : 0.0);
    {
        // This graphic is built just to read its counts; secondsAtTheBound() builds its own and
        // leaves that out of its time.
        auto g = textAtTheBound();
        std::printf("text at the drawing cost bound (%d copies x %d neon strokes x %lld path elements): %.0f ms\n",
                    g->number(), g->outlineNeonNumber(), static_cast<long long>(g->pathElementCount()),
                    secondsAtTheBound() * 1e3);
    }
    return 0;
}
