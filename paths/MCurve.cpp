// MCurve: the curve table, its arrow directions, corner moves that turn the bend, and
// its archive.
#include "paths/MCurve.h"

#include <algorithm>
#include <cmath>

#include "model/Curve2.h"
#include "platform/foundation/Localized.h"
#include "platform/graphics/Wraps.h"

namespace pellum {

// Draws one curved stroke between opposite corners of the bounds. The bend in up_ and the falling
// diagonal combine into a number from 0 to 3, which picks both the control points in drawLine and
// the arrow angles, so those two tables must change together. Corner drags go through the
// inherited corner arithmetic and then update bend, diagonal and start corner.
KIT_DEFINE_ARCHIVABLE_CLASS(MCurve, MLine, 420)

void MCurve::initialize() { classObject().setVersion(420); }

MCurve::MCurve() { initialize(); }

const kit::Class& MCurve::plainGraphic() const { return Curve2::classObject(); }

std::string MCurve::title() const { return kit::localized("tamberLib", "Curve"); }

int MCurve::startStrokeClockwise() const { return (up_ ? 2 : 0) | (isDownhill() ? 1 : 0); }

// A box 40 by 20 with 50 percent gives a radius of 10. A box with a zero side keeps the radius it
// had.
void MCurve::setRadius(const float* percent) {
    if (!percent) return;
    const float m = std::min(bounds_.size.width, bounds_.size.height);
    if (m != 0) radius_ = m * *percent / 100;
}

// Goes straight to Graphic's rule for boxes, passing over the line rule that MLine puts in its
// place.
void MCurve::constrainCornerToAspectRatio(int code, float ratio) { Graphic::constrainCornerToAspectRatio(code, ratio); }

// A corner has both low bits set when it lies on the top edge. Dragging 15 below the bottom edge
// returns 12, so the test differs and the bend flips; a purely sideways crossing, 15 to 3, leaves
// it alone.
int MCurve::moveCornerToConstrain(int code, kit::Point p, bool constrain) {
    const int r = reallyMoveCornerToConstrain(code, p, constrain);
    // The bend turns over with the height.
    if (((code & 3) == 3) != ((r & 3) == 3)) up_ = !up_;
    bool down = isDownhill();
    Line::cornerMoved(code, r, &down, &startCorner_);
    setDownhill(down);
    return r;
}

float MCurve::arrowAngle(int knob) const {
    // The tangent at each end, by bend and diagonal: codes 3, 12, 15, 16.
    static constexpr float kAngles[4][4] = {{0, 0, 0, -90}, {180, -90, 0, 0}, {0, 0, 90, 180}, {90, 0, 0, 0}};
    // Row 0 leaves the lower-left corner straight up, so a head there points back down at -90, and
    // it reaches the upper-right corner level, at 0.
    const int row = startStrokeClockwise();
    switch (knob) {
    case KnobUpperLeft: return kAngles[row][0];
    case KnobLowerRight: return kAngles[row][1];
    case KnobUpperRight: return kAngles[row][2];
    case KnobLowerLeft: return kAngles[row][3];
    default: return 0;
    }
}

// The second control point coincides with the end, so the first one alone shapes the bend.
void MCurve::drawLine() {
    const float w = bounds_.size.width, h = bounds_.size.height;
    switch (startStrokeClockwise()) {
    case 0: kit::PSCurvePath(0, 0, 0, h, w, h, w, h); break;
    case 1: kit::PSCurvePath(0, h, w, h, w, 0, w, 0); break;
    case 2: kit::PSCurvePath(0, 0, w, 0, w, h, w, h); break;
    default: kit::PSCurvePath(0, h, 0, 0, w, 0, w, 0); break;
    }
    if (closePath()) kit::TBclosepath();
}

// Here drawLine only builds a path, so the stroke has to follow it.
void MCurve::drawReduced() {
    doTransforms(0);
    drawLine();
    kit::PSstroke();
}

// Anywhere in the bounds counts as a hit, not just places near the stroke.
bool MCurve::hit(kit::Point p) const {
    return isActive() && !isLocked() && isVisible() && kit::mouseInRect(p, bounds_, false);
}

void MCurve::drawPathAndFill() {
    drawLine();
    kit::TBfill();
}

void MCurve::drawPathAndStroke() {
    drawLine();
    kit::TBstroke();
    if (lineArrow() != 0) drawArrow();
}

void MCurve::drawPath() { drawLine(); }

void MCurve::encodeWithCoder(kit::Archiver& coder) const {
    MLine::encodeWithCoder(coder);
    coder.encode("cf", std::int8_t(up_), radius_);
}

void MCurve::initWithCoder(kit::Unarchiver& coder) {
    MLine::initWithCoder(coder);
    std::int8_t up = 0;
    float radius = 0;
    coder.decode("cf", &up, &radius);
    // The check comes before the two assignments, so a bad radius leaves up_ and radius_
    // untouched.
    if (!std::isfinite(radius)) throw kit::ArchiveError("MCurve: the radius is not a number");
    up_ = up != 0;
    radius_ = radius;
}

}  // namespace pellum
