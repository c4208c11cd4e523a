// MetaGraphic: the drawing pipeline (copies, shadow, fills, neon outline), the extent of
// the effects, the offscreen image and the handles.
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "model/AppServices.h"
#include "model/DefaultsAccess.h"
#include "paths/ColorScratch.h"
#include "paths/MetaGraphic.h"
#include "paths/StepInterpolation.h"
#include "platform/graphics/PainterContext.h"
#include "platform/graphics/Wraps.h"

namespace pellum {

namespace {

// a / b, or 0 when b is 0 (a degenerate scale places copies on one another).
float over(float a, float b) { return b != 0 ? a / b : 0; }

// A null colour is drawn as black, and with no current context the call does nothing.
void setColor(const kit::Color* c) {
    if (kit::PSContext* ctx = kit::PSContext::current()) ctx->setColor(c ? c : kit::Color::black().get());
}

}  // namespace

// Fills a[0] to a[n - 1] with the steps from s to e. Null ends count as black, and a null array or
// an n below 1 is left alone, so a must have room for n entries. emitPS uses it for copy, fill and
// neon colours alike.
void MetaGraphic::fillStepColors(kit::Ref<kit::Color>* a, int n, const kit::Color* s, const kit::Color* e, int method) {
    if (!a || n < 1) return;
    if (!s) s = kit::Color::black().get();
    if (!e) e = kit::Color::black().get();
    // Graphics drawn one after another mostly ask for the same steps: the last few arrays
    // are kept, and their colours handed out again.
    struct Entry {
        // A fresh entry cannot match: its n is 0, while a request has n of at least 1, and its s
        // is null, which the search tests before calling equals.
        int n = 0, method = 0;
        kit::Ref<kit::Color> s, e;
        std::vector<kit::Ref<kit::Color>> colors;
    };
    // One set per thread, so threads drawing at once need no lock here.
    thread_local std::array<Entry, 8> kept;
    // The slot to overwrite next. It goes round the eight entries, so the oldest one is replaced
    // even if it was used a moment ago.
    thread_local std::size_t next = 0;
    for (const Entry& k : kept)
        if (k.n == n && k.method == method && k.s && k.s->equals(s) && k.e->equals(e)) {
            std::copy(k.colors.begin(), k.colors.end(), a);
            return;
        }
    // When the method yields no colours, method 0 fills the array instead. The entry below is
    // still filed under the method asked for, so a repeat finds the fallback's colours without
    // trying again.
    if (!fillColorsArray(a, n, s, e, method)) fillColorsArray(a, n, s, e, 0);
    // Very long arrays are not kept.
    if (n > 256) return;
    Entry& k = kept[next];
    next = (next + 1) % kept.size();
    k.n = n;
    k.method = method;
    k.s = const_cast<kit::Color*>(s);
    k.e = const_cast<kit::Color*>(e);
    k.colors.assign(a, a + n);
}

// One state shared by all graphics: drawResizing reads the scale and translation deltas from here,
// so they apply to whichever graphic is drawn while they are set.
MetaGraphic::ResizeState& MetaGraphic::resizeState() {
    static ResizeState s;
    return s;
}

// Tells doTransforms which origin to use: the corner of bounds_ when this is true, the page's own
// when it is false.
bool MetaGraphic::drawsIntoCache() const {
    kit::PSContext* ctx = kit::PSContext::current();
    return !dontCache() && ctx && ctx->isDrawingToScreen();
}

// ---- The drawing cycle -----------------------------------------------------------------------

bool MetaGraphic::draw(const kit::Rect& r) {
    // The result says whether the graphic counted as drawn: false for an inactive or hidden one,
    // or one whose extended bounds miss r. An empty r skips the bounds test and draws regardless.
    if (!isActive() || !isVisible()) return false;
    prefetchCache();
    if (!r.isEmpty() && !kit::intersectsRect(r, extendedBounds())) return false;
    kit::PSContext* ctx = kit::PSContext::current();
    // A current image is only composited: the graphics state does not touch it.
    if (!compositeReadyCache(ctx)) {
        // setGraphicsState and PSgrestore belong together, here and in renderOwnCache; dropping
        // either would let line settings leak into the next graphic or unbalance the state stack.
        setGraphicsState();
        draw();
        kit::PSgrestore();
    }
    // Handles come after the graphic so they lie on top, and are left out when the context does
    // not draw to the screen. They are not part of the cached image, so selecting a graphic does
    // not make it stale.
    if (isSelected() && ctx && ctx->isDrawingToScreen()) drawHandles();
    return true;
}

void MetaGraphic::setGraphicsState() {
    outputNote();
    kit::PSSetNewParameters(lineCap(), lineJoin(), outWidth_, flat_, miterLimit_);
    if (dash() != 0) setDashPattern();
}

void MetaGraphic::setDashPattern() {
    kit::PSContext* ctx = kit::PSContext::current();
    if (!ctx) return;
    // Values outside 1 to 7 leave the dash as it was.
    switch (dash()) {
    case 1: ctx->setdash({2}, 0); break;
    case 2: ctx->setdash({4}, 0); break;
    // The phase of 1 starts one unit into the pattern: the first dash is 3 long, then come a gap
    // of 3, a dash of 1 and a gap of 3, and after that full dashes of 4.
    case 3: ctx->setdash({4, 3, 1, 3}, 1); break;
    case 4: ctx->setdash({5, 5, 1, 5}, 0); break;
    case 5: ctx->setdash({3, 0, 3}, 0); break;
    case 6:
    case 7: ctx->setdash({4}, 0); break;
    default: break;
    }
}

// Chooses between four ways to draw: nothing, the resizing rectangle, the cached image, or the
// full pipeline in emitPS. compositeReadyCache repeats the tests that lead to the cached image, so
// a change to them here must be made there too.
bool MetaGraphic::draw() {
    kit::PSContext* ctx = kit::PSContext::current();
    if (!ctx) return false;
    const float z = currentZoom();
    // A graphic under one pixel in either direction is skipped: a width of 3 at zoom 0.25 gives
    // 0.75. A perfectly flat graphic still passes if its bounds include a stroke wide enough.
    if (z * bounds_.size.width < 1 || z * bounds_.size.height < 1) return false;
    if (DrawStatus == 1 || (isLocked() && (g2Flags_ & G2Flags::lockDrawsMinimum))) {
        drawResizing();
        return true;
    }
    const kit::Size side = cacheSizeAt(z);
    // cacheSizeAt answers a zero size when the image would be too large, which sends the graphic
    // to emitPS below.
    const bool fits = side.width > 0;
    const bool toScreen = ctx->isDrawingToScreen() && fits;
    if (cache_ && toScreen && !mustResizeCache() && !mustRedrawCache()) {
        if (cacheSide_ == side) {
            compositeCache(ctx);
            return true;
        }
        // The image was made for another zoom or size, so it falls through to be rendered again.
        setMustResizeCache(true);
    }
    if (toScreen && !dontCache()) {
        // The second call composites: renderOwnCache has set cache_, cleared both flags and
        // recorded this same side, even when it had no memory for the pixels. That is what ends
        // the recursion after one round.
        renderOwnCache(z, side);
        return draw();
    }
    // Reached when not drawing to the screen, when caching is off and when the image would be too
    // large.
    emitPS();
    return true;
}

namespace {

// Zeroed pixels a thread paints offscreen images into; what was painted is cleared after.
class ZeroedPixels {
public:
    ZeroedPixels() = default;
    // The object owns a raw buffer, so a copy would free it twice.
    ZeroedPixels(const ZeroedPixels&) = delete;
    ZeroedPixels& operator=(const ZeroedPixels&) = delete;
    ~ZeroedPixels() { std::free(data_); }
    // At least n pixels, all zero; null when they cannot be had.
    std::uint32_t* atLeast(std::size_t n) {
        if (n > size_) {
            // The old pixels are freed rather than copied over: they are all zero by the class's
            // rule, and calloc supplies new zeros. The buffer grows but does not shrink.
            std::free(data_);
            data_ = static_cast<std::uint32_t*>(std::calloc(n, sizeof(std::uint32_t)));
            // After a failed allocation the size is 0 again, so the next request tries afresh
            // instead of handing out null as if it were large enough.
            size_ = data_ ? n : 0;
        }
        return data_;
    }

private:
    std::uint32_t* data_ = nullptr;
    std::size_t size_ = 0;
};

// Whether the eight pixels from p are all clear.
inline bool clear8(const std::uint32_t* p) {
#if defined(__SSE2__)
    // The two halves are merged with OR, so a lane is zero just when both its pixels are. The mask
    // is 0xffff when all sixteen bytes compared equal to zero.
    const __m128i v = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4)));
    return _mm_movemask_epi8(_mm_cmpeq_epi32(v, _mm_setzero_si128())) == 0xffff;
