// Graphics drawn in bands of rows on worker threads, and the page cache drawn so. Each
// band paints its own rows of the image through its own context, the graphics in page
// order; a graphic that must draw on the main thread is drawn there into the band.
#include "canvas/BandedDrawing.h"

#include <QImage>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "canvas/GraphicViewTamberDesign.h"
#include "platform/graphics/CoverageCache.h"
#include "platform/graphics/PainterContext.h"

namespace pellum {

namespace {

constexpr int kMinBandRows = 48;          // device rows of a band, on average at least
constexpr long kMinBandedPixels = 65536;  // smaller areas are drawn in one go
constexpr int kMaxBands = 16;
constexpr std::size_t kMostHandedOver = 16;  // graphics drawn by the main thread, at least

int bandCount(int rows, long pixels) {
    if (pixels < kMinBandedPixels) return 1;
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    return std::clamp(std::min(cores, rows / kMinBandRows), 1, kMaxBands);
}

// Band threads kept for the process, so that what a thread keeps for itself (the font
// engines texts draw with) serves every redraw. Each job runs on whichever is free.
class BandThreads {
public:
    static BandThreads& shared() {
        static BandThreads* threads = new BandThreads;  // never ended: threads wait to the end
        return *threads;
    }

    void run(std::function<void()> job) {
        std::lock_guard<std::mutex> hold(lock_);
        jobs_.push_back(std::move(job));
        if (idle_ < jobs_.size() && threads_ < kMaxBands) {
            ++threads_;
            std::thread([this] { serve(); }).detach();
        }
        wake_.notify_one();
    }

private:
    void serve() {
        std::unique_lock<std::mutex> hold(lock_);
        for (;;) {
            ++idle_;
            wake_.wait(hold, [this] { return !jobs_.empty(); });
            --idle_;
            std::function<void()> job = std::move(jobs_.front());
            jobs_.pop_front();
            hold.unlock();
            job();
            job = nullptr;
            hold.lock();
        }
    }

    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::size_t idle_ = 0;
    int threads_ = 0;
};

struct Entry {
    Entry(Graphic* g, const kit::Rect& e, bool any, bool late)
        : graphic(g), extent(e), anyThread(any), readyLate(late) {}
    Graphic* graphic;
    kit::Rect extent;
    bool anyThread;  // else drawn by the main thread into the band, the band waiting
    bool readyLate;  // readied by the first band that draws it
    std::once_flag readied;
};

// Where bands begin, from top to bottom, and where the last ends: each about an equal
// share of the work, a graphic's share spread over the device rows it covers, so that
// bands over sparse parts of the page are taller.
std::vector<int> bandCuts(const std::deque<Entry>& list, float zoom, int H, int top, int bottom, int n) {
    const int rows = bottom - top;
    // Each row costs a little of itself (the background, the pixels passed over).
    constexpr double kRowWork = 0.02;
    constexpr int kLeastRows = 8;
    std::vector<double> work(std::size_t(rows) + 1, 0.0);  // differences from row to row
    for (const Entry& e : list) {
        // Cut to the rows before they are whole numbers: extents may reach far off the page.
        const double f0 = std::clamp(std::floor(double(H) - double(e.extent.maxY()) * zoom), double(top), double(bottom));
        const double f1 = std::clamp(std::ceil(double(H) - double(e.extent.minY()) * zoom), double(top), double(bottom));
        if (!(f1 > f0)) continue;
        const int y0 = int(f0), y1 = int(f1);
        const double each = 1.0 / (y1 - y0);
        work[std::size_t(y0 - top)] += each;
        work[std::size_t(y1 - top)] -= each;
    }
    double total = 0, perRow = 0;
    std::vector<double> upTo(std::size_t(rows) + 1, 0.0);  // the work of the rows above each
    for (int y = 0; y < rows; ++y) {
        perRow += work[std::size_t(y)];
        total += std::max(perRow, 0.0) + kRowWork;
        upTo[std::size_t(y) + 1] = total;
    }
    std::vector<int> cuts(std::size_t(n) + 1);
    cuts[0] = top;
    cuts[std::size_t(n)] = bottom;
    for (int i = 1; i < n; ++i) {
        const double want = total * i / n;
        int y = int(std::lower_bound(upTo.begin(), upTo.end(), want) - upTo.begin());
        // Every band keeps a few rows, whatever the work.
        y = std::clamp(top + y, cuts[std::size_t(i) - 1] + kLeastRows, bottom - (n - i) * kLeastRows);
        cuts[std::size_t(i)] = y;
    }
    return cuts;
}

}  // namespace

bool drawGraphicsInBands(QImage& image, float zoom, const std::vector<Graphic*>& graphics,
                         const kit::Rect& r, const std::function<void(kit::PSContext*)>& under) {
    // Bands share the image's rows: device pixels of the image, one per pixel.
    if (r.isEmpty() || image.isNull() || image.devicePixelRatio() != 1 || !(zoom > 0)) return false;
    const int W = image.width(), H = image.height();
    // The masks of the page at this zoom kept from redraw to redraw.
    kit::CoverageCache::shared().fitPage(long(W) * long(H));
    // The device rows the area covers, rounded out.
    const int top = std::max(0, int(std::floor(double(H) - double(r.maxY()) * zoom)));
    const int bottom = std::min(H, int(std::ceil(double(H) - double(r.minY()) * zoom)));
    const int rows = bottom - top;
    const int n = bandCount(rows, long(rows) * long(std::ceil(double(r.size.width) * zoom)));
    if (n < 2) return false;

    // The graphics' own caches readied on this thread, or by the bands.
    std::deque<Entry> list;
    std::size_t mainOnly = 0;
    for (Graphic* g : graphics) {
        const kit::Rect e = g->extendedBounds();
        if (!g->isActive() || !g->isVisible() || !kit::intersectsRect(r, e)) continue;
        const bool late = g->readiesOnBandThread();
        list.emplace_back(g, e, late || g->prepareToDrawOnThreads(), late);
        mainOnly += !list.back().anyThread;
    }
    // Each graphic handed to the main thread stops its band a while: with many, one go is
    // quicker.
    if (mainOnly > std::max<std::size_t>(kMostHandedOver, list.size() / 64)) return false;
    if (under) {
        kit::PainterContext whole(&image, 1.0, true, zoom);
        kit::ScopedContext focus(&whole);
        under(&whole);
        whole.end();
    }

    // A band's graphics are those near its rows: strokes may reach a little past the
    // extended bounds that cull them.
    uchar* bits = image.bits();
    const qsizetype bpl = image.bytesPerLine();
    const float pad = float(2 / zoom + 1);
    struct Band {
        std::unique_ptr<QImage> image;
        std::unique_ptr<kit::PainterContext> ctx;
        kit::Rect cull;
        std::vector<Entry*> entries;  // the graphics that cross the band
        std::exception_ptr fault;
        const Entry* asked = nullptr;  // the graphic the main thread is to draw for the band
    };
    std::vector<Band> bands(static_cast<std::size_t>(n));
    const std::vector<int> cuts = bandCuts(list, zoom, H, top, bottom, n);
    for (int i = 0; i < n; ++i) {
        const int y0 = cuts[std::size_t(i)], y1 = cuts[std::size_t(i) + 1];
        Band& b = bands[std::size_t(i)];
        b.image = std::make_unique<QImage>(bits + y0 * bpl, W, y1 - y0, bpl, image.format());
        b.ctx = std::make_unique<kit::PainterContext>(b.image.get(), 1.0, true, zoom);
        b.ctx->setBandOfPage(top - y0, bottom - y0);
        // The page's matrices moved up by the rows above the band.
        const kit::Matrix page(1, 0, 0, -1, 0, double(H - y0));
        b.ctx->setDefaultMatrix(page);
        b.ctx->setmatrix(zoom != 1 ? kit::Matrix::scaling(zoom, zoom).then(page) : page);
        const float p0 = float((double(H) - y1) / zoom), p1 = float((double(H) - y0) / zoom);
        b.cull = kit::intersectionRect(
            r, kit::Rect(r.origin.x - pad, p0 - pad, r.size.width + 2 * pad, p1 - p0 + 2 * pad));
    }
    // Each graphic handed to the bands it crosses, once for the frame, in page order. The
    // bands run down the page, so their culling areas' lower edges fall from band to band.
    for (Entry& e : list) {
        auto first = std::partition_point(bands.begin(), bands.end(),
                                          [&e](const Band& b) { return b.cull.minY() > e.extent.maxY(); });
        for (auto b = first; b != bands.end() && b->cull.maxY() >= e.extent.minY(); ++b)
            if (kit::intersectsRect(b->cull, e.extent)) b->entries.push_back(&e);
    }

    // Graphics that must draw on the main thread (path texts) are handed to it in turn; it
    // draws them into the asking band.
    std::mutex lock;
    std::condition_variable toMain, toBands;
    std::deque<Band*> asking;
    int running = n;
    // The graphics readied by the bands are shared out first, each taking the next not yet
    // taken: no band waits long for another to ready what both cross.
    std::vector<Entry*> late;
    for (Entry& e : list)
        if (e.readyLate) late.push_back(&e);
    std::atomic<std::size_t> nextLate{0};
    auto drawBand = [&](Band& b) {
        try {
            for (std::size_t k; (k = nextLate.fetch_add(1, std::memory_order_relaxed)) < late.size();) {
                Entry* e = late[k];
                std::call_once(e->readied, [e] { e->graphic->readyOnBandThread(); });
            }
            kit::ScopedContext focus(b.ctx.get());
            b.ctx->gsave();
            b.ctx->rectclip(r.origin.x, r.origin.y, r.size.width, r.size.height);
            // Once for the band, not again for each graphic's saved state.
            b.ctx->clipNow();
            for (Entry* e : b.entries) {
                if (e->anyThread) {
                    if (e->readyLate) std::call_once(e->readied, [e] { e->graphic->readyOnBandThread(); });
                    e->graphic->draw(b.cull);
                    continue;
                }
                std::unique_lock<std::mutex> hold(lock);
                b.asked = e;
                asking.push_back(&b);
                toMain.notify_one();
                toBands.wait(hold, [&b] { return b.asked == nullptr; });
            }
            b.ctx->grestore();
            b.ctx->end();
        } catch (...) {
            b.fault = std::current_exception();
        }
        std::lock_guard<std::mutex> hold(lock);
        --running;
        toMain.notify_one();
    };
    for (Band& b : bands) BandThreads::shared().run([&drawBand, &b] { drawBand(b); });
    {
        std::unique_lock<std::mutex> hold(lock);
        for (;;) {
            toMain.wait(hold, [&] { return !asking.empty() || running == 0; });
            if (asking.empty()) break;
            Band* b = asking.front();
            asking.pop_front();
            hold.unlock();
            try {
                kit::ScopedContext focus(b->ctx.get());
                b->asked->graphic->draw(b->cull);
            } catch (...) {
                if (!b->fault) b->fault = std::current_exception();
            }
            hold.lock();
            b->asked = nullptr;
            toBands.notify_all();
        }
    }
    for (Band& b : bands)
        if (b.fault) std::rethrow_exception(b.fault);
    return true;
}

bool GraphicViewTamberDesign::drawPageInBands(const kit::Rect& r) {
    std::vector<Graphic*> graphics;
    graphics.reserve(glist_.size());
    for (auto it = glist_.rbegin(); it != glist_.rend(); ++it) graphics.push_back(it->get());
    return drawGraphicsInBands(cacheImage_, zoom_, graphics, r,
                               [&](kit::PSContext* ctx) { drawScreenBackground(ctx, r); });
}

}  // namespace pellum
