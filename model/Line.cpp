/*
 * Draws, hit-tests, resizes and archives a straight segment along one diagonal of a box. Two
 * pieces of state place it: the downhill flag picks the diagonal, and the start corner tells which
 * end the first arrow bit means. A drag can turn the box over, so corner moves update both
 * together. The static box functions take their values as arguments and need no Line object.
 */
#include "model/Line.h"

#include <cmath>

#include "model/AppServices.h"
#include "model/CanvasServices.h"
#include "model/InspectorServices.h"
#include "platform/appkit/View.h"
#include "platform/appkit/Window.h"
#include "platform/graphics/Wraps.h"

namespace pellum {

// Earlier archives recorded version 0 for Line, and wrote the start corner all the same.
KIT_DEFINE_ARCHIVABLE_CLASS(Line, Graphic, 420)

namespace {

constexpr float kPi = 3.1415927f;

float degrees(float radians) { return radians * 180 / kPi; }

}  // namespace

Graphic* Line::init() {
    Graphic::init();
    startCorner_ = KnobLowerLeft;
    return this;
}

int Line::oppositeCorner(int knob) {
    switch (knob) {
    case KnobUpperLeft: return KnobLowerRight;
    case KnobLowerRight: return KnobUpperLeft;
    case KnobUpperRight: return KnobLowerLeft;
    case KnobLowerLeft: return KnobUpperRight;
    default: return knob;
    }
}

bool Line::isValid() {
    // One side of 4 is enough, so a flat or upright line passes although its other side is 0.
    if (bounds_.size.width >= 4 || bounds_.size.height >= 4) {
        if (InspectorServices* inspector = AppServices::shared().inspector()) inspector->graphicComplete(this);
        return true;
    }
    return AppServices::shared().graphicNotValid();
}

void Line::resizeByIn(const kit::Event& event, int code, GraphicCanvas* view) {
    kit::View* cv = view ? view->canvasView() : nullptr;
    kit::Window* window = cv ? cv->window() : nullptr;
    // Leaving here, before lockFocus, keeps the focus calls paired; code 0 means that no knob was
    // hit.
    if (!isVisible() || !isSelected() || !isActive() || code == 0) return;

    const bool constrain = event.alternate() || event.shift();
    const float ratio = event.shift() ? 999 : 0;
    // A new line is dragged by its upper right knob, which leaves the lower left start corner set
    // by init as the fixed end.
    if (code == KnobCreate) code = KnobUpperRight;

    deselect();
    const kit::Rect e0 = extendedBounds();
    if (cv) cv->lockFocus();
    // The line is inactive while the view caches its area, then active again before it is drawn on
    // top. Swapping these steps could leave a copy of the line in the cached background during the
    // drag.
    deactivate();
    if (view) view->cacheAndUpdateLinks(e0, true);
    activate();
    draw(kit::Rect());
    if (window) window->flushWindow();

    kit::Rect e = e0;
    trackKnobDrag(event, code, constrain, constrain, ratio, view, e);
    if (view) {
        // The line's final area goes into the cache, since the earlier call covered just the area
        // before the drag.
        view->cacheAndUpdateLinks(extendedBounds(), true);
        view->updateRulers(nullptr);
    }
    if (window) window->flushWindow();
    if (cv) cv->unlockFocus();
}

// Crossing one axis flips the diagonal; crossing both lands on the opposite corner and keeps it.
// The start corner follows the dragged knob if it was that knob, and otherwise lies opposite the
// new one. For example, dragging upper right to lower right with the start at lower left makes the
// line downhill, starting at upper left.
void Line::cornerMoved(int old, int now, bool* downhill, int* startCorner) {
    if (now == old) return;
    const bool jump = (old == KnobUpperRight && now == KnobLowerLeft) ||
                      (old == KnobLowerLeft && now == KnobUpperRight) ||
                      (old == KnobUpperLeft && now == KnobLowerRight) ||
                      (old == KnobLowerRight && now == KnobUpperLeft);
    if (!jump) *downhill = !*downhill;
    *startCorner = *startCorner == old ? now : oppositeCorner(now);
}

void Line::cornerMovedFromTo(int old, int now) {
    // The downhill flag is a bit in gFlags_, so it goes through a local that cornerMoved can point
    // to.
    bool down = isDownhill();
    cornerMoved(old, now, &down, &startCorner_);
    setDownhill(down);
}

int Line::moveCornerToConstrain(int code, kit::Point p, bool constrain) {
    // The base class answers the knob the drag now holds, which may differ from code; the
    // bookkeeping needs both.
    const int now = Graphic::moveCornerToConstrain(code, p, constrain);
    cornerMovedFromTo(code, now);
    return now;
}

void Line::constrainLineBox(kit::Rect* b, int code, float ratio) {
    const float w = b->size.width, h = b->size.height;
    const double length = std::hypot(double(w), double(h));
    const double pi = 3.141592653589793;
    // Rounds to the nearest multiple of 15 degrees. A box of 100 by 30 has an angle of about 16.7,
    // which becomes 15; with its length of about 104.4 the new sides are 101 and 27.
    const double angle = std::floor(std::atan2(double(h), double(w)) * 180 / pi / 15 + 0.5) * 15;
    float nw = float(std::floor(std::cos(angle * pi / 180) * length + 0.5));
    float nh = float(std::floor(std::sin(angle * pi / 180) * length + 0.5));
    if (ratio == 999) {
        // The longer snapped side survives, so 101 by 27 becomes 101 by 0; equal sides give a
        // vertical line.
        if (nh < nw) nh = 0;
        else nw = 0;
    }
    // The origin shifts by the change in size wherever the dragged knob is on the left or bottom.
    // With lower right and a height going from 30 to 27, y rises by 3 and the top edge stays put.
    // Upper right needs no shift.
    switch (code) {
    case KnobLowerRight: b->origin.y -= nh - h; break;
    case KnobUpperLeft: b->origin.x -= nw - w; break;
    case KnobLowerLeft:
        b->origin.y -= nh - h;
        b->origin.x -= nw - w;
        break;
    default: break;
    }
    b->size = {nw, nh};
}

void Line::constrainCornerToAspectRatio(int code, float ratio) {
    constrainLineBox(&bounds_, code, ratio);
    recalcOuterBounds();
}

std::uint32_t Line::cornerMask() const {
    // Knobs appear just at the two ends of the segment, not at the empty corners of the box.
    return isDownhill() ? (1u << KnobUpperLeft) | (1u << KnobLowerRight)
                        : (1u << KnobUpperRight) | (1u << KnobLowerLeft);
}

bool Line::diagonalEnd(const Line& line, int knob, kit::Point* at) {
    const kit::Rect& b = line.bounds_;
    const bool down = line.isDownhill();
    if (down ? (knob != KnobUpperLeft && knob != KnobLowerRight) : (knob != KnobUpperRight && knob != KnobLowerLeft))
        return false;
    at->x = (knob == KnobUpperRight || knob == KnobLowerRight) ? b.maxX() : b.minX();
    at->y = (knob == KnobUpperRight || knob == KnobUpperLeft) ? b.maxY() : b.minY();
    return true;
}

// Bit 1 asks for a head at the start corner and bit 2 for one at the other end, so 3 draws both. A
// knob that place refuses gets no head.
void Line::drawArrows(bool (*place)(const Line& line, int knob, kit::Point* at)) const {
    const int arrows = lineArrow();
    auto head = [&](int knob) {
        kit::Point at;
        if (!place(*this, knob, &at)) return;
        // The head turns the coordinate system; each keeps its turn to itself.
        kit::PSgsave();
        kit::PSArrow(at.x, at.y, arrowAngle(knob));
        kit::PSgrestore();
    };
    if (arrows & 1) head(startCorner_);
    if (arrows & 2) head(oppositeCorner(startCorner_));
}

bool Line::draw() {
    // A line under 1 in both directions draws nothing and answers false.
    if (bounds_.size.width < 1 && bounds_.size.height < 1) return false;
    drawLine();
    if (lineArrow() != 0) drawArrows(&Line::diagonalEnd);
    return true;
}

void Line::drawLine() {
    const float x = bounds_.origin.x, y = bounds_.origin.y, w = bounds_.size.width, h = bounds_.size.height;
    // The downhill segment starts at the top left, so its height is passed as negative.
    if (isDownhill()) kit::PSLine(x, y + h, w, -h);
    else kit::PSLine(x, y, w, h);
}

// Heads point outwards, away from the segment. For a 30 by 30 box, a is 45, giving 45 at upper
// right, 135 at upper left, -45 at lower right and 225 at lower left.
float Line::diagonalArrowAngle(kit::Size s, int knob) {
    const float a = degrees(std::atan2(s.height, s.width));
    switch (knob) {
    case KnobUpperRight: return a;
    case KnobUpperLeft: return 180 - a;
    case KnobLowerRight: return -a;
    case KnobLowerLeft: return 180 + a;
    default: return a;
    }
}

float Line::arrowAngle(int knob) const { return diagonalArrowAngle(bounds_.size, knob); }

bool Line::hit(kit::Point p) const {
    if (!isActive() || isLocked() || !isVisible()) return false;
    return hitsDiagonal(bounds_, isDownhill(), linewidth_, p);
}

bool Line::hitsDiagonal(const kit::Rect& b, bool downhill, float width, kit::Point p) {
    const float x = b.origin.x, y = b.origin.y, w = b.size.width, h = b.size.height;
    const float t = width + 6;
    kit::Rect test = b;
    // A box thinner than t is widened on both sides, or a flat line could hardly be hit. With
    // width 1, t is 7, so a height of 0 becomes 14.
    if (w < t) {
        test.origin.x -= t;
        test.size.width += 2 * t;
    }
    if (h < t) {
        test.origin.y -= t;
        test.size.height += 2 * t;
    }
    if (!kit::mouseInRect(p, test, false)) return false;
    // The distance from the point to the segment of the diagonal.
    const kit::Point a = downhill ? kit::Point{x, y + h} : kit::Point{x, y};
    const kit::Point e = downhill ? kit::Point{x + w, y} : kit::Point{x + w, y + h};
    const float vx = e.x - a.x, vy = e.y - a.y;
    const float len2 = vx * vx + vy * vy;
    // s is the position of the nearest point along the segment, 0 at a and 1 at e; a zero-length
    // segment uses a instead of dividing by zero.
    float s = len2 > 0 ? ((p.x - a.x) * vx + (p.y - a.y) * vy) / len2 : 0;
    // Clamping makes points beyond an end measure their distance to that end, not to the endless
    // line.
    s = std::fmax(0.0f, std::fmin(1.0f, s));
    const float d = std::hypot(p.x - (a.x + s * vx), p.y - (a.y + s * vy));
    return d - t <= width;
}

// The negative inset grows the rectangle by 1 on each side.
kit::Rect Line::extendedBounds() const { return kit::insetRect(Graphic::extendedBounds(), -1, -1); }

void Line::encodeWithCoder(kit::Archiver& coder) const {
    // The base class data comes first, and initWithCoder must read in the same order.
    Graphic::encodeWithCoder(coder);
    coder.encode("i", startCorner_);
}

void Line::initWithCoder(kit::Unarchiver& coder) {
    Graphic::initWithCoder(coder);
    // Every archive holds the start corner, whatever version it records for Line.
    coder.decode("i", &startCorner_);
}

}  // namespace pellum
