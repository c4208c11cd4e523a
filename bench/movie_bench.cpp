// A movie decoded frame after frame and drawn offscreen through the movie graphic:
// movie_bench [MOVIE] [OUT.png]. Without a movie a 640 x 480 mpeg4 movie is made. Prints
// the first frame with nothing open yet, the time per frame, and the frame rate last
// (the goal: at least twice the movie's own rate). OUT.png gets the last frame drawn.
#include <QApplication>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "FrameTimes.h"
#include "bundles/video/Video.h"
#include "platform/graphics/PainterContext.h"
#include "tests/media/TestMovies.h"

namespace {

std::string moviePath, outPath;
kit::Ref<pellum::Video> video;
QImage page;

void drawPage() {
    page.fill(Qt::white);
    kit::PainterContext ctx(&page);
    kit::ScopedContext scope(&ctx);
    video->draw();
    ctx.end();
}

void BM_MovieFrame(benchmark::State& state) {
    kit::MovieDocument* m = video->movieDocument();
    for (auto _ : state) {
        if (!m->stepForward()) m->setPosition(0);
        drawPage();
    }
}
BENCHMARK(BM_MovieFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::vector<char*> args{argv[0]};
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-') args.push_back(argv[i]);
        else paths.push_back(argv[i]);
    }
    // A lone picture path is the output.
    if (paths.size() == 1 && paths[0].size() > 4 && paths[0].substr(paths[0].size() - 4) == ".png")
        paths.insert(paths.begin(), std::string());
    std::string made;
    if (!paths.empty() && !paths[0].empty()) moviePath = paths[0];
    else {
        made = (std::filesystem::temp_directory_path() / ("movie_bench-" + std::to_string(getpid()) + ".avi")).string();
        movietest::writeTestMovie(made, movietest::Kind::Mpeg4Avi, 640, 480, 90, 30);
        moviePath = made;
    }
    if (paths.size() > 1) outPath = paths[1];

    auto start = std::chrono::steady_clock::now();
    video = kit::make<pellum::Video>();
    video->init();
    video->setBounds({0, 0, 10, 10});
    if (!video->setMovieFile(moviePath)) {
        std::fprintf(stderr, "movie_bench: cannot open %s\n", moviePath.c_str());
        return 1;
    }
    video->goLive();
    const kit::Size size = video->movieSize();
    page = QImage(int(size.width), int(size.height), QImage::Format_RGB32);
    drawPage();
    double first = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("first frame, nothing open: %.1f ms (%s, %.0f x %.0f at %.2f fps)\n", first, moviePath.c_str(),
                size.width, size.height, video->movieDocument()->rate());

    int n = int(args.size());
    benchmark::Initialize(&n, args.data());
    FrameTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (!outPath.empty()) page.save(QString::fromStdString(outPath));
    // The one benchmark, whatever its name's suffix.
    const double ms = reporter.msPerFrame().empty() ? 0 : reporter.msPerFrame().begin()->second;
    const double fps = ms > 0 ? 1000 / ms : 0;
    std::printf("ms per frame: %.2f; goal %.1f fps (twice the movie's rate)\n", ms, 2 * video->movieDocument()->rate());
    video = nullptr;
    if (!made.empty()) std::filesystem::remove(made);
    std::printf("movie_bench: %.1f fps\n", fps);
    return 0;
}
