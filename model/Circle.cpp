/*
 * Draws an oval inscribed in bounds_ and tests whether a point falls on it. The frame and fill
 * flags and the rotation choose among six drawing wraps. hit leaves the state and rectangle tests
 * to outerhit, then measures the point against the ellipse itself.
 */
#include "model/Circle.h"

#include <algorithm>
#include <cmath>

#include "model/Rectangle.h"
#include "platform/graphics/Wraps.h"

namespace pellum {

KIT_DEFINE_ARCHIVABLE_CLASS(Circle, Graphic, 0)

bool Circle::draw() {
    const float x = bounds_.origin.x, y = bounds_.origin.y, w = bounds_.size.width, h = bounds_.size.height;
    if (w < 1 || h < 1) return false;
    const bool turned = rotation_ != 0;
    if (!isFilled()) {
        turned ? kit::PSrFramedOval(rotation_, x, y, w, h) : kit::PSFramedOval(x, y, w, h);
    } else if (!isFramed()) {
        turned ? kit::PSrFilledOval(rotation_, x, y, w, h) : kit::PSFilledOval(x, y, w, h);
    } else {
        const float g = outlineGrayOf(borderColor_.get());
        turned ? kit::PSrOval(g, rotation_, x, y, w, h) : kit::PSOval2(g, x, y, w, h);
    }
    return true;
}

bool Circle::outerhit(const kit::Point* p) const {
    if (!p || !isActive() || isLocked() || !isVisible()) return false;
    if (kit::mouseInRect(*p, bounds_, false)) return true;
    return rotation_ != 0 && kit::mouseInRect(*p, outerBounds_, false);
}

bool Circle::hit(kit::Point p) const {
    if (!outerhit(&p)) return false;
    const float w = bounds_.size.width, h = bounds_.size.height;
    const float m = std::min(w, h);
    // With w 200 and h 100, m is 100: dx is halved, dy is kept, and their combined length is
    // compared with 50. A side of zero has to leave here, as it would divide by zero below.
    if (!(m > 0)) return false;
    // The distances from the centre, scaled into a circle of diameter m.
    const float dx = std::fabs(bounds_.origin.x + w / 2 - p.x) / (w / m);
    const float dy = std::fabs(bounds_.origin.y + h / 2 - p.y) / (h / m);
    // Inside that circle; the centre lines and the centre itself are inside too.
    return dx * dx + dy * dy < (m / 2) * (m / 2);
}

}  // namespace pellum