#else
    // Copied with memcpy because p may sit at any pixel, not on an eight-byte boundary. Each word
    // holds two pixels.
    std::uint64_t q0, q1, q2, q3;
    std::memcpy(&q0, p, 8);
    std::memcpy(&q1, p + 2, 8);
    std::memcpy(&q2, p + 4, 8);
    std::memcpy(&q3, p + 6, 8);
    return !(q0 | q1 | q2 | q3);
#endif
}

// Larger images are painted into pixels of their own, let go of after.
constexpr std::size_t kKeptScratchPixels = std::size_t(1) << 20;

}  // namespace

// Paints the graphic at zoom z into zeroed scratch pixels, finds the painted span of each row, and
// copies the box around them into cache_. side must be a non-empty result of cacheSizeAt, as the
// later comparison with cacheSide_ decides whether the image is current.
void MetaGraphic::renderOwnCache(float z, kit::Size side) {
    // The flags are cleared and the side recorded before anything can fail. A failed render
    // therefore leaves an empty image that counts as current, and it is not tried again until a
    // flag is set or the size changes.
    setVx2Bit(VX2Flags::wasResized, false);
    setMustResizeCache(false);
    setMustRedrawCache(false);
    const int w = int(side.width), h = int(side.height);
    const std::size_t n = std::size_t(w) * std::size_t(h);
    // Kept between renders of this thread, up to 1,048,576 pixels or 4 MiB; own is freed on
    // return. emitPS must not start another render on the same thread, since that one would share
    // these pixels and could free them by asking for more.
    thread_local ZeroedPixels kept;
    ZeroedPixels own;
    std::uint32_t* px = n <= kKeptScratchPixels ? kept.atLeast(n) : own.atLeast(n);
    if (!cache_) cache_ = kit::make<kit::Bitmap>();
    cacheSide_ = side;
    cacheParts_.clear();
    cacheLeft_ = 0;
    cacheUp_ = 0;
    // Both pointers lead into the image's pixels, which may be replaced below, and prefetchCache
    // reads them, so they are dropped first.
    cacheData_ = nullptr;
    cacheFirstRow_ = nullptr;
    QImage& img = cache_->image();
    // No room for the pixels: an image with nothing painted, as when one cannot be made.
    if (!px) {
        img = QImage();
        ++cacheRenderCount_;
        return;
    }
    try {
        // The frame borrows px and does not own it. In the premultiplied format a zero word is
        // fully transparent, so zeroed pixels are a blank image and a non-zero word means paint.
        QImage frame(reinterpret_cast<uchar*>(px), w, h, qsizetype(w) * 4, QImage::Format_ARGB32_Premultiplied);
        kit::PainterContext image(&frame, 1.0, true);
        // Makes the image the current context, which is where emitPS and the drawing wrappers send
        // their output; the previous one returns at the end of the block.
        kit::ScopedContext focus(&image);
        if (z != 1) kit::PSscale(z, z);
        setGraphicsState();
        emitPS();
        kit::PSgrestore();
        // Painting has to be finished before the rows are scanned below.
        image.end();
    } catch (...) {
        // Nothing half painted is kept, and the pixels are left clear for the next image.
        std::memset(px, 0, n * sizeof(std::uint32_t));
        img = QImage();
        throw;
    }
    // Only what holds paint is kept: each row's first to last painted pixel, rows alike
    // taken together, within the box of them all.
    struct Span {
        // Half open: columns a up to but not including b. Equal values mean a blank row.
        int a, b;
    };
    // Static per thread so its storage is reused from one render to the next.
    thread_local std::vector<Span> spans;
    spans.assign(std::size_t(h), Span{0, 0});
    // Starts as an inside-out box, so the first painted row sets all four edges and top >= bottom
    // remains true if no row has paint.
    int left = w, right = 0, top = h, bottom = 0;
    for (int y = 0; y < h; ++y) {
        const std::uint32_t* row = px + std::size_t(y) * std::size_t(w);
        int a = 0;
        // Eight pixels at a time while they are all clear.
        while (a + 8 <= w && clear8(row + a)) a += 8;
        while (a < w && !row[a]) ++a;
        if (a == w) continue;
        // Searches back from the right edge. Pixel a is painted, so the single steps stop there at
        // the latest and need no bound. With w = 20 and paint in columns 9 to 11, a goes 0, 8, 9
        // and b goes 20, 12, giving the span 9 to 12.
        int b = w;
        while (b - 8 >= a && clear8(row + b - 8)) b -= 8;
        while (!row[b - 1]) --b;
        spans[std::size_t(y)] = {a, b};
        left = std::min(left, a);
        right = std::max(right, b);
        top = std::min(top, y);
        bottom = y + 1;
    }
    if (top >= bottom) {
        img = QImage();
    } else {
        // An image that already has the right size and format is reused, so re-rendering an
        // unchanged shape needs no new one.
        const int iw = right - left, ih = bottom - top;
        if (img.width() != iw || img.height() != ih || img.format() != QImage::Format_ARGB32_Premultiplied)
            img = QImage(iw, ih, QImage::Format_ARGB32_Premultiplied);
        // An image that cannot be had keeps nothing.
        const bool keep = !img.isNull();
        for (int y = top; y < bottom; ++y) {
            std::uint32_t* row = px + std::size_t(y) * std::size_t(w);
            const Span s = spans[std::size_t(y)];
            auto* out = keep ? reinterpret_cast<std::uint32_t*>(img.scanLine(y - top)) : nullptr;
            if (out) {
                // Neither a new nor a reused image starts out clear, so the pixels outside the
                // span are zeroed here: those left of it, or the whole row when it is blank.
                std::fill(out, out + (s.a < s.b ? s.a - left : iw), 0u);
                if (s.a < s.b) {
                    std::copy(row + s.a, row + s.b, out + (s.a - left));
                    std::fill(out + (s.b - left), out + iw, 0u);
                }
            }
            if (s.a >= s.b) continue;
            // Restores the scratch to all zeros, as ZeroedPixels requires. It comes before the
            // test of out because the paint must go even when no image could be had.
            std::fill(row + s.a, row + s.b, 0u);
            if (!out) continue;
            kit::Bitmap::Part* last = cacheParts_.empty() ? nullptr : &cacheParts_.back();
            // A row with the same span as the one just above extends that part. Rows 3, 4 and 5
            // all spanning 9 to 12, with left 9 and top 3, become one part at 0, 0 of size 3 by 3.
            // A blank row between them breaks the run.
            if (last && last->y + last->h == y - top && last->x == s.a - left && last->w == s.b - s.a) ++last->h;
            else cacheParts_.push_back({s.a - left, y - top, s.b - s.a, 1});
        }
        // What was cropped off at the left and at the bottom, so that the smaller image can be put
        // back in place: with h = 100 and bottom = 90, cacheUp_ is 10.
        cacheLeft_ = left;
        cacheUp_ = h - bottom;
        if (keep && !cacheParts_.empty()) {
            // Taken after the last scanLine call, since that call may detach the image and move
            // its pixels.
            cacheData_ = img.data_ptr();
            cacheFirstRow_ = img.constScanLine(cacheParts_.front().y) + std::size_t(cacheParts_.front().x) * 4;
        }
    }
    ++cacheRenderCount_;
}

