#include "platform/graphics/Coverage.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace kit {

namespace {

// Curves, arcs and round pieces stay this close to the true outline, in device pixels.
constexpr double kTolerance = 0.2;
// Stroke segments shorter than this (device pixels) are left out.
constexpr double kDegenerate = 1e-7;
constexpr int kMaxArcSteps = 256;
// Cells of the accumulation buffer each thread keeps between calls.
constexpr std::size_t kKeptCells = std::size_t(1) << 20;

struct Edge {
    double x0, y0, x1, y1;
    float w;  // winding: +1 or -1
};

// A subpath: its points' place in a list of them.
struct LineRun {
    int first, count;
    bool closed;
    // The stroker's, for a walk: 1 once its segments' directions and lengths are in the
    // thread's dirs and lens from first on, -1 when a segment has no length it can tell.
    signed char measured = 0;
};

// Paths of more elements than this are walked again each time.
constexpr std::size_t kWalkedElements = 4096;

// The last path walked into points on this thread, what it was walked with, and its
// subpaths (their points kept in the thread's pts and corner): a path stroked again, as an
// effect strokes one path at several widths, is not flattened again.
struct Walked {
    std::vector<DevicePath::Elem> elems;
    std::vector<LineRun> runs;
    Matrix toUser;
    double tolerance = 0, eps = 0;
    bool mapped = false, squareCaps = false, finite = false;
    bool valid = false;

    bool same(const std::vector<DevicePath::Elem>& path, double tol, const Matrix* map, double e, bool square) const {
        if (!valid || path.size() != elems.size() || tol != tolerance || e != eps || square != squareCaps ||
            (map != nullptr) != mapped || (map && std::memcmp(map, &toUser, sizeof toUser) != 0))
            return false;
        // The points as stored, bit for bit: a path equal to it only as numbers (0 and -0)
        // is walked again.
        for (std::size_t i = 0; i < elems.size(); ++i) {
            const DevicePath::Elem &a = path[i], &b = elems[i];
            if (a.op != b.op) return false;
            const int n = a.op == OutlineElement::CurveTo ? 3 : a.op == OutlineElement::ClosePath ? 0 : 1;
            if (std::memcmp(a.p, b.p, std::size_t(n) * sizeof(QPointF)) != 0) return false;
        }
        return true;
    }
};

// What a stroker works out of its half width and tolerance, kept for the next stroke of
// the same: the step of round pieces, the turn past which a join is round, and the round
// cap's half turn in steps (once a cap asked for it).
struct StrokeArcs {
    double hw = std::nan(""), tolerance = std::nan("");
    double arcStep = 0, cosArcStep = 0, smoothDot = 0;
    bool capKnown = false;
    int capSteps = 0;
    double capCos = 0, capSin = 0, capOut = 0;
};

// The weights of the inner points of a curve cut into n: for point i, t = i / n, u = 1 - t
// and the four cubic weights.
struct CurveWeights {
    double t, u, a, b, c, d;
};

// Scratch storage of one thread, kept from call to call. The accumulation buffer is all
// zero between calls: the pass that reads it clears it.
struct Scratch {
    std::vector<Edge> edges;
    std::vector<float> acc;
    std::vector<int> rowLo, rowHi;  // the first and last cell of each row written to
    std::vector<float> pieceLo, pieceHi;  // the columns each row's pieces span
    std::vector<QPointF> pts;
    std::vector<unsigned char> corner;
    Walked walked;  // what pts and corner hold
    std::vector<QPointF> dirs;
    std::vector<double> lens;
    std::vector<double> turns;  // the stroker's, of each joint: how far it turns, once a round join asked
    StrokeArcs arcs;  // of the last width stroked
    std::vector<std::uint16_t> cuts;  // the rows' runs, as packCoverage cuts them
    std::vector<std::uint32_t> rowCuts;
    // A mask packed as it is made: a row resolved (kPackSlack past its end), then the rows
    // and values laid out so far.
    std::vector<std::uint8_t> line;
    std::vector<CoverageRow> packedRows;
    std::vector<std::uint8_t> packedValues;
    // Of each count of pieces, once a curve is cut into that many.
    std::vector<CurveWeights> curveWeights[kMaxCurveSegments + 1];
};

// Not inlined: what it answers is then kept, where a thread-local's address worked out
// inline may be worked out again (a call each time) wherever it is used.
[[gnu::noinline]] Scratch& scratch() {
    thread_local Scratch s;
    return s;
}

// Lets go of lists a large path grew, so each drawing thread keeps little between calls.
template <class T>
bool trim(std::vector<T>& v) {
    if (v.capacity() * sizeof(T) <= (std::size_t(1) << 22)) return false;
    std::vector<T>().swap(v);
    return true;
}

void trimScratch() {
    Scratch& s = scratch();
    trim(s.edges);
    // The walk's points and the stroker's measures of them go together.
    const bool points = trim(s.pts), dirs = trim(s.dirs), lens = trim(s.lens), turns = trim(s.turns);
    if (points || dirs || lens || turns) {
        s.pts.clear();
        s.corner.clear();
        s.walked.valid = false;
    }
}

// Collects the edges of one mask in the thread's storage; any point not finite spoils it.
class EdgeList {
public:
    explicit EdgeList(std::vector<Edge>& storage) : storage_(storage) {
        next_ = storage_.data();
        stop_ = next_ + storage_.size();
    }

    // Unless checked is false: the caller knows both ends are finite.
    template <bool checked = true>
    [[gnu::always_inline]] void add(QPointF a, QPointF b, float w) {
        if (a.y() == b.y()) {
            // Flat edges add no coverage, but a point not finite still refuses the mask.
            if (checked && !std::isfinite(a.x() + b.x() + a.y())) finite_ = false;
            return;
        }
        if (checked && !std::isfinite(a.x() + a.y() + b.x() + b.y())) {
            finite_ = false;
            return;
        }
        if (next_ == stop_) grow();
        // Written in place: an edge built aside and copied is read back before it is stored.
        Edge* e = next_++;
        e->w = w;
        // The bounds taken in edge by edge, in the order kept: no pass over the edges after.
#if defined(__SSE2__)
        // Each end in one store, as the accumulation reads it.
        const __m128d va = _mm_setr_pd(a.x(), a.y()), vb = _mm_setr_pd(b.x(), b.y());
        _mm_storeu_pd(&e->x0, va);
        _mm_storeu_pd(&e->x1, vb);
        lo_ = _mm_min_pd(lo_, _mm_min_pd(va, vb));
        hi_ = _mm_max_pd(hi_, _mm_max_pd(va, vb));
#else
        e->x0 = a.x();
        e->y0 = a.y();
        e->x1 = b.x();
        e->y1 = b.y();
        minX_ = std::min(minX_, std::min(a.x(), b.x()));
        maxX_ = std::max(maxX_, std::max(a.x(), b.x()));
        minY_ = std::min(minY_, std::min(a.y(), b.y()));
        maxY_ = std::max(maxY_, std::max(a.y(), b.y()));
#endif
    }

    bool finite() const { return finite_; }
    bool empty() const { return next_ == storage_.data(); }
    const Edge* begin() const { return storage_.data(); }
    const Edge* end() const { return next_; }

    // The least and greatest x and y of the edges' ends (at least one edge).
    void bounds(double* minX, double* maxX, double* minY, double* maxY) const {
#if defined(__SSE2__)
        *minX = _mm_cvtsd_f64(lo_);
        *minY = _mm_cvtsd_f64(_mm_unpackhi_pd(lo_, lo_));
        *maxX = _mm_cvtsd_f64(hi_);
        *maxY = _mm_cvtsd_f64(_mm_unpackhi_pd(hi_, hi_));
#else
        *minX = minX_;
        *maxX = maxX_;
        *minY = minY_;
        *maxY = maxY_;
#endif
    }

private:
    [[gnu::noinline]] void grow() {
        const std::size_t n = std::size_t(next_ - storage_.data());
        storage_.resize(std::max<std::size_t>(256, storage_.size() * 2));
        next_ = storage_.data() + n;
        stop_ = storage_.data() + storage_.size();
    }

    std::vector<Edge>& storage_;
    Edge* next_;
    Edge* stop_;
    bool finite_ = true;
#if defined(__SSE2__)
    __m128d lo_ = _mm_set1_pd(HUGE_VAL), hi_ = _mm_set1_pd(-HUGE_VAL);  // x, y
#else
    double minX_ = HUGE_VAL, maxX_ = -HUGE_VAL, minY_ = HUGE_VAL, maxY_ = -HUGE_VAL;
#endif
};

inline int ceilPositive(float v) {
    const int i = int(v);
    return i + (float(i) < v);
}

// Floor and ceiling of values well within the range of int, without a call.
inline int floorSmall(float v) {
    const int i = int(v);
    return i - (v < float(i));
}
inline int ceilSmall(float v) {
    const int i = int(v);
    return i + (v > float(i));
}

// Of each row, the least and greatest of what was noted of it.
template <class T>
struct Extents {
    T* lo;
    T* hi;
    [[gnu::always_inline]] void note(int y, T a, T b) const {
        lo[y] = std::min(lo[y], a);
        hi[y] = std::max(hi[y], b);
    }
};
// The cells of each row written to, from lo to hi: the rest of a row stays zero.
using RowExtents = Extents<int>;
// The columns each row's pieces of lines span: only cells int(lo) to int(hi) + 1 of row y
// are written to. A row no piece crossed has lo above hi.
using PieceExtents = Extents<float>;

// a where the mask is set, else b, without a branch.
[[gnu::always_inline]] inline float choose([[maybe_unused]] bool one, [[maybe_unused]] float mask, float a, float b) {
#if defined(__SSE2__)
    const __m128 m = _mm_set_ss(mask);
    return _mm_cvtss_f32(_mm_or_ps(_mm_and_ps(m, _mm_set_ss(a)), _mm_andnot_ps(m, _mm_set_ss(b))));
#else
    return one ? a : b;
#endif
}

// A line's piece within one row, from x to xNext (mask pixels), its height times its
// winding d: the signed area added to the cells it crosses. Cells from xai to xai + 3 (of a
// piece of more than three columns, to xai + 7) may be written (with zero) past the mask's
// row.
[[gnu::always_inline]] inline void accumulateRow(float* row, float x, float xNext, float d) {
    const float xa = std::min(x, xNext), xb = std::max(x, xNext);
    const int xai = int(xa);
    const float xaFloor = float(xai);
    // float(xai + 2), rounded alike when not exact.
    const float xaFloor2 = xaFloor + 2;
    // The ceiling of xb is at most xai + 2 when xb is: told from the floats, whole
    // numbers here, without waiting for the ceiling.
    if (xb <= xaFloor2) {
        // One column or two, which are told apart too often and too much at random to
        // branch on: both are worked out and one kept. Within one column the part right of
        // the line's mean x is covered.
        const bool one = xb <= xaFloor + 1;
        float mask;
#if defined(__SSE2__)
        mask = _mm_cvtss_f32(_mm_cmple_ss(_mm_set_ss(xb), _mm_set_ss(xaFloor + 1)));
#else
        mask = 0;
#endif
        const float xmf = 0.5f * (x + xNext) - xaFloor;
        const float s = 1 / (xb - xa);
        const float x0f = xa - xaFloor;
        const float a0 = 0.5f * s * (1 - x0f) * (1 - x0f);
        const float x1f = xb - xaFloor2 + 1;
        const float am = 0.5f * s * x1f * x1f;
#if defined(__SSE2__)
        // The three cells as one block of four, the fourth given zero.
        const float t = d * xmf;
        const __m128 m = _mm_shuffle_ps(_mm_set_ss(mask), _mm_set_ss(mask), 0);
        const __m128 ones = _mm_unpacklo_ps(_mm_set_ss(d - t), _mm_set_ss(t));
        const __m128 twos = _mm_movelh_ps(_mm_unpacklo_ps(_mm_set_ss(d * a0), _mm_set_ss(d * (1 - a0 - am))),
                                          _mm_set_ss(d * am));
        const __m128 add = _mm_or_ps(_mm_and_ps(m, ones), _mm_andnot_ps(m, twos));
        _mm_storeu_ps(row + xai, _mm_add_ps(_mm_loadu_ps(row + xai), add));
        (void)one;
#else
        row[xai] += choose(one, mask, d - d * xmf, d * a0);
        row[xai + 1] += choose(one, mask, d * xmf, d * (1 - a0 - am));
        row[xai + 2] += choose(one, mask, 0.f, d * am);
#endif
        return;
    }
    const int xbi = ceilPositive(xb);
    const float s = 1 / (xb - xa);
    const float x0f = xa - xaFloor;
    const float a0 = 0.5f * s * (1 - x0f) * (1 - x0f);
    const float x1f = xb - float(xbi) + 1;
    const float am = 0.5f * s * x1f * x1f;
    const float a1 = s * (1.5f - x0f);
    const float ds = d * s;
    const float a2 = a1 + float(xbi - xai - 3) * s;
#if defined(__SSE2__)
    // Up to eight cells as two blocks of four, those past xbi given zero: no loop, whose
    // length is too much at random to branch on.
    if (xbi - xai < 8) {
        const __m128i last = _mm_set1_epi32(xbi - xai);
        const __m128i low = _mm_setr_epi32(0, 1, 2, 3), high = _mm_setr_epi32(4, 5, 6, 7);
        const __m128 ends =
            _mm_unpacklo_ps(_mm_set_ss(d * (1 - a2 - am)), _mm_set_ss(d * am));
        // Cells i from xai past the first two: ds before the last two, then those two, then
        // zero.
        auto block = [&](__m128i i) __attribute__((always_inline)) {
            const __m128i back = _mm_sub_epi32(last, i);
            const __m128 whole = _mm_castsi128_ps(_mm_cmpgt_epi32(back, _mm_set1_epi32(1)));
            const __m128 one = _mm_castsi128_ps(_mm_cmpeq_epi32(back, _mm_set1_epi32(1)));
            const __m128 zero = _mm_castsi128_ps(_mm_cmpeq_epi32(back, _mm_setzero_si128()));
            return _mm_or_ps(_mm_and_ps(whole, _mm_set1_ps(ds)),
                             _mm_or_ps(_mm_and_ps(one, _mm_shuffle_ps(ends, ends, 0)),
                                       _mm_and_ps(zero, _mm_shuffle_ps(ends, ends, 0x55))));
        };
        const __m128 firsts = _mm_unpacklo_ps(_mm_set_ss(d * a0), _mm_set_ss(d * (a1 - a0)));
        const __m128 lo = _mm_shuffle_ps(firsts, block(low), _MM_SHUFFLE(3, 2, 1, 0));
        _mm_storeu_ps(row + xai, _mm_add_ps(_mm_loadu_ps(row + xai), lo));
        _mm_storeu_ps(row + xai + 4, _mm_add_ps(_mm_loadu_ps(row + xai + 4), block(high)));
        return;
    }
#endif
    row[xai] += d * a0;
    row[xai + 1] += d * (a1 - a0);
    for (int xi = xai + 2; xi < xbi - 1; ++xi) row[xi] += ds;
    row[xbi - 1] += d * (1 - a2 - am);
    row[xbi] += d * am;
}

// Cells kept before each mask's first: a line's last four rows that lie past its end add
// their zeros there. They are never read as the mask's.
constexpr int kSinkCells = 16;

#if defined(__SSE2__)
// Four rows of a line from row (the row top), its piece in the first from xFirst: the rows
// worked out side by side, each as accumulateRow works out its one, so that a line's rows,
// columns and length take no branch. Rows past the line's last add zero to the cells kept
// for them before the mask. When a piece is wider than two columns, the four rows are
// added one by one. Notes the rows' pieces in ext (which has room for three rows past the
// mask's last). Gives where the piece of the fourth row ends.
[[gnu::always_inline]] inline float accumulateRows(float* acc, float* row, int stride, const PieceExtents& ext, int top,
                                                   float xFirst, float x0, float y0, float x1, float y1, float w,
                                                   float dxdy, float lo, float hi) {
    const __m128 one = _mm_set1_ps(1), y1s = _mm_set1_ps(y1), x1s = _mm_set1_ps(x1);
    const __m128 tops = _mm_add_ps(_mm_set1_ps(float(top)), _mm_setr_ps(0, 1, 2, 3));
    const __m128 feet = _mm_add_ps(tops, one);
    // The rows the line crosses, and those of them it leaves by their foot.
    const __m128 in = _mm_cmplt_ps(tops, y1s), on = _mm_cmplt_ps(feet, y1s);
    __m128 cross = _mm_add_ps(_mm_set1_ps(x0), _mm_mul_ps(_mm_sub_ps(feet, _mm_set1_ps(y0)), _mm_set1_ps(dxdy)));
    cross = _mm_max_ps(_mm_set1_ps(lo), _mm_min_ps(_mm_set1_ps(hi), cross));
    // Where each row's piece ends and begins; rows past the last are x1 to x1.
    const __m128 xEnd = _mm_or_ps(_mm_and_ps(on, cross), _mm_andnot_ps(on, x1s));
    const __m128 xStart =
        _mm_move_ss(_mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(xEnd), 4)), _mm_set_ss(xFirst));
    const float last = _mm_cvtss_f32(_mm_shuffle_ps(xEnd, xEnd, _MM_SHUFFLE(3, 3, 3, 3)));
    // Each row's height within the line times the winding; zero past the last.
    const __m128 d = _mm_and_ps(
        in, _mm_mul_ps(_mm_sub_ps(_mm_min_ps(y1s, feet), _mm_max_ps(_mm_set1_ps(y0), tops)), _mm_set1_ps(w)));
    const __m128 xa = _mm_min_ps(xEnd, xStart), xb = _mm_max_ps(xEnd, xStart);
    {
        // Rows past the line's last are left as they are.
        const __m128 inf = _mm_set1_ps(HUGE_VALF);
        const __m128 pa = _mm_or_ps(_mm_and_ps(in, xa), _mm_andnot_ps(in, inf));
        const __m128 pb = _mm_or_ps(_mm_and_ps(in, xb), _mm_andnot_ps(in, _mm_sub_ps(_mm_setzero_ps(), inf)));
        _mm_storeu_ps(ext.lo + top, _mm_min_ps(_mm_loadu_ps(ext.lo + top), pa));
        _mm_storeu_ps(ext.hi + top, _mm_max_ps(_mm_loadu_ps(ext.hi + top), pb));
    }
    const __m128i xai = _mm_cvttps_epi32(xa);
    const __m128 xaFloor = _mm_cvtepi32_ps(xai);
    const __m128 xaFloor2 = _mm_add_ps(xaFloor, _mm_set1_ps(2));
    if (_mm_movemask_ps(_mm_cmple_ps(xb, xaFloor2)) != 15) {
        alignas(16) float starts[4], ends[4], heights[4];
        _mm_store_ps(starts, xStart);
        _mm_store_ps(ends, xEnd);
        _mm_store_ps(heights, d);
        const int rows = _mm_movemask_ps(in);
        for (int k = 0; k < 4 && (rows >> k & 1); ++k)
            accumulateRow(row + std::ptrdiff_t(k) * stride, starts[k], ends[k], heights[k]);
        return last;
    }
    const __m128 m = _mm_cmple_ps(xb, _mm_add_ps(xaFloor, one));
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 xmf = _mm_sub_ps(_mm_mul_ps(half, _mm_add_ps(xStart, xEnd)), xaFloor);
    const __m128 s = _mm_div_ps(one, _mm_sub_ps(xb, xa));
    const __m128 hs = _mm_mul_ps(half, s);
    const __m128 u = _mm_sub_ps(one, _mm_sub_ps(xa, xaFloor));
    const __m128 a0 = _mm_mul_ps(_mm_mul_ps(hs, u), u);
    const __m128 x1f = _mm_add_ps(_mm_sub_ps(xb, xaFloor2), one);
    const __m128 am = _mm_mul_ps(_mm_mul_ps(hs, x1f), x1f);
    const __m128 t = _mm_mul_ps(d, xmf);
    __m128 c0 = _mm_or_ps(_mm_and_ps(m, _mm_sub_ps(d, t)), _mm_andnot_ps(m, _mm_mul_ps(d, a0)));
    __m128 c1 = _mm_or_ps(_mm_and_ps(m, t), _mm_andnot_ps(m, _mm_mul_ps(d, _mm_sub_ps(_mm_sub_ps(one, a0), am))));
    __m128 c2 = _mm_andnot_ps(m, _mm_mul_ps(d, am));
    __m128 c3 = _mm_setzero_ps();
    _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
    // Each row's first cell from row, or its cells kept before the mask.
    const int toSink = -kSinkCells - int(row - acc);
    const __m128i real = _mm_add_epi32(xai, _mm_setr_epi32(0, stride, 2 * stride, 3 * stride));
    const __m128i sink = _mm_add_epi32(_mm_set1_epi32(toSink), _mm_setr_epi32(0, 4, 8, 12));
    const __m128i inI = _mm_castps_si128(in);
    const __m128i off = _mm_or_si128(_mm_and_si128(inI, real), _mm_andnot_si128(inI, sink));
    auto add = [](float* p, __m128 v) __attribute__((always_inline)) {
        _mm_storeu_ps(p, _mm_add_ps(_mm_loadu_ps(p), v));
    };
    add(row + _mm_cvtsi128_si32(off), c0);
    add(row + _mm_cvtsi128_si32(_mm_shuffle_epi32(off, 1)), c1);
    add(row + _mm_cvtsi128_si32(_mm_shuffle_epi32(off, 2)), c2);
    add(row + _mm_cvtsi128_si32(_mm_shuffle_epi32(off, 3)), c3);
    return last;
}
#endif

