// The current path in device space as it is built, with its current point and the start
// of its subpath. The painter and the PostScript writer keep theirs in one, so the current
// point, flattenpath and the path readback answer alike on screen and in print.
#pragma once

#include <QPointF>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <vector>

#include "platform/graphics/Font.h"
#include "platform/graphics/Matrix.h"

namespace kit {

class DevicePath {
public:
    struct Elem {
        OutlineElement::Op op;
        QPointF p[3];
    };
    // The box of every point of the path, curve controls included, that is a number; and
    // whether any point lies 1e9 or more from the origin or is no number.
    struct Extent {
        double lx = 0, ly = 0, hx = 0, hy = 0;
        bool far = false;
    };

    DevicePath() = default;
    DevicePath(const DevicePath&) = default;
    DevicePath& operator=(const DevicePath&) = default;
    // What is moved from is left empty, its extent and current point with it.
    DevicePath(DevicePath&& o) noexcept { *this = std::move(o); }
    DevicePath& operator=(DevicePath&& o) noexcept {
        if (this == &o) return *this;
        elems_ = std::move(o.elems_);
        lo_[0] = o.lo_[0];
        lo_[1] = o.lo_[1];
        hi_[0] = o.hi_[0];
        hi_[1] = o.hi_[1];
        far_ = o.far_;
        points_ = o.points_;
        known_ = o.known_;
        hasPoint_ = o.hasPoint_;
        cur_ = o.cur_;
        start_ = o.start_;
        o.clear();
        return *this;
    }

    // Trades everything with o, the storage of the elements too.
    void swap(DevicePath& o) noexcept {
        elems_.swap(o.elems_);
        std::swap(lo_, o.lo_);
        std::swap(hi_, o.hi_);
        std::swap(far_, o.far_);
        std::swap(points_, o.points_);
        std::swap(known_, o.known_);
        std::swap(hasPoint_, o.hasPoint_);
        std::swap(cur_, o.cur_);
        std::swap(start_, o.start_);
    }

    const std::vector<Elem>& elements() const { return elems_; }
    bool empty() const { return elems_.empty(); }
    bool hasPoint() const { return hasPoint_; }
    QPointF current() const { return cur_; }
    void reserve(size_t n) { elems_.reserve(n); }
    // Kept as the path is built: no pass over it when it is drawn. The path not empty.
    Extent extent() const {
        if (!known_) recount();
        return {lo_[0], lo_[1], hi_[0], hi_[1], far_ != 0};
    }
    size_t pointCount() const {
        if (!known_) recount();
        return points_;
    }