// Hints for the processor, with no effect on what is drawn. cache_ must be tested as well as
// cacheData_, because freeCache drops the bitmap without resetting the pointers into it.
void MetaGraphic::prefetchCache() const {
    if (!cache_ || !cacheData_) return;
    __builtin_prefetch(cache_.get());
    __builtin_prefetch(cacheData_);
    __builtin_prefetch(cacheParts_.data());
    __builtin_prefetch(cacheFirstRow_);
}

void MetaGraphic::compositeCache(kit::PSContext* ctx) {
    // The origin is rounded down to whole units; cacheLeft_ and cacheUp_ make good the cropping
    // done in renderOwnCache.
    ctx->composite(*cache_, {std::floor(bounds_.origin.x), std::floor(bounds_.origin.y)}, cacheParts_, cacheLeft_,
                   cacheUp_);
}

kit::Size MetaGraphic::cacheSizeAt(float z) const {
    // An offscreen image larger than this is not made: the graphic is drawn directly.
    constexpr double kMaxCacheSide = 16384, kMaxCachePixels = double(1 << 26);
    // One extra pixel is added before rounding up: a width of 10.3 at zoom 2 gives 21.6, so 22.
    const double wd = std::ceil(double(z) * bounds_.size.width + 1), hd = std::ceil(double(z) * bounds_.size.height + 1);
    // Written as a negated test so that a NaN size fails too. Both limits matter: 16384 by 4096 is
    // exactly 1 << 26 pixels and passes, while 16384 by 16384 is within the side limit but has
    // four times too many.
    if (!(wd <= kMaxCacheSide && hd <= kMaxCacheSide && wd * hd <= kMaxCachePixels)) return {};
    return {float(wd), float(hd)};
}

bool MetaGraphic::ownCacheIsReady() const {
    if (!cache_ || mustResizeCache() || mustRedrawCache()) return false;
    const kit::Size side = cacheSizeAt(currentZoom());
    return side.width > 0 && cacheSide_ == side;
}

// The short way for draw(r): composites a current image before any graphics state is set up, or
// answers false and paints nothing, leaving the work to draw().
bool MetaGraphic::compositeReadyCache(kit::PSContext* ctx) {
    if (!ctx || !cache_ || !ctx->isDrawingToScreen() || DrawStatus == 1 ||
        (isLocked() && (g2Flags_ & G2Flags::lockDrawsMinimum)))
        return false;
    const float z = currentZoom();
    if (z * bounds_.size.width < 1 || z * bounds_.size.height < 1 || !ownCacheIsReady()) return false;
    compositeCache(ctx);
    return true;
}