// Signed area of a line inside [0, W] x [0, H] (mask pixels) added to the cells it crosses;
// the running sum of a row then gives each pixel's coverage. y0 < y1.
[[gnu::always_inline]] inline void accumulateInside(float* acc, int stride, const PieceExtents& ext, float x0,
                                                    float y0, float x1, float y1, float w) {
    if (!(y1 > y0)) return;
    // Everything here is at or right of zero: truncation floors.
    const int yStart = int(y0);
    float* row = acc + std::size_t(yStart) * std::size_t(stride);
#if defined(__SSE2__)
    const float dxdy = (x1 - x0) / (y1 - y0);
    const float lo = std::min(x0, x1), hi = std::max(x0, x1);
    // Four rows at a time: most lines take one block.
    float x = x0;
    for (int top = yStart;; top += 4, row += std::ptrdiff_t(4) * stride) {
        x = accumulateRows(acc, row, stride, ext, top, x, x0, y0, x1, y1, w, dxdy, lo, hi);
        if (y1 <= float(top + 4)) return;
    }
#else
    // Within one row when y1 is at most the row's foot: told without waiting for the
    // ceiling of y1.
    const float foot = float(yStart + 1);
    if (y1 <= foot) {
        ext.note(yStart, std::min(x0, x1), std::max(x0, x1));
        accumulateRow(row, x0, x1, (y1 - y0) * w);
        return;
    }
    const int yEnd = ceilPositive(y1);
    // The first row runs from y0 to its foot, the rows between are whole, the last ends
    // at y1; only rows before the last take their x from the slope.
    const float dxdy = (x1 - x0) / (y1 - y0);
    const float lo = std::min(x0, x1), hi = std::max(x0, x1);
    auto walk = [&](auto&& piece) __attribute__((always_inline)) {
        float x = std::clamp(x0 + (foot - y0) * dxdy, lo, hi);
        ext.note(yStart, std::min(x0, x), std::max(x0, x));
        piece(row, x0, x, (foot - y0) * w);
        int y = yStart + 1;
        for (row += stride; y < yEnd - 1; ++y, row += stride) {
            const float xNext = std::clamp(x0 + (float(y + 1) - y0) * dxdy, lo, hi);
            ext.note(y, std::min(x, xNext), std::max(x, xNext));
            piece(row, x, xNext, w);
            x = xNext;
        }
        ext.note(y, std::min(x, x1), std::max(x, x1));
        piece(row, x, x1, (y1 - float(y)) * w);
    };
    const int column = int(lo);
    const float left = float(column);
    if (hi < left + 1) {
        // Within one column all the way down: each row's piece is accumulateRow's of one
        // column, the part right of its mean x covered.
        walk([&](float* r, float xa, float xb, float d) __attribute__((always_inline)) {
            const float t = d * (0.5f * (xa + xb) - left);
            r[column] += d - t;
            r[column + 1] += t;
        });
    } else {
        walk([](float* r, float xa, float xb, float d)
                 __attribute__((always_inline)) { accumulateRow(r, xa, xb, d); });
    }
#endif
}

// An edge that leaves the mask: cut to the rows, split where it leaves the columns, and
// the parts left of the mask laid along its left edge (they still wind the pixels right of
// them); parts right of it change nothing inside. y0 < y1.
[[gnu::noinline]] void accumulateCut(float* acc, int stride, const PieceExtents& ext, int width, int height, double x0,
                                     double y0, double x1, double y1, float w) {
    const double dxdy = (x1 - x0) / (y1 - y0);
    // An edge too flat for its slope to be a number covers nothing.
    if (!std::isfinite(dxdy)) return;
    if (y0 < 0) {
        x0 += (0 - y0) * dxdy;
        y0 = 0;
    }
    if (y1 > height) {
        x1 = x0 + (height - y0) * dxdy;
        y1 = height;
    }
    if (!(y1 > y0) || !std::isfinite(x0) || !std::isfinite(x1)) return;
    const double W = width;
    const double lo = std::min(x0, x1), hi = std::max(x0, x1);
    if (lo >= 0 && hi <= W) {
        accumulateInside(acc, stride, ext, float(x0), float(y0), float(x1), float(y1), w);
        return;
    }
    // Split at x = 0 and x = W, in order along the edge.
    double ys[4] = {y0, 0, 0, y1};
    int n = 1;
    const double dydx = x1 != x0 ? (y1 - y0) / (x1 - x0) : 0;
    double cut[2];
    int cuts = 0;
    if (lo < 0 && hi > 0) cut[cuts++] = y0 + (0 - x0) * dydx;
    if (lo < W && hi > W) cut[cuts++] = y0 + (W - x0) * dydx;
    if (cuts == 2 && cut[0] > cut[1]) std::swap(cut[0], cut[1]);
    for (int i = 0; i < cuts; ++i) ys[n++] = std::clamp(cut[i], y0, y1);
    ys[n++] = y1;
    for (int i = 0; i + 1 < n; ++i) {
        const double ya = ys[i], yb = ys[i + 1];
        if (!(yb > ya)) continue;
        const double xa = std::clamp(x0 + (ya - y0) * dxdy, 0.0, W);
        const double xb = std::clamp(x0 + (yb - y0) * dxdy, 0.0, W);
        accumulateInside(acc, stride, ext, float(xa), float(ya), float(xb), float(yb), w);
    }
}

// One edge in mask coordinates. y0 < y1.
[[gnu::always_inline]] inline void accumulateEdge(float* acc, int stride, const PieceExtents& ext, int width,
                                                  int height, double x0, double y0, double x1, double y1, float w) {
    if (y1 <= 0 || y0 >= height) return;
    // Wholly inside, and tall enough that its slope is a number (x moves no more than the
    // width): nothing to cut.
    if (y0 >= 0 && y1 <= height && x0 >= 0 && x1 >= 0 && x0 <= width && x1 <= width && y1 - y0 > 1e-290)
        accumulateInside(acc, stride, ext, float(x0), float(y0), float(x1), float(y1), w);
    else
        accumulateCut(acc, stride, ext, width, height, x0, y0, x1, y1, w);
}

// An edge of a mask its limit cuts nothing of, in mask coordinates (y0 < y1).
[[gnu::always_inline]] inline void accumulateWithin(float* acc, int stride, const PieceExtents& ext,
                                                    int width, int height, double x0, double y0,
                                                    double x1, double y1, float w) {
    if (y1 - y0 > 1e-290)
        accumulateInside(acc, stride, ext, float(x0), float(y0), float(x1), float(y1), w);
    else
        accumulateCut(acc, stride, ext, width, height, x0, y0, x1, y1, w);
}

#if defined(__x86_64__) && defined(__GNUC__)
// One edge's block of n rows (four or two) worked out in lanes: the rows' pieces noted, and
// when each row's piece is at most three columns (narrow, a bit a row), the rows' cells (v0
// on, one a row) added at off. Answers NO when the rows are to be added one by one instead.
template <int n>
[[gnu::always_inline]] inline bool addBlock(float* acc, const PieceExtents& ext, int top,
                                            const int* off, int narrow, __m128 pLo, __m128 pHi,
                                            __m128 v0, __m128 v1, [[maybe_unused]] __m128 v2,
                                            [[maybe_unused]] __m128 v3) {
    if constexpr (n == 4) {
        _mm_storeu_ps(ext.lo + top, _mm_min_ps(_mm_loadu_ps(ext.lo + top), pLo));
        _mm_storeu_ps(ext.hi + top, _mm_max_ps(_mm_loadu_ps(ext.hi + top), pHi));
    } else {
        __m128i* const lo = reinterpret_cast<__m128i*>(ext.lo + top);
        __m128i* const hi = reinterpret_cast<__m128i*>(ext.hi + top);
        _mm_storel_epi64(lo,
                         _mm_castps_si128(_mm_min_ps(_mm_castsi128_ps(_mm_loadl_epi64(lo)), pLo)));
        _mm_storel_epi64(hi,
                         _mm_castps_si128(_mm_max_ps(_mm_castsi128_ps(_mm_loadl_epi64(hi)), pHi)));
    }
    if ((narrow & ((1 << n) - 1)) != (1 << n) - 1) return false;
    auto add = [](float* p, __m128 v) __attribute__((always_inline)) {
        _mm_storeu_ps(p, _mm_add_ps(_mm_loadu_ps(p), v));
    };
    add(acc + off[0], v0);
    add(acc + off[1], v1);
    if constexpr (n == 4) {
        add(acc + off[2], v2);
        add(acc + off[3], v3);
    }
    return true;
}

// The rows of a block of n the edge crosses (in, a bit a row) added one by one from row on,
// each from its lane's start, end and height.
template <int n>
[[gnu::always_inline]] inline void addRows(float* row, int stride, int in, const float* starts,
                                           const float* ends, const float* heights) {
    for (int j = 0; j < n && (in >> j & 1); ++j)
        accumulateRow(row + std::ptrdiff_t(j) * stride, starts[j], ends[j], heights[j]);
}

// Two edges as they run down the rows, in mask coordinates: each one's ends as rasterise's
// `each` gives them (the first's in the low half), and the floats its line is worked out in.
struct DownPair {
    __m256d a, b;   // x0, y0 of each; x1, y1 of each
    __m128 fa, fb;  // the same as floats
    __m128i top;    // int(y0) in lanes 1 and 3
    __m256 w;       // each one's winding in four lanes
    // Both lie within one block of four rows from their first and are tall enough to be
    // worked out without a cut; shorts when both lie within two rows from their first too.
    bool blocks, shorts;
};

// Both ends from origin, the one above first, the winding turned when the edge ran up;
// picked by masks, as which way an edge runs is too much at random to branch on.
[[gnu::target("avx2"), gnu::always_inline]] inline void downPair(const Edge* e, __m256d origin,
                                                                 DownPair* d) {
    const __m256d p = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(&e[0].x0)),
                                           _mm_loadu_pd(&e[1].x0), 1);
    const __m256d q = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(&e[0].x1)),
                                           _mm_loadu_pd(&e[1].x1), 1);
    const __m256d down =
        _mm256_cmp_pd(_mm256_unpackhi_pd(p, p), _mm256_unpackhi_pd(q, q), _CMP_LT_OS);
    d->a = _mm256_sub_pd(_mm256_blendv_pd(q, p, down), origin);
    d->b = _mm256_sub_pd(_mm256_blendv_pd(p, q, down), origin);
    d->fa = _mm256_cvtpd_ps(d->a);
    d->fb = _mm256_cvtpd_ps(d->b);
    const __m256 w = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_broadcast_ss(&e[0].w)),
                                          _mm_broadcast_ss(&e[1].w), 1);
    const __m256 turn =
        _mm256_permutevar8x32_ps(_mm256_castpd_ps(down), _mm256_setr_epi32(0, 0, 0, 0, 4, 4, 4, 4));
    d->w = _mm256_xor_ps(w, _mm256_andnot_ps(turn, _mm256_set1_ps(-0.f)));
    d->top = _mm_cvttps_epi32(d->fa);
    const __m128 foot = _mm_cvtepi32_ps(_mm_add_epi32(d->top, _mm_set1_epi32(4)));
    const __m128 fits =
        _mm_and_ps(_mm_cmp_ps(d->fa, d->fb, _CMP_LT_OS), _mm_cmp_ps(d->fb, foot, _CMP_LE_OS));
    const __m256d tall =
        _mm256_cmp_pd(_mm256_sub_pd(d->b, d->a), _mm256_set1_pd(1e-290), _CMP_GT_OS);
    d->blocks = (_mm256_movemask_pd(tall) & _mm_movemask_ps(fits) & 10) == 10;
    const __m128 twoRows = _mm_cvtepi32_ps(_mm_add_epi32(d->top, _mm_set1_epi32(2)));
    const bool within = (_mm_movemask_ps(_mm_cmp_ps(d->fb, twoRows, _CMP_LE_OS)) & 10) == 10;
    d->shorts = d->blocks & within;
}

// Four lanes of v's lane i, then four of its lane j.
template <int i, int j>
[[gnu::target("avx2"), gnu::always_inline]] inline __m256 lanes(__m128 v) {
    return _mm256_permutevar8x32_ps(_mm256_castps128_ps256(v),
                                    _mm256_setr_epi32(i, i, i, i, j, j, j, j));
}

// Eight rows of lines, a row a lane, as eightRows works them out.
struct EightRows {
    __m256 xStart, xEnd, d;  // each row's piece, and its height times the winding
    __m256 pa, pb;           // the columns it spans, to be noted
    __m256 v[4];             // lane k's four cells from off in half k / 4 of v[k % 4]
    alignas(32) int off[8];
    int in, narrow;  // a bit a lane: the rows crossed, and those of at most three columns
};

// Eight rows of lines side by side, each lane as accumulateRows works out its row: from the
// lane's line, its row, and the cells its row goes to when the line does not cross it (sink).
// Lanes of firsts (a bit a lane) hold a line's first row, whose piece starts at x0; any
// other lane's starts where the lane before it ends.
template <int firsts>
[[gnu::target("avx2"), gnu::always_inline]] inline void eightRows(__m256 x0s, __m256 y0s,
                                                                  __m256 x1s, __m256 y1s, __m256 w,
                                                                  __m256i rows, int stride,
                                                                  __m256i sink, EightRows* r) {
    const __m256 one = _mm256_set1_ps(1);
    const __m256 dxdy = _mm256_div_ps(_mm256_sub_ps(x1s, x0s), _mm256_sub_ps(y1s, y0s));
    // std::min and std::max of x0 and x1.
    const __m256 lo = _mm256_min_ps(x1s, x0s), hi = _mm256_max_ps(x1s, x0s);
    const __m256 tops = _mm256_cvtepi32_ps(rows);
    const __m256 feet = _mm256_add_ps(tops, one);
    const __m256 in = _mm256_cmp_ps(tops, y1s, _CMP_LT_OS),
                 on = _mm256_cmp_ps(feet, y1s, _CMP_LT_OS);
    __m256 cross = _mm256_add_ps(x0s, _mm256_mul_ps(_mm256_sub_ps(feet, y0s), dxdy));
    cross = _mm256_max_ps(lo, _mm256_min_ps(hi, cross));
    const __m256 xEnd = _mm256_or_ps(_mm256_and_ps(on, cross), _mm256_andnot_ps(on, x1s));
    const __m256 xStart = _mm256_blend_ps(
        _mm256_castsi256_ps(_mm256_slli_si256(_mm256_castps_si256(xEnd), 4)), x0s, firsts);
    const __m256 d = _mm256_and_ps(
        in, _mm256_mul_ps(_mm256_sub_ps(_mm256_min_ps(y1s, feet), _mm256_max_ps(y0s, tops)), w));
    const __m256 xa = _mm256_min_ps(xEnd, xStart), xb = _mm256_max_ps(xEnd, xStart);
    const __m256 inf = _mm256_set1_ps(HUGE_VALF);
    r->pa = _mm256_or_ps(_mm256_and_ps(in, xa), _mm256_andnot_ps(in, inf));
    r->pb = _mm256_or_ps(_mm256_and_ps(in, xb),
                         _mm256_andnot_ps(in, _mm256_sub_ps(_mm256_setzero_ps(), inf)));
    const __m256i xai = _mm256_cvttps_epi32(xa);
    const __m256 xaFloor = _mm256_cvtepi32_ps(xai);
    const __m256 xaFloor2 = _mm256_add_ps(xaFloor, _mm256_set1_ps(2));
    // A piece of three columns, as accumulateRow works it out: ceilPositive(xb) is xai + 3.
    const __m256i xbt = _mm256_cvttps_epi32(xb);
    const __m256i xbi = _mm256_sub_epi32(
        xbt, _mm256_castps_si256(_mm256_cmp_ps(_mm256_cvtepi32_ps(xbt), xb, _CMP_LT_OS)));
    const __m256i xai3 = _mm256_add_epi32(xai, _mm256_set1_epi32(3));
    const __m256 three = _mm256_castsi256_ps(_mm256_cmpeq_epi32(xbi, xai3));
    r->narrow = _mm256_movemask_ps(_mm256_or_ps(_mm256_cmp_ps(xb, xaFloor2, _CMP_LE_OS), three));
    const __m256 m = _mm256_cmp_ps(xb, _mm256_add_ps(xaFloor, one), _CMP_LE_OS);
    const __m256 half = _mm256_set1_ps(0.5f);
    const __m256 xmf = _mm256_sub_ps(_mm256_mul_ps(half, _mm256_add_ps(xStart, xEnd)), xaFloor);
    const __m256 s = _mm256_div_ps(one, _mm256_sub_ps(xb, xa));
    const __m256 hs = _mm256_mul_ps(half, s);
    const __m256 x0f = _mm256_sub_ps(xa, xaFloor);
    const __m256 u = _mm256_sub_ps(one, x0f);
    const __m256 a0 = _mm256_mul_ps(_mm256_mul_ps(hs, u), u);
    const __m256 x1f = _mm256_add_ps(
        _mm256_sub_ps(xb, _mm256_blendv_ps(xaFloor2, _mm256_cvtepi32_ps(xai3), three)), one);
    const __m256 am = _mm256_mul_ps(_mm256_mul_ps(hs, x1f), x1f);
    const __m256 t = _mm256_mul_ps(d, xmf);
    // Three columns: a1 and a2 as accumulateRow's, no whole cell between.
    const __m256 a1 = _mm256_mul_ps(s, _mm256_sub_ps(_mm256_set1_ps(1.5f), x0f));
    const __m256 a2 = _mm256_add_ps(a1, _mm256_mul_ps(_mm256_setzero_ps(), s));
    const __m256 dam = _mm256_mul_ps(d, am);
    const __m256 c0 = _mm256_blendv_ps(_mm256_mul_ps(d, a0), _mm256_sub_ps(d, t), m);
    const __m256 c1 = _mm256_blendv_ps(
        _mm256_blendv_ps(_mm256_mul_ps(d, _mm256_sub_ps(_mm256_sub_ps(one, a0), am)),
                         _mm256_mul_ps(d, _mm256_sub_ps(a1, a0)), three),
        t, m);
    const __m256 c2 = _mm256_andnot_ps(
        m,
        _mm256_blendv_ps(dam, _mm256_mul_ps(d, _mm256_sub_ps(_mm256_sub_ps(one, a2), am)), three));
    const __m256 c3 = _mm256_and_ps(three, dam);
    // Each lane's row of four cells, as in _MM_TRANSPOSE4_PS.
    const __m256 t0 = _mm256_unpacklo_ps(c0, c1), t1 = _mm256_unpackhi_ps(c0, c1);
    const __m256 t2 = _mm256_unpacklo_ps(c2, c3), t3 = _mm256_unpackhi_ps(c2, c3);
    r->v[0] = _mm256_castpd_ps(_mm256_unpacklo_pd(_mm256_castps_pd(t0), _mm256_castps_pd(t2)));
    r->v[1] = _mm256_castpd_ps(_mm256_unpackhi_pd(_mm256_castps_pd(t0), _mm256_castps_pd(t2)));
    r->v[2] = _mm256_castpd_ps(_mm256_unpacklo_pd(_mm256_castps_pd(t1), _mm256_castps_pd(t3)));
    r->v[3] = _mm256_castpd_ps(_mm256_unpackhi_pd(_mm256_castps_pd(t1), _mm256_castps_pd(t3)));
    // Each row's first cell from acc, or its cells kept before the mask.
    const __m256i real = _mm256_add_epi32(xai, _mm256_mullo_epi32(rows, _mm256_set1_epi32(stride)));
    _mm256_store_si256(reinterpret_cast<__m256i*>(r->off),
                       _mm256_blendv_epi8(sink, real, _mm256_castps_si256(in)));
    r->xStart = xStart;
    r->xEnd = xEnd;
    r->d = d;
    r->in = _mm256_movemask_ps(in);
}

