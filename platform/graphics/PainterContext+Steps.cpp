// Stepped fills on the screen: each pixel the clipping path reaches takes the steps that
// cover it, composited in the order they would be painted, and the image of them all is
// drawn once through the clip. A pixel covered by steps of opaque colours shows what
// painting the steps one by one shows there, to within the rounding of each blend.
#include <QImage>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/PainterContext.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kit {

namespace {

// A thread's buffer lent to one call, and given back: reached through the stack, where each
// reach of the thread-local itself would cost a call.
template <class T>
struct Lent {
    T& home;
    T value;
    explicit Lent(T& kept) : home(kept), value(std::move(kept)) {}
    ~Lent() { home = std::move(value); }
    Lent(const Lent&) = delete;
    Lent& operator=(const Lent&) = delete;
};

// Premultiplied colour, components 0..1.
struct Px {
    float r = 0, g = 0, b = 0, a = 0;
};

// The opaque colour c painted with coverage f over acc.
inline void over(Px& acc, const Px& c, float f) {
    acc.r += (c.r - acc.r) * f;
    acc.g += (c.g - acc.g) * f;
    acc.b += (c.b - acc.b) * f;
    acc.a += (1 - acc.a) * f;
}

// The colour as setColor makes it, as the painter fills with it; false unless opaque.
bool opaque(const Color* c, Px* out) {
    if (!c) return false;
    float r, g, b, a = 1;
    c->getRGB(&r, &g, &b, &a);
    // Made through QColor, which costs more than all the rest of a step: the answers for
    // the components' bits kept on each thread.
    struct Known {
        std::uint32_t bits[4];
        Px px;
        bool ok, used;
    };
    thread_local Known known[512];
    std::uint32_t bits[4];
    std::memcpy(&bits[0], &r, 4);
    std::memcpy(&bits[1], &g, 4);
    std::memcpy(&bits[2], &b, 4);
    std::memcpy(&bits[3], &a, 4);
    const std::uint32_t h = bits[0] * 0x9e3779b1u ^ bits[1] * 0x85ebca77u ^ bits[2] * 0xc2b2ae3du ^ bits[3] * 0x27d4eb2fu;
    Known& k = known[(h ^ (h >> 15)) % 512];
    if (k.used && std::memcmp(k.bits, bits, sizeof bits) == 0) {
        if (k.ok) *out = k.px;
        return k.ok;
    }
    std::memcpy(k.bits, bits, sizeof bits);
    k.used = true;
    k.ok = false;
    QColor q;
    if (r == g && g == b) {
        const float v = std::clamp(r, 0.f, 1.f);
        q.setRgbF(v, v, v);
    } else {
        q.setRgbF(std::clamp(r, 0.f, 1.f), std::clamp(g, 0.f, 1.f), std::clamp(b, 0.f, 1.f));
    }
    q.setAlphaF(std::clamp(a, 0.f, 1.f));
    if (q.alpha() != 255) return false;
    const QRgb v = q.rgba();
    k.px = {qRed(v) / 255.f, qGreen(v) / 255.f, qBlue(v) / 255.f, 1};
    k.ok = true;
    *out = k.px;
    return true;
}

// Which part of a pixel lies on the inner side of an edge whose distance from the pixel's
// centre is t device pixels (positive inside): the area of the unit square cut by the line,
// whose normal has the components a <= b (absolute values). Without smoothing, all or none.
struct Edge {
    float a = 0, b = 1;
    bool smooth = true;

    Edge() = default;
    Edge(float nx, float ny, bool aa) : smooth(aa) {
        nx = std::fabs(nx);
        ny = std::fabs(ny);
        a = std::min(nx, ny);
        b = std::max(nx, ny);
        if (!(b > 0)) b = 1;
    }
    // Half the extent of a pixel along the normal.
    float reach() const { return smooth ? 0.5f * (a + b) : 0.5f; }
    float cover(float t) const {
        if (!smooth) return t > 0 ? 1.f : 0.f;
        const float e = 0.5f * (a + b);
        if (t >= e) return 1;
        if (t <= -e) return 0;
        const float u = t + e;
        if (a < 1e-4f) return u / b;
        if (u < a) return u * u / (2 * a * b);
        if (u <= b) return (u - 0.5f * a) / b;
        const float v = a + b - u;
        return 1 - v * v / (2 * a * b);
    }
    // The part of the pixel within hw of a line t away.
    float band(float t, float hw) const { return cover(hw - t) - cover(-hw - t); }
};

// A function linear in user space, q = ux x + uy y + uk, over device points: its value, its
// growth per device pixel along its gradient (len) and the edge of its level lines.
struct Linear {
    double gx = 0, gy = 0, k = 0;
    float len = 1;
    Edge edge;

    Linear() = default;
    Linear(double ux, double uy, double uk, const Matrix& inv, bool aa) {
        gx = ux * inv.a + uy * inv.b;
        gy = ux * inv.c + uy * inv.d;
        k = ux * inv.tx + uy * inv.ty + uk;
        const double l = std::hypot(gx, gy);
        len = l > 0 ? float(l) : 1.f;
        edge = Edge(float(gx / len), float(gy / len), aa);
    }
    float at(float px, float py) const { return float(gx * px + gy * py + k); }
    // Device distance from value q to the level z (positive where q < z).
    float to(float q, float z) const { return (z - q) / len; }
    // The part of the pixel with lo <= q < hi.
    float slab(float q, float lo, float hi) const { return edge.cover(to(q, hi)) - edge.cover(to(q, lo)); }
};

// Components within 0..1 as 8-bit premultiplied ARGB.
inline quint32 pack(const Px& v) {
    return (quint32(v.a * 255 + 0.5f) << 24) | (quint32(v.r * 255 + 0.5f) << 16) | (quint32(v.g * 255 + 0.5f) << 8) |
           quint32(v.b * 255 + 0.5f);
}

inline quint32 packOpaque(const Px& v) {
    return 0xff000000u | (quint32(v.r * 255 + 0.5f) << 16) | (quint32(v.g * 255 + 0.5f) << 8) | quint32(v.b * 255 + 0.5f);
}

// Pixels of a row nothing is drawn through (the clip's 0s): from to to, from the row's first.
struct Gap {
    int from, to;
};

// The steps a pixel takes, in painting order.
class Steps {
public:
    virtual ~Steps() = default;
    virtual Px at(float px, float py) const = 0;
    // Pixels lo to hi of a row of count pixels from x0 on, at height py, premultiplied: each
    // as the whole row would give it. Those within the gaps (in order, within lo to hi) may
    // be left as they are.
    virtual void row(float py, int x0, int count, int lo, int hi, const Gap* gaps, int gapCount, quint32* out) const {
        (void)count;
        const Gap* end = gaps + gapCount;
        for (int i = lo; i < hi; ++i) {
            if (gaps != end && i >= gaps->from) {
                i = gaps++->to - 1;
                continue;
            }
            out[i - lo] = pack(at(float(x0 + i) + 0.5f, py));
        }
    }
};

// Uniform scale of a matrix without shear, or 0.
double similarityScale(const Matrix& m) {
    double s = 0;
    return m.isSimilarity(&s) ? s : 0;
}

int clampIndex(double v, int lo, int hi) {
    if (!(v > lo)) return lo;
    if (!(v < hi)) return hi;
    return int(v);
}

struct Common {
    Matrix inv;
    bool aa = true;
    const std::vector<Px>* colors = nullptr;
    int n = 0;
    bool under = false;
    Px underColor;
    Linear x, y;  // user x and y
    float rx0 = 0, rx1 = 0, ry0 = 0, ry1 = 0;  // the rectangle