// Makes the image ahead of a draw without showing it. The result is true on every path, so it does
// not tell whether an image now exists.
bool MetaGraphic::readyOwnCache() {
    if (dontCache() || !isActive() || !isVisible()) return true;
    if (ownCacheIsReady()) return true;
    // What a screen draw does before it composites: the image made when it is missing
    // or stale, unless the graphic is drawn reduced or too small or large for one.
    const float z = currentZoom();
    if (z * bounds_.size.width < 1 || z * bounds_.size.height < 1) return true;
    if (DrawStatus == 1 || (isLocked() && (g2Flags_ & G2Flags::lockDrawsMinimum))) return true;
    const kit::Size side = cacheSizeAt(z);
    if (side.width > 0) renderOwnCache(z, side);
    return true;
}

void MetaGraphic::drawStroke(float w, const kit::Color* c) {
    kit::TBsetlinewidth(w);
    setColor(c);
    drawPathAndStroke();
}

// Runs the whole pipeline in the current context. Counts, colours and widths are worked out first;
// then the space is moved to the back copy, the shadow is drawn, and the copies follow from back
// to front, each painted over the last. Within a copy the fill comes before the strokes.
void MetaGraphic::emitPS() {
    if (!kit::PSContext::current()) return;
    // Asked only of graphics stroked more than once: a look-up by name.
    auto protectedAA = [this, asked = false, answer = false]() mutable {
        // The default is looked up at the first call that needs it and remembered for the rest of
        // this draw.
        if (!asked) answer = overSample() && TBGetDefaultBoolValue("ProtectedAntialias");
        asked = true;
        return answer;
    };
    ColorScratch scratch;
    std::vector<kit::Ref<kit::Color>> heapCopies, heapFill, heapNeon;
    // The graphic holds its colours while it draws: no reference is taken to them here,
    // the bands that draw it at once sharing their counts.
    const kit::Color* const plain = color_ ? color_.get() : kit::Color::black().get();

    // 2. Copies and their colours.
    int N = 1;
    float dx = 0, dy = 0;
    kit::Ref<kit::Color>* copyColors = nullptr;  // none: every copy plain
    int plainCopy = -1;  // the copy drawn plain among stepped ones
    if (useMultiple()) {
        N = numCopies_;
        if (N < 1) return;  // no copies: nothing to draw
        // Divided by the scale because the copies are laid out inside the scaled space: a delta of
        // 10 at scale 2 is 5 here and 10 again on the page.
        dx = over(deltaX_, xscale_);
        dy = over(deltaY_, yscale_);
        copyColors = scratch.take(N, heapCopies);
        fillStepColors(copyColors, N, multipleStartColor_.get(), multipleEndColor_.get(), multipleStepMethod_);
        // Picks the same copy that the fillIfNeeded step below fills, so an outlined graphic
        // without a fill of its own gets the plain colour there instead of a stepped one.
        if (useOutline() && fillIfNeeded() && !useFill() && !outlineTopCopy()) plainCopy = useNeon() ? N - 1 : 0;
    }
    auto copyColor = [&](int i) -> const kit::Color* {
        return !copyColors || i == plainCopy ? plain : copyColors[i].get();
    };
    // 3. Fill colours.
    const int nF = useFill() ? numFillSteps_ : 0;
    kit::Ref<kit::Color>* fillColorsArr = nullptr;
    if (nF >= 1) {
        fillColorsArr = scratch.take(nF, heapFill);
        fillStepColors(fillColorsArr, nF, fillStartColor_.get(), fillEndColor_.get(), fillMethod_);
    }
    // 4. Neon strokes.
    int K = 1;
    std::array<float, 16> widthArea{};
    std::vector<float> heapWidths;
    float* widths = widthArea.data();
    kit::Ref<kit::Color>* neon = nullptr;  // none: the one stroke in the outline colour
    if (!useNeon()) {
        widths[0] = outWidth_;
    } else {
        // A count of zero or less gives no strokes at all: the stroke loop does not run and the
        // widths are not read.
        K = std::max(outlineNeonNumber_, 0);
        if (K > 0) {
            neon = scratch.take(K, heapNeon);
            fillStepColors(neon, K, outColor_.get(), outEndColor_.get(), outlineNeonStepMethod_);
            // Up to 16 widths fit in the array on the stack; longer lists go to the heap.
            if (K > int(widthArea.size())) {
                heapWidths.resize(std::size_t(K));
                widths = heapWidths.data();
            }
            fillFloatArray(widths, K, outWidth_, outEndWidth_, 0);
        }
    }

    // 5.-6. The back copy, and the shadow behind everything.
    doTransforms(float(N - 1) / 2.0f);
    if (useShadow()) prepAndDrawShadow(N, dx, dy);
    const kit::Rect fillRect = getFillRect();

    // 8. Back copy first, front copy (index 0) last.
    for (int i = N - 1; i >= 0; --i) {
        kit::TBnewpath();
        if (!useOutline() && !useFill()) {
            setColor(copyColor(i));
            drawPathAndFill();
        } else {
            bool stepFilled = false;
            if (useFill() && (!fillTopCopy() || i == 0)) {
                stepFilled = true;
                // The fill narrows the clip, so it is done in a saved state; otherwise the outline
                // and the next copies would be cut off too.
                kit::TBsavenew();
                if (usePattern()) {
                    setPatternNamedAndFill(patternName(), true);
                } else if (nF >= 1) {
                    // clipAndFillRectWith clips to the current path, so the path has to be laid
                    // down first.
                    drawPath();
                    clipAndFillRectWith(fillRect, fillColorsArr);
                }
                kit::PSgrestore();
            }
            // With neon strokes the back copy is filled, without them the front one. This test
            // must agree with plainCopy above.
            if (fillIfNeeded() && !useFill() && i == (useNeon() ? N - 1 : 0)) {
                setColor(copyColor(i));
                drawPathAndFill();
            }
            if (useOutline() && (!outlineTopCopy() || i == 0)) {
                // From the last width and colour to the first, so stroke 0 ends up on top.
                for (int j = K - 1; j >= 0; --j) {
                    // Turns smoothing off at the second stroke drawn. With K = 4, stroke 3 is
                    // smooth and strokes 2, 1 and 0 are not; it is turned on again after the loop.
                    if (K > 1 && j == K - 2 && protectedAA()) setAntiAliasOff();
                    drawStroke(widths[j], neon ? neon[j].get() : outColor_.get());
                }
                if (K > 1 && protectedAA()) setAntiAliasOn();
            } else if (!stepFilled) {
                // Copies that outlineTopCopy leaves without strokes, and that had no stepped or
                // pattern fill, are painted flat.
                setColor(copyColor(i));
                drawPathAndFill();
            }
        }
        // The steps add up over the loop, so each copy must leave the space as it found it.
        kit::TBtranslate(-dx, -dy);
    }
}

