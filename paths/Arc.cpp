// Arc: the path under the vertical flip, heads, quadrants and hits, extent, knobs, the
// two-stage creation gesture and the archive.
#include "paths/Arc.h"

#include <cmath>
#include <cstdio>

#include "model/AppServices.h"
#include "model/CanvasServices.h"
#include "model/DrawStatus.h"
#include "model/InspectorServices.h"
#include "model/RectFunctions.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/View.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/Localized.h"
#include "platform/graphics/PSContext.h"
#include "platform/graphics/Wraps.h"

namespace pellum {

// The stored angles are degrees about the centre of the bounds, read straight off the canvas while
// the vertical flip is set, so the path code negates them and leaves it to the flip to mirror them
// back. Creation and knob drags turn pointer positions into angles and a radius, and
// updateRadiusCenter rebuilds the square box from that radius. Drawing works in box coordinates
// with the origin at the box's corner. Hits and the extent share getQuads, which reduces the sweep
// to the quarters of the box it crosses. A change to the sign or direction of the angles must
// therefore be made in the path, heads, knobs and quadrants together.
KIT_DEFINE_ARCHIVABLE_CLASS(Arc, MetaGraphic, 420)

namespace {

// Degrees in one radian: multiply to get degrees, divide to get radians.
constexpr double kDegrees = 57.29577951308232;

float snapped(float a) { return 15 * std::floor(0.5f + a / 15); }

}  // namespace

// Each constructor call runs this again; the version set is the same each time, so repeating it
// changes nothing.
void Arc::initialize() { classObject().setVersion(420); }

Arc::Arc() { initialize(); }

std::string Arc::title() const { return kit::localized("tamberLib", "Arc"); }

InspectorPane* Arc::defaultInspector() const {
    InspectorServices* inspector = AppServices::shared().inspector();
    return inspector ? inspector->arcInspector() : nullptr;
}

// The radius and the vertical flip are part of this arc's shape, not its look, so both are saved
// before the base class copies and put back afterwards. Losing the flip would mirror the arc top
// to bottom.
void Arc::takeEffectsFrom(const Graphic* other) {
    const float r = radius_;
    const bool flipped = vFlip();
    MetaGraphic::takeEffectsFrom(other);
    radius_ = r;
    setBit(g2Flags_, G2Flags::flipV, flipped);
}

// ---- Angles, radius and direction -------------------------------------------------------------

void Arc::setStartAngle(float a) {
    // The angle is stored as given, with no wrapping into -180 to 180. The circle's box does not
    // depend on it, so a redraw is asked for and not a resize.
    startAngle_ = a;
    setMustRedrawCache(true);
}

void Arc::setEndAngle(float a) {
    endAngle_ = a;
    setMustRedrawCache(true);
}

void Arc::setIsArcn(bool flag) {
    isArcn_ = flag;
    setMustRedrawCache(true);
}

// Sets the number alone and leaves the bounds as they are; changeRadius is the one that resizes
// the box too. Null is ignored.
void Arc::setRadius(const float* r) {
    if (!r) return;
    radius_ = *r;
    setMustResizeCache(true);
}

void Arc::changeRadius(const float* r) {
    if (r) updateRadiusCenter(*r, bounds_.midX(), bounds_.midY());
}

// Keeps the rule that the box is a square of side 2r about the centre, with all three rectangles
// equal. Radius 10 about (50, 40) gives origin (40, 30) and size 20 by 20. The heads and the path
// agree on the centre only while this holds.
void Arc::updateRadiusCenter(float r, float cx, float cy) {
    radius_ = r;
    bounds_ = {cx - r, cy - r, 2 * r, 2 * r};
    drawRect_ = outerBounds_ = bounds_;
    setMustResizeCache(true);
}

void Arc::getStartAngleEndAngleRadiusRect(float& start, float& end, float& r, kit::Rect& rect) const {
    start = startAngle_;
    end = endAngle_;
    r = radius_;
    rect = bounds_;
}

// Nothing here derives r from rect or the reverse, so the caller must pass a pair that belongs
// together.
void Arc::setStartAngleEndAngleRadiusRect(float start, float end, float r, const kit::Rect& rect) {
    startAngle_ = start;
    endAngle_ = end;
    radius_ = r;
    drawRect_ = outerBounds_ = bounds_ = rect;
}

void Arc::revertToDefaultMatrix() {
    MetaGraphic::revertToDefaultMatrix();
    setMustRedrawCache(true);
    // An arc's upright state has the flip set, since drawLine negates the angles. It is set after
    // the base class has reset its own state, so that reset cannot undo it.
    g2Flags_ |= G2Flags::flipV;
}

void Arc::changeClosePath(bool flag) {
    setBit(g2Flags_, G2Flags::closepath, flag);
    setMustRedrawCache(true);
}

// Heads widen the margin in extendedBounds, so the cached size has to be worked out again, not
// just the picture.
void Arc::setLineArrow(int n) {
    MetaGraphic::setLineArrow(n);
    setMustResizeCache(true);
}

// Folds a scale into the radius: the longer half side of the box wins and the centre stays. An 80
// by 40 box becomes a circle of radius 40 in an 80 by 80 box. With both scales at 1 nothing is
// touched.
void Arc::unscale(const GraphicCanvas* view) {
    (void)view;
    if (xscale_ == 1 && yscale_ == 1) return;
    const float r = std::max(bounds_.size.width / 2, bounds_.size.height / 2);
    xscale_ = yscale_ = 1;
    updateRadiusCenter(r, bounds_.midX(), bounds_.midY());
}

// Gives -180 to 180 degrees. A zero offset gives 0, so a click without a drag still has an angle.
float Arc::getAngleForDeltaXDeltaY(float dx, float dy) { return float(std::atan2(dy, dx) * kDegrees); }

float Arc::angleFromTo(kit::Point c, kit::Point p, bool snap) {
    const float a = getAngleForDeltaXDeltaY(p.x - c.x, p.y - c.y);
    return snap ? snapped(a) : a;
}

// The up flag picks the side for y: true adds the sine, matching canvas coordinates under the
// vertical flip, and false subtracts it, matching the negated angles that drawLine uses inside the
// box. For radius 10 about (0, 0), angle 90 gives (0, 10) with up and (0, -10) without.
kit::Point Arc::pointForAngle(float a, float cx, float cy, bool up) const {
    const double t = a / kDegrees;
    const float s = float(std::sin(t)) * radius_;
    return {cx + radius_ * float(std::cos(t)), up ? cy + s : cy - s};
}

// Both ends are found on the plain circle first and then put through the arc's scale, rotation and
// shear about the centre. Either output may be null.
void Arc::getStartPointEndPoint(kit::Point* s, kit::Point* e, float cx, float cy, bool up) const {
    const kit::Point a = pointForAngle(startAngle_, cx, cy, up), b = pointForAngle(endAngle_, cx, cy, up);
    float pts[4] = {a.x, a.y, b.x, b.y};
    transformPoints(pts, 2, xscale_, yscale_, -rotation_, 0, 0, xShear_, yShear_, &cx, &cy, useSkew(), false, false);
    if (s) *s = {pts[0], pts[1]};
    if (e) *e = {pts[2], pts[3]};
}

// Measured from the corner of the box, not its centre, hence the added radius. It meets the drawn
// path only while the box is 2r wide. For radius 10, angle 0 gives 20 and angle 180 gives 0.
float Arc::xForAngle(float a) const { return radius_ * float(std::cos(a / kDegrees)) + radius_; }
float Arc::yForAngle(float a) const { return radius_ * float(std::sin(a / kDegrees)) + radius_; }

// ---- Quadrants, hits and extent --------------------------------------------------------------------

int Arc::quadForAngle(float a) const {
    // Rows: [0, 90), [90, 180], [-180, -90), the rest; columns by the flips.
    static constexpr int kQuads[4][4] = {{3, 0, 2, 1}, {2, 1, 3, 0}, {1, 2, 0, 3}, {0, 3, 1, 2}};
    int row = 3;
    if (a >= 0 && a < 90) row = 0;
    else if (a >= 90 && a <= 180) row = 1;
    else if (a >= -180 && a < -90) row = 2;
    const int column = hFlip() ? (vFlip() ? 3 : 2) : (vFlip() ? 1 : 0);
    return kQuads[row][column];
}

// Entries are set to true and none is cleared, so the caller must pass an array of false.
void Arc::getQuads(bool q[4]) const {
    // The sweep as drawLine draws it, in the arc's own angles: from the start, the way of
    // arcn or arc, by at most a turn. Each quadrant the sweep runs through is covered, in
    // whichever order the flips put the quadrants; the quadrants of both ends too.
    const double a1 = -double(startAngle_);
    // Subtracting in this order turns the negated drawing angles back into a signed sweep in
    // stored angles. Start 30 and end 100 without arcn run from -30 to -100, so the sweep is +70
    // and e is 100; with arcn the sweep is negative.
    const double sweep = a1 - kit::PSContext::arcEnd(a1, -double(endAngle_), !isArcn_);
    const double s = startAngle_, e = s + sweep;
    auto quadOf = [this](double a) {
        // Wraps into the range quadForAngle expects: 200 becomes -160 and -200 becomes 160. The
        // extra 360 is needed because fmod keeps the sign of its first operand.
        if (a < -180 || a > 180) {
            a = std::fmod(a + 180, 360.0);
            a = (a < 0 ? a + 360 : a) - 180;
        }
        return quadForAngle(float(a));
    };
    // An infinite or undefined end would give the loop below no usable limits, so no quadrant is
    // marked.
    if (!std::isfinite(e)) return;
    q[quadOf(s)] = q[quadOf(e)] = true;
    const double lo = std::min(s, e), hi = std::max(s, e);
    // Steps through the 90 degree slices and marks a slice by its middle angle when the overlap is
    // more than a point. For 30 to 100, k = 0 overlaps 30 to 90 and k = 1 overlaps 90 to 100, so
    // the slices at 45 and 135 are marked.
    for (double k = std::floor(lo / 90); k * 90 < hi; ++k)
        if (std::min(hi, k * 90 + 90) > std::max(lo, k * 90)) q[quadOf(k * 90 + 45)] = true;
}

kit::Rect Arc::quadRect(int n) const {
    const float w = bounds_.size.width / 2, h = bounds_.size.height / 2;
    kit::Rect r{bounds_.origin.x, bounds_.origin.y, w, h};
    if (n == 0 || n == 3) r.origin.x += w;
    if (n == 0 || n == 1) r.origin.y += h;
    return r;
}

// The quarter is enlarged by 3 units on each side to make thin arcs easier to hit.
bool Arc::quadPointInRect(int n, kit::Point p) const {
    return kit::mouseInRect(p, kit::insetRect(quadRect(n), -3, -3), false);
}

// A hit means the point is in a quarter of the box the sweep crosses, not that it is near the
// curve itself.
bool Arc::arcHit(kit::Point p) const {
    bool q[4] = {false, false, false, false};
    getQuads(q);
    for (int n = 0; n < 4; ++n)
        if (q[n] && quadPointInRect(n, p)) return true;
    return false;
}

bool Arc::hit(kit::Point p) const { return isActive() && !isLocked() && isVisible() && arcHit(p); }

kit::Rect Arc::centerMiter(kit::Rect r) const {
    // A closed arc's two radii meet at the centre: a mitred join reaches out from there
    // by up to the miter limit's share of the width, the wider the narrower the wedge.
    if (!closePath() || !useOutline() || lineJoin() != 0) return r;
    const double a1 = -double(startAngle_);
    const double sweep = std::fabs(kit::PSContext::arcEnd(a1, -double(endAngle_), !isArcn_) - a1);
    // The angle between the two radii as a join sees it, at most 180: a sweep of 300 leaves a
    // wedge of 60.
    const double wedge = std::min(sweep, 360 - sweep) / kDegrees;
    const float w = useNeon() ? std::max(outWidth_, outEndWidth_) : outWidth_;
    const double ratio = 1 / std::sin(wedge / 2);
    // Past the miter limit the join is cut off, and half the width is enough. With a wedge of 60
    // the ratio is 1 / sin 30 = 2, so a width of 4 within the limit reaches 2 * 4 / 2 + 1 = 5.
    const float reach = float(ratio <= miterLimit_ ? ratio * w / 2 : w / 2) + 1;
    if (!std::isfinite(reach)) return r;
    const kit::Rect join{bounds_.midX() - reach, bounds_.midY() - reach, 2 * reach, 2 * reach};
    return kit::integralRect(kit::unionRect(r, join));
}

// An arc in one or two quadrants gets a box around those quarters alone, which keeps redraws
// small. Skew, shadow, rotation or DrawStatus 1 break the link between quarters and drawn area, so
// those cases go to the base class.
kit::Rect Arc::extendedBounds() const {
    const bool plain = !useSkew() && !useShadow() && DrawStatus != 1 && !rotated();
    if (!plain) return MetaGraphic::extendedBounds();
    bool q[4] = {false, false, false, false};
    getQuads(q);
    const int covered = int(q[0]) + int(q[1]) + int(q[2]) + int(q[3]);
    if (covered >= 3) {
        kit::Rect r = MetaGraphic::extendedBounds();
        if (useOutline() && lineArrow() != 0) r = kit::insetRect(r, -(outWidth_ + 10), -(outWidth_ + 10));
        return centerMiter(r);
    }
    // The margin holds the line width and a knob, and grows for the second width of a neon line
    // and for heads. It is applied to the quarters, so parts that stick out at the cut edges are
    // held too.
    float m = useOutline() ? std::trunc(1 + std::ceil(outWidth_) + KNOB_WIDTH) : std::trunc(KNOB_WIDTH + 1);
    if (useOutline() && useNeon()) m = std::trunc(m + outEndWidth_);
    if (useOutline() && lineArrow() != 0) m = std::trunc(m + outWidth_ + 10);
    const int first = q[0] ? 0 : q[1] ? 1 : q[2] ? 2 : 3;
    kit::Rect r = quadRect(first);
    // The first covered quadrant was found counting up; counting down finds the other one.
    if (covered == 2) r = kit::unionRect(r, quadRect(q[3] ? 3 : q[2] ? 2 : q[1] ? 1 : 0));
    return centerMiter(kit::integralRect(kit::insetRect(r, -m, -m)));
}

// Equal angles or a radius of 4 or less are refused. This is more than a test: success tells the
// inspector that the graphic is complete, and failure passes on the answer of graphicNotValid.
bool Arc::isValid() {
    if (startAngle_ != endAngle_ && radius_ > 4) {
        if (InspectorServices* inspector = AppServices::shared().inspector()) inspector->graphicComplete(this);
        return true;
    }
    return AppServices::shared().graphicNotValid();
}

// ---- Tracking ------------------------------------------------------------------------------------------

void Arc::talkToZoomerValueString(ZoomAccessory* zoomer, float v, const std::string& s) const {
    if (!zoomer) return;
    if (v == -10000) {
        zoomer->setSelectedGraphicName(s);
        return;
    }
    char text[64];
    // Rounded to a whole number with its sign, so 44.6 reads "+45 ". Even the largest float fits
    // the buffer.
    std::snprintf(text, sizeof text, "%+3.0f ", double(v));
    zoomer->setSelectedGraphicName(text + s);
}

ZoomAccessory* Arc::zoomerOf(kit::Window* window) {
    auto* document = window ? dynamic_cast<DocumentServices*>(window->delegate()) : nullptr;
    return document ? document->zoomAccessory() : nullptr;
}

ZoomAccessory* Arc::mainZoomer() {
    DocumentServices* document = AppServices::shared().mainDocument();
    return document ? document->zoomAccessory() : nullptr;
}

namespace {

// Shows what a step of the gesture drew: focus stays on the canvas, so the step names
// the area it changed.
void showStep(kit::View* canvasView, kit::Window* window, const kit::Rect& area) {
    if (canvasView) window->addFlushRect(canvasView->convertRectToView(area, nullptr));
    window->flushWindow();
}

}  // namespace

bool Arc::createIn(const kit::Event& event, GraphicCanvas* view) {
    kit::View* canvasView = view ? view->canvasView() : nullptr;
    kit::Window* window = canvasView ? canvasView->window() : nullptr;
    ZoomAccessory* zoomer = zoomerOf(window);
    const std::string degrees = kit::localized("tamberLib", "Degrees");
    const std::uint32_t m = event.modifierFlags;
    // The modifiers are read once, at the press: Alternate snaps both angles for the whole gesture
    // and Shift is used after stage 1.
    const bool snap = m & kit::AlternateKeyMask;
    if (window) window->setAcceptsMouseMovedEvents(true);
    rotation_ = 0;
    g2Flags_ &= ~G2Flags::rotationSet;
    linewidth_ = 0.15f;
    xscale_ = yscale_ = 1;
    // With the flip set and no rotation or scale, the pointer's angle about the centre is the
    // stored angle.
    g2Flags_ |= G2Flags::flipV;
    // Paired with unlockFocus after both stages; the code between leaves its loops by break and
    // does not return, so the pair stays balanced.
    if (canvasView) canvasView->lockFocus();
    auto inCanvas = [&](kit::Point w) {
        const kit::Point p = canvasView ? canvasView->convertPointFromView(w, nullptr) : w;
        return view ? view->grid(p) : p;
    };
    const kit::Point c = inCanvas(event.location);
    showRulerPointIn(c, view);
    kit::Rect region{c.x - 5, c.y - 5, 10, 10};
    kit::PSContext* ctx = kit::PSContext::current();

    // Stage 1: centre, radius and start.
    kit::Point p = c;
    // Without a window there are no events to wait for: the loop is skipped, the radius becomes 0
    // and the gesture counts as cancelled.
    for (bool done = !window; !done;) {
        std::optional<kit::Event> e = window->nextEvent(kit::LeftMouseUpMask | kit::LeftMouseDraggedMask);
        if (!e) break;
        p = inCanvas(e->location);
        if (e->type == kit::EventType::LeftMouseUp) break;
        // The old area is repainted before the new line is drawn, and the region grows afterwards,
        // so the flush covers both the erased line and the new one.
        if (view) view->drawRect(kit::insetRect(region, -12, -12));
        if (ctx) {
            drawCenter(c.x, c.y);
            ctx->gsave();
            ctx->setColor(kit::Color::darkGray().get());
            ctx->setlinewidth(linewidth_);
            ctx->newpath();
            ctx->moveto(c.x, c.y);
            ctx->lineto(p.x, p.y);
            ctx->stroke();
            ctx->grestore();
        }
        talkToZoomerValueString(zoomer, angleFromTo(c, p, false), degrees);
        addPointToRegion(&p, &region);
        showStep(canvasView, window, kit::insetRect(region, -12, -12));
    }
    // The readout while dragging shows the raw angle; snapping is applied here, to the final one.
    // Both ends start equal, which stage 2 uses to tell whether a sweep has begun.
    const float a = angleFromTo(c, p, snap);
    startAngle_ = endAngle_ = a;
    updateRadiusCenter(std::hypot(p.x - c.x, p.y - c.y), c.x, c.y);
    // A pie wedge is the default. Shift leaves the flag as it was and does not clear it.
    if (!(m & kit::ShiftKeyMask)) g2Flags_ |= G2Flags::closepath;
    talkToZoomerValueString(zoomer, -10000, kit::localized("tamberLib", "Click & drag arc!"));

    // The pause: a press elsewhere or a system event ends the gesture and is handled there.
    std::optional<kit::Event> repost;
    bool cancelled = !window;
    if (window) {
        std::optional<kit::Event> e = window->nextEvent(kit::LeftMouseDownMask | kit::AppDefinedMask |
                                                        kit::KitDefinedMask | kit::SystemDefinedMask);
        if (!e) {
            cancelled = true;
        } else if ((e->window && e->window != window) || e->type == kit::EventType::KitDefined ||
                   e->type == kit::EventType::SystemDefined) {
            cancelled = true;
            repost = e;
        }
    }
    // From here the circle is fixed, so one area with a margin around the whole of it serves each
    // repaint of the sweep.
    region = kit::insetRect(bounds_, -(12 + linewidth_), -(12 + linewidth_));

    // Stage 2: the sweep; its first move decides the direction.
    while (!cancelled) {
        std::optional<kit::Event> e = window->nextEvent(kit::LeftMouseUpMask | kit::LeftMouseDraggedMask);
        if (!e) break;
        p = inCanvas(e->location);
        endAngle_ = angleFromTo(c, p, snap);
        // The initialized flag also records that the direction is settled. From a start of 30, a
        // first move to 45 keeps rising angles and one to 20 sets arcn; later moves change the end
        // but not the direction.
        if (!(gFlags_ & GFlags::initialized) && endAngle_ != startAngle_) {
            gFlags_ |= GFlags::initialized;
            if (endAngle_ < startAngle_) isArcn_ = true;
        }
        // Tested after the angle is stored, so the release point counts as the final end.
        if (e->type == kit::EventType::LeftMouseUp) break;
        if (view) {
            view->drawRect(region);
            view->scrollPointToVisible(p);
        }
        showRulerPointIn(p, view);
        if (ctx) drawWhileCreating();
        talkToZoomerValueString(zoomer, endAngle_ - startAngle_, degrees);
        showStep(canvasView, window, region);
    }
    if (canvasView) canvasView->unlockFocus();
    if (window) {
        window->setAcceptsMouseMovedEvents(false);
        // Put back once focus is released, so whoever handles it does not run inside this drawing
        // session.
        if (repost) window->postEvent(*repost, true);
    }
    // The flag is tested first because isValid has side effects: a gesture that never swept must
    // not reach the inspector or graphicNotValid.
    if ((gFlags_ & GFlags::initialized) && isValid()) {
        recalcOuterBounds();
        return true;
    }
    // The arc was dropped, so its trial drawing is replaced by the canvas content.
    if (view) view->cacheAndUpdateLinks(region, false);
    if (window) window->flushWindow();
    return false;
}

// Returns -1 for a miss, 0 for the body, 1 for the start knob, 2 for the end knob and 3 for the
// centre. Knobs count only on a selected arc.
int Arc::checkIfKnobHit(kit::Point p) const {
    const kit::Rect around = kit::insetRect(bounds_, -KNOB_WIDTH / 2, -KNOB_HEIGHT / 2);
    if (!isActive() || !isVisible() || !kit::mouseInRect(p, around, false)) return -1;
    if (!isSelected()) return arcHit(p) ? 0 : -1;
    // Knobs keep their screen size, so their size in canvas units shrinks as the zoom grows; the
    // added 1 gives some slack.
    const float k = std::ceil(KNOB_HEIGHT / currentZoom()) + 1;
    const kit::Point c{drawRect_.midX(), drawRect_.midY()};
    kit::Point q = p;
    if (hFlip()) q.x = 2 * c.x - q.x;
    // The ends are computed below with up set, which assumes the vertical flip, so without the
    // flip the point is mirrored instead. The body tests use the untouched point, because the
    // quadrants already allow for the flips.
    if (!vFlip()) q.y = 2 * c.y - q.y;
    float pt[2] = {q.x, q.y};
    transformPoints(pt, 1, 1, 1, -rotation_, 0, 0, 0, 1, &c.x, &c.y, false);
    q = {pt[0], pt[1]};
    auto within = [k](kit::Point at, kit::Point centre) {
        return std::fabs(at.x - centre.x) <= k / 2 && std::fabs(at.y - centre.y) <= k / 2;
    };
    // Tested before the ends, so the centre wins where knobs overlap on a small arc.
    if (within(q, c)) return 3;
    kit::Point s, e;
    getStartPointEndPoint(&s, &e, 0, 0, true);
    const kit::Point d{q.x - c.x, q.y - c.y};
    if (within(d, s)) return 1;
    if (within(d, e)) return 2;
    return arcHit(p) ? 0 : -1;
}

namespace {

// Alternate pressed during a knob drag snaps too, not only when held at the press.
bool alternateInMainWindow() {
    if (!kit::Application::exists()) return false;
    kit::Window* main = kit::Application::shared().mainWindow();
    const kit::Event* e = main ? main->currentEvent() : nullptr;
    return e && (e->modifierFlags & kit::AlternateKeyMask);
}

}  // namespace

int Arc::moveCornerToConstrain(int code, kit::Point p, bool constrain) {
    const kit::Point c{drawRect_.midX(), drawRect_.midY()};
    if (code == 3) {
        // The point at the mean of the two angles stays on the circle while the centre moves. With
        // angles 0 and 180, radius 10 and centre (0, 0) it is (0, 10); dragging the centre to (0,
        // -5) makes the radius 15. It has to be found before updateRadiusCenter replaces the old
        // radius.
        const kit::Point mid = pointForAngle((startAngle_ + endAngle_) / 2, c.x, c.y, true);
        updateRadiusCenter(std::hypot(mid.x - p.x, mid.y - p.y), p.x, p.y);
        talkToZoomerValueString(mainZoomer(), radius_, kit::localized("tamberLib", "Radius"));
        return code;
    }
    const float a = angleFromTo(c, p, constrain || alternateInMainWindow());
    // Any code other than 2 or 3 moves the start. The direction flag is kept, so an end dragged
    // past the other turns a short arc into a long one.
    if (code == 2) endAngle_ = a;
    else startAngle_ = a;
    talkToZoomerValueString(mainZoomer(), a, kit::localized("tamberLib", "Degrees"));
    setMustRedrawCache(true);
    return code;
}

// ---- Drawing ---------------------------------------------------------------------------------------------

bool Arc::draw() {
    kit::PSContext* ctx = kit::PSContext::current();
    if (!ctx) return false;
    if (DrawStatus == 1 || (isLocked() && (g2Flags_ & G2Flags::lockDrawsMinimum))) {
        drawResizing();
        return true;
    }
    // The strokes and heads reach past the box: drawn directly, not through the image.
    ctx->gsave();
    emitPS();
    ctx->grestore();
    return true;
}

void Arc::drawCenter(float x, float y) const {
    kit::PSContext* ctx = kit::PSContext::current();
    if (!ctx) return;
    // Divided by the zoom so that the cross looks the same size on screen at any zoom.
    const float d = 3 / currentZoom();
    ctx->gsave();
    ctx->setColor(handleColor());
    ctx->setlinewidth(0);
    kit::TBmovelinestroke(x - d, y - d, x + d, y + d);
    kit::TBmovelinestroke(x - d, y + d, x + d, y - d);
    ctx->grestore();
}

void Arc::drawWhileCreating() {
    kit::PSContext* ctx = kit::PSContext::current();
    if (!ctx) return;
    ctx->gsave();
    // The order matters: the flips mirror within the box, so its corner must be the origin first,
    // and scale, rotation and shear then act inside the flipped space.
    kit::TBtranslate(bounds_.origin.x, bounds_.origin.y);
    if (hFlip()) kit::PSfliph(bounds_.size.width);
    if (vFlip()) kit::PSflipv(bounds_.size.height);
    if (xscale_ != 1 || yscale_ != 1) kit::TBscale(xscale_, yscale_);
    if (rotation_ != 0) kit::TBrotate(-rotation_);
    if (useSkew()) kit::PSshear2(-xShear_, yShear_);
    drawCenter(drawRect_.size.width / 2, drawRect_.size.height / 2);
    if (isLocked() && (g2Flags_ & G2Flags::lockDrawsMinimum)) {
        ctx->setColor(kit::Color::darkGray().get());
        ctx->setlinewidth(0);
    } else if (useOutline()) {
        // A neon line is previewed with its end colour and end width alone, as one plain stroke.
        ctx->setColor(useNeon() ? outEndColor_.get() : outColor_.get());
        ctx->setlinewidth(useNeon() ? outEndWidth_ : outWidth_);
    } else {
        ctx->setColor(kit::Color::black().get());
        ctx->setlinewidth(0);
    }
    drawPathAndStroke();
    ctx->grestore();
}

void Arc::drawAbnormalHandles() {
    kit::PSContext* ctx = kit::PSContext::current();
    if (!ctx) return;
    const kit::Point c{drawRect_.size.width / 2, drawRect_.size.height / 2};
    drawCenter(c.x, c.y);
    kit::Point s, e;
    // Called with up false, so the knobs land on the ends of the path as drawLine places them in
    // box coordinates.
    getStartPointEndPoint(&s, &e, c.x, c.y, false);
    const float k = std::ceil(KNOB_WIDTH / currentZoom());
    ctx->gsave();
    ctx->setColor(handleColor());
    ctx->setlinewidth(0);
    for (const kit::Point& at : {s, e}) ctx->rectstroke(at.x - k / 2, at.y - k / 2, k, k);
    ctx->grestore();
}

void Arc::drawLine() {
    const float cx = drawRect_.size.width / 2, cy = drawRect_.size.height / 2;
    // Starting at the centre makes the arc operator draw a line from there to the arc's start, and
    // closing the path adds the second radius: a wedge.
    if (closePath()) kit::TBnewmove(cx, cy);
    else kit::TBnewpath();
    // Negating the angles reverses the turn, so arcn is drawn with arc and the other way round.
    // Start 30 and end 100 go from -30 down to -100, and the flip shows that as 30 up to 100.
    if (isArcn_) kit::PSarc(cx, cy, radius_, -startAngle_, -endAngle_);
    else kit::PSarcn(cx, cy, radius_, -startAngle_, -endAngle_);
    if (closePath()) kit::TBclosepath();
}

void Arc::drawArrow() {
    const int a = lineArrow();
    auto head = [](float x, float y, float angle) {
        kit::PSgsave();
        kit::PSArrow(x, y, angle);
        kit::PSgrestore();
    };
    // Kind 1 has a head at the start, 2 at the end, and other values at both. The angle given is
    // the tangent leading away from the arc: with start 0 and no arcn the path sets off at -90, so
    // the head gets 90.
    if (a != 2) head(xForAngle(-startAngle_), yForAngle(-startAngle_), -startAngle_ + (isArcn_ ? -90 : 90));
    if (a != 1) head(xForAngle(-endAngle_), yForAngle(-endAngle_), -endAngle_ + (isArcn_ ? 90 : -90));
}

void Arc::drawPathAndFill() {
    drawLine();
    kit::TBfill();
}

void Arc::drawPathAndStroke() {
    drawLine();
    kit::TBstroke();
    if (lineArrow() != 0) drawArrow();
}

// ---- Archive -----------------------------------------------------------------------------------------------

void Arc::encodeWithCoder(kit::Archiver& coder) const {
    MetaGraphic::encodeWithCoder(coder);
    // The order and types here are the archive format: initWithCoder must read the same four
    // values in the same order.
    coder.encode("cfff", std::int8_t(isArcn_), radius_, startAngle_, endAngle_);
}

void Arc::initWithCoder(kit::Unarchiver& coder) {
    MetaGraphic::initWithCoder(coder);
    std::int8_t arcn = 0;
    float r = 0, s = 0, e = 0;
    coder.decode("cfff", &arcn, &r, &s, &e);
    // Checked while still in locals, so a bad value throws before any of the four fields is
    // assigned. An infinity or NaN would otherwise spread into bounds and quadrants.
    for (float v : {r, s, e})
        if (!std::isfinite(v)) throw kit::ArchiveError("Arc: an angle or the radius is not a number");
    isArcn_ = arcn != 0;
    radius_ = r;
    startAngle_ = s;
    endAngle_ = e;
}

}  // namespace pellum
