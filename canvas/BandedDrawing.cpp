// Graphics drawn in bands of rows on worker threads, and the page cache drawn so. Each
// band paints its own rows of the image through its own context, the graphics in page
// order; a graphic that must draw on the main thread is drawn there into the band.
#include "canvas/BandedDrawing.h"

#include <QImage>
#include <algorithm>
#include <atomic>
#include <chrono>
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

constexpr int kMinBandRows = 16;          // device rows of a band, on average at least
constexpr long kMinBandedPixels = 65536;  // smaller areas are drawn in one go,
constexpr double kManyGraphics = 1000;    // unless about as many graphics meet them (a page seen small)
constexpr int kMaxBands = 16;
constexpr std::size_t kMostHandedOver = 16;  // graphics drawn by the main thread, at least

// graphics: about as many as meet the area.
int bandCount(int rows, long pixels, double graphics) {
    if (pixels < kMinBandedPixels && graphics < kManyGraphics) return 1;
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
        if (idle_ < jobs_.size() && threads_ < most_) {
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
    // One core is left to the thread that asks for the bands: it lists the graphics and
    // draws the bands no pool thread has taken.
    const int most_ = std::clamp(int(std::thread::hardware_concurrency()) - 1, 1, kMaxBands);
};

struct Entry {
    Graphic* graphic = nullptr;
    kit::Rect extent;
    bool anyThread = false;  // else drawn by the main thread into the band, the band waiting
    bool readyLate = false;  // readied by the first band that draws it
    std::once_flag readied;
    // 1 while a band makes masks of its shapes for other bands too, 2 once it is done.
    std::atomic<unsigned char> making{0};
};

constexpr int kLeastRows = 8;  // every band keeps a few rows, whatever the work
constexpr std::size_t kListedAhead = 8;  // graphics asked of memory ahead of listing them
constexpr int kMadeAhead = 16;  // graphics a band looks at ahead while another makes what it needs

// The work of each device row from top to bottom, as the extents tell it: a graphic's share
// spread over the rows it covers, and a little for each row itself (the background, the
// pixels passed over), so that bands over sparse parts of the page are taller.
std::vector<double> rowWork(const Entry* list, std::size_t count, float zoom, int H, int top, int bottom) {
    const int rows = bottom - top;
    constexpr double kRowWork = 0.02;
    std::vector<double> step(std::size_t(rows) + 1, 0.0);  // differences from row to row
    for (std::size_t k = 0; k < count; ++k) {
        const kit::Rect& x = list[k].extent;
        // Cut to the rows before they are whole numbers: extents may reach far off the page.
        const double f0 = std::clamp(std::floor(double(H) - double(x.maxY()) * zoom), double(top), double(bottom));
        const double f1 = std::clamp(std::ceil(double(H) - double(x.minY()) * zoom), double(top), double(bottom));
        if (!(f1 > f0)) continue;
        const int y0 = int(f0), y1 = int(f1);
        const double each = 1.0 / (y1 - y0);
        step[std::size_t(y0 - top)] += each;
        step[std::size_t(y1 - top)] -= each;
    }
    std::vector<double> work(static_cast<std::size_t>(rows));
    double perRow = 0;
    for (int y = 0; y < rows; ++y) {
        perRow += step[std::size_t(y)];
        work[std::size_t(y)] = std::max(perRow, 0.0) + kRowWork;
    }
    return work;
}

// Where bands begin, from top to bottom, and where the last ends: each about an equal share
// of the rows' work.
std::vector<int> bandCuts(const std::vector<double>& work, int top, int bottom, int n) {
    const int rows = bottom - top;
    std::vector<double> upTo(std::size_t(rows) + 1, 0.0);  // the work of the rows above each
    for (int y = 0; y < rows; ++y) upTo[std::size_t(y) + 1] = upTo[std::size_t(y)] + work[std::size_t(y)];
    const double total = upTo.back();
    std::vector<int> cuts(std::size_t(n) + 1);
    cuts[0] = top;
    cuts[std::size_t(n)] = bottom;
    for (int i = 1; i < n; ++i) {
        const double want = total * i / n;
        const int y = int(std::lower_bound(upTo.begin(), upTo.end(), want) - upTo.begin());
        cuts[std::size_t(i)] = std::clamp(top + y, cuts[std::size_t(i) - 1] + kLeastRows, bottom - (n - i) * kLeastRows);
    }
    return cuts;
}

// The rows' work as the last redraw of an area found it, so that the next redraw of the same
// area is cut at once and its bands start while the list of its graphics is made. Only the
// cuts follow from it: every redraw reads the graphics anew.
struct Profile {
    int width = 0, height = 0, left = 0, right = 0, top = 0, bottom = 0, bands = 0;
    float zoom = 0;
    std::size_t graphics = 0;
    std::vector<double> rowWork;  // top to bottom; empty until the area is drawn in bands
    bool fewForMain = false;      // the graphics the main thread drew were few enough for bands
    bool bandsOutlastList = false;  // the bands drew for well longer than listing the graphics took
    unsigned long used = 0;
    // Of each band, the kept shapes it found in order: the next redraw of the area asks
    // for them ahead. Held by one redraw at a time.
    std::vector<std::vector<kit::CoverageCache::Trace>> trails;

    bool sameArea(const Profile& o) const {
        return width == o.width && height == o.height && left == o.left && right == o.right && top == o.top &&
               bottom == o.bottom && bands == o.bands && zoom == o.zoom && graphics == o.graphics;
    }
};

// The profiles of the last few areas redrawn, shared by whichever threads redraw pages.
class Profiles {
public:
    static Profiles& shared() {
        static Profiles* profiles = new Profiles;
        return *profiles;
    }
    // The profile of the area, or an empty one of its key.
    Profile take(const Profile& key) {
        std::lock_guard<std::mutex> hold(lock_);
        for (Profile& p : kept_)
            if (p.sameArea(key)) {
                std::vector<std::vector<kit::CoverageCache::Trace>> trails = std::move(p.trails);
                p.trails.clear();
                Profile out = p;
                out.trails = std::move(trails);
                return out;
            }
        return key;
    }
    void keep(Profile p) {
        std::lock_guard<std::mutex> hold(lock_);
        p.used = ++clock_;
        for (Profile& q : kept_)
            if (q.sameArea(p)) {
                q = std::move(p);
                return;
            }
        if (kept_.size() < kKept) {
            kept_.push_back(std::move(p));
            return;
        }
        *std::min_element(kept_.begin(), kept_.end(),
                          [](const Profile& a, const Profile& b) { return a.used < b.used; }) = std::move(p);
    }

private:
    static constexpr std::size_t kKept = 4;
    std::mutex lock_;
    std::vector<Profile> kept_;
    unsigned long clock_ = 0;
};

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
    const long pixels = long(rows) * long(std::ceil(double(r.size.width) * zoom));
    const int n = bandCount(rows, pixels, double(graphics.size()) * std::min(1.0, double(pixels) / (double(W) * H)));
    if (n < 2) return false;

    Profile key;
    key.width = W;
    key.height = H;
    key.left = int(std::floor(double(r.minX()) * zoom));
    key.right = int(std::ceil(double(r.maxX()) * zoom));
    key.top = top;
    key.bottom = bottom;
    key.bands = n;
    key.zoom = zoom;
    key.graphics = graphics.size();
    Profile profile = Profiles::shared().take(key);

    // The graphics that meet the area, in page order, their own caches readied on this
    // thread or by the bands. With the area's cuts known from its last redraw, the bands
    // start at once and follow the list as it grows; else it is made first and cut.
    const std::unique_ptr<Entry[]> list(new Entry[graphics.size()]);
    const std::unique_ptr<Entry*[]> late(new Entry*[graphics.size()]);  // readied by the bands
    std::size_t count = 0, lateCount = 0, mainOnly = 0;
    // Twice the entries listed, plus one when the list is whole.
    std::atomic<std::size_t> listed{0};
    std::atomic<std::size_t> lateListed{0}, nextLate{0};
    std::size_t next = 0;  // the next graphic to look at
    auto listSome = [&](std::size_t upTo) {
        for (; next < upTo; ++next) {
            // Graphics a few ahead asked of memory: listing mostly waits on it otherwise.
            if (next + kListedAhead < graphics.size()) prefetchGraphic(graphics[next + kListedAhead]);
            Graphic* g = graphics[next];
            const kit::Rect e = g->extendedBounds();
            if (!g->isActive() || !g->isVisible() || !kit::intersectsRect(r, e)) continue;
            Entry& x = list[count];
            x.graphic = g;
            x.extent = e;
            x.readyLate = g->readiesOnBandThread();
            x.anyThread = x.readyLate || g->prepareToDrawOnThreads();
            mainOnly += !x.anyThread;
            ++count;
            if (x.readyLate) late[lateCount++] = &x;
        }
        lateListed.store(lateCount, std::memory_order_release);
        listed.store(2 * count + (next == graphics.size()), std::memory_order_release);
        listed.notify_all();
    };
    // Each graphic handed to the main thread stops its band a while: with many, one go is
    // quicker.
    const auto tooManyForMain = [&] { return mainOnly > std::max<std::size_t>(kMostHandedOver, count / 64); };
    // The bands start before the list is whole only when they have more to draw than it
    // takes to list: else they would only wait on it.
    const bool streamed = !profile.rowWork.empty() && profile.fewForMain && profile.bandsOutlastList;
    using Clock = std::chrono::steady_clock;
    auto msSince = [](Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); };
    double listMs = 0;
    std::vector<int> cuts;
    if (streamed) {
        cuts = bandCuts(profile.rowWork, top, bottom, n);
    } else {
        const Clock::time_point t0 = Clock::now();
        listSome(graphics.size());
        listMs = msSince(t0);
        if (tooManyForMain()) {
            if (!profile.rowWork.empty()) {
                profile.fewForMain = false;
                Profiles::shared().keep(std::move(profile));
            }
            return false;
        }
        profile.rowWork = rowWork(list.get(), count, zoom, H, top, bottom);
        cuts = bandCuts(profile.rowWork, top, bottom, n);
    }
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
    const QImage::Format format = image.format();
    const float pad = float(2 / zoom + 1);
    struct Band {
        int y0 = 0, y1 = 0;
        kit::Rect cull;
        std::unique_ptr<QImage> image;
        std::unique_ptr<kit::PainterContext> ctx;
        // What makes the shared masks of the band's next graphics, painting nothing.
        std::unique_ptr<QImage> standIn;
        std::unique_ptr<kit::PainterContext> maker;
        std::exception_ptr fault;
        const Entry* asked = nullptr;  // the graphic the main thread is to draw for the band
        std::vector<kit::CoverageCache::Trace>* trail = nullptr;
    };
    std::vector<Band> bands(static_cast<std::size_t>(n));
    profile.trails.resize(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        Band& b = bands[std::size_t(i)];
        b.trail = &profile.trails[std::size_t(i)];
        b.y0 = cuts[std::size_t(i)];
        b.y1 = cuts[std::size_t(i) + 1];
        const float p0 = float((double(H) - b.y1) / zoom), p1 = float((double(H) - b.y0) / zoom);
        b.cull = kit::intersectionRect(
            r, kit::Rect(r.origin.x - pad, p0 - pad, r.size.width + 2 * pad, p1 - p0 + 2 * pad));
    }

    // Graphics that must draw on the main thread (path texts) are handed to it in turn; it
    // draws them into the asking band.
    std::mutex lock;
    std::condition_variable toMain, toBands;
    std::deque<Band*> asking;
    std::atomic<bool> anyAsking{false};
    int running = n;  // the bands not yet drawn, or whose thread may yet take another
    const std::thread::id mainThread = std::this_thread::get_id();
    // Draws what the bands ask for; answers NO when none asks.
    auto serveAsking = [&](std::unique_lock<std::mutex>& hold) {
        if (asking.empty()) return false;
        Band* b = asking.front();
        asking.pop_front();
        anyAsking.store(!asking.empty(), std::memory_order_relaxed);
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
        return true;
    };
    auto serveAll = [&] {
        if (!anyAsking.load(std::memory_order_relaxed)) return;
        std::unique_lock<std::mutex> hold(lock);
        while (serveAsking(hold)) {
        }
    };
    // Readies the next graphic no band has taken yet; answers NO when there is none listed.
    auto readyOneLate = [&] {
        std::size_t t = nextLate.load(std::memory_order_relaxed);
        while (t < lateListed.load(std::memory_order_acquire))
            if (nextLate.compare_exchange_weak(t, t + 1, std::memory_order_relaxed)) {
                Entry* e = late[t];
                std::call_once(e->readied, [e] { e->graphic->readyOnBandThread(); });
                return true;
            }
        return false;
    };
    // A context drawing into a band's rows.
    auto bandContext = [&](const Band& b, QImage* into) {
        auto ctx = std::make_unique<kit::PainterContext>(into, 1.0, true, zoom);
        ctx->setBandOfPage(top - b.y0, bottom - b.y0);
        // The page's matrices moved up by the rows above the band.
        const kit::Matrix page(1, 0, 0, -1, 0, double(H - b.y0));
        ctx->setDefaultMatrix(page);
        ctx->setmatrix(zoom != 1 ? kit::Matrix::scaling(zoom, zoom).then(page) : page);
        ctx->gsave();
        ctx->rectclip(r.origin.x, r.origin.y, r.size.width, r.size.height);
        // Once for the band, not again for each graphic's saved state.
        ctx->clipNow();
        return ctx;
    };
    auto endContext = [](std::unique_ptr<kit::PainterContext>& ctx) {
        if (!ctx) return;
        ctx->grestore();
        ctx->end();
        ctx.reset();
    };
    // Whether other bands draw part of the graphic too, as far as its extent tells.
    auto reachesOthers = [&](const Band& b, const Entry& x) {
        const double y0 = double(H) - (double(x.extent.maxY()) + pad) * zoom;
        const double y1 = double(H) - (double(x.extent.minY()) - pad) * zoom;
        return (y0 < b.y0 && b.y0 > top) || (y1 > b.y1 && b.y1 < bottom);
    };
    auto drawBand = [&](Band& b) {
        const bool onMain = std::this_thread::get_id() == mainThread;
        // While another band makes masks the band needs next, it makes those of the
        // graphics after it that other bands draw too and no band has begun, rather than
        // make the same masks again or wait.
        auto makeAhead = [&](std::size_t k, std::size_t end, const Entry& waited) {
            for (std::size_t j = k + 1, looked = 0; j < end && looked < kMadeAhead; ++j) {
                if (waited.making.load(std::memory_order_acquire) != 1) return;
                Entry& x = list[j];
                if (!x.anyThread || x.readyLate || !kit::intersectsRect(b.cull, x.extent) || !reachesOthers(b, x))
                    continue;
                ++looked;
                unsigned char none = 0;
                if (!x.making.compare_exchange_strong(none, 1, std::memory_order_acq_rel)) continue;
                if (!b.maker) {
                    b.standIn = std::make_unique<QImage>(W, b.y1 - b.y0, format);
                    b.maker = bandContext(b, b.standIn.get());
                    b.maker->setMakesSharedMasksOnly(true);
                }
                {
                    kit::ScopedContext focus(b.maker.get());
                    x.graphic->draw(b.cull);
                }
                x.making.store(2, std::memory_order_release);
                if (onMain) serveAll();
            }
        };
        try {
            b.image = std::make_unique<QImage>(bits + b.y0 * bpl, W, b.y1 - b.y0, bpl, format);
            b.ctx = bandContext(b, b.image.get());
            b.ctx->setTrail(b.trail);
            kit::ScopedContext focus(b.ctx.get());
            for (std::size_t k = 0;;) {
                // The graphics readied by the bands are shared out first, each taking the next
                // not yet taken: no band waits long for another to ready what both cross.
                while (readyOneLate()) {
                }
                const std::size_t seen = listed.load(std::memory_order_acquire);
                const std::size_t end = seen / 2;
                // What the next graphics the band draws read is asked of memory while this
                // one draws: a warm redraw mostly waits on memory otherwise. The one after
                // next, its fields; the next, what its fields lead to.
                auto drawnFrom = [&](std::size_t i) {
                    while (i < end && !kit::intersectsRect(b.cull, list[i].extent)) ++i;
                    return std::min(i, end);
                };
                std::size_t ahead = drawnFrom(k), further = drawnFrom(ahead + 1);
                for (; k < end; ++k) {
                    Entry* e = &list[k];
                    if (k != ahead) continue;
                    ahead = further;
                    further = drawnFrom(further + 1);
                    if (further < end) prefetchGraphic(list[further].graphic);
                    if (ahead < end && list[ahead].anyThread && !list[ahead].readyLate)
                        list[ahead].graphic->prefetchForDrawing();
                    if (e->anyThread) {
                        if (e->readyLate) std::call_once(e->readied, [e] { e->graphic->readyOnBandThread(); });
                        if (e->making.load(std::memory_order_acquire) == 1) makeAhead(k, end, *e);
                        b.ctx->noteClaimsIn(&e->making);
                        e->graphic->draw(b.cull);
                        if (b.ctx->notedClaim()) e->making.store(2, std::memory_order_release);
                        b.ctx->noteClaimsIn(nullptr);
                    } else if (onMain) {
                        e->graphic->draw(b.cull);
                    } else {
                        std::unique_lock<std::mutex> hold(lock);
                        b.asked = e;
                        asking.push_back(&b);
                        anyAsking.store(true, std::memory_order_relaxed);
                        toMain.notify_one();
                        toBands.wait(hold, [&b] { return b.asked == nullptr; });
                    }
                    if (onMain) serveAll();
                }
                if (seen % 2) break;
                if (!readyOneLate()) listed.wait(seen, std::memory_order_acquire);
            }
            endContext(b.ctx);
            endContext(b.maker);
            b.image.reset();
            b.standIn.reset();
        } catch (...) {
            b.fault = std::current_exception();
        }
    };
    auto done = [&] {
        std::lock_guard<std::mutex> hold(lock);
        --running;
        toMain.notify_one();
    };
    // Each band is drawn by whichever thread takes it first: its pool thread, one done with
    // its own band, or this one; so that a band whose thread starts late (its core taken by
    // another process) does not hold up the redraw. A pool thread that finds its band taken
    // touches nothing else of the redraw, which may be over; one that took its band lets the
    // redraw end only when it is done with every band it took.
    auto taken = std::make_shared<std::vector<std::atomic<bool>>>(std::size_t(n));
    auto drawUntaken = [&] {
        for (std::size_t i = std::size_t(n); i-- > 0;)
            if (!(*taken)[i].exchange(true, std::memory_order_acq_rel)) {
                drawBand(bands[i]);
                done();
            }
    };
    const Clock::time_point started = Clock::now();
    for (std::size_t i = 0; i < std::size_t(n); ++i)
        BandThreads::shared().run([taken, i, drawing = &drawBand, rest = &drawUntaken, end = &done, &bands] {
            if ((*taken)[i].exchange(true, std::memory_order_acq_rel)) return;
            (*drawing)(bands[i]);
            (*rest)();
            (*end)();
        });
    std::exception_ptr fault;
    if (streamed) {
        // The list grows in steps, the main thread serving the bands between them.
        constexpr std::size_t kStep = 64;
        try {
            do {
                listSome(std::min(graphics.size(), next + kStep));
                serveAll();
            } while (next < graphics.size());
        } catch (...) {
            fault = std::current_exception();
            next = graphics.size();
            listSome(next);
        }
        listMs = msSince(started);
        // The next redraw of the area cut by this one's graphics, while the bands draw.
        if (!fault) profile.rowWork = rowWork(list.get(), count, zoom, H, top, bottom);
    }
    drawUntaken();
    {
        std::unique_lock<std::mutex> hold(lock);
        for (;;) {
            toMain.wait(hold, [&] { return !asking.empty() || running == 0; });
            if (!serveAsking(hold)) break;
        }
    }
    if (fault) std::rethrow_exception(fault);
    for (Band& b : bands)
        if (b.fault) std::rethrow_exception(b.fault);
    const double drawMs = msSince(started);
    profile.fewForMain = !tooManyForMain();
    // Well longer: bands that waited on the list end just after it, and a redraw whose
    // bands wait on the list costs more than listing first.
    profile.bandsOutlastList = drawMs > 3 * listMs;
    Profiles::shared().keep(std::move(profile));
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
