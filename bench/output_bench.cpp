// Output of a page that holds every kind of graphic (or the first page of the .pellum
// document given): its screen drawing, its EPS with the embedded graphics block and its
// TIFF, first with nothing cached, then timed; and our LZW codec against zlib's deflate on
// the page's archive, both in memory on the same bytes. Given a folder, page.eps,
// page.tiff and page.png (the painter's picture at 72 dpi) are left there. The last line
// gives zlib's compression time over ours (above 1: ours is faster).
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/DocumentPackage.h"
#include "canvas/EmbeddedGraphics.h"
#include "canvas/GraphicViewVellix.h"
#include "platform/foundation/Archiver.h"
#include "platform/foundation/FileAccess.h"
#include "platform/foundation/LZW.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/CoverageCache.h"
#include "platform/graphics/PainterContext.h"
#include "tests/support/EveryGraphicPage.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace pellum;

// Times the output of one page and compares two codecs on its archive. main fills page, archive
// and archiveBytes before anything is measured, and the benchmarks only read these globals. It
// then times one drawing, one EPS and one TIFF, writes them out if a folder is given, runs the
// registered benchmarks, and last compares the compressors through medianMs. The benchmarks for
// the screen, EPS and TIFF repeat the same calls as the first timings, so the two sets of figures
// can be set side by side.
kit::Ref<GraphicViewTamberDesign> page;
kit::Bytes archive;
// A copy of archive in the type qCompress takes, made beforehand so that no conversion enters the
// zlib timings.
QByteArray archiveBytes;

// Draws the page at one pixel per unit into a bitmap of its bounds, any fraction of a pixel cut
// off. The white fill is needed because a new QImage holds undefined pixels.
QImage screenPicture() {
    const kit::Rect b = page->bounds();
    QImage img(int(b.size.width), int(b.size.height), QImage::Format_RGB32);
    img.fill(Qt::white);
    kit::PainterContext ctx(&img);
    page->drawPageInto(&ctx, b, false);
    // Painting on img has to be over before the image is handed back.
    ctx.end();
    return img;
}

// Runs f once and gives the elapsed milliseconds; the steady clock is not moved by changes of the
// system time.
double ms(const std::function<void()>& f) {
    const auto t0 = Clock::now();
    f();
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// The median of five timings of runs of f.
double medianMs(const std::function<void()>& f, int runs) {
    std::vector<double> t;
    // Each timing covers runs calls and is divided by their number, which evens out very short
    // calls: 20 calls in 30 ms count as 1.5 ms.
    for (int i = 0; i < 5; ++i) t.push_back(ms([&] {
        for (int r = 0; r < runs; ++r) f();
    }) / runs);
    std::sort(t.begin(), t.end());
    // The middle of the five sorted values, so one or two disturbed timings cannot shift the
    // result far.
    return t[2];
}

void BM_ScreenDrawing(benchmark::State& state) {
    // DoNotOptimize keeps the compiler from dropping work whose result nobody reads.
    for (auto _ : state) benchmark::DoNotOptimize(screenPicture());
}
BENCHMARK(BM_ScreenDrawing)->Unit(benchmark::kMillisecond);

void BM_PageEPSWithBlock(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(page->dataForPS());
}
BENCHMARK(BM_PageEPSWithBlock)->Unit(benchmark::kMillisecond);

void BM_PageTIFF(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(page->dataForTIFF());
}
BENCHMARK(BM_PageTIFF)->Unit(benchmark::kMillisecond);

void BM_OurLZWCompress(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(kit::lzwCompress(archive));
    // All four codec benchmarks count the unpacked size, in decompression too, so their bytes per
    // second compare directly.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(archive.size()));
}
BENCHMARK(BM_OurLZWCompress)->Unit(benchmark::kMicrosecond);

void BM_ZlibCompress(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(qCompress(archiveBytes));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(archive.size()));
}
BENCHMARK(BM_ZlibCompress)->Unit(benchmark::kMicrosecond);

void BM_OurLZWDecompress(benchmark::State& state) {
    // Packed once outside the loop, so that only the unpacking is timed.
    const kit::Bytes packed = kit::lzwCompress(archive);
    for (auto _ : state) {
        // A new output each round, so its growth is timed, just as the array that qUncompress
        // returns is.
        kit::Bytes out;
        benchmark::DoNotOptimize(kit::lzwDecompress(packed, &out, archive.size() + 1));
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(archive.size()));
}
BENCHMARK(BM_OurLZWDecompress)->Unit(benchmark::kMicrosecond);

void BM_ZlibDecompress(benchmark::State& state) {
    const QByteArray packed = qCompress(archiveBytes);
    for (auto _ : state) benchmark::DoNotOptimize(qUncompress(packed));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(archive.size()));
}
BENCHMARK(BM_ZlibDecompress)->Unit(benchmark::kMicrosecond);

