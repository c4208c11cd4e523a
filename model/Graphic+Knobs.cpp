// Graphic: selection knobs, their drawing and hit testing.
#include <cmath>

#include "model/AppServices.h"
#include "model/DefaultsAccess.h"
#include "model/Graphic.h"
#include "platform/graphics/PSContext.h"
#include "platform/graphics/Wraps.h"

namespace pellum {

namespace {

// The knobs in drawing and testing order, with where each sits on the rectangle
// (0 left or bottom, 1 middle, 2 right or top).
struct KnobPlace {
    // Draws the selection handles of a rectangle and finds which one a point falls on. Drawing
    // runs from the Graphic methods through drawKnobs or drawRotKnobs, which turn the zoom into a
    // knob size, to frameKnobs, which strokes the squares. Hit testing runs from knobHit, which
    // turns the point into the graphic's own frame, through checkIfKnobHit to knobOnFrame. Both
    // sides filter by the same corner mask, where bit n stands for knob code n. KNOB_WIDTH and
    // KNOB_HEIGHT are shared by all graphics.
    int code;
    int h, v;
};
constexpr KnobPlace kKnobs[] = {
    {KnobLowerLeft, 0, 0},  {KnobLeftMiddle, 0, 1},  {KnobUpperLeft, 0, 2},  {KnobTopMiddle, 1, 2},
    {KnobUpperRight, 2, 2}, {KnobRightMiddle, 2, 1}, {KnobLowerRight, 2, 0}, {KnobBottomMiddle, 1, 0},
};

// The bound on code keeps the shift inside 32 bits: KnobCreate is 32, and shifting a 32-bit value
// by 32 is undefined. KnobUpperRight, code 15, is offered when bit 0x8000 is set.
bool offered(std::uint32_t mask, int code) { return code < 32 && (mask & (1u << code)); }

void frameKnobs(const kit::Rect& r, std::uint32_t mask, float sw, float sh) {
    kit::PSContext* ctx = kit::PSContext::current();
    if (!ctx) return;
    // Half the knob, rounded up, moves the squares back over their corners: a size of 5 gives 2, a
    // size of 2 gives 1. A size of 1 would give 0, so it gets half a unit.
    float o = std::ceil((sw - 1) / 2);
    if (o == 0) o = 0.5f;
    float x = r.origin.x - o, y = r.origin.y - o;
    float w = r.size.width, h = r.size.height;
    ctx->setColor(Graphic::handleColor());
    ctx->setlinewidth(0);
    for (const KnobPlace& k : kKnobs) {
        if (!offered(mask, k.code)) continue;
        float kx = x + (k.h == 0 ? 0 : k.h == 1 ? w / 2 : w);
        float ky = y + (k.v == 0 ? 0 : k.v == 1 ? h / 2 : h);
        ctx->rectstroke(kx, ky, sw, sh);
    }
}

}  // namespace

void drawKnobs(const kit::Rect& r, std::uint32_t mask, float zoom) {
    // Written as a negation so that a zoom that is not a number falls back to 1 along with zero
    // and negative ones.
    if (!(zoom > 0)) zoom = 1;
    // The size is in page units, so dividing by the zoom keeps the knob about the same on screen:
    // 5 gives 3 at zoom 2 and 10 at zoom 0.5.
    float s = std::ceil(KNOB_HEIGHT / zoom);
    frameKnobs(r, mask, s, s);
    Graphic::drawXAt(r.midX(), r.midY());
}

void drawRotKnobs(const kit::Rect& r, std::uint32_t mask, float xscale, float yscale, float zoom) {
    if (!(zoom > 0)) zoom = 1;
    // A zero scale counts as 1 to avoid dividing by zero. The fabs below lets a negative scale
    // still give a positive size.
    float sx = xscale == 0 ? 1 : xscale, sy = yscale == 0 ? 1 : yscale;
    float w = std::ceil(KNOB_WIDTH / std::fabs(sx * zoom));
    float h = std::ceil(KNOB_HEIGHT / std::fabs(sy * zoom));
    frameKnobs(r, mask, w, h);
    Graphic::drawXAt(r.midX(), r.midY());
}

void Graphic::drawHandles() {
    float zoom = AppServices::shared().zoom();
    if (!rotated()) {
        drawKnobs(bounds_, cornerMask(), zoom);
    } else {
        // The frame is laid out around 0, 0, so this branch relies on a coordinate system whose
        // origin is already at the graphic's centre.
        float w = bounds_.size.width, h = bounds_.size.height;
        drawRotKnobs({-w / 2, -h / 2, w, h}, cornerMask(), 1, 1, zoom);
    }
}

void Graphic::drawNormalHandles() { drawKnobs(bounds_, cornerMask(), AppServices::shared().zoom()); }

void Graphic::drawOuterHandles() { drawKnobs(outerBounds_, cornerMask(), AppServices::shared().zoom()); }

void Graphic::drawRotationalRect(const kit::Rect& r) {
    kit::PSContext* ctx = kit::PSContext::current();
    if (!ctx) return;
    ctx->setColor(kit::Color::darkGray().get());
    ctx->setlinewidth(0);
    float w = r.size.width, h = r.size.height;
    drawRotKnobs({-w / 2, -h / 2, w, h}, cornerMask(), xscale_, yscale_, AppServices::shared().zoom());
}

void Graphic::drawXAt(float x, float y) {
    if (!TBGetDefaultBoolValue("DrawCenterMarks")) return;
    kit::PSContext* ctx = kit::PSContext::current();
    if (!ctx) return;
    // The save and restore keep the mark's colours and line width from leaking into whatever is
    // drawn next.
    ctx->gsave();
    ctx->setlinewidth(0);
    ctx->setColor(kit::Color::lightGray().get());
    ctx->newpath();
    ctx->moveto(x - 3, y - 3);
    ctx->lineto(x + 3, y + 3);
    ctx->moveto(x - 3, y + 3);
    ctx->lineto(x + 3, y - 3);
    ctx->stroke();
    ctx->setColor(kit::Color::white().get());
    ctx->newpath();
    ctx->arc(x, y, 6, 0, 360);
    ctx->stroke();
    ctx->grestore();
}

// Entry for points in view coordinates. checkIfKnobHit expects the unrotated frame, so calling it
// directly with a view point gives wrong answers for a turned graphic.
int Graphic::knobHit(kit::Point p) const {
    if (rotated()) p = convertPointFromView(p);
    return checkIfKnobHit(p);
}

// Answers a knob code, KnobInside (0) or KnobNone (-1), so callers must compare with KnobNone and
// not test for zero. An unselected graphic offers no knobs, and a point inside the frame counts
// only when the graphic is opaque.
int Graphic::checkIfKnobHit(kit::Point p) const {
    const std::uint32_t mask = cornerMask();
    // The point is in the graphic's unrotated frame, so it is tested against the
    // extension of that frame (for a rotated graphic the page-space extended bounds
    // would leave some of its knobs out of reach).
    const kit::Rect e = rotated() ? extendedRectOf(bounds_) : extendedBounds();
    if (!isActive() || isLocked() || !isVisible()) return KnobNone;
    auto inside = [this, p]() {
        return kit::mouseInRect(p, bounds_, false) && isOpaque() ? KnobInside : KnobNone;
    };
    if (!isSelected()) return inside();
    if (!kit::mouseInRect(p, e, false)) return KnobNone;

    // Knobs go before the interior, because their squares overlap the frame and would otherwise be
    // hidden by a filled graphic.
    const int knob = knobOnFrame(bounds_, p, mask);
    return knob != KnobNone ? knob : inside();
}

int Graphic::knobOnFrame(const kit::Rect& r, kit::Point p, std::uint32_t mask) {
    const float x = r.origin.x, y = r.origin.y;
    const float hw = r.size.width / 2, hh = r.size.height / 2;
    // An odd width or height has a half-unit middle. Taking 0.5 off there and giving it back at
    // the far edge keeps squares on whole units. With x 0, width 101 and knob 5, X0 is -2, X1 is
    // 48, X2 is 99 and X3 is 49.
    const bool fx = hw != std::floor(hw), fy = hh != std::floor(hh);
    const float X0 = x - (KNOB_WIDTH - 1) / 2, Y0 = y - (KNOB_HEIGHT - 1) / 2;
    const float Y1 = Y0 + hh - (fy ? 0.5f : 0);
    const float Y2 = Y1 + hh + (fy ? 0.5f : 0);
    const float X1 = X0 + hw - (fx ? 0.5f : 0);
    const float X2 = X1 + hw + (fx ? 0.5f : 0);
    const float X3 = X2 - hw + (fx ? 0.5f : 0);
    const struct {
        int code;
        float kx, ky;
    } squares[] = {
        {KnobLowerLeft, X0, Y0},  {KnobLeftMiddle, X0, Y1},  {KnobUpperLeft, X0, Y2},  {KnobTopMiddle, X1, Y2},
        {KnobUpperRight, X2, Y2}, {KnobRightMiddle, X2, Y1}, {KnobLowerRight, X2, Y0}, {KnobBottomMiddle, X3, Y0},
    };
    // The first match wins, so on a frame so small that the squares overlap, the lower left knob
    // is preferred if offered.
    for (const auto& s : squares) {
        if (offered(mask, s.code) && kit::mouseInRect(p, {s.kx, s.ky, KNOB_WIDTH, KNOB_HEIGHT}, false))
            return s.code;
    }
    return KnobNone;
}

// Unlike checkIfKnobHit this ignores the fill, so an unfilled graphic is hit anywhere in its
// frame. A turned one is tested by its outer bounds, with the point left unturned.
bool Graphic::hit(kit::Point p) const {
    if (!isActive() || isLocked() || !isVisible()) return false;
    return kit::mouseInRect(p, rotated() ? outerBounds_ : bounds_, false);
}

bool Graphic::nearEdge(kit::Point p) const {
    float z = AppServices::shared().zoom();
    if (!(z > 0)) z = 1;
    // Four units on screen: at zoom 2 the tolerance is 2 page units. The edges are tested as
    // endless lines, so the answer is meaningful for a point already known to be on the graphic.
    float tol = 4 / z;
    return withinTolLine(tol, p.x, bounds_.minX()) || withinTolLine(tol, p.x, bounds_.maxX()) ||
           withinTolLine(tol, p.y, bounds_.minY()) || withinTolLine(tol, p.y, bounds_.maxY());
}

bool Graphic::withinTolPoints(float tol, const kit::Point* p, float x, float y) {
    return p && withinTolLine(tol, p->x, x) && withinTolLine(tol, p->y, y);
}

// Both ends of the range count as near, and a value that is not a number answers false.
bool Graphic::withinTolLine(float tol, float a, float b) { return a >= b - tol && a <= b + tol; }

}  // namespace pellum