// Sets up the space the paths are drawn in: drawRect_ with its corner at 0, 0, then scaled,
// skewed, rotated and mirrored about its centre. n shifts the whole by twice that many copy steps.
void MetaGraphic::doTransforms(float n) {
    float cx = drawRect_.size.width / 2, cy = drawRect_.size.height / 2;
    kit::Point t = drawRect_.origin;
    if (drawsIntoCache()) t = {drawRect_.origin.x - bounds_.origin.x, drawRect_.origin.y - bounds_.origin.y};
    if (n != 0) {
        // The shift is turned into a point beside the centre, sent through the same transform, and
        // the centre is taken off again. The copies thus move along the graphic's own rotated
        // axes.
        float pt[2] = {2 * n * over(deltaX_, xscale_) + cx, 2 * n * over(deltaY_, yscale_) + cy};
        transformPoints(pt, 1, xscale_, yscale_, rotation_, 0, 0, xShear_, yShear_, &cx, &cy, useSkew(), hFlip(),
                        vFlip());
        t.x += pt[0] - cx;
        t.y += pt[1] - cy;
    }
    float m[6];
    getConcatMatrix(m, xscale_, yscale_, rotation_, t.x, t.y, xShear_, yShear_, &cx, &cy, useSkew(), hFlip(),
                    vFlip());
    if (kit::PSContext* ctx = kit::PSContext::current()) ctx->concat(kit::Matrix(m[0], m[1], m[2], m[3], m[4], m[5]));
}

void MetaGraphic::inverseTransforms(float n) {
    float tx = drawRect_.size.width / 2 - n * over(deltaX_, xscale_);
    float ty = drawRect_.size.height / 2 - n * over(deltaY_, yscale_);
    if (useShadow()) {
        tx -= translate_.x;
        ty -= translate_.y;
    }
    kit::TBtranslate(tx, ty);
    if (useSkew()) kit::PSinvertshear2(-xShear_, yShear_);
    // A zero scale has no inverse and is skipped, which also avoids dividing by zero.
    if ((xscale_ != 1 || yscale_ != 1) && xscale_ != 0 && yscale_ != 0) kit::TBscale(1 / xscale_, 1 / yscale_);
    if (rotated()) kit::TBrotate(-rotation_);
    kit::TBtranslate(-bounds_.size.width / 2, -bounds_.size.height / 2);
    if (vFlip()) kit::PSflipv(bounds_.size.height);
    if (hFlip()) kit::PSfliph(bounds_.size.width);
    if (dontCache()) kit::TBtranslate(-bounds_.origin.x, -bounds_.origin.y);
}

// Expects the space to be at the back copy, as emitPS leaves it after doTransforms. getCopyRect
// works out the same placement, so a change here must be made there, or the shadow is cut off at
// the edge of the cached image.
void MetaGraphic::prepAndDrawShadow(int copies, float dx, float dy) {
    const float off = useShadowOffset() ? shadOff_ : 0;
    // Steps from the back copy to the front one when the shadow belongs to the top copy: 4 copies
    // give 3 steps.
    const int k = shadowTopCopy() ? copies - 1 : 0;
    kit::PSgsave();
    kit::TBtranslate(-k * dx, -k * dy - off);
    setColor(shadColor_.get());
    // After the translation, so the shear is about the copy's own origin and does not tilt the
    // offset.
    kit::PSshear2(shadX_, shadY_);
    drawShadow();
    kit::PSgrestore();
}

void MetaGraphic::drawShadow() {
    if (useOutline()) {
        const float w = useNeon() ? outEndWidth_ : outWidth_;
        kit::TBsetlinewidth(w);
        // Stays in force for the fill below, so the stroke and the fill of the shadow move along
        // together.
        kit::TBtranslate(w / 2 * shadX_, 0);
        drawPathAndStroke();
    }
    // The fill is left out when the graphic is an outline with nothing inside, so its shadow is
    // hollow too.
    if (!(useOutline() && !useFill() && !fillIfNeeded())) drawPathAndFill();
}

float MetaGraphic::drawResizingLineWidth() const {
    return (useOutline() && useNeon()) ? outEndWidth_ : outWidth_;
}

// Draws a plain rectangle in place of the graphic. Normally it follows the shared resize deltas,
// scaled and rotated; a graphic already resized, or a state with dontScaleAtAll, gets its bounds
// instead.
void MetaGraphic::drawResizing() {
    kit::PSContext* ctx = kit::PSContext::current();
    if (!ctx) return;
    const kit::Color* c = (useOutline() && useNeon()) ? outEndColor_.get() : outColor_.get();
    if (overSample()) setAntiAliasOff();
    setColor(c);
    ctx->setlinewidth(drawResizingLineWidth());
    const ResizeState& rs = resizeState();
    if (!wasResized() && !rs.dontScaleAtAll) {
        kit::Rect r = {0, 0, drawRect_.size.width, drawRect_.size.height};
        float cx = r.midX(), cy = r.midY();
        // Rotation is left out, so r has the size along the graphic's own axes, which is what the
        // deltas are added to.
        transformRect(&r, xscale_, yscale_, 0, 0, 0, xShear_, yShear_, &cx, &cy, useSkew(), hFlip(), vFlip());
        // Turns the added width into a scale: a width of 100 at scale 2 is 200, and a delta of 50
        // gives 250 / 200 * 2 = 2.5. A size of zero gives scale 0 through over.
        float sx = over(r.size.width + rs.dscaleX, r.size.width) * xscale_;
        float sy = over(r.size.height + rs.dscaleY, r.size.height) * yscale_;
        float m[6];
        getConcatMatrix(m, sx, sy, rotation_, drawRect_.midX() + rs.dtransX, drawRect_.midY() + rs.dtransY, xShear_,
                        yShear_, nullptr, nullptr, useSkew(), hFlip(), vFlip());
        ctx->gsave();
        ctx->concat(kit::Matrix(m[0], m[1], m[2], m[3], m[4], m[5]));
        // Centred on the origin, because the matrix puts the origin at the middle of drawRect_.
        ctx->rectstroke(-drawRect_.size.width / 2, -drawRect_.size.height / 2, drawRect_.size.width,
                        drawRect_.size.height);
        ctx->grestore();
    } else {
        ctx->rectstroke(bounds_.origin.x, bounds_.origin.y, bounds_.size.width, bounds_.size.height);
    }
}

