/*
 * Builds a path of device-space points and keeps its bounding box, far flag and point count in
 * step with the elements, so that drawing needs no extra pass. Segments come one at a time or in
 * runs that transform user-space points on the way in, and they need a current point, which moveTo
 * sets. Edits that cannot update the totals cheaply mark them unknown, and the next query recounts
 * them. The finished path can be flattened to lines or read back in the user space of a matrix.
 */
#include "platform/graphics/DevicePath.h"

#include <algorithm>
#include <cmath>

namespace kit {

void flattenCurve(QPointF p0, QPointF p1, QPointF p2, QPointF p3, double tolerance,
                  const std::function<void(QPointF)>& point) {
    const int n = curveSegments(p0, p1, p2, p3, tolerance);
    // Starting at 1 leaves out p0, which the caller already has; at i = n, t is exactly 1 and the
    // other weights are 0, so a finite curve ends on p3 without rounding drift.
    for (int i = 1; i <= n; ++i) {
        double t = double(i) / n, u = 1 - t;
        double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        point(a * p0 + b * p1 + c * p2 + d * p3);
    }
}

void DevicePath::clear() {
    elems_.clear();
    hasPoint_ = false;
    resetExtent();
    points_ = 0;
    known_ = true;
}

// Const because extent() and pointCount() call it on demand; it writes only the mutable totals.
void DevicePath::recount() const {
    resetExtent();
    points_ = 0;
    known_ = true;
    for (const Elem& e : elems_)
        for (int i = 0, n = e.op == OutlineElement::CurveTo ? 3 : e.op == OutlineElement::ClosePath ? 0 : 1; i < n; ++i) {
            note(e.p[i]);
            ++points_;
        }
}

void DevicePath::moveTo(QPointF p) {
    if (!elems_.empty() && elems_.back().op == OutlineElement::MoveTo) {
        elems_.back().p[0] = p;
        // The point replaced may have widened the extent.
        if (elems_.size() == 1) {
            resetExtent();
            note(p);
        } else {
            // A box cannot be shrunk by taking a point out, so it is left to recount. Points noted
            // before then do no harm, as recount starts from an empty box.
            known_ = false;
        }
    } else {
        add(OutlineElement::MoveTo).p[0] = p;
        note(p);
        ++points_;
    }
    cur_ = start_ = p;
    hasPoint_ = true;
}

// The pointer is into the vector's storage, so it holds only until elements are next added.
DevicePath::Elem* DevicePath::grow(int count) {
    const std::size_t at = elems_.size();
    elems_.resize(at + std::size_t(count));
    return elems_.data() + at;
}

namespace {

// A user-space point taken to the device, in the numbers of PainterContext's transform.
inline QPointF toDevice(const Matrix& m, const float* p) {
    const float x = p[0], y = p[1];
    return QPointF(m.a * x + m.c * y + m.tx, m.b * x + m.d * y + m.ty);
}

}  // namespace

void DevicePath::linesTo(const Matrix& m, const float* xy, int count, int stride) {
    if (!hasPoint_ || count <= 0) return;
    // Must come before grow, since it may add a MoveTo and move the storage, and before the box is
    // copied to locals, since it notes that point in the members.
    startAgainAfterClose();
    Elem* e = grow(count);
    // The box is widened in registers, written back once.
    double lo[2] = {lo_[0], lo_[1]}, hi[2] = {hi_[0], hi_[1]};
    int far = far_;
    for (int k = 0; k < count; ++k, xy += stride) {
        const QPointF p = toDevice(m, xy);
        e[k].op = OutlineElement::LineTo;
        e[k].p[0] = p;
        widen(lo, hi, far, p);
    }
    lo_[0] = lo[0];
    lo_[1] = lo[1];
    hi_[0] = hi[0];
    hi_[1] = hi[1];
    far_ = far;
    points_ += std::size_t(count);
    cur_ = e[count - 1].p[0];
}

void DevicePath::curvesTo(const Matrix& m, const float* xy, int count, const std::uint8_t* ops, std::uint8_t curveOp) {
    if (!hasPoint_ || count <= 0) return;
    startAgainAfterClose();
    Elem* e = grow(count);
    double lo[2] = {lo_[0], lo_[1]}, hi[2] = {hi_[0], hi_[1]};
    int far = far_;
    std::size_t points = 0;
    // Lines and curves come in no order: each segment is worked as a curve, a line keeping
    // only its end, with no branch between them.
#if defined(__SSE2__)
    // Both lanes as toDevice works them, x in the low lane.
    const __m128d ma = _mm_set_pd(m.b, m.a), mc = _mm_set_pd(m.d, m.c), mt = _mm_set_pd(m.ty, m.tx);
    auto dev = [&](const float* p) {
        const __m128d x = _mm_set1_pd(double(p[0])), y = _mm_set1_pd(double(p[1]));
        return _mm_add_pd(_mm_add_pd(_mm_mul_pd(ma, x), _mm_mul_pd(mc, y)), mt);
    };
    const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff)), reach = _mm_set1_pd(1e9);
    __m128d vlo = _mm_loadu_pd(lo), vhi = _mm_loadu_pd(hi);
    auto widenBy = [&](__m128d v) {
        // The order of operands matters: when a lane is not a number these instructions return the
        // second one, which keeps the box so far.
        vlo = _mm_min_pd(v, vlo);
        vhi = _mm_max_pd(v, vhi);
        far |= _mm_movemask_pd(_mm_cmpnlt_pd(_mm_and_pd(v, magnitude), reach));
    };
    // The op is computed below as LineTo plus 0 or 1, which needs the two values to be neighbours.
    static_assert(int(OutlineElement::CurveTo) == int(OutlineElement::LineTo) + 1);
    for (int k = 0; k < count; ++k, xy += 6) {
        const int curve = !ops || ops[k] == curveOp;
        // Negating 1 sets every bit and negating 0 sets none, so keep selects whole lanes: the
        // controls for a curve, the end point for a line.
        const __m128d keep = _mm_castsi128_pd(_mm_set1_epi64x(-std::int64_t(curve)));
        // The six floats are read for a line as well, so its first four must be readable even
        // though their values are dropped.
        const __m128d p1 = dev(xy), p2 = dev(xy + 2), p3 = dev(xy + 4);
        const __m128d first = _mm_or_pd(_mm_and_pd(keep, p1), _mm_andnot_pd(keep, p3));
        Elem& el = e[k];
        el.op = OutlineElement::Op(int(OutlineElement::LineTo) + curve);
        _mm_storeu_pd(reinterpret_cast<double*>(&el.p[0]), first);
        _mm_storeu_pd(reinterpret_cast<double*>(&el.p[1]), _mm_and_pd(keep, p2));
        _mm_storeu_pd(reinterpret_cast<double*>(&el.p[2]), _mm_and_pd(keep, p3));
        widenBy(first);
        // A line widens the box by its end point three times, which changes nothing, and its
        // unused controls never reach the box.
        widenBy(_mm_or_pd(_mm_and_pd(keep, p2), _mm_andnot_pd(keep, p3)));
        widenBy(p3);
        points += std::size_t(1 + 2 * curve);
    }
    _mm_storeu_pd(lo, vlo);
    _mm_storeu_pd(hi, vhi);
