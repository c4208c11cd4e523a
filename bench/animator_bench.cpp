// The animation panel playing a page and writing its frames: animator_bench [DOC.pellum]
// [OUTDIR]. The first page's animated graphics are played (without a document, 50
// graphics of 60 frames are made), in a document window offscreen; then the frames are
// saved as TIFF and as GIF files into OUTDIR (else a scratch folder). Prints the first
// frame with nothing cached, frames per second of each (the median of five plays, one
// save each), and the play's rate last (the goal: at least 30).
#include <QApplication>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/AppVellix.h"
#include "app/DefaultsTB.h"
#include "app/DocumentVellix.h"
#include "app/FileOpening.h"
#include "bundles/animator/Animator.h"
#include "canvas/GraphicViewTamberDesign.h"
#include "model/Rectangle.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/OpenPanel.h"

namespace {

using Clock = std::chrono::steady_clock;
double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

pellum::Animator* animator = nullptr;
pellum::GraphicViewTamberDesign* canvas = nullptr;

// Graphics spread over the page, each with a record of 60 frames: scale, a move and a turn.
void makeGraphics(pellum::GraphicViewTamberDesign* view) {
    for (int i = 0; i < 50; ++i) {
        auto g = pellum::Graphic::newGraphic<pellum::Rectangle>();
        g->deselect();
        g->setBounds({float(40 + (i % 10) * 50), float(80 + (i / 10) * 120), 30, 30});
        g->setFill(2);
        g->setFillColor(kit::Color::colorWithCalibratedRGB(float(i % 5) / 5, 0.3f, 1 - float(i % 7) / 7).get());
        auto r = kit::make<pellum::AnimationRecord>();
        r->initBBox({0, 0, 612, 792}, kit::Color::white().get(), 60, 1, 1, 1, 0.5f, 1.5f, 0, 0, 20, -10, 0, 90, false,
                    true, false, false, false, false, true, 1, 0, 0);
        g->setAnimationRecord(r.get());
        view->insertGraphic(g.get());
    }
}

int framesOfPass() { return std::max(animator->numFrames(), 1); }

// One on-screen pass: its frames per second, and the time of its first frame.
double play(double* firstFrame) {
    Clock::time_point start = Clock::now();
    bool first = true;
    animator->stepObserver() = [&](int) {
        if (first && firstFrame) *firstFrame = secondsSince(start);
        first = false;
    };
    canvas->deselectAll();
    animator->animateTest(nullptr);
    const double t = secondsSince(start);
    animator->stepObserver() = nullptr;
    return framesOfPass() / t;
}

double saveFrames(const std::string& folder, bool gif) {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    animator->saveAsGIFMatrix.selectCellWithTag(gif ? 0 : 1);
    kit::setFilePanelHook([folder](const kit::FilePanelRequest&) { return std::vector<std::string>{folder}; });
    canvas->deselectAll();
    const Clock::time_point start = Clock::now();
    animator->saveTiffs(nullptr);
    const double t = secondsSince(start);
    kit::setFilePanelHook(nullptr);
    return framesOfPass() / t;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_Step(benchmark::State& state) {
    // One frame of the first copies' values applied and drawn, through a short play.
    for (auto _ : state) {
        double first = 0;
        play(&first);
        state.SetIterationTime(first);
    }
}
BENCHMARK(BM_Step)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::vector<char*> args{argv[0]};
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-') args.push_back(argv[i]);
        else paths.push_back(argv[i]);
    }
    pellum::DefaultsTB::sharedInstance();
    kit::Ref<pellum::AppVellix> appObject;
    if (!pellum::AppVellix::shared()) appObject = kit::make<pellum::AppVellix>();
    kit::setAlertHook([](const kit::AlertRequest& r) {
        std::fprintf(stderr, "alert: %s\n", r.message.c_str());
        return int(kit::AlertDefaultReturn);
    });
    kit::Ref<pellum::DocumentVellix> made;
    pellum::DocumentVellix* doc = nullptr;
    if (!paths.empty() && !paths[0].empty()) {
        doc = pellum::FileOpening::openDocument(paths[0], true);
        if (!doc) {
            std::fprintf(stderr, "animator_bench: cannot open %s\n", paths[0].c_str());
            return 1;
        }
        doc->goToPage(1);
    } else {
        made = pellum::DocumentVellix::newDocument();
        doc = made.get();
    }
    doc->window()->makeKeyAndOrderFront();
    canvas = doc->canvas();
    if (!made) {
        int animated = 0;
        for (auto& g : canvas->glist()) animated += g->animationRecord() != nullptr;
        std::printf("%s: %d animated graphics on the first page\n", paths[0].c_str(), animated);
    } else {
        makeGraphics(canvas);
    }
    animator = pellum::Animator::sharedInstance();
    animator->orderFront(nullptr);

    // The first frame with nothing cached: the page's caches are dropped first.
    for (auto& g : canvas->glist()) g->freeCache();
    double first = 0;
    play(&first);
    std::printf("first frame: %.2f ms\n", first * 1000);

    std::vector<double> plays;
    for (int i = 0; i < 5; ++i) plays.push_back(play(nullptr));
    const double playRate = median(plays);
    std::printf("play: %d frames, median of 5 passes %.1f fps\n", framesOfPass(), playRate);

    std::string out = paths.size() > 1 ? paths[1] : std::string();
    std::string scratch;
    if (out.empty()) {
        scratch = (std::filesystem::temp_directory_path() / ("animator_bench-" + std::to_string(getpid()))).string();
        out = scratch;
    }
    std::filesystem::create_directories(out);
    // The GIF folder is handed to a stand-in opener, not the desktop's.
    const std::string bin = out + "/.bin";
    std::filesystem::create_directories(bin);
    if (FILE* f = std::fopen((bin + "/xdg-open").c_str(), "w")) {
        std::fputs("#!/bin/sh\nexit 0\n", f);
        std::fclose(f);
        std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
    }
    setenv("PATH", (bin + ":" + (getenv("PATH") ? getenv("PATH") : "")).c_str(), 1);
    const double tiff = saveFrames(out + "/bench.anim", false);
    std::printf("TIFF frames: %.1f fps\n", tiff);
    const double gif = saveFrames(out + "/bench.gifAnim", true);
    std::printf("GIF frames: %.1f fps\n", gif);

    int bargc = int(args.size());
    benchmark::Initialize(&bargc, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    if (!scratch.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(scratch, ec);
    }
    kit::setAlertHook(nullptr);
    if (made) made->closeWindowNow();
    std::printf("animator_bench: %.1f fps\n", playRate);
    return 0;
}