    void clear();
    // A moveto right after another replaces it.
    void moveTo(QPointF p);
    // Each answers false, doing nothing, when there is no current point.
    bool lineTo(QPointF p);
    bool curveTo(QPointF p1, QPointF p2, QPointF p3);
    // Runs of segments given in user space, each point taken to the device by m in the
    // numbers the painter's lineto and curveto use. linesTo: count lines to the points
    // stride floats apart. curvesTo: count segments six floats apart, a curve by its two
    // controls to its end, or a line to its end (the last two floats) where ops[k] is not
    // curveOp (no ops: all curves). Nothing when there is no current point.
    void linesTo(const Matrix& m, const float* xy, int count, int stride);
    void curvesTo(const Matrix& m, const float* xy, int count, const std::uint8_t* ops, std::uint8_t curveOp);
    void closePath();
    // Curves become line segments whose distance from the curve stays within the flatness.
    void flatten(double flatness);
    // The path in the user space of the matrix (pathforall).
    std::vector<OutlineElement> inUserSpace(const Matrix& ctm) const;

private:
    // A new last element of the op, its points zero.
    Elem& add(OutlineElement::Op op);
    void startAgainAfterClose();
    // A box and its far flag take in a point.
    static void widen(double* lo, double* hi, int& far, QPointF p) {
#if defined(__SSE2__)
        const __m128d v = _mm_set_pd(p.y(), p.x());
        const __m128d size = _mm_and_pd(v, _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff)));
        // A lane no number leaves the box as it is, and is far.
        _mm_storeu_pd(lo, _mm_min_pd(v, _mm_loadu_pd(lo)));
        _mm_storeu_pd(hi, _mm_max_pd(v, _mm_loadu_pd(hi)));
        far |= _mm_movemask_pd(_mm_cmpnlt_pd(size, _mm_set1_pd(1e9)));
#else
        const double x = p.x(), y = p.y();
        far |= !(std::fabs(x) < 1e9) || !(std::fabs(y) < 1e9);
        lo[0] = std::min(lo[0], x);
        hi[0] = std::max(hi[0], x);
        lo[1] = std::min(lo[1], y);
        hi[1] = std::max(hi[1], y);
#endif
    }
    // The extent takes in a point (the count is the caller's).
    void note(QPointF p) const { widen(lo_, hi_, far_, p); }
    // Room for count more elements after the last, whose place is returned (zeroed).
    Elem* grow(int count);
    void resetExtent() const {
        lo_[0] = lo_[1] = HUGE_VAL;
        hi_[0] = hi_[1] = -HUGE_VAL;
        far_ = 0;
    }
    void recount() const;

    std::vector<Elem> elems_;
    // Of the points in elems_ (low and high corners, x then y), unless !known_ (a point
    // was replaced, or the path flattened).
    mutable double lo_[2] = {HUGE_VAL, HUGE_VAL}, hi_[2] = {-HUGE_VAL, -HUGE_VAL};
    mutable int far_ = 0;
    mutable size_t points_ = 0;
    mutable bool known_ = true;
    bool hasPoint_ = false;
    QPointF cur_, start_;
};

// Building a path is done on every point a graphic draws: inline, not a call each.
inline DevicePath::Elem& DevicePath::add(OutlineElement::Op op) {
    // Written in place: an element built aside and copied in is read back, in wider words
    // than it was written in, before those writes are done.
    Elem& e = elems_.emplace_back();
    e.op = op;
    return e;
}

inline void DevicePath::startAgainAfterClose() {
    if (!elems_.empty() && elems_.back().op == OutlineElement::ClosePath) {
        add(OutlineElement::MoveTo).p[0] = cur_;
        note(cur_);
        ++points_;
    }
}

inline bool DevicePath::lineTo(QPointF p) {
    if (!hasPoint_) return false;
    startAgainAfterClose();
    add(OutlineElement::LineTo).p[0] = p;
    note(p);
    ++points_;
    cur_ = p;
    return true;
}

inline bool DevicePath::curveTo(QPointF p1, QPointF p2, QPointF p3) {
    if (!hasPoint_) return false;
    startAgainAfterClose();
    Elem& e = add(OutlineElement::CurveTo);
    e.p[0] = p1;
    e.p[1] = p2;
    e.p[2] = p3;
    note(p1);
    note(p2);
    note(p3);
    points_ += 3;
    cur_ = p3;
    return true;
}

// Points along the cubic from p0 by the controls p1, p2 to p3 (p0 left out), as many as
// keep the chord within the tolerance, at most kMaxCurveSegments.
constexpr int kMaxCurveSegments = 256;
void flattenCurve(QPointF p0, QPointF p1, QPointF p2, QPointF p3, double tolerance,
                  const std::function<void(QPointF)>& point);

// The number of segments flattenCurve splits the cubic into. Inline: the stroker asks it
// of every curve.
inline int curveSegments(QPointF p0, QPointF p1, QPointF p2, QPointF p3, double tolerance) {
    // The chord error of n segments is at most |B''| / (8 n^2).
    const QPointF a1 = p0 - 2 * p1 + p2, a2 = p1 - 2 * p2 + p3;
    const double dd = 6 * std::sqrt(std::max(QPointF::dotProduct(a1, a1), QPointF::dotProduct(a2, a2)));
    const double want = std::ceil(std::sqrt(dd / (8 * std::max(tolerance, 1e-3))));
    return want >= 1 ? int(std::min(want, double(kMaxCurveSegments))) : 1;
}

}  // namespace kit
