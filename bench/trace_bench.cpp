// Tracing an A4 page of text scanned at 600 dpi (1-bit), ours against the potrace
// program on the same page, with both node counts. Usage: trace_bench [IMAGE.pbm]; the
// page is made when absent. The last line is "trace_bench: ratio <our time over potrace's>".
#include <QGuiApplication>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "BenchInputs.h"
#include "FrameTimes.h"
#include "export/TracerGuts.h"

namespace {

// Traces one black and white page in process, counting the path calls the tracer makes, then has
// potrace trace the same input and counts the segments in its SVG. The page is a global because
// the benchmark function takes no picture, so main must fill it before the first traceOnce. One
// trace is timed by hand for the node count, the benchmark gives our time, and the best potrace
// run gives the other side of the ratio.
QImage page;

// A sink that keeps no geometry. A move counts as a node and a path, so a move, two lines and a
// curve make 4 nodes in 1 path; closing a path adds nothing.
struct Counter : pellum::TracerOwner {
    long nodes = 0, paths = 0;
    void moveTo(float, float) override { ++nodes, ++paths; }
    void lineTo(float, float) override { ++nodes; }
    void curveTo(float, float, float, float, float, float) override { ++nodes; }
    void stroke() override {}
    void closePathAndStroke() override {}
    void closePathAndStrokeWithGrayAndFillWithGray(float, float) override {}
    bool percentageDone(float) override { return true; }
};

// The first is 15 degrees in radians, about 0.262.
const float kMargin = 15 * 0.017453277777777776f, kCurveMargin = 4;

Counter traceOnce() {
    // Declared out here so that the image handed to TraceSamples::of lasts through the whole
    // trace.
    QImage keep;
    Counter c;
    pellum::TracerGuts::instance()->traceImageRepMarginCurveMarginFillItForOwner(pellum::TraceSamples::of(page, &keep),
                                                                                kMargin, kCurveMargin, false, c);
    return c;
}

void BM_TraceA4Text(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(traceOnce().nodes);
}
BENCHMARK(BM_TraceA4Text)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// An A4 page at 600 dpi: lines of 11-point text, black on white.
QImage textPage() {
    QImage img(4960, 7016, QImage::Format_Grayscale8);
    img.fill(Qt::white);
    QPainter p(&img);
    QFont f("DejaVu Serif");
    f.setPixelSize(92);  // 11 points at 600 dpi
    p.setFont(f);
    p.setPen(Qt::black);
    const QString words = "The quick brown fox jumps over the lazy dog; pack my box with five dozen liquor jugs. ";
    // Baselines run from 600 to 6340, 42 lines in all. Each line starts one character further into
    // the sentence, and the doubled text keeps a start as late as 39 from running out before 70
    // characters.
    for (int line = 0, y = 600; y < 7016 - 600; ++line, y += 140)
        p.drawText(600, y, (words + words).mid(line % 40, 70));
    p.end();
    // Thresholding turns the grey edges of the letters to plain black or white, with no dither
    // pattern.
    return img.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
}

// The segments potrace's SVG gives: one a moveto and one every segment after it.
long potraceNodes(const QByteArray& svg) {
    long nodes = 0;
    int at = 0;
    // The leading space keeps an id attribute from matching.
    while ((at = svg.indexOf(" d=\"", at)) >= 0) {
        const int end = svg.indexOf('"', at + 4);
        const QByteArray d = svg.mid(at + 4, end - at - 4);
        char command = 0;
        int numbers = 0;
        // Turns the numbers gathered since the last command into segments: a pair for each move or
        // line, six for each curve. "M10 20 c1 2 3 4 5 6 l7 8" gives 1 + 1 + 1 = 3. Other
        // commands, such as z, add none.
        auto flush = [&] {
            if (command == 'M' || command == 'm') nodes += numbers / 2;
            else if (command == 'l' || command == 'L') nodes += numbers / 2;
            else if (command == 'c' || command == 'C') nodes += numbers / 6;
            numbers = 0;
        };
        for (const QByteArray& token : d.simplified().split(' ')) {
            if (token.isEmpty()) continue;
            if (std::isalpha(static_cast<unsigned char>(token[0]))) {
                flush();
                command = token[0];
                // The first number may be joined to its letter, as in "c10", and still has to be
                // counted.
                if (token.size() > 1) ++numbers;
            } else {
                ++numbers;
            }
        }
        // The last command has no letter after it to set off its count.
        flush();
        at = end;
    }
    return nodes;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    // Takes the benchmark flags out of argv first, so that argv[1] below is the picture.
    benchmark::Initialize(&argc, argv);
    const std::string input = argc > 1 ? argv[1] : benchinputs::scratch("trace-a4-600dpi.pbm");
    page = benchinputs::pictureAt(input, "PBM", textPage).convertToFormat(QImage::Format_Mono);
    // Makes index 0 black whichever way round the palette came. With white at 0, flipping the bits
    // and then replacing the table leaves the picture looking the same.
    if (page.colorCount() == 2 && page.color(0) != qRgb(0, 0, 0)) page.invertPixels(), page.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    long ours = 0;
    {
        const auto start = std::chrono::steady_clock::now();
        Counter c = traceOnce();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        ours = c.nodes;
        std::printf("first trace (%d x %d): %ld paths, %ld nodes, %.1f ms\n", page.width(), page.height(), c.paths,
                    c.nodes, ms);
    }
    FrameTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Stays 0 when a filter on the command line leaves the benchmark out; the last line then gives
    // no real ratio.
    const double mine = reporter.msPerFrame().empty() ? 0 : reporter.msPerFrame().begin()->second;
    QByteArray svg;
    double theirs = -1;
    for (int i = 0; i < 3; ++i) {  // the best of three runs
        const double t = benchinputs::timedRun("potrace", {"-b", "svg", "--flat", "-o", "-", QString::fromStdString(input)}, &svg);
        // A time of zero or less counts as a failed run, and theirs stays -1 if all three fail.
        if (t > 0 && (theirs < 0 || t < theirs)) theirs = t;
    }
    const long potrace = potraceNodes(svg);
    std::printf("nodes: ours %ld, potrace %ld (%.2fx)\n", ours, potrace, potrace ? double(ours) / potrace : 0.0);
    std::printf("ours: %.1f ms, potrace: %.1f ms\n", mine, theirs);
    // Below 1 we are faster: 150 ms against 300 ms prints 0.500.
    if (mine > 0 && theirs > 0) std::printf("trace_bench: ratio %.3f\n", mine / theirs);
    else std::printf("trace_bench: ratio 0 (potrace did not run)\n");
    return 0;
}
