// GIF of a 1200 x 800 colour picture in memory (median cut to 256 colours, giflib), ours
// against netpbm's "ppmquant 256 | ppmtogif" on the same picture, with the PSNR of ours.
// Usage: gif_bench [IMAGE.ppm] [OUT.gif]; the picture is made when absent. The last line is
// "gif_bench: ratio <their time over ours>".
#include <QGuiApplication>
#include <QProcess>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>

#include "BenchInputs.h"
#include "FrameTimes.h"
#include "export/Giffer.h"
#include "platform/graphics/BitmapImageRep.h"

namespace {

// Times GIF encoding of one shared picture and sets it against an external pipeline fed from the
// same input file. main() fills the picture before the benchmarks run, since BM_Gif256
// dereferences it without a check. A first conversion to a file is timed cold, then a second one
// in memory is decoded again to measure the colour loss. The ratio at the end combines the
// library's time per frame with the best of the pipeline's runs.
kit::Ref<kit::Bitmap> picture;

void BM_Gif256(benchmark::State& state) {
    for (auto _ : state) {
        kit::Bytes data = pellum::gifData(*picture, false);
        benchmark::DoNotOptimize(data.data());
    }
}
BENCHMARK(BM_Gif256)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Averages the squared difference over three channels and ignores alpha; b must be at least as
// large as a. If each channel is off by 5, the mean is 25 and the result 10 * log10(65025 / 25),
// about 34.15 dB. Identical pictures give 99, which avoids a division by zero.
double psnr(const QImage& a, const QImage& b) {
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int d[3] = {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)};
            for (int k : d) sum += double(k) * k;
        }
    const double mse = sum / (3.0 * a.width() * a.height());
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// ppmquant 256 IMAGE | ppmtogif, through a pipe; its wall time in ms.
double netpbm(const std::string& input) {
    QProcess quant, toGif;
    // The pipe between the two processes has to be set up before either one starts.
    quant.setStandardOutputProcess(&toGif);
    toGif.setStandardOutputFile(QProcess::nullDevice());
    const auto start = std::chrono::steady_clock::now();
    quant.start("ppmquant", {"256", QString::fromStdString(input)});
    toGif.start("ppmtogif", {});
    // A program that does not start, runs past ten minutes or exits with an error yields -1, which
    // the caller skips. The time includes starting both processes and reading the input file.
    if (!quant.waitForFinished(600000) || !toGif.waitForFinished(600000) || quant.exitCode() != 0 ||
        toGif.exitCode() != 0)
        return -1;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    // Initialize takes the library's own flags out of argv, so what is left at positions 1 and 2
    // can be read as file names.
    benchmark::Initialize(&argc, argv);
    const std::string input = argc > 1 ? argv[1] : benchinputs::scratch("gif-1200x800.ppm");
    const std::string output = argc > 2 ? argv[2] : benchinputs::scratch("gif-out.gif");
    QImage img = benchinputs::pictureAt(input, "PPM", [] { return benchinputs::photograph(1200, 800); });
    picture = kit::make<kit::Bitmap>(img.convertToFormat(QImage::Format_RGB32));
    {
        const auto start = std::chrono::steady_clock::now();
        const bool ok = pellum::Giffer::shared()->convertBitmapToGifFileWithAlpha(*picture, output, false);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        std::printf("first GIF (%d x %d) written to %s: %s, %.1f ms\n", img.width(), img.height(), output.c_str(),
                    ok ? "yes" : "NO", ms);
        std::string error;
        kit::Ref<kit::Bitmap> back = kit::BitmapImageRep::decodeGIF(pellum::gifData(*picture, false), &error);
        if (back) std::printf("PSNR of ours: %.2f dB\n", psnr(picture->image(), back->image()));
    }
    FrameTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // One benchmark is registered here, so the first entry is its time. With a filter that
    // excludes it the map is empty, and 0 leads to the ratio 0 line.
    const double ours = reporter.msPerFrame().empty() ? 0 : reporter.msPerFrame().begin()->second;
    double theirs = -1;
    for (int i = 0; i < 3; ++i) {  // the best of three runs
        const double t = netpbm(input);
        // Failed runs are passed over: 310, -1 and 295 give 295.
        if (t > 0 && (theirs < 0 || t < theirs)) theirs = t;
    }
    std::printf("ours: %.2f ms, ppmquant | ppmtogif: %.2f ms\n", ours, theirs);
    if (ours > 0 && theirs > 0) std::printf("gif_bench: ratio %.3f\n", theirs / ours);
    else std::printf("gif_bench: ratio 0 (netpbm did not run)\n");
    return 0;
}