// ---- Extent of the effects ------------------------------------------------------------------------

kit::Rect MetaGraphic::extendedBounds() const {
    // The margin in whole units, with room for the knobs as well as the stroke. draw(r) tests
    // against this larger box, so handles outside the bounds still get drawn.
    int m;
    if (useOutline()) {
        m = int(std::ceil(outWidth_ / 2) + KNOB_WIDTH + 1);
        // Swaps half the first width for half the last: with widths 2 and 10 the stroke's share
        // grows from 1 to 5.
        if (useNeon()) m = int((outEndWidth_ - outWidth_) / 2 + float(m));
    } else {
        m = int(KNOB_WIDTH + 1);
    }
    kit::Rect r = bounds_;
    // Made positive first, since the insets below expect an ordinary rectangle.
    if (r.size.width < 0) {
        r.origin.x += r.size.width;
        r.size.width = -r.size.width;
    }
    if (r.size.height < 0) {
        r.origin.y += r.size.height;
        r.size.height = -r.size.height;
    }
    // A flat line would have an empty box, which no rectangle intersects.
    if (r.size.width < 1) r.size.width = 1;
    if (r.size.height < 1) r.size.height = 1;
    if (lineArrow() != 0) {
        // Room for arrow heads: a line width of 4 adds 10 on each side, a width of 0 adds 13.
        float g = linewidth_ == 0 ? 13 : 2.5f * linewidth_;
        r = kit::insetRect(r, -g, -g);
    }
    r = kit::insetRect(r, float(-m), float(-m));
    return kit::integralRect(r);
}

// Works out how much room the graphic takes with its strokes, shadow and copies. It starts in the
// untransformed space of drawRect_, with 0, 0 at its corner, and transforms the result last, so
// copyRect_ is relative to drawRect_'s origin.
void MetaGraphic::getCopyRect() {
    kit::Rect r = {0, 0, drawRect_.size.width, drawRect_.size.height};
    float cx = r.midX(), cy = r.midY();
    // The widest stroke: with neon strokes either end may be the wider one.
    float h = 0;
    if (useOutline()) h = (useNeon() ? std::max(outEndWidth_, outWidth_) : outWidth_) / 2;
    if (h > 0) r = kit::insetRect(r, -h, -h);
    const int copies = useMultiple() ? std::max(numCopies_, 1) : 1;
    const float dx = useMultiple() ? over(deltaX_, xscale_) : 0;
    const float dy = useMultiple() ? over(deltaY_, yscale_) : 0;
    if (useShadow()) {
        // The shadow where prepAndDrawShadow paints it: under the back copy (or the front
        // one), moved down by the offset, sheared about the copy's origin, with the stroke
        // moved along by half its width.
        const float a = shadX_, b = shadY_;
        const float w = useOutline() ? (useNeon() ? outEndWidth_ : outWidth_) : 0;
        const float shift = useOutline() ? w / 2 * a : 0;
        const float x0 = shift, x1 = shift + drawRect_.size.width, y0 = 0, y1 = drawRect_.size.height;
        // The shear moves x by a times y. With a = 0.5, no shift and a rectangle of 100 by 40, the
        // corners fall at 0, 20, 100 and 120.
        const float xs[4] = {x0 + a * y0, x0 + a * y1, x1 + a * y0, x1 + a * y1};
        float sx0 = *std::min_element(xs, xs + 4), sx1 = *std::max_element(xs, xs + 4);
        float sy0 = std::min(b * y0, b * y1), sy1 = std::max(b * y0, b * y1);
        if (w > 0) {
            // A round pen of radius w / 2 becomes an ellipse under the shear; these are its half
            // extents in x and y.
            const float px = w / 2 * std::sqrt(1 + a * a), py = w / 2 * std::fabs(b);
            sx0 -= px;
            sx1 += px;
            sy0 -= py;
            sy1 += py;
        }
        const int k = shadowTopCopy() ? copies - 1 : 0;
        const float off = useShadowOffset() ? shadOff_ : 0;
        // Measured from the front copy, which stands at 0, 0: the back copy is copies - 1 steps
        // away, less the k steps prepAndDrawShadow moves back.
        const float ox = float(copies - 1 - k) * dx, oy = float(copies - 1 - k) * dy - off;
        kit::Rect s = {sx0 + ox, sy0 + oy, sx1 - sx0, sy1 - sy0};
        r = kit::unionRect(r, s);
    }
    if (useMultiple()) {
        const float gx = dx * float(copies - 1), gy = dy * float(copies - 1);
        if (gx > 0) r.size.width += gx;
        else {
            // Negative steps reach the other way: with gx = -20 the origin moves left by 20 and
            // the width grows by 20.
            r.origin.x += gx;
            r.size.width -= gx;
        }
        if (gy > 0) r.size.height += gy;
        else {
            r.origin.y += gy;
            r.size.height -= gy;
        }
    }
    getTransformedRectAroundPoint(&r, &cx, &cy);
    // Rounded out to whole units unless extraPrecise asks for the exact box.
    copyRect_ = extraPrecise() ? r : kit::integralRect(r);
}

