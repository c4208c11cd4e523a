/*
 * Keeps a line level or upright by storing it as a box one unit thick. Dragging an end through
 * moveCornerToConstrain() or setting a size picks the longer direction and forces the other side
 * to 1. draw(), lineEnd() and arrowAngle() then read the direction back from the box.
 */
#include "model/StraightLine.h"

#include <cmath>

#include "platform/graphics/Wraps.h"

namespace pellum {

KIT_DEFINE_ARCHIVABLE_CLASS(StraightLine, Line, 0)

Graphic* StraightLine::init() {
    Line::init();
    startCorner_ = KnobLowerLeft;
    return this;
}

float StraightLine::arrowAngle(int knob) const {
    if (bounds_.size.width <= bounds_.size.height) {
        if (knob == KnobUpperLeft || knob == KnobUpperRight) return 90;
        if (knob == KnobLowerRight || knob == KnobLowerLeft) return -90;
    } else {
        if (knob == KnobUpperLeft || knob == KnobLowerLeft) return 180;
        if (knob == KnobLowerRight || knob == KnobUpperRight) return 0;
    }
    return 0;
}

bool StraightLine::lineEnd(const Line& line, int knob, kit::Point* at) {
    const kit::Rect& b = line.bounds();
    const bool vertical = b.size.width <= b.size.height;
    if (knob == KnobUpperRight) {
        *at = vertical ? kit::Point{b.origin.x, b.maxY()} : kit::Point{b.maxX(), b.origin.y};
        return true;
    }
    if (knob == KnobLowerLeft) {
        *at = b.origin;
        return true;
    }
    return false;
}

bool StraightLine::draw() {
    const float x = bounds_.origin.x, y = bounds_.origin.y, w = bounds_.size.width, h = bounds_.size.height;
    if (w < 1 && h < 1) return false;
    if (isVertical()) kit::PSLine(x, y, 0, h);
    else kit::PSLine(x, y, w, 0);
    if (lineArrow() != 0) drawArrows(&StraightLine::lineEnd);
    return true;
}

int StraightLine::moveCornerToConstrain(int code, kit::Point p, bool constrain) {
    (void)constrain;
    float x = bounds_.origin.x, y = bounds_.origin.y, w = bounds_.size.width, h = bounds_.size.height;
    int k = code;
    float dx, dy;
    // Distances are measured from the end that stays put: the origin when the upper right knob
    // moves, the opposite corner otherwise.
    if (k == KnobUpperRight) {
        dx = std::round(std::fabs(p.x - x));
        dy = std::round(std::fabs(p.y - y));
    } else {
        dx = std::round(std::fabs(x + w - p.x));
        dy = std::round(std::fabs(y + h - p.y));
    }
    // When the dragged end passes the fixed one, the two knobs trade names. startCorner_ trades
    // too, so the start stays at the same physical end.
    auto swapEnds = [&]() {
        k = k == KnobUpperRight ? KnobLowerLeft : KnobUpperRight;
        if (startCorner_ == KnobUpperRight) startCorner_ = KnobLowerLeft;
        else if (startCorner_ == KnobLowerLeft) startCorner_ = KnobUpperRight;
    };
    if (dx <= dy) {
        if (k == KnobUpperRight) {
            h = p.y - y;
        } else {
            h += y - p.y;
            y = p.y;
        }
        if (h < 0) {
            swapEnds();
            y += h;
            h = -h;
        }
        w = 1;
    } else {
        if (k == KnobUpperRight) {
            w = p.x - x;
        } else {
            w += x - p.x;
            x = p.x;
        }
        // Dragging the upper right knob of {100, 50, 80, 1} to (60, 52) gives w -40; the box
        // becomes {60, 50, 40, 1} and the lower left knob is returned, so the caller must go on
        // with the returned code.
        if (w < 0) {
            swapEnds();
            x += w;
            w = -w;
        }
        h = 1;
    }
    bounds_ = {x, y, w, h};
    recalcOuterBounds();
    return k;
}

void StraightLine::sizeTo(kit::Size s) {
    if (s.width <= s.height) bounds_.size = {1, std::floor(s.height)};
    else bounds_.size = {std::floor(s.width), 1};
    recalcOuterBounds();
}

}  // namespace pellum
