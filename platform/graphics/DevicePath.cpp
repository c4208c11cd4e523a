#include "platform/graphics/DevicePath.h"

#include <algorithm>
#include <cmath>

namespace kit {

int curveSegments(QPointF p0, QPointF p1, QPointF p2, QPointF p3, double tolerance) {
    // The chord error of n segments is at most |B''| / (8 n^2).
    QPointF a1 = p0 - 2 * p1 + p2, a2 = p1 - 2 * p2 + p3;
    double dd = 6 * std::sqrt(std::max(QPointF::dotProduct(a1, a1), QPointF::dotProduct(a2, a2)));
    double want = std::ceil(std::sqrt(dd / (8 * std::max(tolerance, 1e-3))));
    return want >= 1 ? int(std::min(want, double(kMaxCurveSegments))) : 1;
}

void flattenCurve(QPointF p0, QPointF p1, QPointF p2, QPointF p3, double tolerance,
                  const std::function<void(QPointF)>& point) {
    const int n = curveSegments(p0, p1, p2, p3, tolerance);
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

void DevicePath::closePath() {
    if (!hasPoint_ || elems_.empty() || elems_.back().op == OutlineElement::ClosePath) return;
    add(OutlineElement::ClosePath);
    cur_ = start_;
}

void DevicePath::flatten(double flatness) {
    std::vector<Elem> out;
    out.reserve(elems_.size() * 4);
    QPointF last;
    const double tolerance = std::clamp(flatness, 0.2, 100.0);
    for (const Elem& e : elems_) {
        if (e.op != OutlineElement::CurveTo) {
            out.push_back(e);
            if (e.op != OutlineElement::ClosePath) last = e.p[0];
            continue;
        }
        flattenCurve(last, e.p[0], e.p[1], e.p[2], tolerance,
                     [&](QPointF p) { out.push_back({OutlineElement::LineTo, {p}}); });
        last = e.p[2];
    }
    elems_.swap(out);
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