    Px base(float px, float py) const {
        Px acc;
        if (under) {
            const float f = x.slab(x.at(px, py), rx0, rx1) * y.slab(y.at(px, py), ry0, ry1);
            if (f > 0) over(acc, underColor, f);
        }
        return acc;
    }
    const Px& color(int i) const { return (*colors)[std::size_t(i)]; }
};

// A stroke at least a pixel wide, in user units: half its width, and how far its caps reach
// past each end.
struct Pen {
    float halfWidth = 0;
    float capReach = 0;

    float cover(const Edge& e, float t, float len) const { return e.band(t, halfWidth / len); }
    float reach(const Edge& e, float len) const { return halfWidth / len + e.reach(); }
};

// Ovals: discs (or rings) about one centre, each step smaller by the same amount.
class Ovals final : public Steps {
public:
    Ovals(const Common& c, float cx, float cy, float R, float step, bool lines, float ringHalf)
        : c_(c), cx_(cx), cy_(cy), R_(R), step_(step), lines_(lines), ringHalf_(ringHalf) {}

    // Rings, and discs with unsmoothed edges; row paints smoothed discs.

    Px at(float px, float py) const override {
        const Matrix& m = c_.inv;
        const double ux = m.a * px + m.c * py + m.tx, uy = m.b * px + m.d * py + m.ty;
        const float dx = float(ux - cx_), dy = float(uy - cy_);
        const float d = std::sqrt(dx * dx + dy * dy);
        const int n = c_.n;
        if (d < 1e-6f) return lines_ ? c_.base(px, py) : c_.color(n - 1);
        // Growth of d per device pixel, and the direction of its level lines.
        const float gx = float((dx * m.a + dy * m.b) / d), gy = float((dx * m.c + dy * m.d) / d);
        const float k = std::max(std::sqrt(gx * gx + gy * gy), 1e-12f);
        const Edge e(gx / k, gy / k, c_.aa);
        if (!lines_) {
            // The last disc holding the centre.
            int i = clampIndex(std::ceil((double(R_) - d) / step_), 0, n) - 1;
            while (i + 1 < n && R_ - float(i + 1) * step_ - d > 0) ++i;
            while (i >= 0 && !(R_ - float(i) * step_ - d > 0)) --i;
            return i >= 0 ? c_.color(i) : Px{};
        }
        Px acc = c_.base(px, py);
        const float reach = ringHalf_ + e.reach();
        const int lo = clampIndex(std::ceil((double(R_) - d - reach * k) / step_), 0, n);
        const int hi = clampIndex(std::floor((double(R_) - d + reach * k) / step_), -1, n - 1);
        for (int i = lo; i <= hi; ++i) {
            const float t = (R_ - float(i) * step_ - d) / k;
            const float f = e.band(t, ringHalf_);
            if (f > 0) over(acc, c_.color(i), f);
        }
        return acc;
    }

    // The pixel's colour: disc s (none when -1) covers it whole, and the edges of those
    // after it from t on, delta apart, cross it; the area inside an edge u past the pixel's
    // near corner, by its extent along the normal (a <= b, ab their sum, h2 half of 1 / ab,
    // invb the slope of the middle part).
    quint32 finish(int s, float t, float half, float a, float b, float h2, float invb, float ab, float delta) const {
        const Px* col = c_.colors->data();
        const int n = c_.n;
#if defined(__SSE2__)
        // The colour's four parts at once.
        static_assert(sizeof(Px) == 4 * sizeof(float));
        __m128 acc = s >= 0 ? _mm_loadu_ps(&col[s].r) : _mm_setzero_ps();
        const __m128 va = _mm_set1_ps(a), vb = _mm_set1_ps(b), vab = _mm_set1_ps(ab);
        const __m128 vh2 = _mm_set1_ps(h2), vinvb = _mm_set1_ps(invb), halfA = _mm_set1_ps(0.5f * a);
        for (++s; s < n && t > -half; ++s, t -= delta)
            acc = overParts(acc, _mm_loadu_ps(&col[s].r), area(_mm_set1_ps(t + half), va, vb, vab, vh2, vinvb, halfA));
        const __m128i q = _mm_packs_epi32(packParts(acc), packParts(acc));
        return quint32(_mm_cvtsi128_si32(_mm_packus_epi16(q, q)));
#else
        Px acc = s >= 0 ? col[s] : Px{};
        for (++s; s < n && t > -half; ++s, t -= delta) {
            const float u = t + half;
            float f;
            if (u >= ab) f = 1;
            else if (u < a) f = u * u * h2;
            else if (u <= b) f = (u - 0.5f * a) * invb;
            else {
                const float v = ab - u;
                f = 1 - v * v * h2;
            }
            over(acc, col[s], f);
        }
        return pack(acc);
#endif
    }

#if defined(__SSE2__)
    // Each lane's area inside an edge u past its pixel's near corner, the cases chosen
    // without a branch (halfA half of a).
    static __m128 area(__m128 u, __m128 a, __m128 b, __m128 ab, __m128 h2, __m128 invb, __m128 halfA) {
        const __m128 one = _mm_set1_ps(1);
        const __m128 v = _mm_sub_ps(ab, u);
        const __m128 corner = _mm_mul_ps(_mm_mul_ps(u, u), h2);
        const __m128 middle = _mm_mul_ps(_mm_sub_ps(u, halfA), invb);
        const __m128 last = _mm_sub_ps(one, _mm_mul_ps(_mm_mul_ps(v, v), h2));
        __m128 m = _mm_cmple_ps(u, b);
        __m128 f = _mm_or_ps(_mm_and_ps(m, middle), _mm_andnot_ps(m, last));
        m = _mm_cmplt_ps(u, a);
        f = _mm_or_ps(_mm_and_ps(m, corner), _mm_andnot_ps(m, f));
        m = _mm_cmpge_ps(u, ab);
        return _mm_or_ps(_mm_and_ps(m, one), _mm_andnot_ps(m, f));
    }

    // The colour c painted with coverage f over acc, its four parts as over() works them out.
    static __m128 overParts(__m128 acc, __m128 c, __m128 f) { return _mm_add_ps(acc, _mm_mul_ps(_mm_sub_ps(c, acc), f)); }