// The half of v holding lane k.
template <int k>
[[gnu::target("avx2"), gnu::always_inline]] inline __m128 halfOf(__m256 v) {
    return k < 4 ? _mm256_castps256_ps128(v) : _mm256_extractf128_ps(v, 1);
}

// The edge of n rows from lane k of eight rows (from row top on) added to the cells: its
// lanes' cells when each piece is at most three columns, else row by row, each row's from
// its lane when its piece is.
template <int n, int k>
[[gnu::target("avx2"), gnu::always_inline]] inline void addEdge(float* acc, int stride,
                                                                const PieceExtents& ext,
                                                                const EightRows& r, int top) {
    __m128 pLo = halfOf<k>(r.pa), pHi = halfOf<k>(r.pb);
    if (k % 4) {
        pLo = _mm_movehl_ps(pLo, pLo);
        pHi = _mm_movehl_ps(pHi, pHi);
    }
    constexpr int j = k % 4;
    if (addBlock<n>(acc, ext, top, r.off + k, r.narrow >> k, pLo, pHi, halfOf<k>(r.v[j]),
                    halfOf<k>(r.v[j + 1]), halfOf<k>(r.v[(j + 2) % 4]),
                    halfOf<k>(r.v[(j + 3) % 4])))
        return;
    alignas(32) float starts[8], ends[8], heights[8];
    _mm256_store_ps(starts, r.xStart);
    _mm256_store_ps(ends, r.xEnd);
    _mm256_store_ps(heights, r.d);
    // Row i's lane; rows past the edge's end are narrow, their zeros added where they go.
    auto row = [&]<int i>() __attribute__((always_inline, target("avx2"))) {
        constexpr int lane = k + i;
        float* const cells = acc + r.off[lane];
        if (r.narrow >> lane & 1)
            _mm_storeu_ps(cells, _mm_add_ps(_mm_loadu_ps(cells), halfOf<lane>(r.v[lane % 4])));
        else
            accumulateRow(acc + std::ptrdiff_t(top + i) * stride, starts[lane], ends[lane],
                          heights[lane]);
    };
    [&]<int... i>(std::integer_sequence<int, i...>)
        __attribute__((always_inline, target("avx2"))) { (row.template operator()<i>(), ...); }(
        std::make_integer_sequence<int, n>());
}

// Two edges of one block each: their blocks worked out side by side in eight lanes, and
// added to the cells the first's then the second's, as one after the other would.
[[gnu::target("avx2"), gnu::always_inline]] inline void accumulateTwo(float* acc, int stride,
                                                                      const PieceExtents& ext,
                                                                      const DownPair& two) {
    const __m256i rows =
        _mm256_add_epi32(_mm256_permutevar8x32_epi32(_mm256_castsi128_si256(two.top),
                                                     _mm256_setr_epi32(1, 1, 1, 1, 3, 3, 3, 3)),
                         _mm256_setr_epi32(0, 1, 2, 3, 0, 1, 2, 3));
    const __m256i sink =
        _mm256_setr_epi32(-kSinkCells, 4 - kSinkCells, 8 - kSinkCells, 12 - kSinkCells, -kSinkCells,
                          4 - kSinkCells, 8 - kSinkCells, 12 - kSinkCells);
    EightRows r;
    eightRows<0x11>(lanes<0, 2>(two.fa), lanes<1, 3>(two.fa), lanes<0, 2>(two.fb),
                    lanes<1, 3>(two.fb), two.w, rows, stride, sink, &r);
    addEdge<4, 0>(acc, stride, ext, r, _mm_extract_epi32(two.top, 1));
    addEdge<4, 4>(acc, stride, ext, r, _mm_extract_epi32(two.top, 3));
}

// Four edges of two rows each, two pairs of them: their rows worked out side by side in
// eight lanes, two an edge, and added to the cells edge after edge.
[[gnu::target("avx2"), gnu::always_inline]] inline void accumulateFourShort(float* acc, int stride,
                                                                            const PieceExtents& ext,
                                                                            const DownPair& p,
                                                                            const DownPair& q) {
    const __m256 fa = _mm256_set_m128(q.fa, p.fa), fb = _mm256_set_m128(q.fb, p.fb);
    // Each one's winding in two lanes.
    const __m256 w = _mm256_blend_ps(_mm256_permute2f128_ps(p.w, q.w, 0x20),
                                     _mm256_permute2f128_ps(p.w, q.w, 0x31), 0xcc);
    const __m256i rows = _mm256_add_epi32(_mm256_castps_si256(_mm256_movehdup_ps(
                                              _mm256_castsi256_ps(_mm256_set_m128i(q.top, p.top)))),
                                          _mm256_setr_epi32(0, 1, 0, 1, 0, 1, 0, 1));
    // A first row is always crossed; each edge's second goes to cells of its own when not,
    // so that the four do not wait on each other's sums there.
    const __m256i sink =
        _mm256_setr_epi32(0, -kSinkCells, 0, 4 - kSinkCells, 0, 8 - kSinkCells, 0, 12 - kSinkCells);
    EightRows r;
    eightRows<0x55>(_mm256_moveldup_ps(fa), _mm256_movehdup_ps(fa), _mm256_moveldup_ps(fb),
                    _mm256_movehdup_ps(fb), w, rows, stride, sink, &r);
    addEdge<2, 0>(acc, stride, ext, r, _mm_extract_epi32(p.top, 1));
    addEdge<2, 2>(acc, stride, ext, r, _mm_extract_epi32(p.top, 3));
    addEdge<2, 4>(acc, stride, ext, r, _mm_extract_epi32(q.top, 1));
    addEdge<2, 6>(acc, stride, ext, r, _mm_extract_epi32(q.top, 3));
}

// Both of a pair when both lie within one block of rows, else the first alone (the second
// may pair with the one after it). Gives how many it took.
[[gnu::target("avx2"), gnu::always_inline]] inline int pairStep(float* acc, int stride,
                                                                const PieceExtents& ext, int width,
                                                                int height, const DownPair& two) {
    if (two.blocks) {
        accumulateTwo(acc, stride, ext, two);
        return 2;
    }
    const __m128d a = _mm256_castpd256_pd128(two.a), b = _mm256_castpd256_pd128(two.b);
    accumulateWithin(acc, stride, ext, width, height, _mm_cvtsd_f64(a),
                     _mm_cvtsd_f64(_mm_unpackhi_pd(a, a)), _mm_cvtsd_f64(b),
                     _mm_cvtsd_f64(_mm_unpackhi_pd(b, b)), _mm256_cvtss_f32(two.w));
    return 1;
}

// The edges of a mask its limit cuts nothing of, in order: four at a time where each lies
// within two rows, two at a time where both lie within one block of rows, else one by one.
[[gnu::target("avx2")]] void accumulateWhole(const Edge* begin, const Edge* end, int ox, int oy,
                                             float* acc, int stride, const PieceExtents& ext,
                                             int width, int height) {
    const __m256d origin = _mm256_setr_pd(double(ox), double(oy), double(ox), double(oy));
    const Edge* e = begin;
    // two is the pair from e while there is one. Whether the four go together is one branch
    // on both pairs, as which pairs are of two rows is too much at random to branch on
    // twice; when they do not, the pair after is kept for the next step. Cleared first, as
    // GCC cannot tell it is read only once set.
    DownPair two{};
    if (end - e >= 2) downPair(e, origin, &two);
    while (end - e >= 4) {
        if (!two.blocks) {
            e += pairStep(acc, stride, ext, width, height, two);
            downPair(e, origin, &two);
            continue;
        }
        DownPair next;
        downPair(e + 2, origin, &next);
        if (two.shorts & next.shorts) {
            accumulateFourShort(acc, stride, ext, two, next);
            e += 4;
            if (end - e >= 2) downPair(e, origin, &two);
        } else {
            accumulateTwo(acc, stride, ext, two);
            e += 2;
            two = next;
        }
    }
    while (end - e >= 2) {
        e += pairStep(acc, stride, ext, width, height, two);
        if (end - e >= 2) downPair(e, origin, &two);
    }
    if (e != end) {
        const bool down = e->y0 < e->y1;
        const double x0 = (down ? e->x0 : e->x1) - ox, y0 = (down ? e->y0 : e->y1) - oy;
        const double x1 = (down ? e->x1 : e->x0) - ox, y1 = (down ? e->y1 : e->y0) - oy;
        accumulateWithin(acc, stride, ext, width, height, x0, y0, x1, y1, down ? e->w : -e->w);
    }
}

// Clang fuses the 512-bit products and sums into one rounding whatever this file asks:
// the sixteen lanes are built by GCC only.
#if !defined(__clang__)
// GCC 12's 512-bit intrinsics start from registers left undefined, which it then warns of.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
// Each lane's products and sums are rounded one by one, as the narrower lanes' are: the
// 512-bit instructions could otherwise fuse them.
#pragma GCC push_options
#pragma GCC optimize("fp-contract=off")
// Four edges as they run down the rows, as DownPair has two: the first's in the lowest
// quarter.
struct DownFour {
    __m512d a, b;   // x0, y0 of each; x1, y1 of each
    __m256 fa, fb;  // the same as floats
    __m256i top;    // int(y0) in lanes 1, 3, 5 and 7
    __m512 w;       // each one's winding in four lanes
    // Bit 2k + 1 set when edge k lies within one block of four rows from its first and is
    // tall enough to be worked out without a cut.
    int blocks;

    // The first two, as downPair gives them but for shorts.
    [[gnu::target("avx512f,avx512dq"), gnu::always_inline]] DownPair firstTwo() const {
        return {_mm512_castpd512_pd256(a),   _mm512_castpd512_pd256(b),
                _mm256_castps256_ps128(fa),  _mm256_castps256_ps128(fb),
                _mm256_castsi256_si128(top), _mm512_castps512_ps256(w),
                (blocks & 10) == 10,         false};
    }
};

// The two points at u and v.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256d twoPoints(const double* u, const double* v) {
    return _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(u)), _mm_loadu_pd(v), 1);
}

// As downPair, four edges at once.
[[gnu::target("avx512f,avx512bw,avx512dq,avx512vl"), gnu::always_inline]] inline void downFour(
    const Edge* e, __m512d origin, DownFour* d) {
    const __m512d p = _mm512_insertf64x4(_mm512_zextpd256_pd512(twoPoints(&e[0].x0, &e[1].x0)),
                                         twoPoints(&e[2].x0, &e[3].x0), 1);
    const __m512d q = _mm512_insertf64x4(_mm512_zextpd256_pd512(twoPoints(&e[0].x1, &e[1].x1)),
                                         twoPoints(&e[2].x1, &e[3].x1), 1);
    const __mmask8 down =
        _mm512_cmp_pd_mask(_mm512_unpackhi_pd(p, p), _mm512_unpackhi_pd(q, q), _CMP_LT_OS);
    d->a = _mm512_sub_pd(_mm512_mask_blend_pd(down, q, p), origin);
    d->b = _mm512_sub_pd(_mm512_mask_blend_pd(down, p, q), origin);
    d->fa = _mm512_cvtpd_ps(d->a);
    d->fb = _mm512_cvtpd_ps(d->b);
    const __m512i quarters =
        _mm512_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3);
    const __m512 w = _mm512_permutexvar_ps(
        quarters, _mm512_zextps128_ps512(_mm_setr_ps(e[0].w, e[1].w, e[2].w, e[3].w)));
    const __m512 turn = _mm512_permutexvar_ps(
        _mm512_setr_epi32(0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12),
        _mm512_castsi512_ps(_mm512_movm_epi64(down)));
    d->w = _mm512_xor_ps(w, _mm512_andnot_ps(turn, _mm512_set1_ps(-0.f)));
    d->top = _mm256_cvttps_epi32(d->fa);
    const __m256 foot = _mm256_cvtepi32_ps(_mm256_add_epi32(d->top, _mm256_set1_epi32(4)));
    const __mmask8 fits = _mm256_cmp_ps_mask(d->fa, d->fb, _CMP_LT_OS) &
                          _mm256_cmp_ps_mask(d->fb, foot, _CMP_LE_OS);
    const __mmask8 tall =
        _mm512_cmp_pd_mask(_mm512_sub_pd(d->b, d->a), _mm512_set1_pd(1e-290), _CMP_GT_OS);
    d->blocks = fits & tall & 0xaa;
}

// Sixteen lanes of v's lanes i, j, k and l, four of each.
template <int i, int j, int k, int l>
[[gnu::target("avx512f"), gnu::always_inline]] inline __m512 lanes(__m256 v) {
    return _mm512_permutexvar_ps(
        _mm512_setr_epi32(i, i, i, i, j, j, j, j, k, k, k, k, l, l, l, l), _mm512_zextps256_ps512(v));
}

// Four edges of one block each, as accumulateTwo works out two: side by side in sixteen
// lanes, each as accumulateRows works out its one, added to the cells edge after edge.
[[gnu::target("avx512f,avx512bw,avx512dq,avx512vl"), gnu::always_inline]] inline void accumulateFour(
    float* acc, int stride, const PieceExtents& ext, const DownFour& four) {
    const __m512 one = _mm512_set1_ps(1);
    const __m512 x0s = lanes<0, 2, 4, 6>(four.fa), y0s = lanes<1, 3, 5, 7>(four.fa);
    const __m512 x1s = lanes<0, 2, 4, 6>(four.fb), y1s = lanes<1, 3, 5, 7>(four.fb);
    const __m512 dxdy = _mm512_div_ps(_mm512_sub_ps(x1s, x0s), _mm512_sub_ps(y1s, y0s));
    const __m512 lo = _mm512_min_ps(x1s, x0s), hi = _mm512_max_ps(x1s, x0s);
    const __m512 steps = _mm512_setr_ps(0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3);
    const __m512 tops = _mm512_add_ps(lanes<1, 3, 5, 7>(_mm256_cvtepi32_ps(four.top)), steps);
    const __m512 feet = _mm512_add_ps(tops, one);
    const __mmask16 in = _mm512_cmp_ps_mask(tops, y1s, _CMP_LT_OS),
                    on = _mm512_cmp_ps_mask(feet, y1s, _CMP_LT_OS);
    __m512 cross = _mm512_add_ps(x0s, _mm512_mul_ps(_mm512_sub_ps(feet, y0s), dxdy));
    cross = _mm512_max_ps(lo, _mm512_min_ps(hi, cross));
    const __m512 xEnd = _mm512_mask_blend_ps(on, x1s, cross);
    const __m512 xStart = _mm512_mask_blend_ps(
        0x1111, _mm512_castsi512_ps(_mm512_bslli_epi128(_mm512_castps_si512(xEnd), 4)), x0s);
    const __m512 d = _mm512_maskz_mov_ps(
        in, _mm512_mul_ps(_mm512_sub_ps(_mm512_min_ps(y1s, feet), _mm512_max_ps(y0s, tops)), four.w));
    const __m512 xa = _mm512_min_ps(xEnd, xStart), xb = _mm512_max_ps(xEnd, xStart);
    const __m512 inf = _mm512_set1_ps(HUGE_VALF);
    const __m512 pa = _mm512_mask_blend_ps(in, inf, xa);
    const __m512 pb = _mm512_mask_blend_ps(in, _mm512_sub_ps(_mm512_setzero_ps(), inf), xb);
    const __m512i xai = _mm512_cvttps_epi32(xa);
    const __m512 xaFloor = _mm512_cvtepi32_ps(xai);
    const __m512 xaFloor2 = _mm512_add_ps(xaFloor, _mm512_set1_ps(2));
    // A piece of three columns, as accumulateRow works it out: ceilPositive(xb) is xai + 3.
    const __m512i xbt = _mm512_cvttps_epi32(xb);
    const __m512i xbi = _mm512_mask_sub_epi32(
        xbt, _mm512_cmp_ps_mask(_mm512_cvtepi32_ps(xbt), xb, _CMP_LT_OS), xbt, _mm512_set1_epi32(-1));
    const __m512i xai3 = _mm512_add_epi32(xai, _mm512_set1_epi32(3));
    const __mmask16 three = _mm512_cmpeq_epi32_mask(xbi, xai3);
    const int narrow = _mm512_cmp_ps_mask(xb, xaFloor2, _CMP_LE_OS) | three;
    const __mmask16 m = _mm512_cmp_ps_mask(xb, _mm512_add_ps(xaFloor, one), _CMP_LE_OS);
    const __m512 half = _mm512_set1_ps(0.5f);
    const __m512 xmf = _mm512_sub_ps(_mm512_mul_ps(half, _mm512_add_ps(xStart, xEnd)), xaFloor);
    const __m512 s = _mm512_div_ps(one, _mm512_sub_ps(xb, xa));
    const __m512 hs = _mm512_mul_ps(half, s);
    const __m512 x0f = _mm512_sub_ps(xa, xaFloor);
    const __m512 u = _mm512_sub_ps(one, x0f);
    const __m512 a0 = _mm512_mul_ps(_mm512_mul_ps(hs, u), u);
    const __m512 x1f = _mm512_add_ps(
        _mm512_sub_ps(xb, _mm512_mask_blend_ps(three, xaFloor2, _mm512_cvtepi32_ps(xai3))), one);
    const __m512 am = _mm512_mul_ps(_mm512_mul_ps(hs, x1f), x1f);
    const __m512 t = _mm512_mul_ps(d, xmf);
    // Three columns: a1 and a2 as accumulateRow's, no whole cell between.
    const __m512 a1 = _mm512_mul_ps(s, _mm512_sub_ps(_mm512_set1_ps(1.5f), x0f));
    const __m512 a2 = _mm512_add_ps(a1, _mm512_mul_ps(_mm512_setzero_ps(), s));
    const __m512 dam = _mm512_mul_ps(d, am);
    const __m512 c0 = _mm512_mask_blend_ps(m, _mm512_mul_ps(d, a0), _mm512_sub_ps(d, t));
    const __m512 c1 = _mm512_mask_blend_ps(
        m,
        _mm512_mask_blend_ps(three, _mm512_mul_ps(d, _mm512_sub_ps(_mm512_sub_ps(one, a0), am)),
                             _mm512_mul_ps(d, _mm512_sub_ps(a1, a0))),
        t);
    const __m512 c2 = _mm512_maskz_mov_ps(
        _knot_mask16(m),
        _mm512_mask_blend_ps(three, dam, _mm512_mul_ps(d, _mm512_sub_ps(_mm512_sub_ps(one, a2), am))));
    const __m512 c3 = _mm512_maskz_mov_ps(three, dam);
    // Each lane's row of four cells, as in _MM_TRANSPOSE4_PS.
    const __m512 t0 = _mm512_unpacklo_ps(c0, c1), t1 = _mm512_unpackhi_ps(c0, c1);
    const __m512 t2 = _mm512_unpacklo_ps(c2, c3), t3 = _mm512_unpackhi_ps(c2, c3);
    const __m512 r0 =
        _mm512_castpd_ps(_mm512_unpacklo_pd(_mm512_castps_pd(t0), _mm512_castps_pd(t2)));
    const __m512 r1 =
        _mm512_castpd_ps(_mm512_unpackhi_pd(_mm512_castps_pd(t0), _mm512_castps_pd(t2)));
    const __m512 r2 =
        _mm512_castpd_ps(_mm512_unpacklo_pd(_mm512_castps_pd(t1), _mm512_castps_pd(t3)));
    const __m512 r3 =
        _mm512_castpd_ps(_mm512_unpackhi_pd(_mm512_castps_pd(t1), _mm512_castps_pd(t3)));
    // Each row's first cell from acc, or its cells kept before the mask.
    const __m512i rows = _mm512_add_epi32(
        _mm512_permutexvar_epi32(_mm512_setr_epi32(1, 1, 1, 1, 3, 3, 3, 3, 5, 5, 5, 5, 7, 7, 7, 7),
                                 _mm512_zextsi256_si512(four.top)),
        _mm512_setr_epi32(0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3));
    const __m512i real = _mm512_add_epi32(xai, _mm512_mullo_epi32(rows, _mm512_set1_epi32(stride)));
    const __m512i sink = _mm512_add_epi32(
        _mm512_set1_epi32(-kSinkCells),
        _mm512_setr_epi32(0, 4, 8, 12, 0, 4, 8, 12, 0, 4, 8, 12, 0, 4, 8, 12));
    alignas(64) int off[16];
    _mm512_store_si512(off, _mm512_mask_blend_epi32(in, sink, real));
    alignas(16) int top[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(top), four.top);
    // Edge after edge; a piece wider than three columns is added row by row.
    auto finish = [&](int k, __m128 pLo, __m128 pHi, __m128 v0, __m128 v1, __m128 v2, __m128 v3)
                      __attribute__((always_inline, target("avx512f,avx512bw,avx512dq,avx512vl"))) {
        const int first = top[2 * k + 1];
        if (addBlock<4>(acc, ext, first, off + 4 * k, narrow >> (4 * k), pLo, pHi, v0, v1, v2, v3))
            return;
        alignas(64) float starts[16], ends[16], heights[16];
        _mm512_store_ps(starts, xStart);
        _mm512_store_ps(ends, xEnd);
        _mm512_store_ps(heights, d);
        addRows<4>(acc + std::ptrdiff_t(first) * stride, stride, in >> (4 * k), starts + 4 * k,
                   ends + 4 * k, heights + 4 * k);
    };
    finish(0, _mm512_castps512_ps128(pa), _mm512_castps512_ps128(pb), _mm512_castps512_ps128(r0),
           _mm512_castps512_ps128(r1), _mm512_castps512_ps128(r2), _mm512_castps512_ps128(r3));
    finish(1, _mm512_extractf32x4_ps(pa, 1), _mm512_extractf32x4_ps(pb, 1), _mm512_extractf32x4_ps(r0, 1),
           _mm512_extractf32x4_ps(r1, 1), _mm512_extractf32x4_ps(r2, 1), _mm512_extractf32x4_ps(r3, 1));
    finish(2, _mm512_extractf32x4_ps(pa, 2), _mm512_extractf32x4_ps(pb, 2), _mm512_extractf32x4_ps(r0, 2),
           _mm512_extractf32x4_ps(r1, 2), _mm512_extractf32x4_ps(r2, 2), _mm512_extractf32x4_ps(r3, 2));
    finish(3, _mm512_extractf32x4_ps(pa, 3), _mm512_extractf32x4_ps(pb, 3), _mm512_extractf32x4_ps(r0, 3),
           _mm512_extractf32x4_ps(r1, 3), _mm512_extractf32x4_ps(r2, 3), _mm512_extractf32x4_ps(r3, 3));
}

