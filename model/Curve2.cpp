/*
 * Implements a connector that bends through one corner of its bounds. The slope of the diagonal
 * and the up flag together pick that corner, and drawElbow and elbowArrowAngle must agree on the
 * choice. Dragging a knob across the opposite side renames the knob and may flip up_.
 */
#include "model/Curve2.h"

#include <algorithm>

#include "platform/graphics/Wraps.h"

namespace pellum {

KIT_DEFINE_ARCHIVABLE_CLASS(Curve2, Line, 0)

void Curve2::setRadius(const float* percentage) {
    if (!percentage) return;
    const float m = std::min(bounds_.size.width, bounds_.size.height);
    if (m == 0) return;
    radius_ = m * *percentage / 100;
}

int Curve2::moveCornerToConstrain(int code, kit::Point p, bool constrain) {
    (void)constrain;
    int k = code;
    float x = bounds_.origin.x, y = bounds_.origin.y, w = bounds_.size.width, h = bounds_.size.height;
    // Bits 12 of the knob code both set mean the right edge follows p; bit 4 clear means the left
    // edge does. Bits 3 and 1 do the same for height. With x 10 and p.x 4 the right edge has
    // crossed over: w is -6, the bits are cleared, and x 4, w 6 result.
    if ((k & 12) == 12) {
        w = p.x - x;
        if (w <= 0) {
            k &= ~12;
            x += w;
            w = -w;
        }
    } else if ((k & 4) == 0) {
        w += x - p.x;
        x = p.x;
        if (w <= 0) {
            k |= 12;
            x += w;
            w = -w;
        }
    }
    if ((k & 3) == 3) {
        h = p.y - y;
        if (h <= 0) {
            // Crossing vertically reverses the slope, and the up cases in drawElbow are mirrored
            // between slopes. Flipping up_ keeps the bend leaving the fixed end in the same
            // direction; a sideways crossing needs no flip.
            up_ = !up_;
            k &= ~3;
            y += h;
            h = -h;
        }
    } else if ((k & 1) == 0) {
        h += y - p.y;
        y = p.y;
        if (h <= 0) {
            up_ = !up_;
            k |= 3;
            y += h;
            h = -h;
        }
    }
    if (k != KnobLowerLeft) {
        k &= 15;
        if (k == 0) k = KnobLowerLeft;
    }
    bounds_ = {x, y, w, h};
    recalcOuterBounds();
    cornerMovedFromTo(code, k);
    return k;
}

void Curve2::drawElbow(const kit::Rect& b, bool downhill, bool up) {
    const float x = b.origin.x, y = b.origin.y, w = b.size.width, h = b.size.height;
    kit::Point from, to, control;
    if (!downhill) {
        from = {x, y};
        to = {x + w, y + h};
        control = up ? kit::Point{x + w, y} : kit::Point{x, y + h};
    } else {
        from = {x, y + h};
        to = {x + w, y};
        control = up ? kit::Point{x, y} : kit::Point{x + w, y + h};
    }
    kit::PSCurve(from.x, from.y, control.x, control.y, control.x, control.y, to.x, to.y);
}

float Curve2::elbowArrowAngle(int knob, bool downhill, bool up) {
    // Angles point outward, away from the curve: with up set, the curve leaves the lower left knob
    // to the right, so its arrow points to 180.
    if (!downhill) {
        if (knob == KnobLowerLeft) return up ? 180 : -90;
        if (knob == KnobUpperRight) return up ? 90 : 0;
    } else {
        if (knob == KnobUpperLeft) return up ? 90 : 180;
        if (knob == KnobLowerRight) return up ? 0 : -90;
    }
    return 0;
}

bool Curve2::hitInBounds(const Graphic& g, kit::Point p) {
    if (!g.isActive() || g.isLocked() || !g.isVisible()) return false;
    return kit::mouseInRect(p, g.bounds(), false);
}

void Curve2::encodeWithCoder(kit::Archiver& coder) const {
    Line::encodeWithCoder(coder);
    // initWithCoder must read the same types in the same order, after the data of Line.
    coder.encode("cf", up_, radius_);
}

void Curve2::initWithCoder(kit::Unarchiver& coder) {
    Line::initWithCoder(coder);
    coder.decode("cf", &up_, &radius_);
}

}  // namespace pellum