    // As pack(): each part times 255 and a half, truncated; as words b, g, r, a.
    static __m128i packParts(__m128 acc) {
        const __m128i q = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(acc, _mm_set1_ps(255)), _mm_set1_ps(0.5f)));
        return _mm_shuffle_epi32(q, _MM_SHUFFLE(3, 0, 1, 2));
    }

    // Four pixels' colours, each as finish() gives it from its lane of s, t, half, a, b,
    // h2, invb and ab: the discs crossing them in step, a pixel past its last disc painted
    // with coverage 0, which leaves it as it is.
    __m128i finishFour(__m128i s, __m128 t, __m128 half, __m128 a, __m128 b, __m128 h2, __m128 invb, __m128 ab,
                       __m128 delta) const {
        const Px* col = c_.colors->data();
        const int n = c_.n;
        alignas(16) int at[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(at), s);
        __m128 acc[4];
        for (int j = 0; j < 4; ++j) acc[j] = at[j] >= 0 ? _mm_loadu_ps(&col[at[j]].r) : _mm_setzero_ps();
        const __m128 halfA = _mm_mul_ps(_mm_set1_ps(0.5f), a);
        const __m128 lowest = _mm_xor_ps(half, _mm_set1_ps(-0.f));
        const __m128i vn = _mm_set1_epi32(n), next = _mm_set1_epi32(1);
        s = _mm_add_epi32(s, next);
        __m128 on = _mm_and_ps(_mm_castsi128_ps(_mm_cmplt_epi32(s, vn)), _mm_cmpgt_ps(t, lowest));
        while (_mm_movemask_ps(on)) {
            const __m128 f = _mm_and_ps(on, area(_mm_add_ps(t, half), a, b, ab, h2, invb, halfA));
            _mm_store_si128(reinterpret_cast<__m128i*>(at), s);
            acc[0] = overParts(acc[0], _mm_loadu_ps(&col[std::min(at[0], n - 1)].r), _mm_shuffle_ps(f, f, 0x00));
            acc[1] = overParts(acc[1], _mm_loadu_ps(&col[std::min(at[1], n - 1)].r), _mm_shuffle_ps(f, f, 0x55));
            acc[2] = overParts(acc[2], _mm_loadu_ps(&col[std::min(at[2], n - 1)].r), _mm_shuffle_ps(f, f, 0xaa));
            acc[3] = overParts(acc[3], _mm_loadu_ps(&col[std::min(at[3], n - 1)].r), _mm_shuffle_ps(f, f, 0xff));
            s = _mm_add_epi32(s, next);
            t = _mm_sub_ps(t, delta);
            on = _mm_and_ps(on, _mm_and_ps(_mm_castsi128_ps(_mm_cmplt_epi32(s, vn)), _mm_cmpgt_ps(t, lowest)));
        }
        return _mm_packus_epi16(_mm_packs_epi32(packParts(acc[0]), packParts(acc[1])),
                                _mm_packs_epi32(packParts(acc[2]), packParts(acc[3])));
    }
#endif

    void row(float py, int x0, int count, int lo, int hi, const Gap* gaps, int gapCount, quint32* out) const override {
        if (lines_ || !c_.aa) {
            Steps::row(py, x0, count, lo, hi, gaps, gapCount, out);
            return;
        }
        const Gap* gapsEnd = gaps + gapCount;
        // Discs: the last one covering the whole pixel, then those whose edge crosses it.
        const Matrix& m = c_.inv;
        const float ia = float(m.a), ib = float(m.b), ic = float(m.c), id = float(m.d);
        const double px0 = double(x0) + 0.5;
        float ux = float(m.a * px0 + m.c * py + m.tx - cx_), uy = float(m.b * px0 + m.d * py + m.ty - cy_);
        const Px* col = c_.colors->data();
        const int n = c_.n;
        const float invStep = 1 / step_;
        // Under a rotation and one scale d grows alike in every direction.
        const double sim = similarityScale(m);
        const float simK = float(sim), simInvK = sim > 0 ? float(1 / sim) : 0;
        // The discs past the last covering the whole pixel, from the one after s: t is the
        // distance to its edge, half the pixel's reach along the normal a <= b.
        auto blend = [&](int s, float t, float half, float a, float b, float delta) {
            if (a < 1e-4f) a = 0;
            const float rab = a > 0 ? 1 / (a * b) : 0, h2 = 0.5f * rab, invb = a > 0 ? a * rab : 1 / b, ab = a + b;
            return finish(s, t, half, a, b, h2, invb, ab, delta);
        };
        auto one = [&](float ux, float uy) -> quint32 {
            const float d2 = ux * ux + uy * uy;
            if (d2 < 1e-12f) return packOpaque(col[n - 1]);
            const float invd = 1 / std::sqrt(d2), d = d2 * invd;
            const float gx = (ux * ia + uy * ib) * invd, gy = (ux * ic + uy * id) * invd;
            float k = simK, invk = simInvK;
            if (!(k > 0)) {
                k = std::max(std::sqrt(gx * gx + gy * gy), 1e-12f);
                invk = 1 / k;
            }
            const float rho = (R_ - d) * invk, delta = step_ * invk;
            float a = std::fabs(gx) * invk, b = std::fabs(gy) * invk;
            if (a > b) std::swap(a, b);
            const float half = 0.5f * (a + b);
            const float full = (rho - half) * k * invStep;
            const int s = full < 0 ? -1 : full >= float(n - 1) ? n - 1 : int(full);
            if (s == n - 1) return packOpaque(col[s]);
            const float t = rho - float(s + 1) * delta;
            if (t <= -half) return s >= 0 ? packOpaque(col[s]) : 0;
            return blend(s, t, half, a, b, delta);
        };
        int i = 0;
#if defined(__SSE2__)
        if (simK > 0) {
            // Four pixels at a time, each worked out as one alone would be up to its discs'
            // blend: the same operations on the same floats.
            const __m128 vR = _mm_set1_ps(R_), vInvk = _mm_set1_ps(simInvK), vK = _mm_set1_ps(simK);
            const __m128 vInvStep = _mm_set1_ps(invStep), vHalf = _mm_set1_ps(0.5f), vOne = _mm_set1_ps(1);
            const __m128 vTop = _mm_set1_ps(float(n - 1)), vZero = _mm_setzero_ps(), vSmall = _mm_set1_ps(1e-4f);
            const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
            const float delta = step_ * simInvK;
            const __m128 vDelta = _mm_set1_ps(delta);
            alignas(16) float xs[4], ys[4];
            // The pixels go by fours from the row's first, as the whole row takes them; fours
            // before lo or within a gap are only stepped over.
            for (; i + 4 <= count && i < hi; i += 4) {
                while (gaps != gapsEnd && gaps->to <= i) ++gaps;
                if (i + 4 <= lo || (gaps != gapsEnd && gaps->from <= i && i + 4 <= gaps->to)) {
                    for (int j = 0; j < 4; ++j) {
                        ux += ia;
                        uy += ib;
                    }
                    continue;
                }
                // Made in registers: four stores read back as one wait on one another.
                const float x1 = ux + ia, x2 = x1 + ia, x3 = x2 + ia, y1 = uy + ib, y2 = y1 + ib, y3 = y2 + ib;
                const __m128 x = _mm_setr_ps(ux, x1, x2, x3), y = _mm_setr_ps(uy, y1, y2, y3);
                ux = x3 + ia;
                uy = y3 + ib;
                const __m128 d2 = _mm_add_ps(_mm_mul_ps(x, x), _mm_mul_ps(y, y));
                if (_mm_movemask_ps(_mm_cmplt_ps(d2, _mm_set1_ps(1e-12f)))) {
                    _mm_store_ps(xs, x);
                    _mm_store_ps(ys, y);
                    for (int j = std::max(lo - i, 0); j < std::min(hi - i, 4); ++j) out[i + j - lo] = one(xs[j], ys[j]);
                    continue;
                }
                const __m128 invd = _mm_div_ps(vOne, _mm_sqrt_ps(d2)), d = _mm_mul_ps(d2, invd);
                const __m128 gx = _mm_mul_ps(_mm_add_ps(_mm_mul_ps(x, _mm_set1_ps(ia)), _mm_mul_ps(y, _mm_set1_ps(ib))), invd);
                const __m128 gy = _mm_mul_ps(_mm_add_ps(_mm_mul_ps(x, _mm_set1_ps(ic)), _mm_mul_ps(y, _mm_set1_ps(id))), invd);
                const __m128 rho = _mm_mul_ps(_mm_sub_ps(vR, d), vInvk);
                const __m128 ga = _mm_mul_ps(_mm_and_ps(gx, absMask), vInvk), gb = _mm_mul_ps(_mm_and_ps(gy, absMask), vInvk);
                const __m128 a = _mm_min_ps(ga, gb), b = _mm_max_ps(ga, gb);
                const __m128 half = _mm_mul_ps(vHalf, _mm_add_ps(a, b));
                const __m128 full = _mm_mul_ps(_mm_mul_ps(_mm_sub_ps(rho, half), vK), vInvStep);
                // -1 below the first disc, n - 1 from the last on, else the whole part.
                const __m128i below = _mm_castps_si128(_mm_cmplt_ps(full, vZero));
                const __m128i top = _mm_castps_si128(_mm_cmpge_ps(full, vTop));
                __m128i si = _mm_cvttps_epi32(_mm_and_ps(full, _mm_cmpord_ps(full, full)));
                si = _mm_or_si128(_mm_andnot_si128(top, si), _mm_and_si128(top, _mm_set1_epi32(n - 1)));
                si = _mm_or_si128(_mm_andnot_si128(below, si), below);
                const __m128 t = _mm_sub_ps(rho, _mm_mul_ps(_mm_cvtepi32_ps(_mm_add_epi32(si, _mm_set1_epi32(1))), vDelta));
                const __m128 a0 = _mm_andnot_ps(_mm_cmplt_ps(a, vSmall), a);
                const __m128 some = _mm_cmpgt_ps(a0, vZero);
                const __m128 rab = _mm_and_ps(some, _mm_div_ps(vOne, _mm_mul_ps(a0, b)));
                const __m128 invb = _mm_or_ps(_mm_and_ps(some, _mm_mul_ps(a0, rab)), _mm_andnot_ps(some, _mm_div_ps(vOne, b)));
                // A disc's opaque colour packs as packOpaque() packs it.
                const __m128i four = finishFour(si, t, half, a0, b, _mm_mul_ps(vHalf, rab), invb, _mm_add_ps(a0, b), vDelta);
                const int from = std::max(lo - i, 0), to = std::min(hi - i, 4);
                if (from == 0 && to == 4) {
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i - lo), four);
                } else {
                    alignas(16) quint32 px[4];
                    _mm_store_si128(reinterpret_cast<__m128i*>(px), four);
                    for (int j = from; j < to; ++j) out[i + j - lo] = px[j];
                }
            }
        }