// As accumulateWhole, four at a time where all four lie within one block of rows.
[[gnu::target("avx512f,avx512bw,avx512dq,avx512vl")]] void accumulateWholeFour(
    const Edge* begin, const Edge* end, int ox, int oy, float* acc, int stride,
    const PieceExtents& ext, int width, int height) {
    const __m512d origin = _mm512_setr_pd(double(ox), double(oy), double(ox), double(oy),
                                          double(ox), double(oy), double(ox), double(oy));
    const Edge* e = begin;
    while (end - e >= 4) {
        DownFour four;
        downFour(e, origin, &four);
        if (four.blocks == 0xaa) {
            accumulateFour(acc, stride, ext, four);
            e += 4;
            continue;
        }
        e += pairStep(acc, stride, ext, width, height, four.firstTwo());
    }
    accumulateWhole(e, end, ox, oy, acc, stride, ext, width, height);
}

// The sixteen-lane accumulation needs the 512-bit registers and their masks.
bool hasAvx512() {
    static const bool yes = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                            __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl");
    return yes;
}
#pragma GCC pop_options
#pragma GCC diagnostic pop
#endif
#endif

// The winding at the centre of each pixel in a row crossed by the edge, added where the
// pixels right of the crossing begin. y0 < y1.
void accumulateCentres(float* acc, int stride, const RowExtents& ext, int width, int height, double x0, double y0,
                       double x1, double y1, float w) {
    const double first = std::max(0.0, std::ceil(y0 - 0.5)), last = std::min(double(height), std::ceil(y1 - 0.5));
    if (!(last > first)) return;
    const double dxdy = (x1 - x0) / (y1 - y0);
    if (!std::isfinite(dxdy)) return;
    for (int j = int(first); j < int(last); ++j) {
        const double x = x0 + (j + 0.5 - y0) * dxdy;
        const int cell = int(std::clamp(std::ceil(x - 0.5), 0.0, double(width)));
        acc[std::size_t(j) * std::size_t(stride) + std::size_t(cell)] += w;
        ext.note(j, cell, cell);
    }
}

#if defined(__SSE2__)
// Four running sums as four coverage levels, 0 to 255.
[[gnu::always_inline]] inline __m128i coverageLevels(__m128 x, bool evenOdd) {
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff)), one = _mm_set1_ps(1), two = _mm_set1_ps(2),
                 half = _mm_set1_ps(0.5f), full = _mm_set1_ps(255);
    __m128 c = _mm_and_ps(x, absMask);
    if (evenOdd) {
        c = _mm_sub_ps(c, _mm_mul_ps(two, _mm_cvtepi32_ps(_mm_cvttps_epi32(_mm_mul_ps(c, half)))));
        c = _mm_min_ps(c, _mm_sub_ps(two, c));
    }
    c = _mm_min_ps(c, one);
    return _mm_cvtps_epi32(_mm_mul_ps(c, full));
}

// Four running sums as four coverage bytes.
inline int coverageBytes(__m128 x, bool evenOdd) {
    __m128i v = coverageLevels(x, evenOdd);
    v = _mm_packs_epi32(v, v);
    v = _mm_packus_epi16(v, v);
    return _mm_cvtsi128_si32(v);
}

// Eight running sums, a's then b's, as eight coverage bytes from dst.
[[gnu::always_inline]] inline void storeCoverage8(std::uint8_t* dst, __m128 a, __m128 b, bool evenOdd) {
    __m128i v = _mm_packs_epi32(coverageLevels(a, evenOdd), coverageLevels(b, evenOdd));
    v = _mm_packus_epi16(v, v);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), v);
}
#else
inline std::uint8_t coverageByte(float sum, bool evenOdd) {
    float c = std::fabs(sum);
    if (evenOdd) {
        c -= 2 * std::floor(c * 0.5f);
        c = c > 1 ? 2 - c : c;
    }
    return std::uint8_t(std::min(c, 1.f) * 255 + 0.5f);
}
#endif

// The first of a row's values from from to to that is not 0, or to. Eight bytes at a time,
// then the one.
[[gnu::always_inline]] inline int firstValue(const std::uint8_t* row, int from, int to) {
    if constexpr (std::endian::native == std::endian::little) {
        for (std::uint64_t v; from + 8 <= to; from += 8) {
            std::memcpy(&v, row + from, 8);
            if (v) return from + std::countr_zero(v) / 8;
        }
    }
    while (from < to && row[from] == 0) ++from;
    return from;
}

// One past the last of a row's values from from to to that is not 0, or from.
[[gnu::always_inline]] inline int pastLastValue(const std::uint8_t* row, int from, int to) {
    if constexpr (std::endian::native == std::endian::little) {
        for (std::uint64_t v; to - 8 >= from; to -= 8) {
            std::memcpy(&v, row + to - 8, 8);
            if (v) return to - std::countl_zero(v) / 8;
        }
    }
    while (to > from && row[to - 1] == 0) --to;
    return to;
}

// Where a row's values other than 0 begin and end, those before from and from to on being
// 0 but for a run of tail (not 0) from to to the end; an empty row is (width, width).
[[gnu::always_inline]] inline void rowSpan(const std::uint8_t* dst, int width, int from, int to, bool tail,
                                           std::uint16_t* span) {
    int a = firstValue(dst, from, to), b = width;
    if (!tail) {
        b = pastLastValue(dst, a, to);
        if (a == b) a = b = width;
    }
    span[0] = std::uint16_t(a);
    span[1] = std::uint16_t(b);
}

// The columns from and to of a row whose values were written to dst: the row's values
// outside them are 0, and dst there is left as it is.
struct Written {
    int from, to;
};

// The running sum of a row of cells as coverage, clearing the cells read. Only cells lo to
// hi were written to: the sum is zero before them and stays as it is after them, so only
// they are summed, four at a time from a multiple of four as a whole row would be. Gives
// the row's span when span is not null.
[[gnu::always_inline]] inline Written resolveRow(float* row, std::uint8_t* dst, int width, int lo, int hi,
                                                 bool evenOdd, std::uint16_t* span) {
    int i = lo <= hi ? std::min(lo & ~3, width) : width;
    const int from = i;
    std::uint8_t tail = 0;
#if defined(__SSE2__)
    const __m128 zero = _mm_setzero_ps();
    __m128 carry = zero;
    auto inBlock = [](__m128 x) __attribute__((always_inline)) {
        x = _mm_add_ps(x, _mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(x), 4)));
        return _mm_add_ps(x, _mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(x), 8)));
    };
    // Both blocks' cells zero: nothing was added to them, or what was came to 0.
    auto untouched = [](__m128 a, __m128 b) __attribute__((always_inline)) {
        return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_castps_si128(_mm_or_ps(a, b)), _mm_setzero_si128())) == 0xffff;
    };
    // Two blocks at a time while both are summed and within the row (from at most last):
    // the second's sums wait only on the first's last.
    const int last = std::min(width - 8, hi - 4);
    while (i <= last) {
        const __m128 c0 = _mm_loadu_ps(row + i), c1 = _mm_loadu_ps(row + i + 4);
        if (untouched(c0, c1)) {
            // Over such blocks the sum stays as it is: one coverage.
            const std::uint64_t level = 0x0101010101010101ull * std::uint8_t(coverageBytes(carry, evenOdd));
            do {
                std::memcpy(dst + i, &level, 8);
                i += 8;
            } while (i <= last && untouched(_mm_loadu_ps(row + i), _mm_loadu_ps(row + i + 4)));
            continue;
        }
        __m128 x0 = inBlock(c0), x1 = inBlock(c1);
        _mm_storeu_ps(row + i, zero);
        _mm_storeu_ps(row + i + 4, zero);
        x0 = _mm_add_ps(x0, carry);
        x1 = _mm_add_ps(x1, _mm_shuffle_ps(x0, x0, _MM_SHUFFLE(3, 3, 3, 3)));
        carry = _mm_shuffle_ps(x1, x1, _MM_SHUFFLE(3, 3, 3, 3));
        storeCoverage8(dst + i, x0, x1, evenOdd);
        i += 8;
    }
    for (; i < width && i <= hi; i += 4) {
        __m128 x = inBlock(_mm_loadu_ps(row + i));
        _mm_storeu_ps(row + i, zero);
        x = _mm_add_ps(x, carry);
        carry = _mm_shuffle_ps(x, x, _MM_SHUFFLE(3, 3, 3, 3));
        const int bytes = coverageBytes(x, evenOdd);
        if (i + 4 <= width)
            std::memcpy(dst + i, &bytes, 4);
        else
            std::memcpy(dst + i, &bytes, std::size_t(width - i));
    }
    if (i < width) tail = std::uint8_t(coverageBytes(carry, evenOdd));
#else
    float sum = 0;
    for (; i < width && i <= hi; ++i) {
        sum += row[i];
        row[i] = 0;
        dst[i] = coverageByte(sum, evenOdd);
    }
    if (i < width) tail = coverageByte(sum, evenOdd);
#endif
    const int to = std::min(i, width);
    if (tail) std::memset(dst + to, tail, std::size_t(width - to));
    if (span) rowSpan(dst, width, from, to, tail != 0, span);
    return {from, tail ? width : to};
}

// The same for windings counted at pixel centres: a pixel is in or out.
Written resolveCentres(float* row, std::uint8_t* dst, int width, int lo, int hi, bool evenOdd, std::uint16_t* span) {
    int i = lo <= hi ? std::min(lo, width) : width;
    const int from = i;
    int winding = 0;
    auto in = [evenOdd](int w) { return (evenOdd ? (w & 1) != 0 : w != 0) ? 255 : 0; };
    for (; i < width && i <= hi; ++i) {
        winding += int(row[i]);
        row[i] = 0;
        dst[i] = std::uint8_t(in(winding));
    }
    const std::uint8_t tail = i < width ? std::uint8_t(in(winding)) : 0;
    if (tail) std::memset(dst + i, tail, std::size_t(width - i));
    if (span) rowSpan(dst, width, from, i, tail != 0, span);
    return {from, tail ? width : i};
}

// 6 / (16 n^2) of each count of pieces n.
constexpr auto kSagScales = [] {
    std::array<double, kMaxCurveSegments + 1> k{};
    for (int n = 1; n <= kMaxCurveSegments; ++n) k[std::size_t(n)] = 6.0 / (16.0 * n * n);
    return k;
}();

// A curve's points as flattenCurve gives them, the inner ones moved out by half the
// chords' sag, so the chords fall as much outside the curve as inside. point(q, atEnd):
// atEnd for the last, p3 itself. The weights are kept in scr, the thread's scratch.
template <class F>
void flattenEvenly(Scratch& scr, QPointF p0, QPointF p1, QPointF p2, QPointF p3, double tolerance, F&& point) {
    const int n = curveSegments(p0, p1, p2, p3, tolerance);
    const QPointF a1 = p0 - 2 * p1 + p2, a2 = p1 - 2 * p2 + p3;
    // The second difference of the points is B''(t) / n^2 and four times the sag.
    const double k = kSagScales[std::size_t(n)];
    std::vector<CurveWeights>& weights = scr.curveWeights[n];
    if (weights.empty()) {
        weights.reserve(std::size_t(n - 1));
        for (int i = 1; i < n; ++i) {
            const double t = double(i) / n, u = 1 - t;
            weights.push_back({t, u, u * u * u, 3 * u * u * t, 3 * u * t * t, t * t * t});
        }
    }
    const CurveWeights* w = weights.data();
#if defined(__SSE2__)
    // Both coordinates at once, each summed in the order below.
    const __m128d v0 = _mm_setr_pd(p0.x(), p0.y()), v1 = _mm_setr_pd(p1.x(), p1.y());
    const __m128d v2 = _mm_setr_pd(p2.x(), p2.y()), v3 = _mm_setr_pd(p3.x(), p3.y());
    const __m128d s1 = _mm_setr_pd(a1.x(), a1.y()), s2 = _mm_setr_pd(a2.x(), a2.y()), vk = _mm_set1_pd(k);
    for (int i = 1; i < n; ++i, ++w) {
        __m128d q = _mm_add_pd(_mm_mul_pd(_mm_set1_pd(w->a), v0), _mm_mul_pd(_mm_set1_pd(w->b), v1));
        q = _mm_add_pd(_mm_add_pd(q, _mm_mul_pd(_mm_set1_pd(w->c), v2)), _mm_mul_pd(_mm_set1_pd(w->d), v3));
        const __m128d sag = _mm_add_pd(_mm_mul_pd(_mm_set1_pd(w->u), s1), _mm_mul_pd(_mm_set1_pd(w->t), s2));
        q = _mm_sub_pd(q, _mm_mul_pd(vk, sag));
        point(QPointF(_mm_cvtsd_f64(q), _mm_cvtsd_f64(_mm_unpackhi_pd(q, q))), false);
    }
#else
    for (int i = 1; i < n; ++i, ++w)
        point(w->a * p0 + w->b * p1 + w->c * p2 + w->d * p3 - k * (w->u * a1 + w->t * a2), false);
#endif
    point(p3, true);
}

// Zeros within a row's span that cut it into two runs: fewer cost less read than a run's
// four bytes and the count.
constexpr int kRunGap = 16;

// Runs of a row of values within [from, to): runs of at least kRunGap zeros left out, each
// run from a value other than 0 to one past the last such. Calls run(from, to) for each.
template <class F>
void forEachRun(const std::uint8_t* row, int from, int to, F&& run) {
    from = firstValue(row, from, to);
    to = pastLastValue(row, from, to);
    if (from == to) return;
    // Too short to hold a gap between its first value and its last.
    if (to - from < kRunGap + 2) {
        run(from, to);
        return;
    }
    // A run of kRunGap zeros holds eight zeros from a multiple of eight: only those are
    // looked at closer. The eight before such a block, when within the run, were looked at
    // and hold a value: the zeros ending them are counted, as are those the next eight
    // holding one begin with (bytes in memory order, the lowest first).
    static_assert(kRunGap >= 15 && std::endian::native == std::endian::little);
    int start = from;
    for (int w = (from + 7) & ~7; w + 8 <= to; w += 8) {
        std::uint64_t v;
        std::memcpy(&v, row + w, 8);
        if (v) continue;
        int a = w, b = w + 8;
        if (a - 8 >= start) {
            std::memcpy(&v, row + a - 8, 8);
            a -= std::countl_zero(v) / 8;
        } else {
            while (a > start && row[a - 1] == 0) --a;
        }
        for (v = 0; b + 8 <= to; b += 8) {
            std::memcpy(&v, row + b, 8);
            if (v) break;
        }
        if (v)
            b += std::countr_zero(v) / 8;
        else
            while (b < to && row[b] == 0) ++b;
        if (b - a >= kRunGap) {
            run(start, a);
            start = b;
        }
        w = ((b + 7) & ~7) - 8;
    }
    run(start, to);
}

// Bytes kept past a packed mask's values: a row's values are copied sixteen at a time, the
// bytes past them written over by the next row's or left there.
constexpr std::size_t kPackSlack = 16;

// Hands out one block for the mask's shared state and its storage, the storage after the
// state: a kept mask is one allocation.
template <class T>
struct BlockAllocator {
    using value_type = T;
    std::size_t extra;
    std::uint8_t** storage;  // where the storage begins, once allocated
    BlockAllocator(std::size_t e, std::uint8_t** s) : extra(e), storage(s) {}
    template <class U>
    BlockAllocator(const BlockAllocator<U>& o) : extra(o.extra), storage(o.storage) {}
    T* allocate(std::size_t n) {
        const std::size_t head = (n * sizeof(T) + 15) & ~std::size_t(15);
        auto* p = static_cast<std::uint8_t*>(::operator new(head + extra));
        *storage = p + head;
        return reinterpret_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t) { ::operator delete(static_cast<void*>(p)); }
    template <class U>
    bool operator==(const BlockAllocator<U>&) const { return true; }
    template <class U>
    bool operator!=(const BlockAllocator<U>&) const { return false; }
};

// Lays out a row's runs (n / 2 of them, (from, to) in cut) at values + at as a packed mask
// keeps them, the values read from row; rowsEnd is where the bytes readable from row end.
// Answers where the next row's begin.
inline std::size_t packRow(CoverageRow& r, std::uint8_t* values, std::size_t at, const std::uint8_t* row,
                           const std::uint16_t* cut, std::size_t n, int width, const std::uint8_t* rowsEnd) {
    new (&r) CoverageRow();
    if (n == 0) {
        r.from = r.to = std::uint16_t(width);
        r.at = std::uint32_t(at);
        return at;
    }
    r.from = cut[0];
    r.to = cut[n - 1];
    if (n == 2) {
        r.at = std::uint32_t(at);
    } else {
        r.at = std::uint32_t(at) | CoverageRow::kRuns;
        const std::uint16_t count = std::uint16_t(n / 2);
        std::memcpy(values + at, &count, 2);
        std::memcpy(values + at + 2, cut, n * 2);
        at += 2 + n * 2;
    }
    for (std::size_t k = 0; k < n; k += 2) {
        const std::uint8_t* from = row + cut[k];
        const std::size_t count = std::size_t(cut[k + 1] - cut[k]);
        // Sixteen at a time where the row's bytes reach that far.
        const std::size_t copied = (count + kPackSlack - 1) & ~(kPackSlack - 1);
        if (rowsEnd - from >= std::ptrdiff_t(copied))
            for (std::size_t c = 0; c < copied; c += kPackSlack) std::memcpy(values + at + c, from + c, kPackSlack);
        else
            std::memcpy(values + at, from, count);
        at += count;
    }
    return at;
}

