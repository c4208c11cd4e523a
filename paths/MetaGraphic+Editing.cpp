// MetaGraphic: creation and resizing by a drag, moving and sizing, hit testing, colour
// and pattern drops, and taking another graphic's effects.
#include <cmath>

#include "model/AppServices.h"
#include "model/CanvasServices.h"
#include "model/DefaultsAccess.h"
#include "model/InspectorServices.h"
#include "model/PatternServices.h"
#include "paths/MetaGraphic.h"
#include "platform/appkit/View.h"
#include "platform/appkit/Window.h"
#include "platform/graphics/PSContext.h"
#include "platform/graphics/Wraps.h"

namespace pellum {

namespace {

// The point in the graphic's unflipped, unrotated frame about the centre: the mirror of
// the drawing transform (which mirrors after it rotates).
kit::Point unturn(kit::Point p, kit::Point c, float rotation, bool flipH, bool flipV) {
    // The mirror is undone first because drawing applies it last. With a centre at x 100 and a
    // horizontal flip, a point at 130 becomes 70 before the rotation is taken back.
    if (flipH) p.x = 2 * c.x - p.x;
    if (flipV) p.y = 2 * c.y - p.y;
    float pt[2] = {p.x, p.y};
    // Scale 1, no shear and no flips leave the turn by minus rotation as the one thing applied
    // here. The flips are passed as false because the two lines above have already dealt with
    // them.
    Graphic::transformPoints(pt, 1, 1, 1, -rotation, 0, 0, 0, 1, &c.x, &c.y, false, false, false);
    return {pt[0], pt[1]};
}

// Holds focus on the canvas's view for the length of a loop.
class CanvasFocus {
public:
    explicit CanvasFocus(kit::View* view) : view_(view) {
        if (view_) view_->lockFocus();
    }
    ~CanvasFocus() {
        if (view_) view_->unlockFocus();
    }
    // A copy would unlock the same view a second time when it was destroyed.
    CanvasFocus(const CanvasFocus&) = delete;
    CanvasFocus& operator=(const CanvasFocus&) = delete;

private:
    kit::View* view_;
};

}  // namespace

// ---- Unscaled graphics -------------------------------------------------------------------------

bool MetaGraphic::isUnscaled() const {
    // A graphic counts as unscaled while nothing transforms or multiplies it. Skew may be switched
    // on as long as its shears are the identity pair 0 and 1. The answer decides whether a resize
    // changes the rectangle itself or the scale factors.
    return xscale_ == 1 && yscale_ == 1 && !rotated() && !useMultiple() && !useShadow() &&
           (!useSkew() || (xShear_ == 0 && yShear_ == 1)) && okToNotScale();
}

// ---- Creation --------------------------------------------------------------------------------------

void MetaGraphic::setInitialBounds() { bounds_.size = {0, 0}; }

// The minimum is four units on screen, so at zoom 2 a drag of 2 page units is enough. One long
// side suffices, which lets a flat 10 by 0 shape through. A smaller shape leaves the answer to
// graphicNotValid. The test reads drawRect_, so that must be set beforehand.
bool MetaGraphic::isValid() {
    const float z = currentZoom();
    if (drawRect_.size.width >= 4 / z || drawRect_.size.height >= 4 / z) {
        if (InspectorServices* inspector = AppServices::shared().inspector()) inspector->graphicComplete(this);
        return true;
    }
    return AppServices::shared().graphicNotValid();
}

// The drag is an ordinary resize with KnobCreate, starting from an empty rectangle at the snapped
// mouse point. The result tells whether the finished shape was accepted.
bool MetaGraphic::createIn(const kit::Event& event, GraphicCanvas* view) {
    if (handledByGraphic(4)) return Graphic::createIn(event, view);
    kit::View* canvasView = view ? view->canvasView() : nullptr;
    // Converting from a null view means from window coordinates. With no canvas view the event's
    // location is taken as it stands.
    const kit::Point start = canvasView ? canvasView->convertPointFromView(event.location, nullptr) : event.location;
    bounds_.origin = view ? view->gridOrGuide(start) : start;
    setInitialBounds();
    resizeByIn(event, KnobCreate, view);
    return completeCreation(view);
}

bool MetaGraphic::completeCreation(GraphicCanvas* view) {
    if (!extraPrecise()) {
        // Rounding goes outward so that the shape never loses an edge: 10.3 to 20.2 becomes 10 to
        // 21, a width of 11. Extra precise graphics keep their fractions.
        float x0 = std::floor(bounds_.minX()), y0 = std::floor(bounds_.minY());
        float x1 = std::ceil(bounds_.maxX()), y1 = std::ceil(bounds_.maxY());
        bounds_ = {x0, y0, x1 - x0, y1 - y0};
    }
    // The drag has moved bounds_ alone, so the drawing rectangle catches up here, before isValid
    // measures it.
    drawRect_ = bounds_;
    getReadyToDisplay();
    const bool valid = isValid();
    if (!valid) {
        deselect();
        deactivate();
        // The rejected shape was drawn during the drag, so the area it covered is drawn again now
        // that it is inactive.
        if (view) view->drawRect(extendedBounds());
    } else {
        select();
        activate();
    }
    return valid;
}

// ---- Resizing ---------------------------------------------------------------------------------------------

void MetaGraphic::resizeByIn(const kit::Event& event, int knob, GraphicCanvas* view) {
    ResizeState& rs = resizeState();
    // This bit has to be set before the next line, which reads it through creating(), and it also
    // steers the corner methods during the drag.
    setVx2Bit(VX2Flags::creating, knob == KnobCreate);
    // The answer is fixed for the whole drag. The corner methods and afterResize read the stored
    // flag rather than asking isUnscaled again halfway through.
    rs.dontScaleAtAll = !creating() && isUnscaled();
    if (handledByGraphic(3) || rs.dontScaleAtAll) {
        // The rectangle itself changes; afterResize tweaks it.
        Graphic::resizeByIn(event, knob, view);
        return;
    }
    rs.dscaleX = rs.dscaleY = rs.dtransX = rs.dtransY = 0;
    if (!isActive() || !isVisible() || !isSelected() || knob == 0) return;
    // absorbResize compares against this size later to tell whether the drag changed anything.
    if (!creating()) oldRect_ = bounds_;
    const kit::Rect saved = bounds_;
    // The alternate key reverses whatever the default is: it turns the constraint on normally, and
    // off when constraining is the default.
    bool constrain = event.alternate();
    if (constrainByDefault()) constrain = !constrain;
    const float w = bounds_.size.width, h = bounds_.size.height;
    // A rectangle with a zero side has no usable ratio, so it is treated as square.
    const float a = (w != 0 && h != 0) ? w / h : 1;

    kit::View* canvasView = view ? view->canvasView() : nullptr;
    kit::Window* window = canvasView ? canvasView->window() : nullptr;
    deselect();
    const kit::Rect e0 = extendedBounds();
    CanvasFocus focus(canvasView);
    // The graphic is inactive while the canvas cache is updated over its old area, and active
    // again before it is drawn on its own below.
    deactivate();
    if (view) view->cacheAndUpdateLinks(e0, false);
    activate();
    kit::Rect e = e0;
    {
        ScopedDrawStatus status(1);
        draw(kit::Rect());
        if (window) window->flushWindow();
        trackKnobDrag(event, knob, constrain, constrain && creating(), a, view, e);
    }
    // The order matters: absorbResize sets the wasResized bit and the new scale, and afterResize
    // tests both.
    absorbResize();
    afterResize();
    if (view) {
        // The area joins the extent before the drag, the tracked one, the new one and the old
        // bounds, so that nothing of the earlier image is left outside the update.
        view->cacheAndUpdateLinks(kit::unionRect(kit::unionRect(e0, e), kit::unionRect(extendedBounds(), saved)),
                                  false);
        view->updateRulers(nullptr);
    }
    if (window) window->flushWindow();
}

// Turns the temporary deltas of the drag into lasting state. The drawing rectangle keeps its size
// and only shifts; growth goes into the scale. A rectangle 100 wide at scale 1 with dscaleX 50 and
// dtransX 25 ends at scale 1.5 with its origin 25 further right. Creation, unscaled drags and an
// unchanged size skip this.
void MetaGraphic::absorbResize() {
    const ResizeState& rs = resizeState();
    if (rs.dontScaleAtAll || creating() || !scaleWhenCornerMoved() || bounds_.size == oldRect_.size) return;
    setMustResizeCache(true);
    setVx2Bit(VX2Flags::wasResized, true);
    updateScaleAfterResize();
    drawRect_.origin.x += rs.dtransX;
    drawRect_.origin.y += rs.dtransY;
    getReadyToDisplay();
}

// The outer bounds depend on the bounds just computed, so they are recalculated after the corner
// has moved.
int MetaGraphic::moveCornerToConstrain(int knob, kit::Point p, bool constrain) {
    if (handledByGraphic(6) || resizeState().dontScaleAtAll || creating())
        return Graphic::moveCornerToConstrain(knob, p, constrain);
    knob = reallyMoveCornerToConstrain(knob, p, constrain);
    recalcOuterBounds();
    return knob;
}

int MetaGraphic::reallyMoveCornerToConstrain(int knob, kit::Point p, bool constrain) {
    ResizeState& rs = resizeState();
    // A creation drag has no shape to scale yet: its frame follows the mouse as well.
    if (handledByGraphic(6) || rs.dontScaleAtAll || creating()) {
        knob = Graphic::reallyMoveCornerToConstrain(knob, p, constrain);
        // In an unscaled drag the drawing rectangle is the bounds at every step. A creation drag
        // leaves it alone until completeCreation.
        if (rs.dontScaleAtAll) drawRect_ = bounds_;
        return knob;
    }
    // The work is done about the centre of the drawing rectangle, with the mouse brought into the
    // unrotated frame, so that width and height can be compared directly with the mouse offset.
    kit::Point c{drawRect_.midX(), drawRect_.midY()};
    p = unturn(p, c, rotation_, hFlip(), vFlip());
    kit::Rect s = drawRect_;
    // s becomes the scaled and sheared frame with rotation 0. Its half sizes are what the delta
    // calculation expects.
    transformRect(&s, xscale_, yscale_, 0, 0, 0, xShear_, yShear_, &c.x, &c.y, useSkew(), hFlip(), vFlip());
    setDeltasForCornerUsingAndPointConstrain(knob, s.size.width / 2, s.size.height / 2, {p.x - c.x, p.y - c.y},
                                             constrain);
    // The move of the centre, turned into the page.
    float d[2] = {rs.dtransX, rs.dtransY};
    // The delta is a displacement, not a position, so it is turned about the origin rather than
    // about the graphic's centre.
    const float zero = 0;
    transformPoints(d, 1, 1, 1, rotation_, 0, 0, 0, 1, &zero, &zero, false, hFlip(), vFlip());
    rs.dtransX = d[0];
    rs.dtransY = d[1];
    kit::Point mc{c.x + rs.dtransX, c.y + rs.dtransY};
    // This is a trial scale: a frame 200 wide at scale 2 with dscaleX 50 gives 250 / 200 * 2 =
    // 2.5. If either side of the frame is zero, both factors fall back to 1.
    const float sx = (s.size.width != 0 && s.size.height != 0) ? (s.size.width + rs.dscaleX) / s.size.width * xscale_ : 1;
    const float sy = (s.size.width != 0 && s.size.height != 0) ? (s.size.height + rs.dscaleY) / s.size.height * yscale_ : 1;
    // Only bounds_ takes the result. drawRect_, xscale_ and yscale_ stay as they were, so each
    // mouse position is worked out from the start of the drag and rounding errors do not pile up.
    kit::Rect b = kit::offsetRect(drawRect_, rs.dtransX, rs.dtransY);
    transformRect(&b, sx, sy, rotation_, 0, 0, xShear_, yShear_, &mc.x, &mc.y, useSkew(), hFlip(), vFlip());
    bounds_ = b;
    return knob;
}

// W and H are half the frame's size and p is the mouse relative to its centre, with y upward.
// dscale receives the growth in full size and dtrans the move of the centre, half the growth,
// which keeps the opposite side still. For the right knob with W 50 and px 70, the growth is 20
// and the centre moves 10: the right edge lands on 70 and the left stays at -50.
void MetaGraphic::setDeltasForCornerUsingAndPointConstrain(int k, float W, float H, kit::Point p, bool constrain) {
    ResizeState& rs = resizeState();
    // A flat frame gets a tiny height here so that the ratio below can be divided out.
    const float hh = H == 0 ? 1e-9f : H;
    const float a = W / hh;
    float& sx = rs.dscaleX;
    float& sy = rs.dscaleY;
    const float px = p.x, py = p.y;
    // test is the width to height ratio of the box from the fixed opposite corner to the mouse.
    // The tighter side leads, so the result fits inside that box. With W 50, H 25 and the upper
    // right knob at (70, 45), test is 120 / 70, about 1.7, below the ratio 2: width leads, sy
    // becomes 10, and the frame is 120 by 60.
    auto corner = [&](float test) {
        if (!constrain) return;
        if (test <= a) sy = sx / a;
        else sx = a * sy;
    };
    auto safeDiv = [](float n, float d) { return d == 0 ? 1e9f : n / d; };
    switch (k) {
    case KnobLeftMiddle:
        sx = -(W + px);
        sy = 0;
        if (constrain) sy = sx / a;
        rs.dtransX = (W + px) / 2;
        rs.dtransY = 0;
        if (constrain) rs.dtransX = -sx / 2;
        break;
    case KnobRightMiddle:
        sx = px - W;
        sy = 0;
        // A constrained side knob grows the other dimension too, but the centre does not move that
        // way, so the extra is shared equally by both sides.
        if (constrain) sy = sx / a;
        rs.dtransX = sx / 2;
        rs.dtransY = 0;
        break;
    case KnobBottomMiddle:
        sx = 0;
        sy = -(H + py);
        if (constrain) sx = a * sy;
        rs.dtransX = 0;
        rs.dtransY = -sy / 2;
        break;
    case KnobTopMiddle:
        sx = 0;
        sy = py - H;
        if (constrain) sx = a * sy;
        rs.dtransX = 0;
        rs.dtransY = sy / 2;
        break;
    case KnobUpperLeft:
        sx = -(W + px);
        sy = py - H;
        corner(std::fabs(safeDiv(px - W, H + py)));
        rs.dtransX = -sx / 2;
        rs.dtransY = sy / 2;
        break;
    case KnobUpperRight:
        sx = px - W;
        sy = py - H;
        corner(std::fabs(safeDiv(W + px, H + py)));
        rs.dtransX = sx / 2;
        rs.dtransY = sy / 2;
        break;
    case KnobLowerRight:
        sx = px - W;
        sy = -(H + py);
        corner(std::fabs(safeDiv(W + px, py - H)));
        rs.dtransX = sx / 2;
        rs.dtransY = -sy / 2;
        break;
    case KnobLowerLeft:
        sx = -(W + px);
        sy = -(H + py);
        corner(std::fabs(safeDiv(px - W, py - H)));
        rs.dtransX = -sx / 2;
        rs.dtransY = -sy / 2;
        break;
    default:
        // An unknown knob leaves size and centre unchanged instead of keeping the deltas of an
        // earlier step.
        sx = sy = rs.dtransX = rs.dtransY = 0;
        break;
    }
}

// Rebuilds the same unrotated frame that the drag measured, so the stored scale matches the last
// trial scale. A side of zero length keeps its old factor, since no ratio can be formed.
void MetaGraphic::updateScaleAfterResize() {
    const ResizeState& rs = resizeState();
    kit::Rect r = drawRect_;
    float cx = r.midX(), cy = r.midY();
    transformRect(&r, xscale_, yscale_, 0, 0, 0, xShear_, yShear_, &cx, &cy, useSkew(), hFlip(), vFlip());
    if (r.size.width != 0) xscale_ *= (r.size.width + rs.dscaleX) / r.size.width;
    if (r.size.height != 0) yscale_ *= (r.size.height + rs.dscaleY) / r.size.height;
}

void MetaGraphic::afterResize() {
    if (resizeState().dontScaleAtAll || (wasResized() && isUnscaled())) nonScaledTweak();
}

// Settles an unscaled graphic after its rectangle changed. The bounds are inset for the wider of
// the outline widths in use, and the drawing and outer rectangles are made equal to them. Width 6
// gives an inset of 2, so sizing to 100 by 50 ends at 96 by 46; widths up to 2 give none.
void MetaGraphic::nonScaledTweak() {
    float w = outWidth_;
    if (useNeon() && outWidth_ < outEndWidth_) w = outEndWidth_;
    const float i = std::ceil((w - 2) / 2);
    if (useOutline() && i >= 1) bounds_ = kit::insetRect(bounds_, i, i);
    drawRect_ = bounds_;
    outerBounds_ = drawRect_;
    getReadyToDisplay();
    setMustResizeCache(true);
}

void MetaGraphic::sizeTo(kit::Size s) {
    if (isUnscaled()) {
        bounds_.size = s;
        nonScaledTweak();
    } else {
        const float bw = bounds_.size.width, bh = bounds_.size.height;
        // A scaled graphic reaches the new size through its factors: bounds 100 wide at scale 2,
        // asked for 150, go to scale 3. A zero side keeps its factor.
        Graphic::changeXscaleAndYscale(bw != 0 ? xscale_ * s.width / bw : xscale_, bh != 0 ? yscale_ * s.height / bh : yscale_);
        getReadyToDisplay();
    }
    setMustResizeCache(true);
}

Graphic::SizingSnapshot MetaGraphic::sizingSnapshot() const {
    SizingSnapshot s = Graphic::sizingSnapshot();
    // The base snapshot is extended with the drawing rectangle, which restoreSizing puts back
    // together with the rest.
    s.drawRect = drawRect_;
    return s;
}

void MetaGraphic::restoreSizing(const SizingSnapshot& s) {
    drawRect_ = s.drawRect;
    Graphic::restoreSizing(s);
    setMustResizeCache(true);
}

void MetaGraphic::moveBy(const kit::Point* delta) {
    if (!delta) return;
    // The shift is measured from what the base class really did, not from delta, so the two
    // rectangles cannot drift apart.
    const kit::Point before = bounds_.origin;
    Graphic::moveBy(delta);
    // The drawing rectangle follows the (rounded, bounded) move of the bounds.
    drawRect_.origin.x += bounds_.origin.x - before.x;
    drawRect_.origin.y += bounds_.origin.y - before.y;
}

kit::Rect MetaGraphic::extentRect() const { return spanOf({bounds_, outerBounds_, drawRect_}); }

// The size now on the page becomes the natural size: bounds 200 wide at scale 2 turn into a
// drawing rectangle about 200 wide at scale 1. With a view, origin and size are both snapped to
// its grid.
void MetaGraphic::unscale(const GraphicCanvas* view) {
    xscale_ = yscale_ = 1;
    if (view) {
        kit::Point o = view->grid(bounds_.origin);
        kit::Point s = view->grid({bounds_.size.width, bounds_.size.height});
        bounds_ = {o.x, o.y, s.x, s.y};
    }
    drawRect_ = bounds_;
    getReadyToDisplay();
}

// ---- Hit testing ----------------------------------------------------------------------------------------

bool MetaGraphic::hit(kit::Point p) const {
    if (!isActive() || isLocked() || !isVisible()) return false;
    // For an unrotated graphic with nothing but an outline, the padded bounds are enough. Outline
    // width 3 widens them by 7 on each side, and a point in the empty middle counts as a hit as
    // well.
    const bool onlyOutline = useOutline() && !useFill() && !useMultiple() && !useSkew() && !useShadow();
    if (!rotated() && onlyOutline) {
        const float w = useNeon() ? outEndWidth_ : outWidth_;
        return kit::pointInRect(p, kit::insetRect(bounds_, -(w + 4), -(w + 4)));
    }
    return pointInDrawRect(&p);
}

kit::Point MetaGraphic::convertPointFromView(kit::Point p) const {
    float pt[2] = {p.x, p.y};
    const float zero = 0;
    // A zero scale or shear cannot be inverted. The infinite point lies in no finite rectangle, so
    // pointInDrawRect reports a miss.
    if (xscale_ == 0 || yscale_ == 0 || (useSkew() && yShear_ == 0)) return {HUGE_VALF, HUGE_VALF};
    // The result is relative to the centre of the drawing rectangle and in its unscaled units,
    // which is why pointInDrawRect tests a rectangle centred on the origin.
    invTransformPoints(pt, 1, 1 / xscale_, 1 / yscale_, -rotation_, -drawRect_.midX(), -drawRect_.midY(), xShear_,
                       1 / yShear_, &zero, &zero, useSkew(), hFlip(), vFlip());
    return {pt[0], pt[1]};
}

bool MetaGraphic::pointInDrawRect(const kit::Point* p) const {
    if (!p) return false;
    kit::Point q = convertPointFromView(*p);
    const float w = drawRect_.size.width, h = drawRect_.size.height;
    return kit::pointInRect(q, {-w / 2, -h / 2, w, h});
}

int MetaGraphic::knobHit(kit::Point p) const {
    if (!isActive() || !isVisible() || isLocked()) return -1;
    return checkIfKnobHit(p);
}

// Returns a knob's code, 0 for the body and -1 for a miss.
int MetaGraphic::checkIfKnobHit(kit::Point p) const {
    if (handledByGraphic(1)) return Graphic::checkIfKnobHit(p);
    // A cheap first test: the bounds are widened by half a knob because knobs stick out past the
    // edge.
    if (!kit::pointInRect(p, kit::insetRect(bounds_, -KNOB_WIDTH / 2, -KNOB_HEIGHT / 2))) return -1;
    if (!isActive() || !isVisible() || isLocked()) return -1;
    // Knobs belong to a selected graphic, so without selection the body is the only possible
    // answer.
    if (!isSelected()) return kit::pointInRect(p, bounds_) ? 0 : -1;
    kit::Point c{drawRect_.midX(), drawRect_.midY()};
    // The mouse is turned back instead of turning eight knobs forward. The frame below therefore
    // uses rotation 0 and no flips.
    kit::Point q = unturn(p, c, rotation_, hFlip(), vFlip());
    const float z = currentZoom();
    // Dividing by the zoom keeps the target about the same size on screen. A side of 6 gives a
    // half width of 3; a side of 1 would give 0, hence the 0.5.
    const float side = std::ceil(KNOB_HEIGHT / z);
    float e = std::ceil((side - 1) / 2);
    if (e == 0) e = 0.5f;
    kit::Rect r = drawRect_;
    transformRect(&r, xscale_, yscale_, 0, 0, 0, xShear_, yShear_, &c.x, &c.y, useSkew(), false, false);
    struct K {
        int code;
        float fx, fy;
    };
    // fx and fy place a knob as fractions of the frame from its lower left. When knobs overlap on
    // a small graphic, the earlier entry wins.
    static constexpr K knobs[] = {{KnobLowerLeft, 0, 0},   {KnobLeftMiddle, 0, 0.5f}, {KnobUpperLeft, 0, 1},
                                  {KnobTopMiddle, 0.5f, 1}, {KnobUpperRight, 1, 1},    {KnobRightMiddle, 1, 0.5f},
                                  {KnobLowerRight, 1, 0},  {KnobBottomMiddle, 0.5f, 0}};
    const std::uint32_t mask = cornerMask();
    for (const K& k : knobs) {
        // Knobs whose bit is missing from the corner mask cannot be hit.
        if (!(mask & (1u << k.code))) continue;
        const float kx = r.origin.x + k.fx * r.size.width, ky = r.origin.y + k.fy * r.size.height;
        if (kit::pointInRect(q, {kx - e, ky - e, side, side})) return k.code;
    }
    // The body test uses the original point, since the bounds lie in page coordinates.
    return (kit::pointInRect(p, bounds_) && isOpaque()) ? 0 : -1;
}

// ---- Point tests -------------------------------------------------------------------------------------------

bool MetaGraphic::inShadow(const kit::Point* p) const {
    if (!p) return false;
    const float x = bounds_.origin.x, y = bounds_.origin.y, w = bounds_.size.width, h = bounds_.size.height;
    // The shadow offsets act as fractions of half the size: width 100 and shadX_ 0.2 give a strip
    // 10 wide along the right edge, and a negative value puts it on the left.
    const float hw = std::fabs(w / 2 * shadX_), hh = std::fabs(h / 2 * shadY_);
    if (shadY_ < 0 && ((!vFlip() && p->y < y + hh) || (vFlip() && p->y > y + h - hh))) return true;
    if (!hFlip() && ((shadX_ < 0 && p->x < x + hw) || (shadX_ > 0 && p->x > x + w - hw))) return true;
    return false;
}

int MetaGraphic::quad(const kit::Point* p) const {
    if (!p) return 0;
    // Quadrants run 0 lower left, 1 lower right, 2 upper left, 3 upper right. A point exactly on a
    // middle line goes to the lower or left one.
    return (p->x > bounds_.midX() ? 1 : 0) + (p->y > bounds_.midY() ? 2 : 0);
}

bool MetaGraphic::nearOffset(const kit::Point* p) const {
    if (!p) return false;
    const float x = bounds_.origin.x, y = bounds_.origin.y, w = bounds_.size.width, h = bounds_.size.height;
    // The target is a box 30 percent of the bounds in each direction, centred on the fill offset,
    // which is measured from the left and the top unless flipped. For 100 by 100 bounds at the
    // origin and an offset of (0.5, 0.5) it runs from 35 to 65 both ways.
    const float ex = 0.15f * w, ey = 0.15f * h;
    const float ox = std::fabs(fillOffset_.x * w), oy = std::fabs(fillOffset_.y * h);
    const float X = hFlip() ? x - ex + w - ox : x - ex + ox;
    const float Y = vFlip() ? y - ey + oy : y - ey + h - oy;
    return kit::pointInRect(*p, {X, Y, 2 * ex, 2 * ey});
}

bool MetaGraphic::fillStart(const kit::Point* p) const {
    if (!p) return false;
    switch (fillDirection_) {
    // The end colour belongs to the area around the offset point, so anything away from it is the
    // start.
    case 3: return !nearOffset(p);
    // Comparing with the flip swaps the halves: unflipped, the upper half is the start; flipped,
    // the lower.
    case 0: return (p->y > bounds_.midY()) != vFlip();
    case 1: return (p->x < bounds_.midX()) != hFlip();
    case 2: {
        const int q = quad(p);
        return q < 2 || (vFlip() && q >= 2);
    }
    default: return false;
    }
}

bool MetaGraphic::nearMultiple(const kit::Point* p) const {
    if (!p) return false;
    // The tolerance is the total spread of the copies taken back through the scale: a delta of 4
    // with 5 copies at scale 2 gives 10.
    const float tx = xscale_ != 0 ? std::fabs(deltaX_ * float(numCopies_)) / xscale_ : 0;
    const float ty = yscale_ != 0 ? std::fabs(deltaY_ * float(numCopies_)) / yscale_ : 0;
    const kit::Rect& b = bounds_;
    return withinTolLine(tx, p->x, b.minX()) || withinTolLine(tx, p->x, b.maxX()) ||
           withinTolLine(ty, p->y, b.minY()) || withinTolLine(ty, p->y, b.maxY());
}

// ---- Colour drops ---------------------------------------------------------------------------------------------

int MetaGraphic::whatWillBeColoredAt(kit::Point p) const {
    // The codes returned here are the cases of acceptColorAtPoint, and 0 means nothing takes the
    // colour. The tests run in order of precedence: shadow, outline, copies, then fill.
    if (!isActive() || isLocked() || !isVisible() || !kit::pointInRect(p, extendedBounds())) return 0;
    if (useShadow() && inShadow(&p)) return 1;
    if (useOutline() && nearEdge(p)) {
        const kit::Rect& b = rotated() ? outerBounds_ : bounds_;
        // With neon, a drop near the edge but outside the bounds picks the outline's end colour;
        // inside them it picks the outline colour.
        return (useNeon() && !kit::pointInRect(p, b)) ? 2 : 3;
    }
    if (useMultiple()) {
        if (nearMultiple(&p)) return 5;
        // Away from the copies' edges an unfilled graphic takes the start colour of its copies,
        // unless every copy is outlined, in which case the next line picks the outline. Filled
        // graphics fall through to the fill tests.
        if ((!useOutline() && !useFill()) || (useOutline() && outlineTopCopy() && !useFill())) return 6;
        if (useOutline() && !useFill() && !outlineTopCopy()) return 3;
    }
    if (!useFill()) return 4;
    return fillStart(&p) ? 7 : 8;
}

void MetaGraphic::acceptColorAtPoint(const kit::Color* c, kit::Point p) {
    switch (whatWillBeColoredAt(p)) {
    case 1: changeShadColor(c); break;
    case 2: changeOutEndColor(c); break;
    case 3: changeOutColor(c); break;
    case 4:
        changeColor(c);
        // Code 4 can arrive with an outline in use when the drop missed its edge.
        if (useOutline() && !useFill() && !useMultiple() && !useShadow()) changeFillIfNeeded(true);
        break;
    case 5: changeMultipleEndColor(c); break;
    case 6: changeMultipleStartColor(c); break;
    case 7: changeFillStartColor(c); break;
    case 8: changeFillEndColor(c); break;
    default: break;
    }
}

// ---- Patterns -----------------------------------------------------------------------------------------------------

std::string MetaGraphic::patternName() const { return patternName_ ? *patternName_ : std::string("Default_Pattern"); }

void MetaGraphic::setPatternNameAndFreeAndAdjust(const std::optional<std::string>& name, bool freeOld, bool adjust) {
    (void)freeOld;  // the old name is a value of its own; nothing else holds it
    // An empty name is stored as no name, and patternName() then answers with the default.
    patternName_ = (name && !name->empty()) ? name : std::nullopt;
    if (!adjust) return;
    if (patternName_) {
        changeUseFill(true);
        changeUsePattern(true);
    } else {
        // Clearing the name switches off the pattern but leaves the fill setting alone.
        changeUsePattern(false);
    }
}

bool MetaGraphic::acceptPatternAtPoint(const std::string& name, kit::Point p) {
    (void)p;
    // A pattern applies to the whole graphic, so the drop point plays no part.
    setPatternName(name);
    changeUseFill(true);
    return true;
}

bool MetaGraphic::acceptPatternAtPoint(PatternItem* pattern, kit::Point p) {
    if (!pattern) return false;
    acceptPatternAtPoint(pattern->patternName(), p);
    pattern->setInitialized(false);
    return true;
}

void MetaGraphic::patternWillBeRemoved(const std::string& name) {
    // A graphic with no stored name is left as it is, since patternName() already falls back to
    // this default.
    if (patternName_ && *patternName_ == name) setPatternName("Default_Pattern");
}

void MetaGraphic::setPatternNamedAndFill(const std::string& name, bool fill) {
    // The state is read before antialiasing is turned off, so that it is turned on again only
    // where it was on.
    const bool aa = overSample();
    if (aa) setAntiAliasOff();
    setPatternNamed(name);
    if (fill) drawPathAndFill();
    if (aa) setAntiAliasOn();
}

void MetaGraphic::setPatternNamed(const std::string& name) {
    kit::PSContext* ctx = kit::PSContext::current();
    if (!TBGetDefaultBoolValue("NoPhaseAdjustment")) {
        // The phase ties the pattern to the graphic. An origin of (30, 40) and a height of 21 give
        // (1, 10) relative to the graphic, or (31, 50) when the origin is added.
        const float a = std::floor(bounds_.size.height / 2);
        const bool toScreen = ctx && ctx->isDrawingToScreen();
        DocumentServices* doc = AppServices::shared().mainDocument();
        const bool mainView = doc && doc->view();
        float x = 1, y = a;
        // The origin is added when output does not go to the screen, which includes having no
        // current context, or when an uncached graphic is drawn with a main document view present.
        if (!toScreen || (dontCache() && mainView)) {
            x = bounds_.origin.x + 1;
            y = bounds_.origin.y + a;
        }
        kit::TBsethalftonephase(int(x), int(y));
    }
    PatternServices::setPatternNamed(name);
}

// ---- Effect transfer ---------------------------------------------------------------------------------------------

void MetaGraphic::takeEffectsFrom(const Graphic* other) {
    if (!other) return;
    Graphic::takeEffectsFrom(other);
    if (auto* m = kit::cast<MetaGraphic>(const_cast<Graphic*>(other))) {
        // Between two graphics of this class the flag words are copied whole, including the
        // dontCache and creating bits that the other branch preserves.
        vxFlags_ = m->vxFlags_;
        vx2Flags_ = m->vx2Flags_;
        bgColor_ = copyOf(m->bgColor_.get());
    } else {
        // A source of another class has no such words to copy, so they are rebuilt from its
        // accessors. Bits not listed below end up clear.
        std::uint32_t w = 0;
        auto put = [&w](bool on, std::uint32_t bit) {
            if (on) w |= bit;
        };
        put(other->useOutline(), VXFlags::useOutline);
        put(other->useFill(), VXFlags::useFill);
        put(other->useMultiple(), VXFlags::useMultiple);
        put(other->useSkew(), VXFlags::useSkew);
        put(other->useShadow(), VXFlags::useShadow);
        put(other->useShadowOffset(), VXFlags::useShadowOffset);
        put(other->shadowTopCopy(), VXFlags::shadowTopCopy);
        put(other->useNeon(), VXFlags::useNeon);
        put(other->fillIfNeeded(), VXFlags::fillIfNeeded);
        put(other->outlineTopCopy(), VXFlags::outlineTopCopy);
        put(other->fillTopCopy(), VXFlags::fillTopCopy);
        vxFlags_ = w;
        // These two bits describe this graphic's own state rather than an effect, so they survive
        // the transfer.
        std::uint32_t w2 = vx2Flags_ & (VX2Flags::dontCache | VX2Flags::creating);
        if (other->clipWithLines()) w2 |= VX2Flags::clipWithLines;
        if (other->fillUnderLines()) w2 |= VX2Flags::fillUnderLines;
        if (other->usePattern()) w2 |= VX2Flags::usePattern;
        vx2Flags_ = w2;
        bgColor_ = copyOf(other->bgColor());
    }
    miterLimit_ = other->miterLimit();
    flat_ = other->flat();
    textColor_ = copyOf(other->textColor().get());
    numCopies_ = other->number();
    multipleStepMethod_ = other->multipleStepMethod();
    // The change methods take a pointer, so one local carries each value in turn.
    float v = other->deltaX();
    changeDeltaX(&v);
    v = other->deltaY();
    changeDeltaY(&v);
    multipleReduction_ = other->multipleReduction();
    multipleEndColor_ = copyOf(other->multipleEndColor().get());
    multipleStartColor_ = copyOf(other->multipleStartColor().get());
    outStepMethod_ = other->outStepMethod();
    outlineNeonNumber_ = other->outlineNeonNumber();
    outlineNeonStepMethod_ = other->outlineNeonStepMethod();
    outWidth_ = other->outWidth();
    outEndWidth_ = other->outEndWidth();
    outColor_ = copyOf(other->outColor().get());
    outEndColor_ = copyOf(other->outEndColor().get());
    fillMethod_ = other->fillMethod();
    fillDirection_ = other->fillDirection();
    numFillSteps_ = other->numFillSteps();
    changeFillOffset(other->fillOffset());
    fillLineWidth_ = other->fillLineWidth();
    fillStartColor_ = copyOf(other->fillStartColor().get());
    fillEndColor_ = copyOf(other->fillEndColor().get());
    fillUnderLineColor_ = copyOf(other->fillUnderLineColor().get());
    v = other->xShear();
    changeXShear(&v);
    v = other->yShear();
    changeYShear(&v);
    v = other->shadX();
    changeShadX(&v);
    v = other->shadY();
    changeShadY(&v);
    shadColor_ = copyOf(other->shadColor().get());
    shadOff_ = other->shadOff();
    roseStepMethod_ = other->roseStepMethod();
    // When the source uses no pattern, this graphic's stored pattern name is not replaced from it.
    if (other->usePattern()) setPatternName(other->patternName());
    // Colours a plain source does not have stay usable.
    for (kit::Ref<kit::Color>* c : {&textColor_, &bgColor_, &multipleEndColor_, &multipleStartColor_, &outColor_,
                                    &outEndColor_, &fillStartColor_, &fillEndColor_, &fillUnderLineColor_, &shadColor_})
        if (!*c) *c = kit::Color::black()->copy();
    // This runs after the copy counts, step counts and widths have been taken over, so it sees
    // their final values.
    boundDrawingCost();
    setMustResizeCache(true);
}

void MetaGraphic::becomeLike(const Graphic* other) {
    if (!other) return;
    Graphic::becomeLike(other);
    // The resets follow the base call so that nothing it sets for rotation or scale remains. The
    // rotationSet bit is cleared along with the angle to keep the two in agreement.
    rotation_ = 0;
    g2Flags_ &= ~G2Flags::rotationSet;
    xscale_ = yscale_ = 1;
}

kit::Ref<Graphic> MetaGraphic::deepCopy() const {
    kit::Ref<Graphic> g = Graphic::deepCopy();
    // The name is set without adjustment, because adjusting would switch on fill and pattern in
    // the copy even where the source has them off.
    if (auto* m = kit::cast<MetaGraphic>(g); m && patternName_) m->setPatternNameAndFreeAndAdjust(patternName_, false, false);
    return g;
}

}  // namespace pellum