#endif
        for (; i < hi; ++i, ux += ia, uy += ib) {
            while (gaps != gapsEnd && gaps->to <= i) ++gaps;
            if (i >= lo && (gaps == gapsEnd || i < gaps->from)) out[i - lo] = one(ux, uy);
        }
    }

private:
    const Common& c_;
    float cx_, cy_, R_, step_;
    bool lines_;
    float ringHalf_;  // device pixels
};

// Bands side by side across the rectangle, or lines along their middles.
class Bands final : public Steps {
public:
    // q runs across the bands, p along them; band i lies between lo[i] and hi[i] (lines:
    // along lo[i]).
    Bands(const Common& c, const Linear& q, const Linear& p, float pLo, float pHi, std::vector<float> lo,
          std::vector<float> hi, bool lines, Pen pen)
        : c_(c), q_(q), p_(p), pLo_(pLo), pHi_(pHi), lo_(std::move(lo)), hi_(std::move(hi)), lines_(lines), pen_(pen) {}

    Px at(float px, float py) const override {
        Px acc = c_.base(px, py);
        const float q = q_.at(px, py), p = p_.at(px, py);
        const float along = lines_ ? p_.slab(p, pLo_ - pen_.capReach, pHi_ + pen_.capReach) : p_.slab(p, pLo_, pHi_);
        if (!(along > 0)) return acc;
        const int n = c_.n;
        const float reach = (lines_ ? pen_.reach(q_.edge, q_.len) : q_.edge.reach()) * q_.len;
        // The first and last bands the pixel meets.
        const float first = lo_.front(), span = (lo_.back() - first) / float(std::max(n - 1, 1));
        auto index = [&](float v) { return span != 0 ? double(v - first) / span : 0.0; };
        double a = index(q - reach), b = index(q + reach);
        if (a > b) std::swap(a, b);
        const int i0 = clampIndex(std::floor(a) - 1, 0, n - 1), i1 = clampIndex(std::ceil(b) + 1, 0, n - 1);
        for (int i = i0; i <= i1; ++i) {
            float f;
            if (lines_) f = pen_.cover(q_.edge, q_.to(q, lo_[std::size_t(i)]), q_.len);
            else f = q_.slab(q, lo_[std::size_t(i)], hi_[std::size_t(i)]);
            f *= along;
            if (f > 0) over(acc, c_.color(i), f);
        }
        return acc;
    }

private:
    const Common& c_;
    Linear q_, p_;
    float pLo_, pHi_;
    std::vector<float> lo_, hi_;  // band bounds, or for lines lo_ the line's place
    bool lines_;
    Pen pen_;
};

// A quarter fan of wedges from one corner, or lines from it.
class Fan final : public Steps {
public:
    struct Ray {
        Linear side;   // positive on the side the angles grow
        Linear along;  // distance along the ray
    };
    Fan(const Common& c, float kx, float ky, float R, std::vector<Ray> rays, float degreesPerStep, bool lines, Pen pen)
        : c_(c), kx_(kx), ky_(ky), R_(R), rays_(std::move(rays)), perStep_(degreesPerStep), lines_(lines), pen_(pen) {}