// Values of a packed mask, as few as its runs hold, stay well below the row's flag: a row
// of w values holds at most w of them and 2 + 4 * (w / 17 + 1) bytes of runs.
static_assert(8 * kMaxCoveragePixels < CoverageRow::kRuns);

// A packed mask of the box as one allocation, room for its rows, valueBytes of values and
// the slack past them; lay(rows, values) writes them.
template <class Lay>
std::shared_ptr<const CoverageMask> packedMask(int x, int y, int width, int height, std::size_t valueBytes,
                                               Lay&& lay) {
    const std::size_t rowBytes = std::size_t(height) * sizeof(CoverageRow);
    std::uint8_t* storage = nullptr;
    auto out = std::allocate_shared<CoverageMask>(
        BlockAllocator<CoverageMask>(rowBytes + valueBytes + kPackSlack, &storage));
    auto* rows = reinterpret_cast<CoverageRow*>(storage);
    std::uint8_t* values = storage + rowBytes;
    lay(rows, values);
    out->x = x;
    out->y = y;
    out->width = width;
    out->height = height;
    out->rows = rows;
    out->values = values;
    out->packedBytes = sizeof(CoverageMask) + rowBytes + valueBytes;
    return out;
}

void clearMask(CoverageMask* out) {
    out->x = out->y = out->width = out->height = 0;
    out->alpha.clear();
    out->spans.clear();
    out->rows = nullptr;
    out->values = nullptr;
    out->packedBytes = 0;
}

// The mask of the edges: their pixel bounds cut to limit, filled by the rule. When packed is
// given and the mask can be packed, it is packed as its rows are resolved, into *packed, and
// out is left empty.
bool rasterise(const EdgeList& list, bool evenOdd, const QRect& limit, CoverageMask* out, bool smooth,
               std::shared_ptr<const CoverageMask>* packed) {
    clearMask(out);
    if (!list.finite()) return false;
    if (list.empty() || limit.isEmpty()) return true;
    double minX, maxX, minY, maxY;
    list.bounds(&minX, &maxX, &minY, &maxY);
    const double left = std::max(std::floor(minX), double(limit.left()));
    const double right = std::min(std::ceil(maxX), double(limit.left()) + limit.width());
    const double top = std::max(std::floor(minY), double(limit.top()));
    const double bottom = std::min(std::ceil(maxY), double(limit.top()) + limit.height());
    if (!(right > left) || !(bottom > top)) return true;
    if ((right - left) * (bottom - top) > double(kMaxCoveragePixels)) return false;
    const int ox = int(left), oy = int(top), width = int(right - left), height = int(bottom - top);
    // Rows are read four cells at a time.
    const int stride = (width + 2 + 3) & ~3;
    Scratch& scr = scratch();
    std::vector<float>& acc = scr.acc;
    const std::size_t cells = std::size_t(stride) * std::size_t(height);
    // Past the last row, the cells a line's last piece may write zero to; before the first,
    // those of the rows past a line's end.
    if (acc.size() < cells + 4 + kSinkCells) acc.resize(cells + 4 + kSinkCells, 0.f);
    float* a = acc.data() + kSinkCells;
    // Windings at centres note the cells they write to, smooth pieces the columns they span
    // (four rows at a time, up to three past the last).
    if (!smooth) {
        scr.rowLo.assign(std::size_t(height), INT_MAX);
        scr.rowHi.assign(std::size_t(height), -1);
    } else {
        scr.pieceLo.assign(std::size_t(height) + 3, HUGE_VALF);
        scr.pieceHi.assign(std::size_t(height) + 3, -HUGE_VALF);
    }
    const RowExtents ext{scr.rowLo.data(), scr.rowHi.data()};
    const PieceExtents pieces{scr.pieceLo.data(), scr.pieceHi.data()};
    // Each edge runs down the rows, its winding turned when it ran up.
    auto each = [&](auto&& accumulate) {
#if defined(__SSE2__)
        // Picked by masks: which way an edge runs is too much at random to branch on.
        const __m128d origin = _mm_setr_pd(double(ox), double(oy));
        for (const Edge& e : list) {
            const __m128d p = _mm_loadu_pd(&e.x0), q = _mm_loadu_pd(&e.x1);
            const __m128d down = _mm_cmplt_pd(_mm_unpackhi_pd(p, p), _mm_unpackhi_pd(q, q));
            const __m128d a = _mm_sub_pd(_mm_or_pd(_mm_and_pd(down, p), _mm_andnot_pd(down, q)), origin);
            const __m128d b = _mm_sub_pd(_mm_or_pd(_mm_and_pd(down, q), _mm_andnot_pd(down, p)), origin);
            const __m128 turn = _mm_andnot_ps(_mm_castpd_ps(down), _mm_set_ss(-0.f));
            accumulate(_mm_cvtsd_f64(a), _mm_cvtsd_f64(_mm_unpackhi_pd(a, a)), _mm_cvtsd_f64(b),
                       _mm_cvtsd_f64(_mm_unpackhi_pd(b, b)), _mm_cvtss_f32(_mm_xor_ps(_mm_set_ss(e.w), turn)));
        }
#else
        for (const Edge& e : list) {
            const bool down = e.y0 < e.y1;
            const double x0 = (down ? e.x0 : e.x1) - ox, y0 = (down ? e.y0 : e.y1) - oy;
            const double x1 = (down ? e.x1 : e.x0) - ox, y1 = (down ? e.y1 : e.y0) - oy;
            accumulate(x0, y0, x1, y1, down ? e.w : -e.w);
        }
#endif
    };
    // When the limit cuts nothing, every edge lies within the mask as its ends are at or
    // within those found least and greatest: only the flat ones are cut.
    const bool whole = minX - ox >= 0 && maxX - ox <= width && minY - oy >= 0 && maxY - oy <= height;
#if defined(__x86_64__) && defined(__GNUC__)
#if !defined(__clang__)
    if (smooth && whole && hasAvx512())
        accumulateWholeFour(list.begin(), list.end(), ox, oy, a, stride, pieces, width, height);
    else
#endif
    if (smooth && whole && hasAvx2())
        accumulateWhole(list.begin(), list.end(), ox, oy, a, stride, pieces, width, height);
    else
#endif
    if (smooth && whole)
        each([&](double x0, double y0, double x1, double y1, float w) {
            accumulateWithin(a, stride, pieces, width, height, x0, y0, x1, y1, w);
        });
    else if (smooth)
        each([&](double x0, double y0, double x1, double y1, float w) {
            accumulateEdge(a, stride, pieces, width, height, x0, y0, x1, y1, w);
        });
    else
        each([&](double x0, double y0, double x1, double y1, float w) {
            accumulateCentres(a, stride, ext, width, height, x0, y0, x1, y1, w);
        });
    // Row j's running sums into dst, giving its span when span is not null.
    auto resolve = [&](int j, std::uint8_t* dst, std::uint16_t* span) __attribute__((always_inline)) {
        float* row = a + std::size_t(j) * std::size_t(stride);
        Written written;
        if (smooth) {
            const float lo = pieces.lo[j], hi = pieces.hi[j];
            const bool any = lo <= hi;
            const int first = any ? int(lo) : width, last = any ? int(hi) + 1 : -1;
            // Each rule inlined apart: the loop then tests neither.
            written = evenOdd ? resolveRow(row, dst, width, first, last, true, span)
                              : resolveRow(row, dst, width, first, last, false, span);
        } else {
            written = resolveCentres(row, dst, width, ext.lo[j], ext.hi[j], evenOdd, span);
        }
        row[width] = row[width + 1] = 0;
        return written;
    };
    const bool spans = width < 65536;
    if (packed && spans) {
        // Each row resolved in the line, cut into runs as packCoverage cuts them and laid
        // out as it does. Only what a row wrote is read of the line.
        std::vector<std::uint8_t>& line = scr.line;
        if (line.size() < std::size_t(width) + kPackSlack) line.resize(std::size_t(width) + kPackSlack, 0);
        std::vector<CoverageRow>& rows = scr.packedRows;
        rows.resize(std::size_t(height));
        std::vector<std::uint8_t>& values = scr.packedValues;
        // Room for a row's runs: each but the last ends kRunGap zeros before the next.
        std::vector<std::uint16_t>& cuts = scr.cuts;
        const std::size_t mostCuts = 2 * std::size_t(width / (kRunGap + 1) + 2);
        if (cuts.size() < mostCuts) cuts.resize(mostCuts);
        std::uint16_t* const cut = cuts.data();
        std::uint8_t* const l = line.data();
        const std::uint8_t* const lineEnd = l + line.size();
        std::size_t at = 0;
        for (int j = 0; j < height; ++j) {
            const Written w = resolve(j, l, nullptr);
            std::size_t n = 0;
            forEachRun(l, w.from, w.to, [cut, &n](int x0, int x1) {
                cut[n++] = std::uint16_t(x0);
                cut[n++] = std::uint16_t(x1);
            });
            const std::size_t room = at + 2 + 2 * n + std::size_t(w.to - w.from) + kPackSlack;
            if (values.size() < room) values.resize(std::max(room, values.size() * 2));
            at = packRow(rows[std::size_t(j)], values.data(), at, l, cut, n, width, lineEnd);
        }
        *packed = packedMask(ox, oy, width, height, at, [&](CoverageRow* r, std::uint8_t* v) {
            std::memcpy(r, rows.data(), std::size_t(height) * sizeof(CoverageRow));
            std::memcpy(v, values.data(), at);
            std::memset(v + at, 0, kPackSlack);
        });
        trim(cuts);
        trim(rows);
        trim(values);
    } else {
        out->x = ox;
        out->y = oy;
        out->width = width;
        out->height = height;
        // All zero, cleared above: the rows are resolved into it.
        out->alpha.resize(std::size_t(width) * std::size_t(height));
        out->spans.resize(spans ? std::size_t(height) * 2 : 0);
        std::uint8_t* o = out->alpha.data();
        for (int j = 0; j < height; ++j)
            resolve(j, o + std::size_t(j) * std::size_t(width),
                    spans ? out->spans.data() + std::size_t(j) * 2 : nullptr);
    }
    // Zero again, as the thread's other users of the buffer find it.
    std::fill_n(acc.data(), kSinkCells, 0.f);
    // Large buffers are not kept from one call to the next, in each drawing thread.
    if (acc.size() > kKeptCells) std::vector<float>().swap(acc);
    trim(scr.rowLo);
    trim(scr.rowHi);
    trim(scr.pieceLo);
    trim(scr.pieceHi);
    return true;
}

// Zero for a finite point, else not a number: summed over a path's points, whether they
// all are, in the pass that reads them.
inline double notFinite(QPointF p) { return (p.x() - p.x()) + (p.y() - p.y()); }

bool finitePath(const DevicePath& path) {
    for (const DevicePath::Elem& e : path.elements()) {
        const int n = e.op == OutlineElement::CurveTo ? 3 : e.op == OutlineElement::ClosePath ? 0 : 1;
        for (int i = 0; i < n; ++i)
            if (!std::isfinite(e.p[i].x()) || !std::isfinite(e.p[i].y())) return false;
    }
    return true;
}

inline QPointF rotated(QPointF v, double c, double s) { return {v.x() * c - v.y() * s, v.x() * s + v.y() * c}; }
inline double cross(QPointF a, QPointF b) { return a.x() * b.y() - a.y() * b.x(); }
inline double dot(QPointF a, QPointF b) { return a.x() * b.x() + a.y() * b.y(); }

// a == b as QPointF compares them (each coordinate within a relative 1e-12); points plainly
// apart, nearly all of them, are told without its branches.
[[gnu::always_inline]] inline bool samePoint(QPointF a, QPointF b) {
#if defined(__SSE2__)
    // Both coordinates at once, each as below.
    const __m128d va = _mm_set_pd(a.y(), a.x()), vb = _mm_set_pd(b.y(), b.x());
    const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff));
    const __m128d apart = _mm_and_pd(_mm_sub_pd(va, vb), magnitude);
    const __m128d sizes = _mm_add_pd(_mm_and_pd(va, magnitude), _mm_and_pd(vb, magnitude));
    const __m128d near = _mm_mul_pd(_mm_set1_pd(2e-12), _mm_add_pd(sizes, _mm_set1_pd(1)));
    if (_mm_movemask_pd(_mm_cmpgt_pd(apart, near))) return false;
#else
    const double ax = a.x(), ay = a.y(), bx = b.x(), by = b.y();
    if (std::fabs(ax - bx) > 2e-12 * (std::fabs(ax) + std::fabs(bx) + 1) ||
        std::fabs(ay - by) > 2e-12 * (std::fabs(ay) + std::fabs(by) + 1))
        return false;
#endif
    return a == b;
}

// Builds the outline of a stroke as edges. Each subpath becomes one closed outline: the
// left offsets forward, the end cap, the right offsets back, the start cap. Joins go round
// the outer side; the inner side passes through the joint, so every segment's quad and
// every join wedge winds the same way and the nonzero sum is their union. Where a path
// turns so little that any join lies within the tolerance, both sides meet at their
// offsets' crossing instead. Mapped: built in user space and mapped to the device; checked:
// each edge's ends are tested for being finite (else the caller knows they are).
template <bool Mapped, bool Checked>
class Stroker {
public:
    Stroker(EdgeList& edges, const StrokeStyle& style, double halfWidth, double tolerance, const Matrix* toDevice)
        : Stroker(edges, style, halfWidth, tolerance, toDevice, scratch()) {}

    // Points of one subpath (consecutive duplicates already left out); corner says which
    // take the style's join (the others lie inside a curve).
    // The segments' directions and lengths are measured once for a walk: a path stroked
    // again at another width finds them.
    void subpath(const QPointF* p, const unsigned char* corner, LineRun& run) {
        const int n = run.count;
        const bool closed = run.closed;
        if (n <= 0) return;
        if (n == 1) {
            if (style_.cap == 1) roundDot(p[0]);
            return;
        }
        const int segs = closed ? n : n - 1;
        const std::size_t at = std::size_t(run.first);
        if (run.measured == 0) {
            if (dirsAll_.size() < at + std::size_t(segs)) {
                dirsAll_.resize(at + std::size_t(segs));
                lensAll_.resize(at + std::size_t(segs));
                turnsAll_.resize(at + std::size_t(segs));
            }
            run.measured = -1;
            int i = 0;
#if defined(__SSE2__)
            // Two segments at a time, each worked out as below; a pair out of reach is left
            // to the loop below.
            for (; i + 1 < segs; i += 2) {
                const QPointF a = p[i], b = p[i + 1], c = p[i + 2 < n ? i + 2 : 0];
                const __m128d d0 = _mm_sub_pd(_mm_setr_pd(b.x(), b.y()), _mm_setr_pd(a.x(), a.y()));
                const __m128d d1 = _mm_sub_pd(_mm_setr_pd(c.x(), c.y()), _mm_setr_pd(b.x(), b.y()));
                const __m128d q0 = _mm_mul_pd(d0, d0), q1 = _mm_mul_pd(d1, d1);
                const __m128d len = _mm_sqrt_pd(_mm_add_pd(_mm_unpacklo_pd(q0, q1), _mm_unpackhi_pd(q0, q1)));
                const __m128d fine =
                    _mm_and_pd(_mm_cmpgt_pd(len, _mm_setzero_pd()), _mm_cmplt_pd(len, _mm_set1_pd(HUGE_VAL)));
                if (_mm_movemask_pd(fine) != 3) break;
                const __m128d u0 = _mm_div_pd(d0, _mm_unpacklo_pd(len, len));
                const __m128d u1 = _mm_div_pd(d1, _mm_unpackhi_pd(len, len));
                const std::size_t k = at + std::size_t(i);
                _mm_storeu_pd(lensAll_.data() + k, len);
                dirsAll_[k] = QPointF(_mm_cvtsd_f64(u0), _mm_cvtsd_f64(_mm_unpackhi_pd(u0, u0)));
                dirsAll_[k + 1] = QPointF(_mm_cvtsd_f64(u1), _mm_cvtsd_f64(_mm_unpackhi_pd(u1, u1)));
            }
#endif
            for (; i < segs; ++i) {
                const QPointF d = p[i + 1 < n ? i + 1 : 0] - p[i];
                const double len = std::sqrt(dot(d, d));
                // Lengths out of reach of the arithmetic (points far apart, or apart by less
                // than it tells) draw nothing.
                if (!(len > 0) || !std::isfinite(len)) return;
                lensAll_[at + std::size_t(i)] = len;
                dirsAll_[at + std::size_t(i)] = d / len;
            }
            // Not a number: not yet worked out.
            std::fill_n(turnsAll_.data() + at, segs, std::nan(""));
            run.measured = 1;
        }
        if (run.measured < 0) return;
        dirs_ = dirsAll_.data() + at;
        lens_ = lensAll_.data() + at;
        turns_ = turnsAll_.data() + at;
        const QPointF n0 = normalOf(0);
        QPointF startOffset = n0;
        const bool smoothStart = closed && smooth(turnAt(segs - 1, 0), segs - 1, 0, &startOffset);
        Chain left(this, p[0] + startOffset, 1), right(this, p[0] - startOffset, -1);
        for (int i = 0; i < segs; ++i) {
            // Segment i ends at point e, the first again when it closes the subpath.
            const int e = i + 1 < n ? i + 1 : 0;
            const QPointF end = p[e];
            if (i + 1 == segs && !closed) {
                const QPointF ni = normalOf(i);
                left.to(end + ni);
                right.to(end - ni);
                break;
            }
            const int j = i + 1 < segs ? i + 1 : 0;
            QPointF offset;
            const Turn turn = turnAt(i, j);
            if (j == 0 ? smoothStart : smooth(turn, i, j, &offset)) {
                if (j == 0) offset = startOffset;
                left.to(end + offset);
                right.to(end - offset);
            } else {
                const QPointF ni = normalOf(i);
                left.to(end + ni);
                right.to(end - ni);
                join(left, right, end, turn, i, j, corner[e] ? style_.join : 1);
            }
        }
        if (closed) return;
        cap(left, p[n - 1], dirs_[segs - 1], normalOf(segs - 1));
        Chain start(this, p[0] - n0, 1);
        cap(start, p[0], -dirs_[0], -n0);
    }

private:
    Stroker(EdgeList& edges, const StrokeStyle& style, double halfWidth, double tolerance, const Matrix* toDevice,
            Scratch& scr)
        : edges_(edges), style_(style), hw_(halfWidth), map_(toDevice), dirsAll_(scr.dirs), lensAll_(scr.lens),
          turnsAll_(scr.turns), arcs_(scr.arcs) {
        // Compared as bits: a width not a number is worked out again, as it always was.
        if (std::memcmp(&arcs_.hw, &hw_, sizeof hw_) != 0 || std::memcmp(&arcs_.tolerance, &tolerance, sizeof tolerance) != 0) {
            const double c = 1 - tolerance / hw_;
            arcs_.arcStep = c > -1 ? 2 * std::acos(c) : M_PI;
            arcs_.cosArcStep = std::cos(arcs_.arcStep);
            const double k = 1 + tolerance / (4 * hw_);
            arcs_.smoothDot = 2 / (k * k) - 1;
            arcs_.capKnown = false;
            arcs_.hw = hw_;
            arcs_.tolerance = tolerance;
        }
        arcStep_ = arcs_.arcStep;
        cosArcStep_ = arcs_.cosArcStep;
        smoothDot_ = arcs_.smoothDot;
    }

