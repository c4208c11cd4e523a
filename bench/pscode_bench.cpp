// A code window's run against Ghostscript alone: a program of 1,000 curves (the one given,
// or one made when absent) is run in the output view (page set-up, prologue, epilogue,
// the picture read back and laid over the grid) and by gs on its own at the same size.
// The first run of each, with nothing cached, is printed too; the picture of the view is
// left in OUT.png. The last line is the ratio of the two medians.
//
//     pscode_bench [PROGRAM.ps] [OUT.png]
#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include "app/YapOutput.h"
#include "model/DefaultsAccess.h"
#include "platform/foundation/Task.h"
#include "platform/graphics/EPSImageRep.h"

namespace {

using Clock = std::chrono::steady_clock;
std::string program;
std::string outPath;
pellum::YapOutput* view = nullptr;
std::vector<double> viewSeconds, aloneSeconds;

std::string curves(int n) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> x(0, 612), y(0, 792), c(0, 1);
    std::ostringstream s;
    s << "%!PS\n0.5 setlinewidth\n";
    for (int i = 0; i < n; ++i)
        s << c(rng) << " " << c(rng) << " " << c(rng) << " setrgbcolor newpath " << x(rng) << " " << y(rng)
          << " moveto " << x(rng) << " " << y(rng) << " " << x(rng) << " " << y(rng) << " " << x(rng) << " "
          << y(rng) << " curveto stroke\n";
    s << "showpage\n";
    return s.str();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void BM_OutputView(benchmark::State& state) {
    for (auto _ : state) {
        auto t0 = Clock::now();
        if (!view->executePostScriptData(program)) state.SkipWithError(view->lastTitle().c_str());
        viewSeconds.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
    }
}

void BM_GhostscriptAlone(benchmark::State& state) {
    for (auto _ : state) {
        auto t0 = Clock::now();
        kit::GhostscriptRun run = kit::runSandboxedGhostscript(
            {"-sDEVICE=pngalpha", "-g612x792", "-r72", "-dFIXEDMEDIA", "-dGraphicsAlphaBits=4", "-dTextAlphaBits=4",
             "-sOutputFile=-"},
            program, {60000, 0, {}});
        if (!run.ok) state.SkipWithError(run.why.c_str());
        aloneSeconds.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
    }
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    QTemporaryDir scratch;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] != '-') files.push_back(argv[i]);
    std::string programPath = files.size() > 0 ? files[0] : scratch.filePath("curves.ps").toStdString();
    outPath = files.size() > 1 ? files[1] : scratch.filePath("pscode.png").toStdString();
    if (std::ifstream in(programPath); in) {
        std::ostringstream s;
        s << in.rdbuf();
        program = s.str();
    }
    if (program.empty()) {
        program = curves(1000);
        std::ofstream(programPath) << program;
    }
    if (kit::Task::findProgram("gs").empty()) {
        std::fprintf(stderr, "pscode_bench: no gs\n");
        return 1;
    }
    pellum::TBWriteDefaultBoolValue("GridShownInUserPS", true);
    pellum::YapOutput output;
    output.setFrameSize({612, 792});
    view = &output;

    // The first run of each, with nothing cached.
    auto t0 = Clock::now();
    output.executePostScriptData(program);
    double firstView = std::chrono::duration<double>(Clock::now() - t0).count();
    t0 = Clock::now();
    kit::runSandboxedGhostscript({"-sDEVICE=pngalpha", "-g612x792", "-r72", "-sOutputFile=-"}, program, {60000, 0, {}});
    double firstAlone = std::chrono::duration<double>(Clock::now() - t0).count();
    std::printf("pscode_bench: first run %.1f ms in the view, %.1f ms alone\n", firstView * 1000, firstAlone * 1000);

    benchmark::RegisterBenchmark("OutputView/1000curves", BM_OutputView)->Iterations(5)->UseRealTime();
    benchmark::RegisterBenchmark("GhostscriptAlone/1000curves", BM_GhostscriptAlone)->Iterations(5)->UseRealTime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    output.cacheWindow().save(QString::fromStdString(outPath), "PNG");
    std::printf("pscode_bench: picture in %s (%s)\n", outPath.c_str(), output.lastTitle().c_str());
    std::printf("pscode_bench: ratio %.2f\n", median(viewSeconds) / std::max(1e-9, median(aloneSeconds)));
    return 0;
}
