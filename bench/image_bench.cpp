// Redraw of a shown page of 10,000 graphics in 1,000 groups, 200 of them pictures, at
// zoom 1 through the page cache, and the first Ghostscript rendering of an EPS picture.
// Usage: image_bench [PAGE.json] [OUT.png]: another page to draw, a picture of the page.
// Last line: the grouped page, warm and first with nothing kept (groups and pictures
// cached again), at zoom 1 and 2; a line before it, the same at 25% and 135%.
#include <QApplication>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "FrameTimes.h"
#include "ShownCanvas.h"
#include "canvas/ChangeManager.h"
#include "canvas/GraphicViewTamberDesign.h"
#include "canvas/TiledScrollView.h"
#include "model/Circle.h"
#include "model/Group.h"
#include "model/Image.h"
#include "model/Rectangle.h"
#include "platform/appkit/Window.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/EPSImageRep.h"

namespace {

// Times redraws of a canvas page of grouped graphics, with group caches kept and with them dropped
// before each frame. The page is built on first use by page(), either from a named file or from a
// seeded generator, and the benchmarks and the zoom measurements in main() then share it. main()
// must therefore set pageFile before anything calls page(). The EPS rendering is timed separately
// and first, and does not touch the page.
constexpr int groupCount = 1000, perGroup = 10, pictureCount = 200;

// The bounding box is 200 x 150, the same size main() asks renderAt() for, so the drawing is
// rendered at one pixel per point.
const char* kEPS =
    "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 200 150\n%%EndComments\n"
    "0.2 0.4 0.8 setrgbcolor 0 0 200 150 rectfill 1 0.8 0 setrgbcolor 100 75 60 0 360 arc fill\n"
    "0 setgray 4 setlinewidth 20 20 moveto 180 130 lineto stroke\n";

kit::Ref<kit::Image> smallPicture() {
    QImage img(24, 16, QImage::Format_RGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x) img.setPixel(x, y, qRgb(x * 10, y * 15, 128));
    kit::Ref<kit::Image> picture = kit::make<kit::Image>();
    picture->addRepresentation(kit::make<kit::BitmapImageRep>(kit::make<kit::Bitmap>(img)));
    return picture;
}

std::string pageFile;  // the page to draw in place of the grouped page, when named

// A canvas filled in its constructor. A named page file replaces the generated page entirely, and
// that return comes before changes are disabled, so the disable and enable calls stay paired.
struct Page : ShownCanvas {
    Page() {
        if (!pageFile.empty()) {
            loadPage(pageFile, "image_bench");
            return;
        }
        unsigned seed = 4242;
        auto next = [&seed](int n) {
            // A linear congruential generator that relies on unsigned wraparound. The result comes
            // from the upper bits because the low ones repeat after short periods. next(n) gives 0
            // to n - 1, so n must be positive. The fixed seed keeps the page the same from run to
            // run, but one more or one fewer call shifts the values that follow.
            seed = seed * 1103515245u + 12345u;
            return int((seed >> 16) % unsigned(n));
        };
        kit::Ref<kit::Image> picture = smallPicture();
        int pictures = 0;
        // Changes stay disabled across the whole build and are enabled again after the last
        // insertion, so filling the page is not handled as a series of edits.
        manager.disableChanges();
        for (int gi = 0; gi < groupCount; ++gi) {
            const float ox = float(next(560)), oy = float(next(740));
            std::vector<kit::Ref<pellum::Graphic>> members;
            kit::Rect box;
            for (int m = 0; m < perGroup; ++m) {
                kit::Ref<pellum::Graphic> g;
                // 1000 / 200 = 5, so the first member of groups 0, 5, 10 up to 995 is a picture,
                // which makes exactly 200. pictureCount must not exceed groupCount, or the
                // quotient is 0 and the remainder is undefined.
                if (m == 0 && pictures < pictureCount && gi % (groupCount / pictureCount) == 0) {
                    auto image = kit::make<pellum::Image>();
                    image->initWithImage(picture.get());
                    g = image;
                    ++pictures;
                } else if (m % 2) {
                    g = pellum::Graphic::newGraphic<pellum::Rectangle>();
                } else {
                    g = pellum::Graphic::newGraphic<pellum::Circle>();
                }
                // Members spread at most 29 from the group's origin and measure at most 23 x 19,
                // so the furthest edges are 559 + 29 + 23 = 611 across and 739 + 29 + 19 = 787
                // along the other axis.
                g->setBounds(kit::Rect(ox + float(next(30)), oy + float(next(30)), float(4 + next(20)), float(4 + next(16))));
                if (m % 3 == 0) g->setFill(1);
                auto c = kit::Color::colorWithCalibratedRGB(next(100) / 100.0f, next(100) / 100.0f, next(100) / 100.0f, 1);
                g->setFillColor(c.get());
                g->deselect();
                // The box grows with each member, so the group is given bounds that enclose its
                // ten members.
                box = kit::unionRect(box, g->bounds());
                members.push_back(g);
            }
            auto group = kit::make<pellum::Group>();
            group->initListBounds(members, box);
            // Groups 0, 7, 14 up to 994 get an angle from 0 to 89 degrees, 143 groups in all.
            if (gi % 7 == 0) group->setRotation(float(next(90)));
            group->deselect();
            canvas->insertGraphic(group.get());
        }
        manager.enableChanges();
    }
};

// Held by pointer so that the canvas is built after the application object exists and can be
// released before it goes.
std::unique_ptr<Page> thePage;

Page& page() {
    if (!thePage) thePage = std::make_unique<Page>();
    return *thePage;
}

void BM_GroupedPage(benchmark::State& state) {
    Page& p = page();
    p.canvas->setZoom(1);
    for (int i = 0; i < 3; ++i) p.canvas->cache(p.canvas->bounds());  // warmed
    for (auto _ : state) {
        p.canvas->cache(p.canvas->bounds());
        // The flush is inside the timed loop, so a frame covers both drawing into the cache and
        // passing it to the window.
        p.canvas->flushWindow();
    }
    state.SetLabel("10,000 graphics in 1,000 groups, 200 pictures, zoom 1");
}

// Every group's cache dropped before each frame: the members are drawn again.
void BM_GroupedPageUncached(benchmark::State& state) {
    Page& p = page();
    p.canvas->setZoom(1);
    for (auto _ : state) {
        // Dropping the caches is timed along with the redraw, because it happens inside the loop.
        for (const auto& g : p.canvas->glist()) g->freeCache();
        p.canvas->cache(p.canvas->bounds());
        p.canvas->flushWindow();
    }
}


}  // namespace

