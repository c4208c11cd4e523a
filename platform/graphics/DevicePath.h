// The current path in device space as it is built, with its current point and the start
// of its subpath. The painter and the PostScript writer keep theirs in one, so the current
// point, flattenpath and the path readback answer alike on screen and in print.
#pragma once

#include <QPointF>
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

    const std::vector<Elem>& elements() const { return elems_; }
    bool empty() const { return elems_.empty(); }
    bool hasPoint() const { return hasPoint_; }
    QPointF current() const { return cur_; }
    void reserve(size_t n) { elems_.reserve(n); }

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

    std::vector<Elem> elems_;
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