    // A polyline of the outline, its edges wound by w.
    // Its last point is kept on the device too: each point is mapped once.
    struct Chain {
        Stroker* s;
        QPointF last, lastOnDevice;  // the second unused unless mapped
        float w;
        Chain(Stroker* st, QPointF p, float weight) : s(st), last(p), lastOnDevice(st->toDevice(p)), w(weight) {}
        // Inlined: a call passes the point in halves that are then read whole.
        [[gnu::always_inline]] void to(QPointF q) {
            if (samePoint(q, last)) return;
            if constexpr (Mapped) {
                const QPointF onDevice = s->toDevice(q);
                s->edges_.template add<Checked>(lastOnDevice, onDevice, w);
                lastOnDevice = onDevice;
            } else {
                s->edges_.template add<Checked>(last, q, w);
            }
#if defined(__SSE2__)
            // In one store: the next edge reads it whole.
            _mm_storeu_pd(reinterpret_cast<double*>(&last), _mm_setr_pd(q.x(), q.y()));
#else
            last = q;
#endif
        }
    };

    static QPointF normal(QPointF d) { return {-d.y(), d.x()}; }
    // Segment i's left normal, hw long.
    QPointF normalOf(int i) const { return normal(dirs_[i]) * hw_; }

    [[gnu::always_inline]] QPointF toDevice(QPointF a) const {
        if constexpr (!Mapped) return a;
        double x, y;
        map_->transform(a.x(), a.y(), &x, &y);
        return {x, y};
    }

    // How segment i turns into segment j, worked out once for the joint.
    struct Turn {
        QPointF da, db;
        double cr, dt;
    };
    Turn turnAt(int i, int j) const {
        const QPointF da = dirs_[i], db = dirs_[j];
        return {da, db, cross(da, db), dot(da, db)};
    }

    // Whether segments i and j turn so little at their joint that the offsets' crossing
    // stands for any join (and lies within both segments); *offset gets it.
    bool smooth(const Turn& turn, int i, int j, QPointF* offset) const {
        const QPointF da = turn.da, db = turn.db;
        const double dt = turn.dt;
        if (dt < smoothDot_) return false;
        // The crossing lies hw tan(turn / 2) back along each segment; within half of each,
        // so that the crossings of a segment's two ends never pass each other and the
        // inner side never runs backwards (a pen wider than the curve is round).
#if defined(__SSE2__)
        // Both quotients in one division, each as below.
        const __m128d q = _mm_div_pd(_mm_setr_pd(std::fabs(turn.cr), hw_), _mm_set1_pd(1 + dt));
        const double tanHalf = _mm_cvtsd_f64(q), along = _mm_cvtsd_f64(_mm_unpackhi_pd(q, q));
#else
        const double tanHalf = std::fabs(turn.cr) / (1 + dt), along = hw_ / (1 + dt);
#endif
        if (2 * hw_ * tanHalf > std::min(lens_[i], lens_[j])) return false;
        *offset = (normal(da) + normal(db)) * along;
        return true;
    }

    int arcSteps(double angle) const {
        if (!(angle > 0)) return 1;
        return int(std::clamp(std::ceil(angle / arcStep_), 1.0, double(kMaxArcSteps)));
    }

    // Points of the half turn clockwise about c from c + v, the first left out.
    void halfTurn(Chain& chain, QPointF c, QPointF v) {
        if (!arcs_.capKnown) {
            const double angle = -M_PI;
            arcs_.capSteps = arcSteps(std::fabs(angle));
            const double da = angle / arcs_.capSteps;
            arcs_.capCos = std::cos(da);
            arcs_.capSin = std::sin(da);
            // Inner points lie out as far as the chords' middles lie in.
            arcs_.capOut = 2 / (1 + std::cos(da / 2));
            arcs_.capKnown = true;
        }
        const int steps = arcs_.capSteps;
        const double cs = arcs_.capCos, sn = arcs_.capSin, out = arcs_.capOut;
        for (int k = 1; k < steps; ++k) {
            v = rotated(v, cs, sn);
            chain.to(c + v * out);
        }
        chain.to(c + rotated(v, cs, sn));
    }

    // From p + n on the chain to p - n, round the end that d points to (n: d's normal, hw
    // long).
    void cap(Chain& chain, QPointF p, QPointF d, QPointF n) {
        if (style_.cap == 1) {
            halfTurn(chain, p, n);
        } else if (style_.cap == 2) {
            chain.to(p + n + d * hw_);
            chain.to(p - n + d * hw_);
        }
        chain.to(p - n);
    }

    void roundDot(QPointF p) {
        const QPointF d(1, 0), n = normal(d) * hw_;
        Chain chain(this, p + n, 1);
        cap(chain, p, d, n);
        cap(chain, p, -d, -n);
    }

    void join(Chain& left, Chain& right, QPointF p, const Turn& turn, int i, int j, int style) {
        const double cr = turn.cr, dt = turn.dt;
        // Which way the path turns is as good as random: taken without a branch, the sides
        // too.
        const bool clockwise = cr < 0;
        const double sign = 1 - 2 * double(clockwise);
        Chain* const sides[2] = {&left, &right};
        // The inner side: straight across when the quads overlap there anyway, else
        // through the joint.
        Chain& inner = *sides[clockwise];
        const QPointF na = normalOf(i), nb = normalOf(j);
        if (!(dt >= 0 && hw_ * std::fabs(cr) <= std::min(lens_[i], lens_[j])))
            inner.to(p);
        inner.to(p + nb * sign);
        // The outer side.
        Chain& outer = *sides[!clockwise];
        const QPointF oa = na * -sign, ob = nb * -sign;
        if (style == 0) {
            const double cosHalf = std::sqrt(std::max(0.0, (1 + dt) / 2));
            if (cosHalf > 1e-12 && 1 / cosHalf <= style_.miterLimit) outer.to(p + (oa + ob) / (1 + dt));
        } else if (style == 1 && dt < cosArcStep_) {
            // Kept for the walk: a path stroked again at another width turns the same.
            double& angle = turns_[i];
            if (std::isnan(angle)) angle = std::atan2(std::fabs(cr), dt);
            const int steps = arcSteps(angle);
            if (steps > 1) {
                const double step = sign * angle / steps, cs = std::cos(step), sn = std::sin(step);
                const double out = 2 / (1 + std::cos(step / 2));
                QPointF v = oa;
                for (int k = 1; k < steps; ++k) {
                    v = rotated(v, cs, sn);
                    outer.to(p + v * out);
                }
            }
        }
        outer.to(p + ob);
    }

    EdgeList& edges_;
    const StrokeStyle& style_;
    double hw_;
    const Matrix* map_;
    double arcStep_, cosArcStep_, smoothDot_;
    std::vector<QPointF>& dirsAll_;  // of every subpath of the walk, from its first point on
    std::vector<double>& lensAll_;
    std::vector<double>& turnsAll_;
    StrokeArcs& arcs_;
    const QPointF* dirs_ = nullptr;  // the subpath's own
    const double* lens_ = nullptr;
    double* turns_ = nullptr;
};

// The unit tangent of a curve at its start (or, with atEnd, at its end, pointing on), from
// its first control points that differ; (0, 0) for a curve that is a point.
QPointF curveTangent(QPointF p0, QPointF p1, QPointF p2, QPointF p3, bool atEnd) {
    const QPointF cand[3] = {atEnd ? p3 - p2 : p1 - p0, atEnd ? p3 - p1 : p2 - p0, p3 - p0};
    for (const QPointF& d : cand) {
        const double l = std::sqrt(dot(d, d));
        if (l > 1e-9) return d / l;
    }
    return {0, 0};
}

// Walks the path's subpaths as points (curves flattened), each handed over with its run
// (its count, whether it is closed). With squareCaps, an open subpath that starts or ends on a curve gets a
// short first (last) piece along the curve's own tangent, so its caps stand square to the
// curve rather than to the chord: under a pen much wider than the curve is round, the
// chord's slant would open a wedge beside the cap. Points are mapped by toUser when given;
// consecutive points closer than eps are one. Answers whether all the path's points are
// finite: when not, what was handed over is to be thrown away. The path walked last with
// the same numbers is handed over again as it was walked. Afterwards the thread's pts holds
// the subpaths' points one after another, and walked.runs their runs.
template <class F>
bool forEachSubpath(const DevicePath& path, double tolerance, const Matrix* toUser, double eps, bool squareCaps,
                    F&& each) {
    Scratch& s = scratch();
    std::vector<QPointF>& pts = s.pts;
    std::vector<unsigned char>& corner = s.corner;
    Walked& walked = s.walked;
    const std::vector<DevicePath::Elem>& elems = path.elements();
    if (walked.same(elems, tolerance, toUser, eps, squareCaps)) {
        for (LineRun& r : walked.runs)
            each(pts.data() + r.first, corner.data() + r.first, r);
        return walked.finite;
    }
    walked.valid = false;
    walked.runs.clear();
    pts.clear();
    corner.clear();
    // The subpath being walked is pts from base on; those before it stay for a walk again.
    std::size_t base = 0;
    const double eps2 = eps * eps;
    double bad = 0;
    auto add = [&](QPointF q, bool isCorner) __attribute__((always_inline)) {
        if (toUser) {
            double x, y;
            toUser->transform(q.x(), q.y(), &x, &y);
            q = {x, y};
        }
        if (pts.size() > base) {
            const QPointF d = q - pts.back();
            if (dot(d, d) <= eps2) {
                if (isCorner) corner.back() = 1;
                return;
            }
        }
        pts.push_back(q);
        corner.push_back(isCorner);
    };
    auto flush = [&](bool closed) {
        if (pts.size() == base) return;
        if (closed && pts.size() - base > 1) {
            const QPointF d = pts.back() - pts[base];
            if (dot(d, d) <= eps2) {
                pts.pop_back();
                corner.pop_back();
            }
        }
        corner[base] = 1;
        const LineRun run{int(base), int(pts.size() - base), closed};
        walked.runs.push_back(run);
        each(pts.data() + base, corner.data() + base, walked.runs.back());
        base = pts.size();
    };
    QPointF start, last;
    QPointF endCurve[4];  // the last curve, whose end tangent a square cap takes
    bool open = false, endsOnCurve = false, lead = false;
    // A subpath of a moveto alone paints nothing, whatever the caps.
    bool drawn = false;
    auto flushOpen = [&]() {
        if (!drawn) {
            pts.resize(base);
            corner.resize(base);
            endsOnCurve = lead = false;
            return;
        }
        if (squareCaps && endsOnCurve && pts.size() - base >= 2) {
            // Before the last point, a quarter of the last chord along the end tangent.
            QPointF t = curveTangent(endCurve[0], endCurve[1], endCurve[2], endCurve[3], true);
            if (toUser) {
                const Matrix& m = *toUser;
                t = QPointF(m.a * t.x() + m.c * t.y(), m.b * t.x() + m.d * t.y());
                const double l = std::sqrt(dot(t, t));
                t = l > 0 ? t / l : QPointF();
            }
            const QPointF tip = pts.back(), chord = tip - pts[pts.size() - 2];
            const double len = std::sqrt(dot(chord, chord));
            if (len > 4 * eps && dot(t, t) > 0) {
                pts.insert(pts.end() - 1, tip - t * (len / 4));
                corner.insert(corner.end() - 1, 0);
            }
        }
        flush(false);
        endsOnCurve = lead = false;
    };
    for (const DevicePath::Elem& e : path.elements()) {
        switch (e.op) {
        case OutlineElement::MoveTo:
            bad += notFinite(e.p[0]);
            flushOpen();
            start = last = e.p[0];
            add(last, true);
            open = true;
            drawn = false;
            break;
        case OutlineElement::LineTo:
            bad += notFinite(e.p[0]);
            if (!open) start = last, add(last, true), open = true;
            drawn = true;
            last = e.p[0];
            add(last, true);
            endsOnCurve = false;
            break;
        case OutlineElement::CurveTo: {
            bad += notFinite(e.p[0]) + notFinite(e.p[1]) + notFinite(e.p[2]);
            if (!open) start = last, add(last, true), open = true;
            drawn = true;
            const QPointF end = e.p[2];
            const QPointF from = last;
            bool first = squareCaps && pts.size() - base == 1;
            // Inlined: a call passes the point in halves that are then read whole.
            flattenEvenly(s, from, e.p[0], e.p[1], end, tolerance, [&](QPointF q, bool atEnd) __attribute__((always_inline)) {
                if (first) {
                    // A quarter of the first chord along the start tangent.
                    first = false;
                    const QPointF t0 = curveTangent(from, e.p[0], e.p[1], end, false);
                    const QPointF c = q - from;
                    const std::size_t had = pts.size();
                    add(from + t0 * (std::sqrt(dot(c, c)) / 4), false);
                    lead = pts.size() > had;
                }
                // The end is a corner; an inner point on it too (points not finite are
                // refused with the path).
                add(q, atEnd || samePoint(q, end));
            });
            endCurve[0] = from;
            endCurve[1] = e.p[0];
            endCurve[2] = e.p[1];
            endCurve[3] = end;
            endsOnCurve = true;
            last = end;
            break;
        }
        case OutlineElement::ClosePath:
            if (lead && pts.size() - base > 1) {
                // Closed: no cap, no lead-in.
                pts.erase(pts.begin() + std::ptrdiff_t(base) + 1);
                corner.erase(corner.begin() + std::ptrdiff_t(base) + 1);
            }
            if (open) flush(true);
            open = false;
            endsOnCurve = lead = false;
            last = start;
            break;
        }
    }
    flushOpen();
    pts.resize(base);
    corner.resize(base);
    if (elems.size() <= kWalkedElements) {
        walked.elems.assign(elems.begin(), elems.end());
        walked.tolerance = tolerance;
        walked.eps = eps;
        walked.mapped = toUser != nullptr;
        if (toUser) walked.toUser = *toUser;
        walked.squareCaps = squareCaps;
        walked.finite = bad == 0;
        walked.valid = true;
    }
    return bad == 0;
}

// Strokes one device pixel wide, drawn straight into the mask: each segment column by
// column (or row by row when steep), the band's cross-section spread over the pixels it
// crosses, and the pieces added up, so segments meeting end to end leave no seam.
class ThinLines {
public:
    explicit ThinLines(const StrokeStyle& style) : cap_(style.cap) {}

    // The subpaths of runs, their points one after another in pts.
    bool draw(const std::vector<QPointF>& pts, const std::vector<LineRun>& runs, const QRect& limit,
              CoverageMask* out) {
        clearMask(out);
        if (pts.empty() || limit.isEmpty()) return true;
        double minX = HUGE_VAL, maxX = -HUGE_VAL, minY = HUGE_VAL, maxY = -HUGE_VAL;
        for (const QPointF& q : pts) {
            minX = std::min(minX, q.x());
            maxX = std::max(maxX, q.x());
            minY = std::min(minY, q.y());
            maxY = std::max(maxY, q.y());
        }
        // Half the band's slanted thickness, and a cap's length.
        const double reach = 0.71 + capLength();
        const double left = std::max(std::floor(minX - reach), double(limit.left()));
        const double right = std::min(std::ceil(maxX + reach), double(limit.left()) + limit.width());
        const double top = std::max(std::floor(minY - reach), double(limit.top()));
        const double bottom = std::min(std::ceil(maxY + reach), double(limit.top()) + limit.height());
        if (!(right > left) || !(bottom > top)) return true;
        if ((right - left) * (bottom - top) > double(kMaxCoveragePixels)) return false;
        out->x = int(left);
        out->y = int(top);
        out->width = int(right - left);
        out->height = int(bottom - top);
        // Shares of a pixel are summed before they are rounded: many short segments in one
        // pixel add up to their ink. A column's pixels are added three at a time: past the
        // mask, two rows and four cells take the zeros added beyond its last pixel.
        const std::size_t cells = std::size_t(out->width) * std::size_t(out->height);
        Scratch& scr = scratch();
        std::vector<float>& acc = scr.acc;
        const std::size_t padded = cells + 2 * std::size_t(out->width) + 4;
        if (acc.size() < padded) acc.resize(padded, 0.f);
        acc_ = acc.data();
        mask_ = out;
        scr.rowLo.assign(std::size_t(out->height) + 2, INT_MAX);
        scr.rowHi.assign(std::size_t(out->height) + 2, -1);
        ext_ = {scr.rowLo.data(), scr.rowHi.data()};
        const QPointF origin(left, top);
        for (const LineRun& r : runs) {
            const QPointF* p = pts.data() + r.first;
            if (r.count == 1) {
                // A dot of the pen's area.
                if (cap_ == 1)
                    segment(p[0] - origin, p[0] - origin, QPointF(1, 0), 0.5 * capLength(), 0.5 * capLength());
                continue;
            }
            const int segs = r.closed ? r.count : r.count - 1;
            for (int i = 0; i < segs; ++i) {
                const bool start = !r.closed && i == 0, end = !r.closed && i == segs - 1;
                const QPointF a = p[i], b = p[i + 1 < r.count ? i + 1 : 0];
                segment(a - origin, b - origin, b - a, start ? capLength() : 0, end ? capLength() : 0);
            }
        }
        // Only the cells written to are read: the rest stay zero, as the mask's bytes are
        // (cleared above, then made).
        out->alpha.resize(cells);
        const int width = out->width;
        const bool spans = width < 65536;
        out->spans.resize(spans ? std::size_t(out->height) * 2 : 0);
        for (int j = 0; j < out->height; ++j) {
            std::uint8_t* o = out->alpha.data() + std::size_t(j) * std::size_t(width);
            float* sum = acc_ + std::size_t(j) * std::size_t(width);
            const int lo = std::min(ext_.lo[j], width), hi = std::min(ext_.hi[j] + 1, width);
            int i = lo;
#if defined(__SSE2__)
            // Sums are never below zero: truncation rounds them. Four at a time past hi
            // too, within the row: the cells there are zero.
            const __m128 full = _mm_set1_ps(255), half = _mm_set1_ps(0.5f), zero = _mm_setzero_ps();
            for (; i < hi && i + 4 <= width; i += 4) {
                const __m128 x = _mm_min_ps(full, _mm_add_ps(_mm_loadu_ps(sum + i), half));
                _mm_storeu_ps(sum + i, zero);
                __m128i v = _mm_cvttps_epi32(x);
                v = _mm_packs_epi32(v, v);
                v = _mm_packus_epi16(v, v);
                const int bytes = _mm_cvtsi128_si32(v);
                std::memcpy(o + i, &bytes, 4);
            }
#endif
            for (; i < hi; ++i) {
                o[i] = std::uint8_t(std::min(255.f, sum[i] + 0.5f));
                sum[i] = 0;
            }
            if (spans) rowSpan(o, width, lo, std::max(lo, hi), false, out->spans.data() + std::size_t(j) * 2);
        }
        if (acc.size() > kKeptCells) std::vector<float>().swap(acc);
        trim(scr.rowLo);
        trim(scr.rowHi);
        return true;
    }

private:
    // A round cap has the area of a half disc.
    double capLength() const { return cap_ == 1 ? M_PI / 8 : cap_ == 2 ? 0.5 : 0; }

