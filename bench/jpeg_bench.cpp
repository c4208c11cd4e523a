// JPEG compression of a 3000 x 2000 colour picture at quality 90 in memory, ours against
// libjpeg-turbo's own tjbench on the same picture (BGRX rows, 4:2:0, compression only).
// Usage: jpeg_bench [IMAGE.ppm] [OUT.jpg]; the picture is made when absent. The last line
// is "jpeg_bench: ratio <tjbench's time over ours>".
#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>

#include "BenchInputs.h"
#include "FrameTimes.h"
#include "export/Jpegger.h"

namespace {

kit::Ref<kit::Bitmap> picture;

void BM_JpegQuality90(benchmark::State& state) {
    for (auto _ : state) {
        kit::Bytes data = pellum::jpegData(*picture, 90);
        benchmark::DoNotOptimize(data.data());
    }
}
BENCHMARK(BM_JpegQuality90)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const std::string input = argc > 1 ? argv[1] : benchinputs::scratch("jpeg-3000x2000.ppm");
    const std::string output = argc > 2 ? argv[2] : benchinputs::scratch("jpeg-out.jpg");
    QImage img = benchinputs::pictureAt(input, "PPM", [] { return benchinputs::photograph(3000, 2000); });
    picture = kit::make<kit::Bitmap>(img.convertToFormat(QImage::Format_RGB32));
    // The first compression, nothing warmed up, written to the output file.
    {
        const auto start = std::chrono::steady_clock::now();
        pellum::setJpgFactor(90);
        const bool ok = pellum::writeJpgImage(*picture, output);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        std::printf("first JPEG (%d x %d, quality 90) written to %s: %s, %.1f ms\n", img.width(), img.height(),
                    output.c_str(), ok ? "yes" : "NO", ms);
    }
    FrameTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double ours = reporter.msPerFrame().empty() ? 0 : reporter.msPerFrame().begin()->second;
    QByteArray out;
    double theirs = -1;
    if (benchinputs::timedRun("tjbench", {QString::fromStdString(input), "90", "-subsamp", "420", "-bgrx", "-componly",
                                          "-nowrite", "-benchtime", "2"},
                              &out) >= 0) {
        const int at = out.indexOf("Frame rate:");
        if (at >= 0) {
            const double fps = out.mid(at + 11).trimmed().split(' ').front().toDouble();
            if (fps > 0) theirs = 1000.0 / fps;
        }
    }
    std::printf("ours: %.2f ms, tjbench: %.2f ms\n", ours, theirs);
    if (ours > 0 && theirs > 0) std::printf("jpeg_bench: ratio %.3f\n", theirs / ours);
    else std::printf("jpeg_bench: ratio 0 (tjbench did not run)\n");
    return 0;
}