    Px at(float px, float py) const override {
        const Matrix& m = c_.inv;
        const double ux = m.a * px + m.c * py + m.tx, uy = m.b * px + m.d * py + m.ty;
        const float rx = float(ux - kx_), ry = float(uy - ky_);
        Px acc = c_.base(px, py);
        const float phi = float(std::atan2(ry, rx) * 180 / M_PI);
        // Beyond 45 degrees from the quarter the figures reach no pixel but those at the corner.
        if (phi > 45 || phi < -135) return acc;
        const int nr = int(rays_.size());
        const double jc = -phi / perStep_;
        const int start = clampIndex(std::floor(jc), 0, nr - 1);
        auto crossing = [&](int j) {
            const Ray& r = rays_[std::size_t(j)];
            const float t = r.side.at(px, py) / r.side.len;
            return std::fabs(t) < (lines_ ? pen_.reach(r.side.edge, r.side.len) : r.side.edge.reach());
        };
        int lo = start, hi = start + 1;
        while (lo > 0 && crossing(lo)) --lo;
        while (hi < nr - 1 && crossing(hi)) ++hi;
        hi = std::min(hi, nr - 1);
        if (lines_) {
            for (int i = lo; i <= hi; ++i) {
                const Ray& r = rays_[std::size_t(i)];
                const float t = r.side.at(px, py) / r.side.len;
                float f = pen_.cover(r.side.edge, t, r.side.len);
                if (f > 0) f *= r.along.slab(r.along.at(px, py), -pen_.capReach, R_ + pen_.capReach);
                if (f > 0) over(acc, c_.color(i), f);
            }
            return acc;
        }
        // The part of the pixel clockwise of each ray; wedge i lies between rays i and i+1.
        const float d = std::sqrt(rx * rx + ry * ry);
        float arc = 1;
        if (d > 1e-6f) {
            const float gx = float((rx * m.a + ry * m.b) / d), gy = float((rx * m.c + ry * m.d) / d);
            const float k = std::max(std::sqrt(gx * gx + gy * gy), 1e-12f);
            arc = Edge(gx / k, gy / k, c_.aa).cover((R_ - d) / k);
        }
        if (!(arc > 0)) return acc;
        auto clockwise = [&](int j) {
            const Ray& r = rays_[std::size_t(j)];
            return r.side.edge.cover(-r.side.at(px, py) / r.side.len);
        };
        float prev = clockwise(lo);
        for (int i = lo; i < hi; ++i) {
            const float next = clockwise(i + 1);
            const float f = (prev - next) * arc;
            if (f > 0) over(acc, c_.color(i), f);
            prev = next;
        }
        return acc;
    }

private:
    const Common& c_;
    float kx_, ky_, R_;
    std::vector<Ray> rays_;
    float perStep_;
    bool lines_;
    Pen pen_;
};

// Device bounds of user points under m.
QRectF deviceBounds(const Matrix& m, std::initializer_list<std::pair<float, float>> pts) {
    double x0 = 1e30, y0 = 1e30, x1 = -1e30, y1 = -1e30;
    for (auto [x, y] : pts) {
        double dx, dy;
        m.transform(x, y, &dx, &dy);
        x0 = std::min(x0, dx);
        y0 = std::min(y0, dy);
        x1 = std::max(x1, dx);
        y1 = std::max(y1, dy);
    }
    return QRectF(QPointF(x0, y0), QPointF(x1, y1));
}

// The device x extent of a path within each pixel row y0 .. y0 + rows - 1: lo > hi where
// the path does not reach. Curves count by their control points, whose hull holds them.
void rowExtents(const DevicePath& path, int y0, int rows, std::vector<float>& lo, std::vector<float>& hi) {
    lo.assign(std::size_t(rows), 1e30f);
    hi.assign(std::size_t(rows), -1e30f);
    auto segment = [&](QPointF a, QPointF b) {
        if (a.y() > b.y()) std::swap(a, b);
        const int r0 = std::max(int(std::floor(a.y())) - y0, 0), r1 = std::min(int(std::floor(b.y())) - y0, rows - 1);
        const double dy = b.y() - a.y(), k = dy > 0 ? (b.x() - a.x()) / dy : 0;
        // The segment's x at the top and bottom of each row, within the segment: a row's
        // bottom is the next one's top.
        double x0 = a.x() + k * (std::max(double(y0 + r0), a.y()) - a.y());
        for (int r = r0; r <= r1; ++r) {
            const double x1 = dy > 0 ? a.x() + k * (std::min(double(y0 + r + 1), b.y()) - a.y()) : b.x();
            float& l = lo[std::size_t(r)];
            float& h = hi[std::size_t(r)];
            l = std::min(l, float(std::min(x0, x1)));
            h = std::max(h, float(std::max(x0, x1)));
            x0 = x1;
        }
    };
    QPointF cur, start;
    bool open = false;
    for (const DevicePath::Elem& e : path.elements()) {
        switch (e.op) {
        case PathElement::MoveTo:
            if (open) segment(cur, start);
            cur = start = e.p[0];
            open = true;
            break;
        case PathElement::LineTo:
            segment(cur, e.p[0]);
            cur = e.p[0];
            break;
        case PathElement::CurveTo: {
            const QPointF q[4] = {cur, e.p[0], e.p[1], e.p[2]};
            for (int i = 0; i < 4; ++i)
                for (int j = i + 1; j < 4; ++j) segment(q[i], q[j]);
            cur = e.p[2];
            break;
        }
        case PathElement::ClosePath:
            segment(cur, start);
            cur = start;
            break;
        }
    }
    if (open) segment(cur, start);
}

// The pixels of a stepped fill in one area, each row only where the clipping path reaches:
// row r holds pixels from x0 + from[r], length[r] of them.
struct StepImage {
    int x0 = 0, y0 = 0, rows = 0;
    std::vector<int> from, length;
    std::vector<std::size_t> start;  // where each row's pixels begin
    std::vector<quint32> pixels;

    std::size_t bytes() const {
        return pixels.size() * sizeof(quint32) + from.size() * (2 * sizeof(int) + sizeof(std::size_t)) + 256;
    }
};

// Step images kept for the redraws that follow, by what makes their pixels: the fill, its
// colours, the matrix, the clipping path and the area. Bounded in bytes, the least recently
// used of a shard going first; safe from several threads at once, each shard under a lock of
// its own so that bands seldom wait on one another.
class KeptSteps {
public:
    static KeptSteps& shared() {
        static KeptSteps* kept = new KeptSteps;  // lives to the end: band threads use it
        return *kept;
    }

    std::shared_ptr<const StepImage> find(const CoverageCache::Key& key) {
        Shard& s = shardOf(key.hash);
        std::lock_guard<std::mutex> hold(s.lock);
        auto range = s.index.equal_range(key.hash);
        for (auto it = range.first; it != range.second; ++it)
            if (it->second->key == key) {
                s.lru.splice(s.lru.begin(), s.lru, it->second);
                return it->second->image;
            }
        return nullptr;
    }