    // From a to b, lengthened by ea before and eb after. Its direction d is taken from the
    // points as given, not as moved to the mask: whether it runs steep does not change with
    // where the mask begins (a segment at 45 degrees would otherwise go either way).
    [[gnu::always_inline]] void segment(QPointF a, QPointF b, QPointF d, double ea, double eb) {
        if (ea > 0 || eb > 0) {
            const double len = std::sqrt(d.x() * d.x() + d.y() * d.y());
            d = !(len > 0) ? QPointF(1, 0) : d / len;
            a -= d * ea;
            b += d * eb;
        }
        const bool steep = std::fabs(d.y()) > std::fabs(d.x());
        // Walk the major axis u; v is the minor one.
        double ua, va, ub, vb;
#if defined(__SSE2__)
        {
            // Segments run either way at random: turned without a branch.
            const __m128d m = _mm_castsi128_pd(_mm_set1_epi64x(steep ? -1 : 0));
            __m128d p = _mm_set_pd(a.y(), a.x()), q = _mm_set_pd(b.y(), b.x());
            p = _mm_or_pd(_mm_and_pd(m, _mm_shuffle_pd(p, p, 1)), _mm_andnot_pd(m, p));
            q = _mm_or_pd(_mm_and_pd(m, _mm_shuffle_pd(q, q, 1)), _mm_andnot_pd(m, q));
            const __m128d pu = _mm_unpacklo_pd(p, p), qu = _mm_unpacklo_pd(q, q);
            const __m128d back = _mm_cmpgt_pd(pu, qu);
            const __m128d first = _mm_or_pd(_mm_and_pd(back, q), _mm_andnot_pd(back, p));
            const __m128d second = _mm_or_pd(_mm_and_pd(back, p), _mm_andnot_pd(back, q));
            ua = _mm_cvtsd_f64(first);
            va = _mm_cvtsd_f64(_mm_unpackhi_pd(first, first));
            ub = _mm_cvtsd_f64(second);
            vb = _mm_cvtsd_f64(_mm_unpackhi_pd(second, second));
        }
#else
        ua = steep ? a.y() : a.x(), va = steep ? a.x() : a.y();
        ub = steep ? b.y() : b.x(), vb = steep ? b.x() : b.y();
        if (ua > ub) {
            std::swap(ua, ub);
            std::swap(va, vb);
        }
#endif
        // Picked without a branch: whether a segment runs steep is as good as random.
        const int sizes[2] = {mask_->width, mask_->height};
        const int uSize = sizes[steep], vSize = sizes[!steep];
        if (!std::isfinite(ua + ub + va + vb) || ub <= 0 || ua >= uSize) return;
        // At most one but for rounding; garbage for points the arithmetic cannot tell apart.
        const double slopeD = ub > ua ? std::clamp((vb - va) / (ub - ua), -1.0, 1.0) : 0;
        // Cut to the mask along u, so what follows is small enough for floats.
        if (ua < 0) {
            va -= ua * slopeD;
            ua = 0;
        }
        if (ub > uSize) {
            vb -= (ub - uSize) * slopeD;
            ub = uSize;
        }
        if (std::max(va, vb) + 1 <= 0 || std::min(va, vb) - 1 >= vSize) return;
        const float slope = float(slopeD);
        const float half = 0.5f * std::sqrt(1 + slope * slope);
        const int width = mask_->width;
        // Steps through the mask along u and along v.
        const std::size_t uStep = 1 + std::size_t(steep) * std::size_t(width - 1), vStep = std::size_t(width) + 1 - uStep;
        float* m = acc_;
        const float u0f = float(ua), u1f = float(ub), v0f = float(va);
        const int u0 = int(u0f), u1 = std::min(uSize, ceilPositive(u1f));
        for (int u = u0; u < u1; ++u) {
            const float s0 = std::max(u0f, float(u)), s1 = std::min(u1f, float(u + 1));
            const float along = (s1 - s0) * 255;
            if (!(along > 0)) continue;
            const float vc = v0f + (0.5f * (s0 + s1) - u0f) * slope;
            const float lo = vc - half, hi = vc + half;
            // v lies within a mask's reach of the mask: the segment was cut to it along u
            // and its slope is at most one.
            const int v0 = std::clamp(floorSmall(lo), 0, vSize);
            const int v1 = std::clamp(ceilSmall(hi), 0, vSize);
            if (v0 >= v1) continue;
            float* px = m + std::size_t(u) * uStep + std::size_t(v0) * vStep;
#if defined(__SSE2__)
            // The band is at most three pixels across (1.42 high at most): all three are
            // worked out at once and those past v1 add zero.
            const __m128 v = _mm_add_ps(_mm_set1_ps(float(v0)), _mm_setr_ps(0, 1, 2, 3));
            const __m128 one = _mm_set1_ps(1);
            __m128 f = _mm_mul_ps(_mm_set1_ps(along), _mm_sub_ps(_mm_min_ps(_mm_set1_ps(hi), _mm_add_ps(v, one)),
                                                                 _mm_max_ps(_mm_set1_ps(lo), v)));
            f = _mm_and_ps(f, _mm_cmplt_ps(v, _mm_set1_ps(float(v1))));
            if (steep) {
                ext_.note(u, v0, v1 - 1);
                _mm_storeu_ps(px, _mm_add_ps(_mm_loadu_ps(px), f));
            } else {
                ext_.note(v0, u, u);
                ext_.note(v0 + 1, u, u);
                ext_.note(v0 + 2, u, u);
                px[0] += _mm_cvtss_f32(f);
                px[vStep] += _mm_cvtss_f32(_mm_shuffle_ps(f, f, 1));
                px[2 * vStep] += _mm_cvtss_f32(_mm_shuffle_ps(f, f, 2));
            }
#else
            if (steep) {
                ext_.note(u, v0, v1 - 1);
                for (int v = v0; v < v1; ++v, ++px) *px += along * (std::min(hi, float(v + 1)) - std::max(lo, float(v)));
            } else {
                for (int v = v0; v < v1; ++v, px += vStep) {
                    ext_.note(v, u, u);
                    *px += along * (std::min(hi, float(v + 1)) - std::max(lo, float(v)));
                }
            }
#endif
        }
    }

    const int cap_;
    CoverageMask* mask_ = nullptr;
    float* acc_ = nullptr;  // the mask's pixels as sums, zero outside a draw
    RowExtents ext_{};
};

}  // namespace

bool fillCoverage(const DevicePath& path, bool evenOdd, const QRect& limit, CoverageMask* out, bool smooth,
                  std::shared_ptr<const CoverageMask>* packed) {
    if (packed) packed->reset();
    Scratch& scr = scratch();
    EdgeList edges(scr.edges);
    double bad = 0;
    QPointF start, last;
    bool open = false;
    auto close = [&] {
        if (open) edges.add(last, start, 1);
        open = false;
    };
    for (const DevicePath::Elem& e : path.elements()) {
        switch (e.op) {
        case OutlineElement::MoveTo:
            bad += notFinite(e.p[0]);
            close();
            start = last = e.p[0];
            open = true;
            break;
        case OutlineElement::LineTo:
            bad += notFinite(e.p[0]);
            if (!open) start = last, open = true;
            edges.add(last, e.p[0], 1);
            last = e.p[0];
            break;
        case OutlineElement::CurveTo:
            bad += notFinite(e.p[0]) + notFinite(e.p[1]) + notFinite(e.p[2]);
            if (!open) start = last, open = true;
            flattenEvenly(scr, last, e.p[0], e.p[1], e.p[2], kTolerance, [&](QPointF q, bool) {
                edges.add(last, q, 1);
                last = q;
            });
            last = e.p[2];
            break;
        case OutlineElement::ClosePath:
            close();
            last = start;
            break;
        }
    }
    close();
    if (bad != 0) {
        clearMask(out);
        trimScratch();
        return false;
    }
    const bool ok = rasterise(edges, evenOdd, limit, out, smooth, packed);
    trimScratch();
    return ok;
}

bool strokeCoverage(const DevicePath& path, const StrokeStyle& style, const Matrix& toDevice, const QRect& limit,
                    CoverageMask* out, bool smooth, std::shared_ptr<const CoverageMask>* packed) {
    if (packed) packed->reset();
    if (!std::isfinite(style.width) || !std::isfinite(toDevice.a + toDevice.b + toDevice.c + toDevice.d)) {
        clearMask(out);
        return false;
    }
    // A path with a point not finite draws nothing: what was built of it is dropped.
    auto refuse = [&] {
        clearMask(out);
        trimScratch();
        return false;
    };
    double scale = 1;
    const double widest = toDevice.widestScale();
    const bool thin = !(style.width * widest >= 1);
    const bool similar = toDevice.isSimilarity(&scale);
    if (smooth && (thin || (similar && style.width * scale <= 1))) {
        // Drawn from the walk's points as it leaves them.
        if (!forEachSubpath(path, kTolerance, nullptr, kDegenerate, false,
                            [](const QPointF*, const unsigned char*, const LineRun&) {}))
            return refuse();
        const Scratch& scr = scratch();
        const bool ok = ThinLines(style).draw(scr.pts, scr.walked.runs, limit, out);
        trimScratch();
        return ok;
    }
    EdgeList edges(scratch().edges);
    bool finite;
    if (thin || similar) {
        // Built on the device, a pixel wide at least.
        const double hw = thin ? 0.5 : style.width * scale / 2;
        auto stroke = [&](auto&& stroker) {
            return forEachSubpath(path, kTolerance, nullptr, kDegenerate, true,
                                  [&](const QPointF* p, const unsigned char* c, LineRun& r) {
                                      stroker.subpath(p, c, r);
                                  });
        };
        // Every point of the outline then lies within 1e22 of the origin: its edges need no test.
        if (!path.empty() && !path.extent().far && hw < 1e9)
            finite = stroke(Stroker<false, false>(edges, style, hw, kTolerance, nullptr));
        else
            finite = stroke(Stroker<false, true>(edges, style, hw, kTolerance, nullptr));
    } else if (toDevice.isInvertible()) {
        // Built in user space and mapped, so the pen takes the matrix's shape.
        const Matrix toUser = toDevice.inverted();
        const double tol = kTolerance / widest, eps = kDegenerate / widest;
        Stroker<true, true> stroker(edges, style, style.width / 2, tol, &toDevice);
        finite = forEachSubpath(path, kTolerance, &toUser, eps, true,
                                [&](const QPointF* p, const unsigned char* c, LineRun& r) {
                                    stroker.subpath(p, c, r);
                                });
    } else {
        finite = finitePath(path);
    }
    if (!finite) return refuse();
    const bool ok = rasterise(edges, false, limit, out, smooth, packed);
    trimScratch();
    return ok;
}

namespace {

// Each byte of x times a / 255, rounded to nearest.
inline std::uint32_t byteMul(std::uint32_t x, std::uint32_t a) {
    std::uint32_t t = (x & 0xff00ffu) * a + 0x800080u;
    t = ((t + ((t >> 8) & 0xff00ffu)) >> 8) & 0xff00ffu;
    x = ((x >> 8) & 0xff00ffu) * a + 0x800080u;
    x = (x + ((x >> 8) & 0xff00ffu)) & 0xff00ff00u;
    return x | t;
}

inline std::uint32_t div255(std::uint32_t v) {
    v += 128;
    return (v + (v >> 8)) >> 8;
}

inline std::uint32_t over(std::uint32_t dst, std::uint32_t color, std::uint32_t a) {
    const std::uint32_t s = byteMul(color, a);
    return s + byteMul(dst, 255 - (s >> 24));
}

#if defined(__SSE2__)
// x / 255 rounded, in each 16-bit lane (x at most 255 * 255).
inline __m128i div255x8(__m128i x) {
    x = _mm_add_epi16(x, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}

// Two pixels (16-bit channels) of the colour at coverages a (each lane its pixel's), over d.
inline __m128i over2(__m128i d, __m128i color, __m128i a) {
    const __m128i s = div255x8(_mm_mullo_epi16(color, a));
    const __m128i sa = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    return _mm_add_epi16(s, div255x8(_mm_mullo_epi16(d, _mm_sub_epi16(_mm_set1_epi16(255), sa))));
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
#define KIT_BLEND_AVX2 1
// x / 255 rounded, in each 16-bit lane, for x up to 255 * 255: (x + 128) * 257 / 65536 is
// (y + y / 256) / 256 of y = x + 128, each step rounded down, in one multiply.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i div255x16(__m256i x) {
    return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

// Four pixels (16-bit channels) of the colour at coverages a (each pixel's over its
// channels), over px. An opaque colour at coverage a has alpha a: what stays of px is
// 255 - a, not read back from the colour.
template <bool kOpaque = false>
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i over4(__m256i px, __m256i color, __m256i a) {
    const __m256i s = div255x16(_mm256_mullo_epi16(color, a));
    const __m256i sa =
        kOpaque ? a
                : _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    return _mm256_add_epi16(s, div255x16(_mm256_mullo_epi16(px, _mm256_sub_epi16(_mm256_set1_epi16(255), sa))));
}

// Eight pixels at a time, with the arithmetic of over2 in each lane: the same pixels. Answers
// how many it drew (a multiple of eight).
[[gnu::target("avx2")]] int blendRowAvx2(std::uint32_t* d, const std::uint8_t* m, const std::uint8_t* c, int n,
                                         std::uint32_t color) {
    const bool opaque = (color >> 24) == 255;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i color16 = _mm256_cvtepu8_epi16(_mm_set1_epi32(int(color)));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t cov;
        std::memcpy(&cov, m + i, 8);
        if (cov == 0) {
            while (i + 40 <= n && _mm256_movemask_epi8(_mm256_cmpeq_epi8(
                                      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(m + i + 8)), zero)) == -1)
                i += 32;
            continue;
        }
        __m128i a = _mm_cvtepu8_epi16(_mm_cvtsi64_si128(static_cast<long long>(cov)));
        if (c) {
            std::uint64_t clip;
            std::memcpy(&clip, c + i, 8);
            const __m128i k = _mm_cvtepu8_epi16(_mm_cvtsi64_si128(static_cast<long long>(clip)));
            const __m128i x = _mm_add_epi16(_mm_mullo_epi16(a, k), _mm_set1_epi16(128));
            a = _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
        } else if (opaque && cov == ~std::uint64_t(0)) {
            const __m256i all = _mm256_set1_epi32(int(color));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), all);
            continue;
        }
        const __m128i pairs0 = _mm_unpacklo_epi16(a, a), pairs1 = _mm_unpackhi_epi16(a, a);
        const __m256i a0 = _mm256_set_m128i(_mm_unpackhi_epi32(pairs0, pairs0), _mm_unpacklo_epi32(pairs0, pairs0));
        const __m256i a1 = _mm256_set_m128i(_mm_unpackhi_epi32(pairs1, pairs1), _mm_unpacklo_epi32(pairs1, pairs1));
        const __m256i px0 = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i)));
        const __m256i px1 = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i + 4)));
        // Packing works within halves: pixels come out 0 1 4 5 2 3 6 7, put back in order.
        const __m256i out = _mm256_permute4x64_epi64(_mm256_packus_epi16(over4(px0, color16, a0), over4(px1, color16, a1)),
                                                     _MM_SHUFFLE(3, 1, 2, 0));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), out);
    }
    return i;
}

// Eight coverages, the byte of each pixel from the lowest, each in the four channels of its
// pixel as 16-bit lanes: pixels 0 1 4 5 in *low and 2 3 6 7 in *high, as unpacking eight
// pixels lays them out.
[[gnu::target("avx2"), gnu::always_inline]] inline void spreadCoverage8(std::uint64_t cov, __m256i* low,
                                                                        __m256i* high) {
    const __m256i both = _mm256_set1_epi64x(static_cast<long long>(cov));
    const __m256i lowOf = _mm256_setr_epi8(0, -1, 0, -1, 0, -1, 0, -1, 1, -1, 1, -1, 1, -1, 1, -1,  //
                                           4, -1, 4, -1, 4, -1, 4, -1, 5, -1, 5, -1, 5, -1, 5, -1);
    const __m256i highOf = _mm256_setr_epi8(2, -1, 2, -1, 2, -1, 2, -1, 3, -1, 3, -1, 3, -1, 3, -1,  //
                                            6, -1, 6, -1, 6, -1, 6, -1, 7, -1, 7, -1, 7, -1, 7, -1);
    *low = _mm256_shuffle_epi8(both, lowOf);
    *high = _mm256_shuffle_epi8(both, highOf);
}

// Eight pixels (at most) of the colour through their coverages, the byte of each pixel from
// the lowest, over px: pixels 0 1 4 5 and 2 3 6 7 taken apart and put back, in place.
template <bool kOpaque>
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i over8(__m256i px, std::uint64_t cov, __m256i color16) {
    const __m256i zero = _mm256_setzero_si256();
    __m256i covLo, covHi;
    spreadCoverage8(cov, &covLo, &covHi);
    const __m256i lo = over4<kOpaque>(_mm256_unpacklo_epi8(px, zero), color16, covLo);
    const __m256i hi = over4<kOpaque>(_mm256_unpackhi_epi8(px, zero), color16, covHi);
    return _mm256_packus_epi16(lo, hi);
}

// The values of a run of n < 8 pixels at m, the first in the lowest byte, the bytes above
// them zero, read from within [begin, end) only.
inline std::uint64_t fewValues(const std::uint8_t* m, int n, const std::uint8_t* begin, const std::uint8_t* end) {
    const auto at = reinterpret_cast<std::uintptr_t>(m);
    std::uint64_t v = 0;
    if (at + 8 <= reinterpret_cast<std::uintptr_t>(end)) {
        std::memcpy(&v, m, 8);
        return v & ((std::uint64_t(1) << (8 * n)) - 1);
    }
    if (at + std::uintptr_t(n) >= reinterpret_cast<std::uintptr_t>(begin) + 8) {
        std::memcpy(&v, m + n - 8, 8);
        return v >> (8 * (8 - n));
    }
    for (int i = 0; i < n; ++i) v |= std::uint64_t(m[i]) << (8 * i);
    return v;
}

// Four pixels (at most) of the colour through their coverages, the byte of each pixel from
// the lowest, over px: with the arithmetic of over8, on half as many lanes.
template <bool kOpaque>
[[gnu::target("avx2"), gnu::always_inline]] inline __m128i over4Pixels(__m128i px, std::uint32_t cov,
                                                                       __m256i color16) {
    const __m128i spread = _mm_setr_epi8(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3);
    const __m256i a = _mm256_cvtepu8_epi16(_mm_shuffle_epi8(_mm_cvtsi32_si128(int(cov)), spread));
    const __m256i out = over4<kOpaque>(_mm256_cvtepu8_epi16(px), color16, a);
    return _mm_packus_epi16(_mm256_castsi256_si128(out), _mm256_extracti128_si256(out, 1));
}

// The colour over n pixels through coverage m (no clip mask), whose values lie within
// [begin, end); the row of pixels goes on for room pixels from d and back pixels before it.
// Eight at a time, the last few as the last eight, worked out from the pixels before any
// of the run is drawn (those drawn twice come out the same). A run shorter than eight is
// drawn as four or eight pixels of the row around it, those past the run at coverage 0
// (over at coverage 0 gives the pixel back as it is); through masked loads and stores only
// in rows too short for that. Eight pixels all covered in an opaque colour are the
// colour, unread. kOpaque: whether the colour is.
template <bool kOpaque>
[[gnu::target("avx2"), gnu::always_inline]] inline void blendRunAvx2(std::uint32_t* d, const std::uint8_t* m, int n,
                                                                      std::uint32_t color, const std::uint8_t* begin,
                                                                      const std::uint8_t* end, int room, int back) {
    constexpr bool opaque = kOpaque;
    const __m256i color16 = _mm256_set1_epi64x(static_cast<long long>(
        _mm_cvtsi128_si64(_mm_cvtepu8_epi16(_mm_cvtsi32_si128(int(color))))));
    const __m256i solid = _mm256_set1_epi32(int(color));
    if (n >= 8) {
        std::uint64_t last;
        std::memcpy(&last, m + n - 8, 8);
        auto* tail = reinterpret_cast<__m256i*>(d + n - 8);
        const bool more = (n & 7) != 0 && last != 0;
        __m256i lastOut = solid;
        if (more && !(opaque && last == ~std::uint64_t(0))) lastOut = over8<kOpaque>(_mm256_loadu_si256(tail), last, color16);
        for (int i = 0; i + 8 <= n; i += 8) {
            std::uint64_t cov;
            std::memcpy(&cov, m + i, 8);
            if (cov == 0) continue;
            auto* p = reinterpret_cast<__m256i*>(d + i);
            if (opaque && cov == ~std::uint64_t(0)) _mm256_storeu_si256(p, solid);
            else _mm256_storeu_si256(p, over8<kOpaque>(_mm256_loadu_si256(p), cov, color16));
        }
        if (more) _mm256_storeu_si256(tail, lastOut);
        return;
    }
    std::uint64_t cov = fewValues(m, n, begin, end);
    if (cov == 0) return;
    if (n <= 4 && (room >= 4 || back + n >= 4)) {
        // Four pixels from d, or the four the run ends with.
        const int shift = room >= 4 ? 0 : 4 - n;
        auto* p = reinterpret_cast<__m128i*>(d - shift);
        _mm_storeu_si128(p, over4Pixels<kOpaque>(_mm_loadu_si128(p), std::uint32_t(cov << (8 * shift)), color16));
        return;
    }
    if (room >= 8 || back + n >= 8) {
        const int shift = room >= 8 ? 0 : 8 - n;
        auto* p = reinterpret_cast<__m256i*>(d - shift);
        _mm256_storeu_si256(p, over8<kOpaque>(_mm256_loadu_si256(p), cov << (8 * shift), color16));
        return;
    }
    const __m256i lanes = _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    auto* p = reinterpret_cast<int*>(d);
    if (opaque && cov == (std::uint64_t(1) << (8 * n)) - 1) _mm256_maskstore_epi32(p, lanes, solid);
    else _mm256_maskstore_epi32(p, lanes, over8<kOpaque>(_mm256_maskload_epi32(p, lanes), cov, color16));
}

