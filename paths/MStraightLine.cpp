// MStraightLine: the horizontal or vertical line, its two knobs, heads and end drags.
#include "paths/MStraightLine.h"

#include <cmath>

#include "platform/foundation/Localized.h"
#include "platform/graphics/PSContext.h"
#include "platform/graphics/Wraps.h"

namespace pellum {

// Keeps an unrotated line on one axis by holding the shorter side of bounds_ at 1 and reading the
// direction from the longer one; equal sides count as vertical. startCorner_ tells which end the
// line was begun from, and so which end gets which arrow head. Most methods hand over to MLine
// once the line is rotated.
KIT_DEFINE_ARCHIVABLE_CLASS(MStraightLine, MLine, 420)

void MStraightLine::initialize() { classObject().setVersion(420); }

MStraightLine::MStraightLine() { initialize(); }

std::string MStraightLine::title() const {
    return rotated() ? MLine::title() : kit::localized("tamberLib", "Straight Line");
}

void MStraightLine::changeOverSample(bool flag) {
    // A thin plain line gains nothing from smoothing.
    if (flag && !useNeon() && outWidth_ < 2.0f) return;
    MLine::changeOverSample(flag);
}

std::uint32_t MStraightLine::cornerMask() const {
    if (rotated()) return MLine::cornerMask();
    // Only the two ends can be grabbed: lower left is the origin, upper right the far end.
    return (1u << KnobUpperRight) | (1u << KnobLowerLeft);
}

void MStraightLine::drawHandles() {
    if (rotated()) {
        MLine::drawHandles();
        return;
    }
    kit::PSContext* ctx = kit::PSContext::current();
    if (!ctx) return;
    const float z = currentZoom();
    // Knob sizes are divided by the zoom and rounded up to whole units; o shifts each knob so that
    // it is centred on its end.
    const float kw = std::ceil(KNOB_WIDTH / z), kh = std::ceil(KNOB_HEIGHT / z), o = std::ceil((kw - 1) / 2);
    const float x = bounds_.origin.x, y = bounds_.origin.y;
    ctx->gsave();
    ctx->setColor(handleColor());
    ctx->setlinewidth(0);
    ctx->rectstroke(x - o, y - o, kw, kh);
    if (vertical()) ctx->rectstroke(x - o, y - o + bounds_.size.height, kw, kh);
    else ctx->rectstroke(x - o + bounds_.size.width, y - o, kw, kh);
    ctx->grestore();
}

void MStraightLine::drawArrow() {
    if (rotated()) {
        MLine::drawArrow();
        return;
    }
    if (!longEnoughForHeads()) return;
    const int a = lineArrow();
    // Arrow value 1 leaves out the head at the finishing end and 2 the one at the starting end;
    // other values give both. With value 1 and a start at lower left, far is false and origin is
    // true, so one head is drawn at (0, 0).
    const bool far = (a != 1 && startCorner_ == KnobLowerLeft) || (a != 2 && startCorner_ == KnobUpperRight);
    const bool origin = (a != 1 && startCorner_ == KnobUpperRight) || (a != 2 && startCorner_ == KnobLowerLeft);
    if (vertical()) {
        if (far) headAt(0, bounds_.size.height, 90);
        if (origin) headAt(0, 0, -90);
    } else {
        if (far) headAt(bounds_.size.width, 0, 0);
        if (origin) headAt(0, 0, 180);
    }
}

void MStraightLine::drawLine() {
    if (rotated()) {
        MLine::drawLine();
        return;
    }
    if (vertical()) kit::PSLine(0, 0, 0, bounds_.size.height);
    else kit::PSLine(0, 0, bounds_.size.width, 0);
}

void MStraightLine::drawPath() {
    if (rotated()) {
        MLine::drawPath();
        return;
    }
    if (vertical()) kit::TBmoveline(0, 0, 0, bounds_.size.height);
    else kit::TBmoveline(0, 0, bounds_.size.width, 0);
}

void MStraightLine::drawReduced() {
    if (rotated()) {
        MLine::drawReduced();
        return;
    }
    const kit::Point o = bounds_.origin;
    if (bounds_.size.width > bounds_.size.height) kit::PSLine(o.x, o.y, bounds_.size.width, 0);
    else kit::PSLine(o.x, o.y, 0, bounds_.size.height);
}

// The return value is the knob now under the mouse, which can differ from code once the ends have
// crossed. Any code other than KnobUpperRight is treated as the lower left end.
int MStraightLine::moveCornerToConstrain(int code, kit::Point p, bool constrain) {
    if (rotated()) return MLine::moveCornerToConstrain(code, p, constrain);
    float x = bounds_.origin.x, y = bounds_.origin.y, w = bounds_.size.width, h = bounds_.size.height;
    const bool farEnd = code == KnobUpperRight;
    const float dx = std::round(std::fabs(farEnd ? p.x - x : x + w - p.x));
    const float dy = std::round(std::fabs(farEnd ? p.y - y : y + h - p.y));
    const int flipped = farEnd ? KnobLowerLeft : KnobUpperRight;
    int answer = code;
    auto flip = [&](float& origin, float& size) {
        // A negative size means the dragged end has passed the other one. With x 10 and w 50,
        // dragging the far end to 4 gives w -6; this makes it x 4 and w 6, answers KnobLowerLeft
        // and swaps startCorner_ so the heads stay with their ends.
        if (size >= 0) return;
        answer = flipped;
        startCorner_ = startCorner_ == KnobLowerLeft ? KnobUpperRight : KnobLowerLeft;
        origin += size;
        size = -size;
    };
    // The larger distance picks the axis, and a tie goes to vertical. Moving the lower left end
    // shifts the origin and adjusts the size by the same amount, so the opposite end keeps its
    // coordinate along that axis.
    if (dy < dx) {
        if (farEnd) w = p.x - x;
        else {
            w = w + x - p.x;
            x = p.x;
        }
        h = 1;
        flip(x, w);
    } else {
        if (farEnd) h = p.y - y;
        else {
            h = h + y - p.y;
            y = p.y;
        }
        w = 1;
        flip(y, h);
    }
    bounds_ = {x, y, w, h};
    return answer;
}

void MStraightLine::constrainCornerToAspectRatio(int code, float ratio) {
    // An unrotated line is always 1 thick, so an aspect ratio has nothing to act on.
    if (rotated()) MLine::constrainCornerToAspectRatio(code, ratio);
}

void MStraightLine::sizeTo(kit::Size s) {
    if (rotated()) {
        MLine::sizeTo(s);
        return;
    }
    auto whole = [](float v) { return extraPrecise() ? v : std::floor(v); };
    // The shorter side is replaced by 1: a size of 80.6 by 12 becomes 80 by 1, or 80.6 by 1 with
    // extraPrecise.
    if (s.width <= s.height) bounds_.size = {1, whole(s.height)};
    else bounds_.size = {whole(s.width), 1};
}

}  // namespace pellum