    void put(const CoverageCache::Key& key, std::shared_ptr<const StepImage> image) {
        const std::size_t bytes = image->bytes() + key.words.size() * sizeof(std::int32_t);
        if (bytes > kMostBytes / 8) return;
        // The entry is made before the lock is taken.
        std::list<Entry> made;
        made.push_back({key, std::move(image), bytes});
        Shard& s = shardOf(key.hash);
        {
            std::lock_guard<std::mutex> hold(s.lock);
            auto range = s.index.equal_range(key.hash);
            for (auto it = range.first; it != range.second; ++it)
                if (it->second->key == key) {
                    drop(s, it);
                    break;
                }
            s.lru.splice(s.lru.begin(), made);
            s.index.emplace(key.hash, s.lru.begin());
            s.bytes += bytes;
            bytes_ += bytes;
            // The shard's own least used first, never the one just kept.
            while (bytes_ > kMostBytes && s.lru.size() > 1) dropLast(s);
        }
        // Then those of the other shards, one lock at a time.
        for (std::size_t i = 1; i < kShards && bytes_ > kMostBytes; ++i) {
            Shard& o = shards_[(std::size_t(&s - shards_) + i) % kShards];
            std::lock_guard<std::mutex> hold(o.lock);
            while (bytes_ > kMostBytes && !o.lru.empty()) dropLast(o);
        }
    }

    void clear() {
        for (Shard& s : shards_) {
            std::lock_guard<std::mutex> hold(s.lock);
            s.index.clear();
            s.lru.clear();
            bytes_ -= s.bytes;
            s.bytes = 0;
        }
    }

private:
    static constexpr std::size_t kMostBytes = std::size_t(48) << 20;
    static constexpr std::size_t kShards = 64;
    struct Entry {
        CoverageCache::Key key;
        std::shared_ptr<const StepImage> image;
        std::size_t bytes;
    };
    using Index = std::unordered_multimap<std::uint64_t, std::list<Entry>::iterator>;
    struct Shard {
        std::mutex lock;
        std::list<Entry> lru;  // the most recently used first
        Index index;
        std::size_t bytes = 0;
    };

    Shard& shardOf(std::uint64_t hash) { return shards_[(hash >> 40) % kShards]; }

    // Under the shard's lock.
    void drop(Shard& s, Index::iterator it) {
        s.bytes -= it->second->bytes;
        bytes_ -= it->second->bytes;
        s.lru.erase(it->second);
        s.index.erase(it);
    }

    void dropLast(Shard& s) {
        auto last = std::prev(s.lru.end());
        auto range = s.index.equal_range(last->key.hash);
        for (auto it = range.first; it != range.second; ++it)
            if (it->second == last) {
                drop(s, it);
                return;
            }
    }

    Shard shards_[kShards];
    std::atomic<std::size_t> bytes_{0};  // of all shards
};

// Key words of a value, bit for bit.
void putBits(std::vector<std::int32_t>& words, float v) {
    std::int32_t i;
    std::memcpy(&i, &v, sizeof i);
    words.push_back(i);
}

void putBits(std::vector<std::int32_t>& words, double v) {
    std::int32_t i[2];
    std::memcpy(i, &v, sizeof i);
    words.push_back(i[0]);
    words.push_back(i[1]);
}

void putBits(std::vector<std::int32_t>& words, const Px& c) {
    putBits(words, c.r);
    putBits(words, c.g);
    putBits(words, c.b);
    putBits(words, c.a);
}

// Where each row of the area x0 .. x1, y0 .. y1 is worked out over (origin to end: where
// the path may reach), and which of those pixels are kept (from, length): all of them, or
// with a clip mask that has spans, those within the clip's span.
void stepRows(const DevicePath& path, const CoverageMask* clip, int x0, int y0, int x1, int y1,
              std::vector<int>& origin, std::vector<int>& end, StepImage* out) {
    const int rows = y1 - y0, iw = x1 - x0;
    out->x0 = x0;
    out->y0 = y0;
    out->rows = rows;
    origin.assign(std::size_t(rows), 0);
    end.assign(std::size_t(rows), iw);
    out->from.assign(std::size_t(rows), 0);
    out->length.assign(std::size_t(rows), iw);
    thread_local std::vector<float> rowLoKept, rowHiKept;
    Lent<std::vector<float>> lentLo(rowLoKept), lentHi(rowHiKept);
    std::vector<float>& rowLo = lentLo.value;
    std::vector<float>& rowHi = lentHi.value;
    const bool hasPath = !path.empty();
    if (hasPath) rowExtents(path, y0, rows, rowLo, rowHi);
    const bool spans = clip && !clip->empty() && clip->hasSpans();
    for (std::size_t r = 0; r < std::size_t(rows); ++r) {
        int a = 0, b = iw;
        if (hasPath) {
            a = rowLo[r] <= rowHi[r] ? std::clamp(int(std::floor(rowLo[r])) - 1 - x0, 0, iw) : iw;
            b = rowLo[r] <= rowHi[r] ? std::clamp(int(std::ceil(rowHi[r])) + 1 - x0, a, iw) : iw;
        }
        origin[r] = a;
        end[r] = b;
        int lo = a, hi = b;
        if (spans) {
            const int j = y0 + int(r) - clip->y;
            lo = hi = b;
            if (j >= 0 && j < clip->height) {
                lo = std::clamp(clip->x + clip->spanFrom(j) - x0, a, b);
                hi = std::clamp(clip->x + clip->spanTo(j) - x0, lo, b);
            }
        }
        out->from[r] = lo;
        out->length[r] = hi - lo;
    }
}

// Runs of at least 8 0s of a clip mask's row within columns from to to: (row, first column,
// end column) of each, columns moved by dx. Fewer are not worth stepping over.
void clipGaps(const std::uint8_t* row, int from, int to, int r, int dx, std::vector<int>& gaps) {
    constexpr int kLeast = 8;
    for (int x = from; x < to;) {
        const void* z = std::memchr(row + x, 0, std::size_t(to - x));
        if (!z) return;
        const int a = int(static_cast<const std::uint8_t*>(z) - row);
        int b = a + 1;
        while (b < to && row[b] == 0) ++b;
        if (b - a >= kLeast) {
            gaps.push_back(r);
            gaps.push_back(a + dx);
            gaps.push_back(b + dx);
        }
        x = b;
    }
}

