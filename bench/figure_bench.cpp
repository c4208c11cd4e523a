// Redraw of a page of 10,000 effect lines, curves, arcs, stars and brush strokes (a third
// of each with effects).
// Usage: figure_bench [PAGE.json] [OUT.png]: another page to draw, a picture of the page.
// Last line: the page drawn in bands on worker threads as the program redraws a page, warm
// and first with nothing kept, at zoom 1 and 2; a line before it, the same at 25% and 135%.
#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "FrameTimes.h"
#include "LetterPage.h"
#include "PageJson.h"
#include "PageSummary.h"
#include "app/DefaultsTB.h"
#include "paths/Arc.h"
#include "paths/MCurve.h"
#include "paths/MLine.h"
#include "paths/MStraightLine.h"
#include "paths/PaintBrush.h"
#include "paths/Star.h"

namespace {

constexpr int figureCount = 10000;

std::vector<kit::Ref<pellum::MetaGraphic>>& figures() {
    static std::vector<kit::Ref<pellum::MetaGraphic>> all;
    if (!all.empty()) return all;
    pellum::DefaultsTB::sharedInstance();
    unsigned seed = 2024;
    auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % unsigned(n));
    };
    for (int i = 0; i < figureCount; ++i) {
        const float x = float(next(560)), y = float(next(740)), w = float(4 + next(40)), h = float(4 + next(40));
        kit::Ref<pellum::MetaGraphic> g;
        switch (i % 6) {
            case 0:
            case 1: {
                kit::Ref<pellum::MLine> l = pellum::Graphic::newGraphic<pellum::MLine>();
                if (i % 6) l = pellum::Graphic::newGraphic<pellum::MCurve>();
                l->setBounds({x, y, w, h});
                l->setDownhill(next(2));
                l->setLineArrow(next(4));
                l->updateRects();
                g = l;
                break;
            }
            case 2: {
                auto s = pellum::Graphic::newGraphic<pellum::MStraightLine>();
                s->setBounds({x, y, w, 1});
                s->updateRects();
                g = s;
                break;
            }
            case 3: {
                auto a = pellum::Graphic::newGraphic<pellum::Arc>();
                a->revertToDefaultMatrix();
                a->updateRadiusCenter(w / 2, x, y);
                a->setStartAngle(float(next(360) - 180));
                a->setEndAngle(float(next(360) - 180));
                a->changeClosePath(next(2));
                g = a;
                break;
            }
            case 4: {
                auto s = pellum::Graphic::newGraphic<pellum::Star>();
                s->setNumberSides(3 + next(10));
                s->connectToVertex(next(4));
                s->setBounds({x, y, w, w});
                s->setTranslation({x, y});
                s->insertPoints();
                s->updateRects();
                g = s;
                break;
            }
            default: {
                // A drag of a few to a few dozen points, each more than 4 from the last, with
                // the widths the creation gives them.
                auto b = pellum::Graphic::newGraphic<pellum::PaintBrush>();
                const int n = 3 + next(30);
                pellum::PaintBrush::resetPressure();
                std::vector<float> pts{0, 0}, widths{pellum::PaintBrush::pressureForEvent()};
                const float way = next(2) ? 1 : -1;
                float px = 0, py = 0;
                for (int k = 1; k < n; ++k) {
                    px += float(5 + next(4)) * way;
                    py += float(next(9) - 4);
                    pts.push_back(px);
                    pts.push_back(py);
                    widths.push_back(pellum::PaintBrush::pressureForEvent());
                }
                b->setTranslation({x, y});
                b->setLengthPointsOps(n - 1, pts.data(), nullptr);
                b->setWeights(widths);
                b->setEffect(int(std::ceil(*std::max_element(widths.begin(), widths.end()) / 2 + 1)));
                b->updateAllRects();
                g = b;
                break;
            }
        }
        // A third of each kind carries copies, a shadow or neon strokes, in turn.
        if ((i / 6) % 3 == 0) {
            switch ((i / 18) % 3) {
                case 0: {
                    g->changeUseMultiple(true);
                    g->changeNumber(4);
                    break;
                }
                case 1: g->changeUseShadow(true); break;
                default: {
                    g->changeUseNeon(true);
                    const float e = 4;
                    g->changeOutEndWidth(&e);
                    break;
                }
            }
            g->getReadyToDisplay();
        }
        g->deselect();
        all.push_back(g);
    }
    return all;
}

kit::Ref<pellum::GraphicView> filePage;  // the page file's page, when one is named
std::unique_ptr<LetterPage> thePage;

LetterPage& page() {
    if (!thePage)
        thePage = filePage ? std::make_unique<LetterPage>(LetterPage::backToFront(filePage->glist()))
                           : std::make_unique<LetterPage>(figures());
    return *thePage;
}

void drawPage() { page().drawInOneGo(); }

// The page as the program redraws it: in bands of rows on worker threads.
void drawPageInBands() { page().drawInBands(); }

void BM_RedrawPageInBands(benchmark::State& state) {
    for (int i = 0; i < 3; ++i) drawPageInBands();  // warmed: masks and images made
    for (auto _ : state) drawPageInBands();
    state.SetItemsProcessed(state.iterations() * int64_t(page().graphics().size()));
}

void BM_RedrawPage(benchmark::State& state) {
    for (int i = 0; i < 3; ++i) drawPage();
    for (auto _ : state) drawPage();
    state.SetItemsProcessed(state.iterations() * int64_t(page().graphics().size()));
}


}  // namespace

BENCHMARK(BM_RedrawPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawPageInBands)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    bench::PageArgs args(argc, argv);
    if (!args.page.empty()) filePage = bench::pageFromJson(args.page, "figure_bench");
    benchmark::Initialize(&argc, argv);
    FrameTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (!args.picture.empty()) {
        drawPage();
        page().image().save(QString::fromStdString(args.picture));
    }
    std::printf("one thread: %.1f fps\n", reporter.fpsOf("BM_RedrawPage"));
    std::printf("zoom 1 in bands (benchmark): %.1f fps\n", reporter.fpsOf("BM_RedrawPageInBands"));
    LetterPage& p = page();
    auto atZoom = [&p](float zoom) {
        p.setZoom(zoom);
        return bench::measureZoom([&p] { p.drawInBands(); }, [&p] { p.forget(); });
    };
    const bench::ZoomFigures one = atZoom(1), two = atZoom(2);
    bench::printOtherZooms(atZoom);
    p.setZoom(1);
    bench::printSummary("figure_bench", one, two);
    thePage.reset();
    filePage = nullptr;
    return 0;
}
