// The current path in device space as it is built, with its current point and the start
// of its subpath. The painter and the PostScript writer keep theirs in one, so the current
// point, flattenpath and the path readback answer alike on screen and in print.
#pragma once

#include <QPointF>
#include <algorithm>
#include <cmath>
#include <functional>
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
    // The box of every point of the path, curve controls included, from its first point
    // on; and whether any point lies 1e9 or more from the origin or is no number.
    struct Extent {
        double lx = 0, ly = 0, hx = 0, hy = 0;
        bool far = false;
    };

    const std::vector<Elem>& elements() const { return elems_; }
    bool empty() const { return elems_.empty(); }
    bool hasPoint() const { return hasPoint_; }
    QPointF current() const { return cur_; }
    void reserve(size_t n) { elems_.reserve(n); }
    // Kept as the path is built: no pass over it when it is drawn.
    const Extent& extent() const {
        if (!known_) recount();
        return extent_;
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
    void closePath();
    // Curves become line segments whose distance from the curve stays within the flatness.
    void flatten(double flatness);
    // The path in the user space of the matrix (pathforall).
    std::vector<OutlineElement> inUserSpace(const Matrix& ctm) const;

private:
    // A new last element of the op, its points zero.
    Elem& add(OutlineElement::Op op);
    void startAgainAfterClose();
    // The extent and count take in a point just added.
    void note(QPointF p) {
        const double x = p.x(), y = p.y();
        if (points_++ == 0) {
            extent_ = {x, y, x, y, false};
        }
        extent_.far |= !(std::fabs(x) < 1e9) || !(std::fabs(y) < 1e9);
        extent_.lx = std::min(extent_.lx, x);
        extent_.hx = std::max(extent_.hx, x);
        extent_.ly = std::min(extent_.ly, y);
        extent_.hy = std::max(extent_.hy, y);
    }
    void recount() const;

    std::vector<Elem> elems_;
    // Of the points in elems_, unless !known_ (a point was replaced, or the path flattened).
    mutable Extent extent_;
    mutable size_t points_ = 0;
    mutable bool known_ = true;
    bool hasPoint_ = false;
    QPointF cur_, start_;
};

// Points along the cubic from p0 by the controls p1, p2 to p3 (p0 left out), as many as
// keep the chord within the tolerance, at most kMaxCurveSegments.
constexpr int kMaxCurveSegments = 256;
void flattenCurve(QPointF p0, QPointF p1, QPointF p2, QPointF p3, double tolerance,
                  const std::function<void(QPointF)>& point);

// The number of segments flattenCurve splits the cubic into.
int curveSegments(QPointF p0, QPointF p1, QPointF p2, QPointF p3, double tolerance);

}  // namespace kit