// The pixels of the rows stepRows chose, each as its whole row would give it, but for those
// within the gaps (as clipGaps gives them, in order of rows).
void makeStepImage(const Steps& steps, const std::vector<int>& origin, const std::vector<int>& end,
                   const std::vector<int>& gaps, StepImage* out) {
    const std::size_t rows = std::size_t(out->rows);
    out->start.resize(rows);
    std::size_t total = 0;
    for (std::size_t r = 0; r < rows; ++r) {
        out->start[r] = total;
        total += std::size_t(out->length[r]);
    }
    out->pixels.resize(total);
    thread_local std::vector<Gap> rowGapsKept;
    Lent<std::vector<Gap>> lentGaps(rowGapsKept);
    std::vector<Gap>& rowGaps = lentGaps.value;
    std::size_t g = 0;
    for (std::size_t r = 0; r < rows; ++r) {
        const int a = origin[r], lo = out->from[r] - a, hi = lo + out->length[r];
        // The row's gaps, from its first pixel.
        rowGaps.clear();
        for (; g < gaps.size() && gaps[g] == int(r); g += 3) {
            const int from = std::max(gaps[g + 1] - out->x0 - a, lo), to = std::min(gaps[g + 2] - out->x0 - a, hi);
            if (from < to) rowGaps.push_back({from, to});
        }
        if (out->length[r] > 0)
            steps.row(float(out->y0 + int(r)) + 0.5f, out->x0 + a, end[r] - a, lo, hi, rowGaps.data(),
                      int(rowGaps.size()), out->pixels.data() + out->start[r]);
    }
}

}  // namespace

void PainterContext::forgetKeptSteps() { KeptSteps::shared().clear(); }

void PainterContext::fillSteps(const StepFill& fill, const std::function<void()>& stepByStep) {
    if (sharedMasksOnly_) return;
    if (!toScreen_ || !paintSteps(fill)) stepByStep();
}