bool endsWith(const std::string& s, const std::string& end) {
    // The size test comes first because the subtraction would wrap round for a string shorter than
    // the ending.
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The page's pattern goes into a library folder of this run, not the user's.
    QTemporaryDir home;
    // Set before the application object and registerLibrary, so that later lookups of these
    // folders find the temporary one, which is removed when home goes out of scope.
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    QGuiApplication app(argc, argv);
    std::string input, folder;
    std::vector<char*> args = {argv[0]};
    // Arguments with a dash go to the benchmark library, the first .pellum name is the document
    // and the first other name the folder, in either order.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a[0] == '-') args.push_back(argv[i]);
        else if (input.empty() && endsWith(a, ".pellum")) input = a;
        else if (folder.empty()) folder = a;
    }
    // Has to be set before the first EPS is made: the reimport below looks for the embedded block
    // in it.
    kit::UserDefaults::standardUserDefaults().setBoolForKey(true, "EmbedPellumObjectsInEPS");
    Pattern::registerLibrary();
    if (!input.empty()) {
        DocumentContents contents;
        FileResult r = readDocumentFile(input, contents);
        // The empty test must precede front(). A first page of another type is reported as "no
        // page", like a document without pages.
        if (!r.ok || contents.pages.empty() || !kit::cast<GraphicViewTamberDesign>(contents.pages.front())) {
            std::fprintf(stderr, "%s: %s\n", input.c_str(), r.ok ? "no page" : r.error.c_str());
            return 1;
        }
        // page takes its own reference, since contents is gone at the end of this block.
        page = kit::Ref<GraphicViewTamberDesign>(kit::cast<GraphicViewTamberDesign>(contents.pages.front()));
    } else {
        page = test::everyGraphicPage();
    }
    // Written once; both codecs work on exactly these bytes.
    GraphicView::writePellumListToDataForView(page->glist(), archive, page.get());
    archiveBytes = QByteArray(reinterpret_cast<const char*>(archive.data()), qsizetype(archive.size()));

    // The first frame: no renderings of the graphics and no coverage masks kept.
    for (auto& g : page->glist()) g->freeCache();
    // Nothing may draw the page between here and the first screenPicture call, or that figure
    // would include work already cached.
    kit::CoverageCache::shared().clear();
    QImage picture;
    kit::Bytes eps, tiff;
    // The results are kept as well as timed: the sizes are printed and the files written from
    // these same objects.
    const double drawFirst = ms([&] { picture = screenPicture(); });
    const double epsFirst = ms([&] { eps = page->dataForPS(); });
    const double tiffFirst = ms([&] { tiff = page->dataForTIFF(); });
    std::printf("%zu graphics; first frame with nothing cached: screen %.1f ms, EPS %.1f ms (%zu bytes), TIFF %.1f ms "
                "(%zu bytes)\n",
                page->glist().size(), drawFirst, epsFirst, eps.size(), tiffFirst, tiff.size());

    if (!folder.empty()) {
        kit::writeFileAtomically(folder + "/page.eps", eps);
        kit::writeFileAtomically(folder + "/page.tiff", tiff);
        picture.save(QString::fromStdString(folder + "/page.png"));
        kit::Bytes back;
        std::size_t got = 0;
        // Checks the round trip: the block is taken out of the EPS just made and its graphics are
        // counted. Without a block, or if reading throws, got stays 0 and the line shows 0 of the
        // page's count.
        if (decodeEmbedded(eps, &back)) {
            try {
                kit::Unarchiver coder(back);
                got = GraphicView::coreRead(coder).size();
            } catch (const std::exception& e) {
                std::fprintf(stderr, "the block's archive could not be read: %s\n", e.what());
            }
        }
        std::printf("wrote %s/page.eps, page.tiff, page.png; reimport: %zu/%zu graphics\n", folder.c_str(), got,
                    page->glist().size());
    }

    // Initialize removes the flags it knows from this list, so it gets a count of its own rather
    // than argc.
    int bargc = int(args.size());
    benchmark::Initialize(&bargc, args.data());
    benchmark::RunSpecifiedBenchmarks();

    // Codec against codec on the same bytes in memory: the median of five timings each.
    const kit::Bytes ourPacked = kit::lzwCompress(archive);
    const QByteArray zlibPacked = qCompress(archiveBytes);
    // Five timings of 20 calls make 100 compressions for each codec.
    const double ours = medianMs([] { benchmark::DoNotOptimize(kit::lzwCompress(archive)); }, 20);
    const double zlib = medianMs([] { benchmark::DoNotOptimize(qCompress(archiveBytes)); }, 20);
    std::printf("archive %zu bytes: ours %.3f ms to %zu bytes, zlib %.3f ms to %lld bytes\n", archive.size(), ours,
                ourPacked.size(), zlib, static_cast<long long>(zlibPacked.size()));
    // With zlib at 3 ms and ours at 2 ms this prints 1.50; a time of zero prints 0.00 instead of
    // dividing by it.
    std::printf("output_bench: ratio %.2f\n", ours > 0 ? zlib / ours : 0.0);
    return 0;
}