void MetaGraphic::getTransformedRectAroundPoint(kit::Rect* r, const float* cx, const float* cy) const {
    if (!r) return;
    // Scale and skew, then the rotation and mirroring, each about the centre, in the
    // sense doTransforms draws them.
    transformRect(r, xscale_, yscale_, 0, 0, 0, xShear_, yShear_, cx, cy, useSkew(), false, false);
    transformRect(r, 1, 1, rotation_, 0, 0, 0, 1, cx, cy, false, hFlip(), vFlip());
}

// Must run after a change of geometry or effects and before drawing: bounds_ sets the size of the
// cached image and the origin doTransforms subtracts.
void MetaGraphic::getReadyToDisplay() {
    getCopyRect();
    bounds_ = {drawRect_.origin.x + copyRect_.origin.x, drawRect_.origin.y + copyRect_.origin.y,
               copyRect_.size.width, copyRect_.size.height};
    outerBounds_ = bounds_;
}

void MetaGraphic::recalcOuterBounds() { outerBounds_ = bounds_; }

void MetaGraphic::getCenter(kit::Point* p) const {
    if (p) *p = {drawRect_.midX(), drawRect_.midY()};
}

// In the local space doTransforms sets up, hence the corner at 0, 0.
kit::Rect MetaGraphic::getFillRect() const { return {0, 0, drawRect_.size.width, drawRect_.size.height}; }

// Widens r by the reach of a shadow leaning by a and b, for two heights c1 and c2: c1 counts on
// the side the shadow leans to, c2 on the opposite side.
void MetaGraphic::getShadowRectForAngleCapHeightYoffset(kit::Rect* r, float a, float b, float angle, float c1,
                                                        float c2) const {
    if (!r) return;
    const float th = angle * 0.017453292f;
    // The shadow's direction as seen from the axes turned by angle; its cosine and sine decide
    // which sides get the c1 amounts.
    const float phi = std::atan2(b, a) - th;
    const float cs = std::cos(th), sn = std::sin(th);
    const float W1 = (std::fabs(a * cs) + std::fabs(b * sn)) * xscale_ * c1;
    const float W2 = (std::fabs(a * cs) + std::fabs(b * sn)) * xscale_ * c2;
    float H1, H2;
    if (b > 0) {
        // For an upright shadow b - 1 is what it adds beyond the height already in r, so at angle
        // 0 and b = 1 the height does not grow.
        H1 = (std::fabs(a * sn) + std::fabs((b - 1) * cs)) * yscale_ * c1;
        H2 = (std::fabs(a * sn) + std::fabs((b - 1) * cs)) * yscale_ * c2;
    } else {
        H1 = (std::fabs(a * sn) + std::fabs(b * cs)) * yscale_ * c1;
        H2 = (std::fabs(a * sn) + std::fabs(b * cs)) * yscale_ * c2;
    }
    // The size gets both amounts, the origin just the one on its side. With W1 = 10, W2 = 2.5 and
    // a lean to the left, x drops by 10 and the width grows by 12.5, leaving 2.5 on the right.
    r->origin.x -= std::cos(phi) < 0 ? W1 : W2;
    const bool up = b > 0 ? std::sin(phi) >= 0 : std::sin(phi) > 0;
    r->origin.y -= up ? H1 : H2;
    r->size.width += W1 + W2;
    r->size.height += H1 + H2;
}

// ---- Paths of the subclasses -------------------------------------------------------------------------

void MetaGraphic::drawPath() { std::fputs("Each graphic must draw itself in -drawPath MetaGraphic doen't\n", stdout); }

// The base versions print a message and paint nothing. An override should use the current colour
// and line width, which drawStroke and drawShadow set before calling it.
void MetaGraphic::drawPathAndStroke() {
    std::fputs("Each graphic must draw itself in -drawPathAndStroke MetaGraphic doen't\n", stdout);
}

void MetaGraphic::drawPathAndFill() {
    std::fputs("Each graphic must draw itself in -drawPathAndFill MetaGraphic doen't\n", stdout);
}

// ---- Step fills ----------------------------------------------------------------------------------------