bool PainterContext::paintSteps(const StepFill& f) {
    const int n = f.count;
    if (n < 1 || f.direction < 0 || f.direction > 3 || !f.colors || !painter_) return false;
    if (f.lines && !gs_.dash.empty()) return false;
    const float x = f.rect.origin.x, y = f.rect.origin.y, w = f.rect.size.width, h = f.rect.size.height;
    for (float v : {x, y, w, h, f.offset.x, f.offset.y, f.lineWidth})
        if (!std::isfinite(v)) return false;
    if (!(w > 0) || !(h > 0) || !gs_.ctm.isInvertible()) return false;
    const double dscale = similarityScale(default_);
    if (f.lines && f.direction == 3 && !(dscale > 0)) return false;

    thread_local std::vector<Px> colorsKept;
    Lent<std::vector<Px>> lentColors(colorsKept);
    std::vector<Px>& colors = lentColors.value;
    colors.resize(std::size_t(n));
    for (int i = 0; i < n; ++i)
        if (!opaque(f.colors[i].get(), &colors[std::size_t(i)])) return false;
    Common c;
    c.inv = gs_.ctm.inverted();
    c.aa = antialias_;
    c.colors = &colors;
    c.n = n;
    if (f.lines && f.underColor) {
        if (!opaque(f.underColor, &c.underColor)) return false;
        c.under = true;
    }
    c.x = Linear(1, 0, 0, c.inv, c.aa);
    c.y = Linear(0, 1, 0, c.inv, c.aa);
    c.rx0 = x;
    c.rx1 = x + w;
    c.ry0 = y;
    c.ry1 = y + h;

    // The pen of the lines, in the matrix they are stroked in.
    const Matrix& m = gs_.ctm;
    // Lines thinner than a pixel are drawn by the painter's own line stepping, which the
    // image does not follow closely enough.
    if (f.lines && (f.direction == 3 ? f.lineWidth * dscale < 1 : f.lineWidth * m.widestScale() < 1)) return false;
    Pen pen;
    pen.halfWidth = f.lineWidth / 2;
    pen.capReach = gs_.cap == 0 ? 0 : f.lineWidth / 2;

    const float lw = f.lineWidth;
    QRectF figure;
    double margin = 2;
    std::unique_ptr<Steps> steps;
    if (f.direction == 3) {
        const float ox = w * f.offset.x, oy = h * f.offset.y;
        const float ddx = ox < w / 2 ? w - ox : ox;
        const float ddy = oy < h / 2 ? h - oy : oy;
        const float R = std::sqrt(ddx * ddx + ddy * ddy);
        const float step = R / float(n);
        if (!(R > 0)) return false;
        const float cx = x + ox, cy = y + oy;
        // Rings are stroked in the default matrix.
        const float deviceWidth = float(lw * dscale);
        steps = std::make_unique<Ovals>(c, cx, cy, R, step, f.lines, deviceWidth / 2);
        figure = deviceBounds(m, {{cx - R, cy - R}, {cx + R, cy - R}, {cx - R, cy + R}, {cx + R, cy + R}});
        margin += deviceWidth;
    } else if (f.direction == 2) {
        std::vector<Fan::Ray> rays;
        float kx = x, ky = y + h, perStep;
        const float R = std::sqrt(w * w + h * h);
        if (!f.lines) {
            const float s = 90.0f / float(n);
            perStep = s;
            for (int j = 0; j <= n; ++j) {
                const double a = -double(float(j) * s) * M_PI / 180;
                const double cs = std::cos(a), sn = std::sin(a);
                rays.push_back({Linear(-sn, cs, sn * kx - cs * ky, c.inv, c.aa), Linear(cs, sn, -cs * kx - sn * ky, c.inv, c.aa)});
            }
        } else {
            const float s = -float(M_PI / 2) / float(n);
            perStep = float(-s * 180 / M_PI);
            kx = x - lw / 2;
            ky = y + h + lw / 2;
            for (int i = 0; i < n; ++i) {
                const float ex = kx + R * std::cos(float(i) * s), ey = ky + R * std::sin(float(i) * s);
                double dx = ex - kx, dy = ey - ky;
                const double l = std::hypot(dx, dy);
                if (!(l > 0)) return false;
                dx /= l;
                dy /= l;
                rays.push_back({Linear(-dy, dx, dy * kx - dx * ky, c.inv, c.aa), Linear(dx, dy, -dx * kx - dy * ky, c.inv, c.aa)});
            }
        }
        steps = std::make_unique<Fan>(c, kx, ky, R, std::move(rays), perStep, f.lines, pen);
        figure = deviceBounds(m, {{kx, ky}, {kx + R, ky}, {kx, ky - R}, {kx + R, ky - R}});
        margin += lw * m.widestScale();
    } else {
        const bool across = f.direction == 1;
        const float s = across ? w / float(n) : h / float(n);
        const float bw = across ? w / float(n) : w;
        const float bh = !across ? h / float(n) : h;
        std::vector<float> lo(static_cast<std::size_t>(n)), hi(static_cast<std::size_t>(n));
        float cx = x, cy = y + h;
        for (int i = 0; i < n; ++i) {
            if (!f.lines) {
                if (across) {
                    lo[std::size_t(i)] = cx;
                    hi[std::size_t(i)] = cx + bw;
                    cx += s;
                } else {
                    cy -= s;
                    lo[std::size_t(i)] = cy;
                    hi[std::size_t(i)] = cy + bh;
                }
            } else {
                lo[std::size_t(i)] = across ? x + float(i) * s + lw / 2 : (y + h - s / 2) - float(i) * s;
            }
        }
        const Linear& q = across ? c.x : c.y;
        const Linear& p = across ? c.y : c.x;
        const float pLo = across ? y : x, pHi = across ? y + bh : x + bw;
        steps = std::make_unique<Bands>(c, q, p, pLo, pHi, std::move(lo), std::move(hi), f.lines, pen);
        figure = deviceBounds(m, {{x, y}, {x + w, y}, {x, y + h}, {x + w, y + h}});
        margin += lw * m.widestScale();
    }

    // The pixels: within the clip, the device and the figures. Into an image drawn by
    // coverage they go straight through the clip's coverage; else the painter draws them.
    settleClips();
    const bool direct = drawsByCoverage();
    if (!direct) flushClips();
    painter_->setTransform(QTransform());
    const QPaintDevice* dev = painter_->device();
    QRectF area = figure.adjusted(-margin, -margin, margin, margin) & QRectF(0, 0, dev->width(), dev->height());
    if (direct) area &= QRectF(gs_.clipBox);
    else if (painter_->hasClipping()) area &= painter_->clipBoundingRect();
    if (!gs_.nullDevice && !area.isEmpty()) {
        const int x0 = int(std::floor(area.left())), y0 = int(std::floor(area.top()));
        const int x1 = int(std::ceil(area.right())), y1 = int(std::ceil(area.bottom()));
        const int iw = x1 - x0;
        // The pixels are made once for all that makes them, and kept for the redraws after.
        thread_local CoverageCache::Key keptKey;
        Lent<CoverageCache::Key> lentKey(keptKey);
        CoverageCache::Key& key = lentKey.value;
        std::vector<std::int32_t>& k = key.words;
        k.clear();
        k.push_back(f.direction | (f.lines ? 4 : 0) | (antialias_ ? 8 : 0) | (c.under ? 16 : 0) | (gs_.cap << 8));
        k.push_back(n);
        for (float v : {x, y, w, h, f.offset.x, f.offset.y, f.lineWidth}) putBits(k, v);
        for (double v : {dscale, m.a, m.b, m.c, m.d, m.tx, m.ty}) putBits(k, v);
        for (int i = 0; i < n; ++i) putBits(k, colors[std::size_t(i)]);
        if (c.under) putBits(k, c.underColor);
        for (int v : {x0, y0, x1, y1}) k.push_back(v);
        for (const DevicePath::Elem& e : gs_.path.elements()) {
            k.push_back(int(e.op));
            const int points = e.op == PathElement::CurveTo ? 3 : e.op == PathElement::ClosePath ? 0 : 1;
            for (int i = 0; i < points; ++i) {
                putBits(k, e.p[i].x());
                putBits(k, e.p[i].y());
            }
        }
        // Drawn through a clip mask, only the pixels within each row's span of it are made.
        const CoverageMask* clip = direct && gs_.clipMask && !gs_.clipMask->empty() && gs_.clipMask->hasSpans()
                                       ? gs_.clipMask.get()
                                       : nullptr;
        k.push_back(clip ? 1 : 0);
        // The clip's long runs of 0s within its spans, whose pixels are not made: kept with
        // the spans.
        thread_local std::vector<int> gapsKept;
        Lent<std::vector<int>> lentGaps(gapsKept);
        std::vector<int>& gaps = lentGaps.value;
        gaps.clear();
        if (clip) {
            const std::size_t at = k.size();
            k.resize(at + 2 * std::size_t(y1 - y0));
            std::int32_t* w = k.data() + at;
            for (int y = y0; y < y1; ++y, w += 2) {
                const int j = y - clip->y;
                if (j < 0 || j >= clip->height) continue;
                w[0] = clip->x + clip->spanFrom(j);
                w[1] = clip->x + clip->spanTo(j);
                const int from = std::max(clip->spanFrom(j), x0 - clip->x), to = std::min(clip->spanTo(j), x1 - clip->x);
                clipGaps(clip->alpha.data() + std::size_t(j) * std::size_t(clip->width), from, to, y - y0, clip->x, gaps);
            }
            k.insert(k.end(), gaps.begin(), gaps.end());
        }
        key.seal();
        KeptSteps& kept = KeptSteps::shared();
        std::shared_ptr<const StepImage> image = kept.find(key);
        if (!image) {
            auto made = std::make_shared<StepImage>();
            thread_local std::vector<int> origin, end;
            stepRows(gs_.path, clip, x0, y0, x1, y1, origin, end, made.get());
            makeStepImage(*steps, origin, end, gaps, made.get());
            image = made;
            kept.put(key, std::move(made));
        }
        const StepImage& im = *image;
        // A few rows at a time: the painter hands a blend of many clip spans to other
        // threads, which costs more than the blend itself for images this small.
        constexpr int kRows = 4;
        thread_local std::vector<quint32> buf;
        for (int r0 = y0; r0 < y1; r0 += kRows) {
            const int rows = std::min(kRows, y1 - r0);
            if (direct) {
                for (int j = 0; j < rows; ++j) {
                    const std::size_t r = std::size_t(r0 + j - y0);
                    if (im.length[r] > 0)
                        overThroughClip(r0 + j, x0 + im.from[r], im.pixels.data() + im.start[r], im.length[r]);
                }
                continue;
            }
            bool any = false;
            for (int j = 0; j < rows && !any; ++j) {
                const std::size_t r = std::size_t(r0 + j - y0);
                const quint32* p = im.pixels.data() + im.start[r];
                any = std::any_of(p, p + im.length[r], [](quint32 v) { return v != 0; });
            }
            if (!any) continue;
            buf.assign(std::size_t(iw) * kRows, 0u);
            for (int j = 0; j < rows; ++j) {
                const std::size_t r = std::size_t(r0 + j - y0);
                std::copy_n(im.pixels.data() + im.start[r], im.length[r],
                            buf.data() + std::size_t(j) * std::size_t(iw) + std::size_t(im.from[r]));
            }
            const QImage img(reinterpret_cast<const uchar*>(buf.data()), iw, rows, iw * 4,
                             QImage::Format_ARGB32_Premultiplied);
            painter_->drawImage(QPointF(x0, r0), img);
        }
    }

    // The state the steps leave: the line width, and the colour of the last one set outside
    // a saved state.
    newpath();
    if (f.lines && f.underColor) setColor(f.underColor);
    setlinewidth(f.lines ? f.lineWidth : 0);
    if (!f.lines && (f.direction == 0 || f.direction == 1)) setColor(f.colors[n - 1].get());
    return true;
}

void PainterContext::overThroughClip(int row, int x0, const quint32* src, int count) {
    auto* dst = reinterpret_cast<std::uint32_t*>(target_->scanLine(row));
    const CoverageMask* k = gs_.clipMask.get();
    if (!k) {
        blendRow(dst + x0, src, nullptr, count);
        return;
    }
    // Only where the clip's mask reaches.
    if (row < k->y || row >= k->y + k->height) return;
    const int a = std::max(x0, k->x), b = std::min(x0 + count, k->x + k->width);
    if (a >= b) return;
    blendRow(dst + a, src + (a - x0), k->alpha.data() + std::size_t(row - k->y) * std::size_t(k->width) + (a - k->x), b - a);
}

}  // namespace kit