BENCHMARK(BM_GroupedPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupedPageUncached)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    bench::PageArgs args(argc, argv);
    pageFile = args.page;
    benchmark::Initialize(&argc, argv);
    // The first rendering of an EPS picture: one run of Ghostscript.
    {
        std::string error;
        // strlen leaves out the terminating zero, so the data ends with the last PostScript line.
        kit::Bytes data(kEPS, kEPS + std::strlen(kEPS));
        auto start = std::chrono::steady_clock::now();
        kit::Ref<kit::EPSImageRep> rep = kit::EPSImageRep::imageRepWithData(data, &error);
        kit::Ref<kit::Bitmap> rendered = rep ? rep->renderAt(200, 150, true) : nullptr;
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (rendered) std::printf("first EPS rendering (200 x 150, Ghostscript): %.1f ms\n", ms);
        else std::printf("first EPS rendering failed: %s\n", rep ? rep->lastError().c_str() : error.c_str());
    }
    FrameTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    Page& p = page();
    const bench::ZoomFigures one = p.measureAt(1), two = p.measureAt(2);
    bench::printOtherZooms([&p](float zoom) { return p.measureAt(zoom); });
    // The measurements above use other zooms, so the page goes back to 1 and is cached again
    // before its picture is saved.
    p.canvas->setZoom(1);
    p.canvas->cache(p.canvas->bounds());
    if (!args.picture.empty()) p.canvas->cacheImage().save(QString::fromStdString(args.picture));
    // Released here because the canvas must not outlive app, which is destroyed when main()
    // returns, earlier than the globals.
    thePage.reset();
    for (const auto& [name, ms] : reporter.msPerFrame()) std::printf("%s: %.3f ms/frame\n", name.c_str(), ms);
    bench::printSummary("image_bench", one, two);
    return 0;
}