#endif

// The colour over a row through coverage m, scaled by c when given; eight pixels at a time
// when avx2.
void blendRow(std::uint32_t* d, const std::uint8_t* m, const std::uint8_t* c, int n, std::uint32_t color,
              bool avx2) {
    const bool opaque = (color >> 24) == 255;
    int i = 0;
#if defined(KIT_BLEND_AVX2)
    if (n >= 8 && avx2) i = blendRowAvx2(d, m, c, n, color);
#else
    (void)avx2;
#endif
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i color16 = _mm_unpacklo_epi8(_mm_set1_epi32(int(color)), zero);
    for (; i + 4 <= n; i += 4) {
        std::uint32_t cov;
        std::memcpy(&cov, m + i, 4);
        if (cov == 0) {
            // Longer runs of no coverage are passed over sixteen at a time.
            while (i + 20 <= n && _mm_movemask_epi8(_mm_cmpeq_epi8(
                                      _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + i + 4)), zero)) == 0xffff)
                i += 16;
            continue;
        }
        __m128i a = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(cov)), zero);
        if (c) {
            std::uint32_t clip;
            std::memcpy(&clip, c + i, 4);
            a = div255x8(_mm_mullo_epi16(a, _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(clip)), zero)));
        } else if (opaque && cov == 0xffffffffu) {
            d[i] = d[i + 1] = d[i + 2] = d[i + 3] = color;
            continue;
        }
        a = _mm_unpacklo_epi16(a, a);
        const __m128i lo = _mm_unpacklo_epi32(a, a), hi = _mm_unpackhi_epi32(a, a);
        const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i out = _mm_packus_epi16(over2(_mm_unpacklo_epi8(px, zero), color16, lo),
                                             over2(_mm_unpackhi_epi8(px, zero), color16, hi));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), out);
    }
#endif
    for (; i < n; ++i) {
        const std::uint32_t a = c ? div255(std::uint32_t(m[i]) * c[i]) : m[i];
        if (a == 255 && opaque) d[i] = color;
        else if (a) d[i] = over(d[i], color, a);
    }
}

}  // namespace

std::shared_ptr<const CoverageMask> packCoverage(const CoverageMask& mask) {
    if (mask.packed() || mask.empty() || !mask.hasSpans() ||
        mask.alpha.size() < std::size_t(mask.width) * std::size_t(mask.height))
        return nullptr;
    const std::size_t w = std::size_t(mask.width), h = std::size_t(mask.height);
    // The runs of every row first, then the storage of their size written.
    Scratch& scr = scratch();
    std::vector<std::uint16_t>& cuts = scr.cuts;  // (from, to) of each run
    std::vector<std::uint32_t>& rowCuts = scr.rowCuts;  // where each row's runs begin in cuts
    cuts.clear();
    rowCuts.resize(h + 1);
    std::size_t valueBytes = 0;
    for (std::size_t j = 0; j < h; ++j) {
        rowCuts[j] = std::uint32_t(cuts.size());
        forEachRun(mask.alpha.data() + j * w, mask.spans[j * 2], std::min<int>(mask.spans[j * 2 + 1], mask.width),
                   [&](int a, int b) {
                       cuts.push_back(std::uint16_t(a));
                       cuts.push_back(std::uint16_t(b));
                       valueBytes += std::size_t(b - a);
                   });
        const std::size_t runs = (cuts.size() - rowCuts[j]) / 2;
        if (runs > 1) valueBytes += 2 + 4 * runs;
    }
    rowCuts[h] = std::uint32_t(cuts.size());
    if (valueBytes >= CoverageRow::kRuns) return nullptr;
    const std::uint8_t* const alphaEnd = mask.alpha.data() + mask.alpha.size();
    auto out = packedMask(mask.x, mask.y, mask.width, mask.height, valueBytes,
                          [&](CoverageRow* rows, std::uint8_t* values) {
                              std::size_t at = 0;
                              for (std::size_t j = 0; j < h; ++j)
                                  at = packRow(rows[j], values, at, mask.alpha.data() + j * w,
                                               cuts.data() + rowCuts[j], rowCuts[j + 1] - rowCuts[j], mask.width,
                                               alphaEnd);
                          });
    trim(cuts);
    trim(rowCuts);
    return out;
}

namespace {

// The runs of a packed row: run(from, to, values) for each.
template <class F>
[[gnu::always_inline]] inline void forEachPackedRun(const CoverageMask& mask, int j, F&& run) {
    const CoverageRow& r = mask.rows[j];
    if (!(r.at & CoverageRow::kRuns)) {
        if (r.to > r.from) run(int(r.from), int(r.to), mask.values + r.at);
        return;
    }
    const std::uint8_t* p = mask.values + (r.at & ~CoverageRow::kRuns);
    std::uint16_t count;
    std::memcpy(&count, p, 2);
    const std::uint8_t* v = p + 2 + 4 * std::size_t(count);
    for (std::size_t k = 0; k < count; ++k) {
        std::uint16_t cut[2];
        std::memcpy(cut, p + 2 + 4 * k, 4);
        run(int(cut[0]), int(cut[1]), v);
        v += cut[1] - cut[0];
    }
}

}  // namespace

void CoverageMask::copyRow(int j, int i, int n, std::uint8_t* out) const {
    if (!packed()) {
        std::memcpy(out, alpha.data() + std::size_t(j) * std::size_t(width) + std::size_t(i), std::size_t(n));
        return;
    }
    std::memset(out, 0, std::size_t(n));
    forEachPackedRun(*this, j, [&](int from, int to, const std::uint8_t* v) {
        const int a = std::max(from, i), b = std::min(to, i + n);
        if (b > a) std::memcpy(out + (a - i), v + (a - from), std::size_t(b - a));
    });
}

namespace {

#if defined(KIT_BLEND_AVX2)
// Asks for the pixels row j covers within columns lo to hi, row holding them from column
// lo on, and for the row's values: of a packed mask its rows and values, of another its
// values (width a row) and spans, when given. kPacked: whether the mask is.
template <bool kPacked>
[[gnu::target("avx2"), gnu::always_inline]] inline void askForRow(const CoverageRow* rows, const std::uint8_t* values,
                                                                   const std::uint16_t* spans, std::size_t width,
                                                                   int j, const std::uint32_t* row, int lo, int hi) {
    int from = lo, to = hi;
    const std::uint8_t* v;
    if (kPacked) {
        const CoverageRow& r = rows[j];
        from = std::max(from, int(r.from));
        to = std::min(to, int(r.to));
        v = values + (r.at & ~CoverageRow::kRuns);
    } else {
        if (spans) {
            from = std::max(from, int(spans[std::size_t(j) * 2]));
            to = std::min(to, int(spans[std::size_t(j) * 2 + 1]));
        }
        v = values + std::size_t(j) * width + std::size_t(std::max(from, 0));
    }
    if (from >= to) return;
    _mm_prefetch(reinterpret_cast<const char*>(v), _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(row + (from - lo)), _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(row + (to - 1 - lo)), _MM_HINT_T0);
}

// Rows j0 on of the mask (no clip mask), the first into d, each next stride pixels on, mask
// columns lo to hi of each, as blendCoverage blends them; the values within [begin, end).
// The image's rows hold left pixels before d and right from it on, all this thread's own.
// kOpaque: whether the colour is; kPacked: whether the mask is.
template <bool kOpaque, bool kPacked>
[[gnu::target("avx2")]] void blendRowsAvx2(const CoverageMask& mask, int j0, int rows, std::uint32_t* d,
                                           qsizetype stride, int lo, int hi, std::uint32_t color,
                                           const std::uint8_t* begin, const std::uint8_t* end, int left,
                                           int right) {
    // Where the mask keeps its values, read once: a store of pixels could be to the mask.
    const CoverageRow* const maskRows = mask.rows;
    const std::uint8_t* const values = kPacked ? mask.values : mask.alpha.data();
    const std::uint16_t* const spans =
        !kPacked && mask.spans.size() == std::size_t(mask.height) * 2 ? mask.spans.data() : nullptr;
    const std::size_t width = std::size_t(mask.width);
    // The page pixels of a row are asked for kAhead rows before they are drawn: they are
    // mostly not in cache, the values mostly are.
    constexpr int kAhead = 8;
    for (int k = 0; k < std::min(kAhead, rows); ++k)
        askForRow<kPacked>(maskRows, values, spans, width, j0 + k, d + k * stride, lo, hi);
    for (int j = j0; j < j0 + rows; ++j, d += stride) {
        if (j + kAhead < j0 + rows)
            askForRow<kPacked>(maskRows, values, spans, width, j + kAhead, d + kAhead * stride, lo, hi);
        int from, to;
        const std::uint8_t* v;
        if (kPacked) {
            const CoverageRow& r = maskRows[j];
            if (r.at & CoverageRow::kRuns) {
                const std::uint8_t* p = values + (r.at & ~CoverageRow::kRuns);
                std::uint16_t count;
                std::memcpy(&count, p, 2);
                const std::uint8_t* w = p + 2 + 4 * std::size_t(count);
                for (std::size_t k = 0; k < count; ++k) {
                    std::uint16_t cut[2];
                    std::memcpy(cut, p + 2 + 4 * k, 4);
                    const int a = std::max(int(cut[0]), lo), b = std::min(int(cut[1]), hi);
                    if (a < b)
                        blendRunAvx2<kOpaque>(d + (a - lo), w + (a - cut[0]), b - a, color, begin, end, right - (a - lo),
                                     left + (a - lo));
                    w += cut[1] - cut[0];
                }
                continue;
            }
            from = r.from;
            to = r.to;
            v = values + r.at;
        } else {
            from = spans ? spans[std::size_t(j) * 2] : 0;
            to = spans ? spans[std::size_t(j) * 2 + 1] : int(width);
            v = values + std::size_t(j) * width + from;
        }
        const int a = std::max(from, lo), b = std::min(to, hi);
        if (a < b)
            blendRunAvx2<kOpaque>(d + (a - lo), v + (a - from), b - a, color, begin, end, right - (a - lo), left + (a - lo));
    }
}
#endif

}  // namespace

void blendCoverage(QImage& image, const CoverageMask& mask, int dx, int dy, QRgb premultipliedColor,
                   const QRect& clip, const CoverageMask* clipMask) {
    if (mask.empty()) return;
    if (!mask.packed() && mask.alpha.size() < std::size_t(mask.width) * std::size_t(mask.height)) return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied && image.format() != QImage::Format_RGB32) return;
    QRect r = meetRect(meetRect(QRect(mask.x + dx, mask.y + dy, mask.width, mask.height), clip), image.rect());
    if (clipMask) {
        if (clipMask->empty()) return;
        r = meetRect(r, clipMask->rect());
    }
    if (r.isEmpty()) return;
    // Colour channels above the alpha would carry into the next channel.
    std::uint32_t color = premultipliedColor;
    const std::uint32_t ca = color >> 24;
    const std::uint32_t cr = std::min((color >> 16) & 0xffu, ca), cg = std::min((color >> 8) & 0xffu, ca),
                        cb = std::min(color & 0xffu, ca);
    color = (ca << 24) | (cr << 16) | (cg << 8) | cb;
    if (ca == 0) return;
    std::uint8_t* bits = image.bits();
    const qsizetype bpl = image.bytesPerLine();
    const bool spans = !mask.packed() && mask.spans.size() == std::size_t(mask.height) * 2;
    // Mask columns lo to hi are drawn, at image column r.left() on.
    const int lo = r.left() - dx - mask.x, hi = lo + r.width();
#if defined(__SSE2__)
    if (mask.packed()) {
        // The rows drawn and the values they begin with are asked for at once, rather than
        // each as the row before is done.
        const int top = r.top() - dy - mask.y, rowsDrawn = r.height();
        const auto* from = reinterpret_cast<const char*>(mask.rows + top);
        const auto* to = reinterpret_cast<const char*>(mask.rows + top + rowsDrawn);
        for (const char* p = from; p < to && p < from + 8 * 64; p += 64) _mm_prefetch(p, _MM_HINT_T0);
        const auto* end = reinterpret_cast<const char*>(mask.rows) + mask.packedBytes - sizeof(CoverageMask);
        const char* v = reinterpret_cast<const char*>(mask.values) + (mask.rows[top].at & ~CoverageRow::kRuns);
        for (int k = 0; k < 16 && v < end; ++k, v += 64) _mm_prefetch(v, _MM_HINT_T0);
    }
#endif
    const bool avx2 = hasAvx2();
#if defined(KIT_BLEND_AVX2)
    if (avx2 && !clipMask) {
        // Where the mask's values lie: a run's few last values may be read as a whole word.
        const std::uint8_t* begin =
            mask.packed() ? reinterpret_cast<const std::uint8_t*>(mask.rows) : mask.alpha.data();
        const std::uint8_t* end =
            mask.packed() ? begin + (mask.packedBytes - sizeof(CoverageMask)) : begin + mask.alpha.size();
        auto* d = reinterpret_cast<std::uint32_t*>(bits + bpl * r.top()) + r.left();
        const int top = r.top() - dy - mask.y, left = r.left(), right = image.width() - r.left();
        if (ca == 255 && mask.packed())
            blendRowsAvx2<true, true>(mask, top, r.height(), d, bpl / 4, lo, hi, color, begin, end, left, right);
        else if (ca == 255)
            blendRowsAvx2<true, false>(mask, top, r.height(), d, bpl / 4, lo, hi, color, begin, end, left, right);
        else if (mask.packed())
            blendRowsAvx2<false, true>(mask, top, r.height(), d, bpl / 4, lo, hi, color, begin, end, left, right);
        else
            blendRowsAvx2<false, false>(mask, top, r.height(), d, bpl / 4, lo, hi, color, begin, end, left, right);
        return;
    }
#endif
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const int j = y - dy - mask.y;
        auto* d = reinterpret_cast<std::uint32_t*>(bits + bpl * y) + r.left();
        const std::uint8_t* c = clipMask ? clipMask->alpha.data() +
                                               std::size_t(y - clipMask->y) * std::size_t(clipMask->width) +
                                               std::size_t(r.left() - clipMask->x)
                                         : nullptr;
        // Columns from to to of the row, whose values begin (at column from) at v.
        auto run = [&](int from, int to, const std::uint8_t* v) {
            const int a = std::max(from, lo), b = std::min(to, hi);
            if (a >= b) return;
            blendRow(d + (a - lo), v + (a - from), c ? c + (a - lo) : nullptr, b - a, color, avx2);
        };
        if (mask.packed()) {
            forEachPackedRun(mask, j, run);
        } else {
            const std::uint8_t* row = mask.alpha.data() + std::size_t(j) * std::size_t(mask.width);
            if (spans)
                run(mask.spans[std::size_t(j) * 2], mask.spans[std::size_t(j) * 2 + 1], row + mask.spans[std::size_t(j) * 2]);
            else
                run(0, mask.width, row);
        }
    }
}

namespace {

#if defined(KIT_BLEND_AVX2)
// Four pixels c (16-bit channels) scaled by a, answered, and what of the four under them
// stays, into kept.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i scaledAndKept(__m256i d, __m256i c, __m256i a,
                                                                         __m256i* kept) {
    const __m256i sc = div255x16(_mm256_mullo_epi16(c, a));
    const __m256i sa = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(sc, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    *kept = div255x16(_mm256_mullo_epi16(d, _mm256_sub_epi16(_mm256_set1_epi16(255), sa)));
    return sc;
}

// Eight premultiplied pixels (at most, lanes) scaled by their coverages over eight, with the
// arithmetic of over: the scaled pixel and the kept part of the one under each made bytes,
// then added as words, as over adds them.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i overPixels8(__m256i px, __m256i src, std::uint64_t cov) {
    const __m256i zero = _mm256_setzero_si256();
    __m256i covLo, covHi;
    spreadCoverage8(cov, &covLo, &covHi);
    __m256i keptLo, keptHi;
    const __m256i sLo =
        scaledAndKept(_mm256_unpacklo_epi8(px, zero), _mm256_unpacklo_epi8(src, zero), covLo, &keptLo);
    const __m256i sHi =
        scaledAndKept(_mm256_unpackhi_epi8(px, zero), _mm256_unpackhi_epi8(src, zero), covHi, &keptHi);
    return _mm256_add_epi32(_mm256_packus_epi16(sLo, sHi), _mm256_packus_epi16(keptLo, keptHi));
}

// Eight premultiplied pixels s over the eight at d through their coverages cov, as blendRow
// draws them: opaque pixels wholly covered are themselves.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i pixelsOver8(const __m256i* d, __m256i s,
                                                                       std::uint64_t cov) {
    const __m256i alphas = _mm256_set1_epi32(int(0xff000000u));
    if (cov == ~std::uint64_t(0) && _mm256_testc_si256(s, alphas)) return s;
    return overPixels8(_mm256_loadu_si256(d), s, cov);
}

// blendRow of premultiplied pixels, eight at a time; the last few of a row of eight or more
// as its last eight, worked out from the pixels before any of the row is drawn (those drawn
// twice come out the same), of a shorter row through masked loads and stores.
[[gnu::target("avx2")]] void blendPixelsAvx2(std::uint32_t* dst, const std::uint32_t* src, const std::uint8_t* cover,
                                             int count) {
    if (count >= 8) {
        std::uint64_t last = ~std::uint64_t(0);
        if (cover) std::memcpy(&last, cover + count - 8, 8);
        auto* tail = reinterpret_cast<__m256i*>(dst + count - 8);
        const bool more = (count & 7) != 0 && last != 0;
        __m256i lastOut = _mm256_setzero_si256();
        if (more)
            lastOut = pixelsOver8(tail, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + count - 8)), last);
        for (int i = 0; i + 8 <= count; i += 8) {
            std::uint64_t cov = ~std::uint64_t(0);
            if (cover) std::memcpy(&cov, cover + i, 8);
            if (cov == 0) continue;
            auto* d = reinterpret_cast<__m256i*>(dst + i);
            _mm256_storeu_si256(d, pixelsOver8(d, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i)), cov));
        }
        if (more) _mm256_storeu_si256(tail, lastOut);
        return;
    }
    std::uint64_t cov = (std::uint64_t(1) << (8 * count)) - 1;
    if (cover) {
        cov = 0;
        for (int k = 0; k < count; ++k) cov |= std::uint64_t(cover[k]) << (8 * k);
        if (cov == 0) return;
    }
    const __m256i lanes = _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    auto* d = reinterpret_cast<int*>(dst);
    const __m256i s = _mm256_maskload_epi32(reinterpret_cast<const int*>(src), lanes);
    _mm256_maskstore_epi32(d, lanes, overPixels8(_mm256_maskload_epi32(d, lanes), s, cov));
}
#endif

}  // namespace

void blendRow(std::uint32_t* dst, const std::uint32_t* src, const std::uint8_t* cover, int count) {
#if defined(KIT_BLEND_AVX2)
    if (count > 0 && hasAvx2()) {
        blendPixelsAvx2(dst, src, cover, count);
        return;
    }
#endif
    for (int i = 0; i < count; ++i) {
        const std::uint32_t c = src[i];
        const std::uint32_t a = cover ? cover[i] : 255;
        if (c && a) dst[i] = over(dst[i], c, a);
    }
}

bool hasAvx2() {
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
#else
    return false;
#endif
}

}  // namespace kit