#else
    for (int k = 0; k < count; ++k, xy += 6) {
        const bool curve = !ops || ops[k] == curveOp;
        const QPointF p1 = toDevice(m, xy), p2 = toDevice(m, xy + 2), p3 = toDevice(m, xy + 4);
        Elem& el = e[k];
        el.op = curve ? OutlineElement::CurveTo : OutlineElement::LineTo;
        el.p[0] = curve ? p1 : p3;
        el.p[1] = curve ? p2 : QPointF();
        el.p[2] = curve ? p3 : QPointF();
        widen(lo, hi, far, el.p[0]);
        widen(lo, hi, far, curve ? p2 : p3);
        widen(lo, hi, far, p3);
        points += curve ? 3 : 1;
    }
#endif
    lo_[0] = lo[0];
    lo_[1] = lo[1];
    hi_[0] = hi[0];
    hi_[1] = hi[1];
    far_ = far;
    points_ += points;
    const Elem& last = e[count - 1];
    cur_ = last.p[last.op == OutlineElement::CurveTo ? 2 : 0];
}

void DevicePath::closePath() {
    // A second close in a row is ignored. The current point survives a close, so a segment added
    // next begins a new subpath at start_.
    if (!hasPoint_ || elems_.empty() || elems_.back().op == OutlineElement::ClosePath) return;
    add(OutlineElement::ClosePath);
    cur_ = start_;
}

void DevicePath::flatten(double flatness) {
    std::vector<Elem> out;
    out.reserve(elems_.size() * 4);
    QPointF last;
    // A flatness of 0 is worked as 0.2. At that tolerance a curve with controls (0,0), (0,100),
    // (100,100), (100,0) becomes 24 segments; at 1 it becomes 11.
    const double tolerance = std::clamp(flatness, 0.2, 100.0);
    for (const Elem& e : elems_) {
        if (e.op != OutlineElement::CurveTo) {
            out.push_back(e);
            // A close may leave last alone, because the element after a close is a MoveTo, which
            // sets it before a curve can use it.
            if (e.op != OutlineElement::ClosePath) last = e.p[0];
            continue;
        }
        flattenCurve(last, e.p[0], e.p[1], e.p[2], tolerance,
                     [&](QPointF p) { out.push_back({OutlineElement::LineTo, {p}}); });
        last = e.p[2];
    }
    elems_.swap(out);
    // The dropped controls may have widened the box, and the number of points has changed. The
    // current point stays, as each curve still ends where it did.
    known_ = false;
}

std::vector<OutlineElement> DevicePath::inUserSpace(const Matrix& ctm) const {
    std::vector<OutlineElement> out;
    out.reserve(elems_.size());
    Matrix inv = ctm.inverted();
    for (const Elem& e : elems_) {
        OutlineElement pe{e.op, {}};
        int n = e.op == OutlineElement::CurveTo ? 3 : e.op == OutlineElement::ClosePath ? 0 : 1;
        for (int i = 0; i < n; ++i) {
            double x, y;
            inv.transform(e.p[i].x(), e.p[i].y(), &x, &y);
            pe.pts[i] = {float(x), float(y)};
        }
        out.push_back(pe);
    }
    return out;
}

}  // namespace kit