namespace {

// The figures of a stepped fill painted one by one, each in its colour.
void fillStepByStep(kit::PSContext* ctx, const kit::StepFill& f) {
    const int n = f.count;
    const float x = f.rect.origin.x, y = f.rect.origin.y, w = f.rect.size.width, h = f.rect.size.height;
    const bool lines = f.lines;
    const int dir = f.direction;
    const kit::Ref<kit::Color>* colors = f.colors;
    // Painted first over the whole rectangle, so it shows between the lines.
    if (lines && f.underColor) {
        ctx->setlinewidth(0);
        setColor(f.underColor);
        ctx->rectfill(x, y, w, h);
    }
    ctx->newpath();
    // The step's unit depends on the direction: a width or a height for bands, and for the sweep
    // negative radians with lines but positive degrees for wedges, as cos and sin take the one and
    // arc the other. Nine wedges are 10 degrees each.
    float s = 1;
    if (dir == 1) s = w / float(n);
    else if (dir == 0) s = h / float(n);
    else if (dir == 2) s = lines ? -float(M_PI / 2) / float(n) : 90.0f / float(n);
    const float bw = dir == 1 ? w / float(n) : w;
    const float bh = dir == 0 ? h / float(n) : h;
    float cx = x, cy = dir == 0 ? y + h : y;
    ctx->setlinewidth(lines ? f.lineWidth : 0);
    const float lw = f.lineWidth;

    if (dir == 3) {
        const float ox = w * f.offset.x, oy = h * f.offset.y;
        // The distance to the farther side, so that R reaches the farthest corner: a width of 100
        // with offset 0.25 gives 75.
        const float ddx = ox < w / 2 ? w - ox : ox;
        const float ddy = oy < h / 2 ? h - oy : oy;
        const float R = std::sqrt(ddx * ddx + ddy * ddy);
        const float step = R / float(n);
        ctx->gsave();
        for (int i = 0; i < n; ++i) {
            setColor(colors[i].get());
            ctx->gsave();
            const float in = float(i) * step;
            // The circles shrink inwards and each covers the middle of the one before, leaving a
            // ring of its colour. With R = 40 and n = 4 the radii are 40, 30, 20 and 10.
            const float d = 2 * R - 2 * in;
            if (lines) kit::PSFramedOval(x + ox - R + in, y + oy - R + in, d, d);
            else kit::PSFilledOval(x + ox - R + in, y + oy - R + in, d, d);
            ctx->grestore();
        }
        ctx->grestore();
    } else if (dir == 2) {
        // The diagonal, so a sweep from the top left corner reaches the opposite one. What sticks
        // out is cut by the clip set in clipAndFillRectWith.
        const float R = std::sqrt(w * w + h * h);
        ctx->gsave();
        if (!lines) {
            for (int i = 0; i < n; ++i) {
                setColor(colors[i].get());
                ctx->moveto(x, y + h);
                ctx->arc(x, y + h, R, -float(i + 1) * s, -float(i) * s);
                ctx->fill();
            }
        } else {
            for (int i = 0; i < n; ++i) {
                setColor(colors[i].get());
                const float px = x - lw / 2, py = y + h + lw / 2;
                ctx->newpath();
                ctx->moveto(px, py);
                ctx->lineto(px + R * std::cos(float(i) * s), py + R * std::sin(float(i) * s));
                ctx->stroke();
            }
        }
        ctx->grestore();
    } else if (!lines) {
        if (dir == 1) {
            for (int i = 0; i < n; ++i) {
                setColor(colors[i].get());
                ctx->rectfill(cx, y, bw, bh);
                cx += s;
            }
        } else {
            for (int i = 0; i < n; ++i) {
                setColor(colors[i].get());
                // Lowered before painting, as a rectangle starts at its bottom edge; the first
                // colour lands in the top band.
                cy -= s;
                ctx->rectfill(x, cy, bw, bh);
            }
        }
    } else {
        ctx->gsave();
        if (dir == 1) {
            for (int i = 0; i < n; ++i) {
                setColor(colors[i].get());
                // Half a line width in from the band's left edge, so the stroke begins on that
                // edge.
                const float X = x + float(i) * s + lw / 2;
                ctx->newpath();
                ctx->moveto(X, y);
                ctx->lineto(X, y + bh);
                ctx->stroke();
            }
        } else {
            for (int i = 0; i < n; ++i) {
                setColor(colors[i].get());
                // The middle of each band, from the top: a height of 100 from y = 0 with 4 steps
                // gives 87.5, 62.5, 37.5 and 12.5.
                const float Y = (cy - s / 2) - float(i) * s;
                ctx->newpath();
                ctx->moveto(x, Y);
                ctx->lineto(x + bw, Y);
                ctx->stroke();
            }
        }
        ctx->grestore();
    }
}

}  // namespace

// Needs a current path to clip to and numFillSteps_ entries in colors. The clip and the shear are
// left in force, so the caller must save and restore the state around it. The path is used up even
// when nothing can be filled.
void MetaGraphic::clipAndFillRectWith(const kit::Rect& rect, const kit::Ref<kit::Color>* colors) {
    kit::PSContext* ctx = kit::PSContext::current();
    const int n = numFillSteps_;
    if (!ctx || !colors || n < 1) {
        kit::TBnewpath();
        return;
    }
    ctx->clip();
    // After the clip, so the shear tilts the fill but not the text's outline that bounds it.
    if (useSkew() && isTextEffectsGraphic()) kit::PSshear2(xShear_, yShear_);
    kit::StepFill f;
    f.rect = rect;
    f.direction = fillDirection_;
    f.count = n;
    f.colors = colors;
    f.offset = fillOffset_;
    f.lines = clipWithLines();
    f.lineWidth = fillLineWidth_;
    // Held here because f.underColor is a bare pointer that must stay valid until fillSteps
    // returns.
    const kit::Ref<kit::Color> under = fillUnderLineColor_ ? fillUnderLineColor_ : kit::Color::black();
    if (f.lines && fillUnderLines()) f.underColor = under.get();
    // The callback refers to f on this stack frame, so it may run only during this call.
    ctx->fillSteps(f, [ctx, &f] { fillStepByStep(ctx, f); });
    ctx->newpath();
}

// ---- Handles -----------------------------------------------------------------------------------------------

void MetaGraphic::drawHandles() {
    if (handledByGraphic(5)) {
        Graphic::drawHandles();
        return;
    }
    kit::PSgsave();
    doHandleTransforms();
    drawAbnormalHandles();
    kit::PSgrestore();
}

// Rotates and mirrors but leaves scale and shear at 1, 1, 0 and 1. drawAbnormalHandles applies
// those to the rectangle instead, so the knobs sit at the scaled corners without being stretched.
void MetaGraphic::doHandleTransforms() {
    kit::TBtranslate(bounds_.origin.x, bounds_.origin.y);
    float cx = drawRect_.size.width / 2, cy = drawRect_.size.height / 2;
    float m[6];
    getConcatMatrix(m, 1, 1, rotation_, drawRect_.origin.x - bounds_.origin.x, drawRect_.origin.y - bounds_.origin.y,
                    0, 1, &cx, &cy, useSkew(), hFlip(), vFlip());
    if (kit::PSContext* ctx = kit::PSContext::current()) ctx->concat(kit::Matrix(m[0], m[1], m[2], m[3], m[4], m[5]));
}

void MetaGraphic::drawAbnormalHandles() {
    kit::Rect r = {0, 0, drawRect_.size.width, drawRect_.size.height};
    float cx = r.midX(), cy = r.midY();
    transformRect(&r, xscale_, yscale_, 0, 0, 0, xShear_, yShear_, &cx, &cy, useSkew(), hFlip(), vFlip());
    drawKnobs(r, cornerMask(), currentZoom());
}

// ---- Cache -----------------------------------------------------------------------------------------------------

void MetaGraphic::freeCache() { cache_ = nullptr; }

void MetaGraphic::setCacheable(bool flag) {
    setVx2Bit(VX2Flags::dontCache, !flag);
    // The image has to go along with the flag: draw() composites a current image without asking
    // dontCache, so one left behind would go on being shown. Turning caching on makes nothing yet;
    // the next screen draw does.
    if (!flag) freeCache();
}

void MetaGraphic::disposeOfPointers() { cache_ = nullptr; }

}  // namespace pellum
