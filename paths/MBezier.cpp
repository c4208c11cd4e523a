// MBezier: storage, point commands, drawing, handle drags, conversion and creation of
// the editable curve.
#include "paths/MBezier.h"

#include <algorithm>
#include <cmath>

#include <QPainterPath>

#include "model/AppServices.h"
#include "model/CanvasServices.h"
#include "paths/MCurve.h"
#include "paths/MRoundBox.h"
#include "paths/PointVector.h"
#include "platform/appkit/View.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/Localized.h"
#include "platform/graphics/PSContext.h"
#include "platform/graphics/Wraps.h"

namespace pellum {

// Stores and edits a path of cubic curves as six floats a point, relative to translate2_, with one
// drawing op for each point. length_ is the index of the last point, so a path of length 3 has
// four points. A point is named by its anchor code, 6 * i + 2, and whichPortion_ tells whether a
// drag concerns the anchor (0), the in-handle (-2) or the out-handle (2). A hit test sets
// activePoint_ and whichPortion_, and drags, point commands and handle drawing then act on them.
// Paths come from mouse creation, shape conversion, polyline fitting or an archive.
KIT_DEFINE_ARCHIVABLE_CLASS(MBezier, MPoly, 420)

namespace {

// Looks the class up by name at run time, so the shape classes need not be included here. A null
// graphic or a name with no registered class gives false.
bool isKindOfNamed(const Graphic* g, std::string_view name) {
    const kit::Class* c = kit::Class::named(name);
    return g && c && g->isKindOfClass(*c);
}

// Does nothing when no context is current.
void setColor(const kit::Ref<kit::Color>& c) {
    if (kit::PSContext* ctx = kit::PSContext::current()) ctx->setColor(c.get());
}

// In-handle, anchor and out-handle of point i start at these value indexes.
constexpr int in(int i) { return 6 * i; }
constexpr int anchor(int i) { return 6 * i + 2; }
constexpr int out(int i) { return 6 * i + 4; }

// Puts both handles on the anchor, which sits between them in p.
void collapseOne(float* p) {
    p[0] = p[4] = p[2];
    p[1] = p[5] = p[3];
}

// Pushes the two handles 5 units further apart, on each axis by itself. Handles lying on the
// anchor take the first branch: with all three x values at 10, the in-handle goes to 15 and the
// out-handle to 5.
void loosenOne(float* p) {
    for (int a = 0; a < 2; ++a) {
        if (p[2 + a] <= p[a]) {
            p[a] += 5;
            p[4 + a] -= 5;
        } else {
            p[a] -= 5;
            p[4 + a] += 5;
        }
    }
}

// Pulls each handle up to 5 units towards the anchor and stops there, so a handle can't cross to
// the other side. With the anchor at 10, an in-handle at 18 goes to 13 and an out-handle at 7
// would reach 12 but is held at 10.
void tightenOne(float* p) {
    for (int a = 0; a < 2; ++a) {
        const float c = p[2 + a];
        if (p[a] > c) {
            p[a] = std::max(p[a] - 5, c);
            p[4 + a] = std::min(p[4 + a] + 5, c);
        } else {
            p[a] = std::min(p[a] + 5, c);
            p[4 + a] = std::max(p[4 + a] - 5, c);
        }
    }
}

}  // namespace

void MBezier::initialize() { classObject().setVersion(420); }

MBezier::MBezier() { initialize(); }

// Prefers the MScribble class and falls back on the parent's answer when that name is not
// registered.
const kit::Class& MBezier::plainGraphic() const {
    if (const kit::Class* c = kit::Class::named("MScribble")) return *c;
    return MPoly::plainGraphic();
}

std::string MBezier::title() const { return kit::localized("tamberLib", "Spline"); }

// ---- Storage ----------------------------------------------------------------------------------------

void MBezier::curveOps() {
    for (std::size_t i = 0; i < ops_.size(); ++i) ops_[i] = i == 0 ? OpMoveto : OpCurveto;
}

// Sizes both arrays from length_, so length_ must be set before the call. All earlier points are
// lost.
void MBezier::allocateFresh() {
    points_.assign(storedFloats(), 0.0f);
    ops_.assign(std::size_t(length_) + 1, OpCurveto);
    curveOps();
}

// Writes the path in reverse order into the caller's arrays and leaves this curve as it is.
// In-handles and out-handles change places, because the direction of travel turns round. The
// arrays must not be this curve's own, since they are cleared before the source is read.
void MBezier::reversePointsOps(std::vector<float>& points, std::vector<std::uint8_t>& ops) const {
    points.assign(storedFloats(), 0.0f);
    ops.assign(std::size_t(length_) + 1, OpCurveto);
    for (int i = 0; i <= length_; ++i) {
        const float* src = pt(6 * (length_ - i));
        float* dst = points.data() + 6 * i;
        dst[0] = src[4];
        dst[1] = src[5];
        dst[2] = src[2];
        dst[3] = src[3];
        dst[4] = src[0];
        dst[5] = src[1];
        // An op belongs to the point where its segment ends, so the reversed op comes from one
        // place further on. With length_ 3, new point 1 is old point 2, but the segment between
        // old points 3 and 2 is described by op 3.
        if (i >= 1 && std::size_t(length_ - i + 1) < ops_.size()) ops[std::size_t(i)] = ops_[std::size_t(length_ - i + 1)];
    }
    ops[0] = OpMoveto;
}

// Takes an anchor code; the values two before and two after it are that point's handles.
void MBezier::updateBboxOfThree(int code) {
    updateBbox(code - 2);
    updateBbox(code);
    updateBbox(code + 2);
}

// ---- End points ------------------------------------------------------------------------------------------

kit::Point MBezier::firstPoint() const {
    // With no stored point the origin of the path stands in for it.
    if (points_.size() < 6) return translate2_;
    return {pt(anchor(0))[0] + translate2_.x, pt(anchor(0))[1] + translate2_.y};
}

kit::Point MBezier::lastPoint() const {
    if (points_.size() < storedFloats()) return translate2_;
    return {pt(anchor(length_))[0] + translate2_.x, pt(anchor(length_))[1] + translate2_.y};
}

// Code 2 is the anchor of point 0. The point goes through the same path as a drag, so
// whichPortion_ and its checks apply here too.
void MBezier::setFirstPoint(kit::Point p) { moveCornerToConstrain(2, p, false); }

void MBezier::setLastPoint(kit::Point p) { moveCornerToConstrain(6 * length_ + 2, p, false); }

// Covers the anchors of all the points, not just the two ends, and leaves the handles out. The
// result is in the view's coordinates, with translate2_ added.
kit::Rect MBezier::getEndPointsRect() const {
    if (points_.size() < storedFloats()) return {translate2_.x, translate2_.y, 0, 0};
    float x0 = pt(anchor(0))[0], x1 = x0, y0 = pt(anchor(0))[1], y1 = y0;
    for (int i = 1; i <= length_; ++i) {
        x0 = std::min(x0, pt(anchor(i))[0]);
        x1 = std::max(x1, pt(anchor(i))[0]);
        y0 = std::min(y0, pt(anchor(i))[1]);
        y1 = std::max(y1, pt(anchor(i))[1]);
    }
    return {x0 + translate2_.x, y0 + translate2_.y, x1 - x0, y1 - y0};
}

// ---- Undo accessors ---------------------------------------------------------------------------------------

namespace {

// Whether the index is the anchor code of a stored point.
bool isAnchorCode(int index, int length, std::size_t stored) {
    // With length 2 the codes are 2, 8 and 14. The + 4 makes sure that the out-handle is stored as
    // well, so callers can read and write all six floats around the code.
    return index >= 2 && index <= 6 * length + 2 && (index - 2) % 6 == 0 && std::size_t(index) + 4 <= stored;
}

}  // namespace

// Gives the active anchor relative to translate2_. An index of -1 means there is none, and point
// is then left as it was.
void MBezier::getHotPointAndIndex(kit::Point& point, int& index) const {
    if (activePoint_ == 0 || length_ == 0 || !isAnchorCode(activePoint_, length_, points_.size())) {
        index = -1;
        return;
    }
    index = activePoint_;
    point = {points_[std::size_t(index)], points_[std::size_t(index) + 1]};
}

// Unlike the setter below, this also takes the index of a handle. An index out of range leaves
// point unchanged.
void MBezier::getHotPointOfIndex(kit::Point& point, int index) const {
    if (index < 0 || index > 6 * length_ + 2 || std::size_t(index) + 1 >= points_.size()) return;
    point = {points_[std::size_t(index)], points_[std::size_t(index) + 1]};
}

// Shifts both handles by the same amount as the anchor, so the shape of the curve around the point
// is kept. The point is relative to translate2_, as the getters return it.
void MBezier::movePointIndex(kit::Point point, int index) {
    if (!isAnchorCode(index, length_, points_.size())) return;
    float* p = pt(index - 2);
    const float dx = point.x - p[2], dy = point.y - p[3];
    for (int k = 0; k < 6; k += 2) {
        p[k] += dx;
        p[k + 1] += dy;
    }
    updateAllRects();
}

// Fetches the two handles of the active point in the form that movePointsIndex takes back.
void MBezier::getHotPointsAndIndex(kit::Rect& handles, int& index) const {
    if (activePoint_ == 0 || length_ == 0 || !isAnchorCode(activePoint_, length_, points_.size())) {
        index = -1;
        return;
    }
    index = activePoint_;
    getHotPointsOfIndex(handles, index);
}

void MBezier::getHotPointsOfIndex(kit::Rect& handles, int index) const {
    if (!isAnchorCode(index, length_, points_.size())) return;
    const float* p = pt(index - 2);
    // The rectangle is just a carrier for two points: its origin holds the in-handle and its size
    // holds the out-handle. Don't treat it as an area.
    handles = {p[0], p[1], p[4], p[5]};
}

// Puts back a pair of handles packed by getHotPointsOfIndex. The anchor stays where it is.
void MBezier::movePointsIndex(const kit::Rect& handles, int index) {
    if (!isAnchorCode(index, length_, points_.size())) return;
    float* p = pt(index - 2);
    p[0] = handles.origin.x;
    p[1] = handles.origin.y;
    p[4] = handles.size.width;
    p[5] = handles.size.height;
    updateAllRects();
}

// ---- Commands ----------------------------------------------------------------------------------------------

void MBezier::forPoints(void (*f)(float* p), bool curvesOnly) {
    if (points_.size() < storedFloats()) return;
    if (activePoint_ != 0) {
        const int i = cornerForPoint(activePoint_);
        if (i >= 0 && i <= length_ && (!curvesOnly || isCurvePoint(i))) f(pt(in(i)));
    } else {
        for (int i = 0; i <= length_; ++i)
            if (!curvesOnly || isCurvePoint(i)) f(pt(in(i)));
    }
}

void MBezier::collapse() {
    forPoints(collapseOne, false);
    updateAllRects();
}

void MBezier::loosen() {
    forPoints(loosenOne, true);
    updateAllRects();
}

void MBezier::tighten() {
    forPoints(tightenOne, true);
    updateAllRects();
}

void MBezier::addPoint() {
    if (points_.size() < storedFloats()) return;
    const int old = length_;
    // An activePoint_ of 0 means that no point is chosen, which -1 stands for here.
    const int active = activePoint_ != 0 ? cornerForPoint(activePoint_) : -1;
    // With no active point, or with the last one active, there is no following point to insert
    // before, so the new one goes at the end.
    if (active < 0 || active >= old) {
        const float mx = std::floor((pt(anchor(old))[0] + pt(anchor(0))[0]) / 2);
        const float my = std::floor((pt(anchor(old))[1] + pt(anchor(0))[1]) / 2);
        ++length_;
        ensurePoint(length_);
        points_.resize(storedFloats());
        ops_.resize(std::size_t(length_) + 1);
        setAllThree(length_, {mx, my});
        ops_[std::size_t(length_)] = OpCurveto;
        // The new point becomes the active one, so a repeated command carries on from it.
        activePoint_ = 6 * length_ + 2;
    } else {
        const int i = active;
        const float mx = std::floor((pt(anchor(i))[0] + pt(anchor(i + 1))[0]) / 2);
        const float my = std::floor((pt(anchor(i))[1] + pt(anchor(i + 1))[1]) / 2);
        ++length_;
        points_.resize(storedFloats());
        ops_.resize(std::size_t(length_) + 1);
        // Opens a gap of six floats after point i. The ranges overlap and move towards the end, so
        // the copy must run backwards or it would overwrite values not yet moved. The arrays have
        // to be enlarged first.
        std::copy_backward(points_.begin() + in(i + 1), points_.end() - 6, points_.end());
        std::copy_backward(ops_.begin() + (i + 1), ops_.end() - 1, ops_.end());
        setAllThree(i + 1, {mx, my});
        ops_[std::size_t(i) + 1] = OpCurveto;
        // This is the anchor code of point i + 1: for i = 1 it is 14.
        activePoint_ = 6 * i + 8;
    }
    updateAllRects();
    keepDrawingCost();
}

void MBezier::deletePoint() {
    // A path keeps at least two points, so one of length 1 is left alone.
    if (length_ <= 1 || points_.size() < storedFloats()) return;
    const int active = activePoint_ != 0 ? cornerForPoint(activePoint_) : -1;
    if (active < 0 || active >= length_) {
        // The last point is dropped by the resize below, and its predecessor becomes active. With
        // length_ 3 the code is 14, the anchor of point 2.
        activePoint_ = 6 * length_ - 4;
    } else {
        // activePoint_ is not changed here: after the erase, the same code names the point that
        // followed the deleted one.
        points_.erase(points_.begin() + in(active), points_.begin() + in(active + 1));
        ops_.erase(ops_.begin() + active);
        // The second point's op has moved to the front, and a path has to start with a moveto.
        if (active == 0) ops_[0] = OpMoveto;
    }
    --length_;
    points_.resize(storedFloats());
    ops_.resize(std::size_t(length_) + 1);
    updateAllRects();
}

// ---- Drawing ------------------------------------------------------------------------------------------------

void MBezier::drawFirstPoint() const {
    kit::PSContext* ctx = kit::PSContext::current();
    if (!ctx || points_.size() < 6) return;
    const float x = pt(anchor(0))[0], y = pt(anchor(0))[1];
    ctx->gsave();
    // In PostScript a width of 0 means the thinnest line the device can draw, whatever the scale.
    ctx->setlinewidth(0);
    setColor(kit::Color::black());
    ctx->newpath();
    ctx->moveto(x - 4, y - 4);
    ctx->lineto(x + 4, y + 4);
    ctx->moveto(x - 4, y + 4);
    ctx->lineto(x + 4, y - 4);
    ctx->stroke();
    ctx->grestore();
}

// Trims the parent's bounds to the curves themselves, since a handle can lie far outside the ink.
// Just the difference between the box of the points and the box of the curves comes off, so what
// the parent added around them remains. Rotated paths and those with no curve keep the parent's
// bounds.
kit::Rect MBezier::outputBounds(bool extended) const {
    kit::Rect r = MPoly::outputBounds(extended);
    if (length_ < 1 || points_.size() < storedFloats() || rotated()) return r;
    QPainterPath path;
    path.moveTo(pt(anchor(0))[0], pt(anchor(0))[1]);
    auto segment = [&](int from, int to) {
        const float *o = pt(out(from)), *n = pt(in(to)), *a = pt(anchor(to));
        path.cubicTo(o[0], o[1], n[0], n[1], a[0], a[1]);
    };
    for (int i = 1; i <= length_; ++i) segment(i - 1, i);
    if (closePath()) segment(length_, 0);
    // boundingRect measures the curves, whereas controlPointRect would count the handles again.
    // Qt's top is the smaller y, which is why it is paired with minY below.
    const QRectF c = path.boundingRect();
    // What the handles alone add on each side of the box of all the points.
    const float left = std::max(0.0f, float(c.left()) - drawRect_.minX());
    const float right = std::max(0.0f, drawRect_.maxX() - float(c.right()));
    const float bottom = std::max(0.0f, float(c.top()) - drawRect_.minY());
    const float top = std::max(0.0f, drawRect_.maxY() - float(c.bottom()));
    // If the trim would leave no width or height, as for a straight horizontal or vertical line,
    // the untrimmed bounds are used.
    if (left + right >= r.size.width || bottom + top >= r.size.height) return r;
    return {r.origin.x + left, r.origin.y + bottom, r.size.width - left - right, r.size.height - bottom - top};
}

void MBezier::drawPath() {
    if (points_.size() < storedFloats()) return;
    // A lone point has no curve to draw, so it is marked with the cross.
    if (length_ == 0) {
        drawFirstPoint();
        return;
    }
    const PathOut path;
    path.moveto(pt(anchor(0))[0], pt(anchor(0))[1]);
    // Each curve's out-handle, in-handle and anchor lie one after another from out(0).
    path.curvesTo(pt(out(0)), length_, nullptr, 0);
    // The first point is not stored twice in a closed path. The closing curve is made from the
    // last out-handle and the first in-handle.
    if (closePath()) {
        const float *o = pt(out(length_)), *n = pt(in(0)), *a = pt(anchor(0));
        path.curveto(o[0], o[1], n[0], n[1], a[0], a[1]);
    }
}

// Takes the direction from an end anchor to the handle facing into the path, which is the tangent
// of the curve there. An end of 0 means the first point, and other values mean the last.
float MBezier::arrowAngle(int end) const {
    if (length_ < 1 || points_.size() < storedFloats()) return 0;
    if (end == 0) return angleFrom(pt(anchor(0)), pt(out(0)));
    return angleFrom(pt(anchor(length_)), pt(in(length_)));
}

void MBezier::drawArrow() {
    if (length_ < 1 || points_.size() < storedFloats()) return;
    drawArrowsAt({pt(anchor(0))[0], pt(anchor(0))[1]}, arrowAngle(0),
                 {pt(anchor(length_))[0], pt(anchor(length_))[1]}, arrowAngle(length_));
}

// Marks a handle with four small squares around an open centre. Sizes and offsets are divided by
// the zoom, so the mark looks equally big at each scale: at zoom 2 a square is 1.5 units wide.
void MBezier::drawHandleZoom(int index, float zoom) const {
    kit::PSContext* ctx = kit::PSContext::current();
    if (!ctx || index < 0 || std::size_t(index) + 1 >= points_.size()) return;
    // Written this way round, the test also catches a NaN, which a plain <= 0 would let through.
    if (!(zoom > 0)) zoom = 1;
    const float x = points_[std::size_t(index)], y = points_[std::size_t(index) + 1], s = 3 / zoom;
    ctx->rectfill(x - 1 / zoom, y - 4 / zoom, s, s);
    ctx->rectfill(x - 1 / zoom, y + 2 / zoom, s, s);
    ctx->rectfill(x - 4 / zoom, y - 1 / zoom, s, s);
    ctx->rectfill(x + 2 / zoom, y - 1 / zoom, s, s);
}

// Draws the same mark as drawHandleZoom, but at a given point in the view's coordinates and with
// the application's zoom, because the handle is still being placed.
void MBezier::drawCreationHandle(kit::Point p) {
    kit::PSContext* ctx = kit::PSContext::current();
    if (!ctx) return;
    float zoom = AppServices::shared().zoom();
    if (!(zoom > 0)) zoom = 1;
    const float s = 3 / zoom;
    ctx->rectfill(p.x - 1 / zoom, p.y - 4 / zoom, s, s);
    ctx->rectfill(p.x - 1 / zoom, p.y + 2 / zoom, s, s);
    ctx->rectfill(p.x - 4 / zoom, p.y - 1 / zoom, s, s);
    ctx->rectfill(p.x + 2 / zoom, p.y - 1 / zoom, s, s);
}

// Draws the line from in-handle through anchor to out-handle. It adds translate2_ itself, so the
// context must be in the view's coordinates, unlike for drawFirstPoint.
void MBezier::connectHandles(int code) const {
    kit::PSContext* ctx = kit::PSContext::current();
    if (!ctx || !isAnchorCode(code, length_, points_.size())) return;
    const float* p = pt(code - 2);
    const float tx = translate2_.x, ty = translate2_.y;
    ctx->gsave();
    ctx->setlinewidth(0);
    setColor(kit::Color::black());
    ctx->newpath();
    ctx->moveto(p[0] + tx, p[1] + ty);
    ctx->lineto(p[2] + tx, p[3] + ty);
    ctx->lineto(p[4] + tx, p[5] + ty);
    ctx->stroke();
    ctx->grestore();
}

// Adds handle marks to the knobs for curve points; other points get just the knob.
void MBezier::drawBezierHandles(float half) {
    const float zoom = currentZoom();
    drawPointKnobs(half, [&](int i) {
        if (!isCurvePoint(i)) return;
        drawHandleZoom(in(i), zoom);
        drawHandleZoom(out(i), zoom);
    });
}

// Half the knob height, scaled by the zoom and rounded up to whole units.
void MBezier::drawHandles() { drawBezierHandles(std::ceil(KNOB_HEIGHT / (2 * currentZoom()))); }

bool MBezier::draw() {
    MPoly::draw();
    // While a handle is being dragged, the line joining the handles is drawn on top of the path.
    if (dragging_ && whichPortion_ != 0) doWhatYouNeedToInResize(activePoint_);
    return true;
}

// ---- Hits and drags ------------------------------------------------------------------------------------------

int MBezier::checkIfKnobHit(kit::Point p) const {
    if (handledByGraphic(1) || handledByMetaGraphic(1)) return MetaGraphic::checkIfKnobHit(p);
    if (points_.size() < storedFloats()) return 0;
    const kit::Point q = convertPointFromView(p);
    const float tol = 3.0f / currentZoom();
    for (int i = 0; i <= length_; ++i) {
        const int code = 6 * i + 2;
        // Handles can be hit just on the active point, so a point must first be picked by its
        // anchor. They are tested before the anchor of the same point.
        if (code == activePoint_ && isCurvePoint(i)) {
            if (withinTolPoints(3.0f, &q, pt(in(i))[0], pt(in(i))[1])) {
                whichPortion_ = -2;
                return code;
            }
            if (withinTolPoints(3.0f, &q, pt(out(i))[0], pt(out(i))[1])) {
                whichPortion_ = 2;
                return code;
            }
        }
        if (withinTolPoints(tol, &q, pt(anchor(i))[0], pt(anchor(i))[1])) {
            whichPortion_ = 0;
            activePoint_ = code;
            return code;
        }
    }
    return 0;
}

// Moves the part of the point that whichPortion_ names. An anchor takes both handles with it,
// while a handle moves alone and then has its partner turned to match. In this class's own branch
// constrain has no effect. A code that is no anchor is returned with nothing changed.
int MBezier::moveCornerToConstrain(int code, kit::Point p, bool constrain) {
    if (handledByGraphic(6) || handledByMetaGraphic(6)) return MetaGraphic::moveCornerToConstrain(code, p, constrain);
    if (!isAnchorCode(code, length_, points_.size())) return code;
    // bounds_ takes p as it is, in the view's coordinates, while the stored values take the
    // converted q.
    bounds_ = kit::unionRect(bounds_, {p.x, p.y, 0, 0});
    outerBounds_ = bounds_;
    const kit::Point q = convertPointFromView(p);
    float* a = pt(code);
    if (whichPortion_ == 0) {
        // The offset must be worked out before the loop, which changes a[0] and a[1] when k is 0.
        const float dx = q.x - a[0], dy = q.y - a[1];
        for (int k = -2; k <= 2; k += 2) {
            a[k] += dx;
            a[k + 1] += dy;
        }
    } else {
        float* h = pt(code + whichPortion_);
        h[0] = q.x;
        h[1] = q.y;
        updateBbox(code + whichPortion_);
        bool alternate = false;
        if (const kit::Event* e = currentTrackingEvent()) alternate = e->alternate();
        // With the alternate key down the partner stays put, which lets the path have a sharp
        // corner at this point.
        if (!alternate) adjustPartnerOf(code);
    }
    updateBboxOfThree(code);
    return code;
}

// Turns the other handle to point directly away from the moved one, keeping its own distance from
// the anchor, rounded to a whole unit. With the moved handle at (30, 40) from the anchor and the
// partner 10 away, the partner ends at (-6, -8).
void MBezier::adjustPartnerOf(int code) {
    if (!isAnchorCode(code, length_, points_.size()) || whichPortion_ == 0) return;
    const float* a = pt(code);
    const float* moved = pt(code + whichPortion_);
    // Handles lie two values either side of the anchor, so negating whichPortion_ gives the
    // opposite one.
    float* partner = pt(code - whichPortion_);
    const float L = std::floor(0.5f + std::hypot(partner[0] - a[0], partner[1] - a[1]));
    const float dx = std::floor(moved[0] - a[0]), dy = std::floor(moved[1] - a[1]);
    // The slope can't be divided out here. The offset was rounded down first, so a handle less
    // than one unit to the right also counts as vertical.
    if (dx == 0) {
        partner[0] = a[0];
        partner[1] = dy >= 0 ? a[1] - L : a[1] + L;
        return;
    }
    const float t = std::atan(dy / dx);
    const float sx = std::floor(L * std::cos(t) + 0.5f), sy = std::floor(L * std::sin(t) + 0.5f);
    // atan covers just the right half of the plane, so the cosine isn't negative. For a handle to
    // the left the signs are swapped to keep the partner opposite.
    if (dx >= 0) {
        partner[0] = a[0] - sx;
        partner[1] = a[1] - sy;
    } else {
        partner[0] = a[0] + sx;
        partner[1] = a[1] + sy;
    }
}

// Grows r, in the view's coordinates, by p and by two parts of the point: both handles when the
// anchor is dragged, or the anchor and the dragged handle otherwise.
void MBezier::addPointToRectAtCorner(kit::Point p, kit::Rect* r, int code) const {
    if (!r) return;
    *r = kit::unionRect(*r, {p.x, p.y, 0, 0});
    if (!isAnchorCode(code, length_, points_.size())) return;
    int a = code - 2, b = code + 2;
    if (whichPortion_ == 2) a = code;
    else if (whichPortion_ == -2) b = code;
    for (int k : {a, b}) {
        const kit::Point q = convertPointToView({points_[std::size_t(k)], points_[std::size_t(k) + 1]});
        *r = kit::unionRect(*r, {q.x, q.y, 0, 0});
    }
}

void MBezier::doWhatYouNeedToInResize(int code) {
    if (whichPortion_ != 0) connectHandles(code);
}

// ---- Conversion -----------------------------------------------------------------------------------------------

kit::Ref<MBezier> MBezier::initFromGraphic(const Graphic* g) {
    if (!g) return nullptr;
    if (isKindOfNamed(g, "MPolyLine")) {
        auto* poly = kit::cast<MPoly>(const_cast<Graphic*>(g));
        kit::Ref<MBezier> b = Graphic::newGraphic<MBezier>();
        b->becomeLike(g);
        if (!poly || !b->interpolateBezierFrom(*poly)) return nullptr;
        return b;
    }
    const float w = g->bounds().size.width, h = g->bounds().size.height;
    // The order here is anchor, in-handle, out-handle, which differs from the stored order; the
    // copy loop below rearranges it.
    struct P {
        float ax, ay, ix, iy, ox, oy;
    };
    std::vector<P> pts;
    // A corner has both handles on the anchor.
    auto corner = [&](float x, float y) { pts.push_back({x, y, x, y, x, y}); };
    bool closed = true;
    if (const auto* curve = kit::cast<MCurve>(const_cast<Graphic*>(g))) {
        closed = false;
        // Each quarter arc is a single curve. It leaves the start with no handle length, and the
        // end's in-handle sits on a corner of the box: case 0 goes from (0, 0) to (w, h), pulled
        // towards (0, h).
        switch (curve->startStrokeClockwise()) {
        case 0: corner(0, 0); pts.push_back({w, h, 0, h, w, h}); break;
        case 1: corner(0, h); pts.push_back({w, 0, w, h, w, 0}); break;
        case 2: corner(w, h); pts.push_back({0, 0, w, 0, 0, 0}); break;
        default: corner(w, 0); pts.push_back({0, h, 0, 0, 0, h}); break;
        }
    } else if (const auto* line = kit::cast<MLine>(const_cast<Graphic*>(g))) {
        closed = false;
        if (line->strokeFromOrigin()) {
            corner(0, 0);
            corner(w, h);
        } else {
            corner(0, h);
            corner(w, 0);
        }
    } else if (isKindOfNamed(g, "MRectangle")) {
        // Closed shapes list each corner once. The closepath flag set below supplies the last
        // side.
        corner(0, 0);
        corner(0, h);
        corner(w, h);
        corner(w, 0);
    } else if (isKindOfNamed(g, "MCircle")) {
        // Four points at the middles of the sides, with handles reaching half way to the corners.
        // For a box of 100 by 100 the first curve runs from (0, 50) by (0, 75) and (25, 100) to
        // (50, 100).
        pts = {{0, h / 2, 0, h / 4, 0, 3 * h / 4},
               {w / 2, h, w / 4, h, 3 * w / 4, h},
               {w, h / 2, w, 3 * h / 4, w, h / 4},
               {w / 2, 0, 3 * w / 4, 0, w / 4, 0}};
    } else if (isKindOfNamed(g, "MRoundBox")) {
        // Eight points, two for each rounded corner, with the in-handle of the second on the
        // corner of the box. With w 100, h 60 and r 10, W is 90 and H is 50, so the bottom edges
        // run between x 10 and 90.
        const float r = g->radius(), W = w - r, H = h - r;
        corner(r, 0);
        pts.push_back({0, r, 0, 0, 0, r});
        corner(0, H);
        pts.push_back({r, h, 0, h, r, h});
        corner(W, h);
        pts.push_back({w, H, w, h, w, H});
        corner(w, r);
        pts.push_back({W, 0, w, 0, W, 0});
    } else {
        return nullptr;
    }
    kit::Ref<MBezier> b = Graphic::newGraphic<MBezier>();
    b->becomeLike(g);
    // becomeLike copies from the source graphic, so the length is set after it and before the
    // arrays are sized from it.
    b->length_ = int(pts.size()) - 1;
    b->allocateFresh();
    for (int i = 0; i <= b->length_; ++i) {
        float* p = b->pt(in(i));
        const P& s = pts[std::size_t(i)];
        p[0] = s.ix;
        p[1] = s.iy;
        p[2] = s.ax;
        p[3] = s.ay;
        p[4] = s.ox;
        p[5] = s.oy;
    }
    if (closed) b->g2Flags_ |= G2Flags::closepath;
    b->updateAllRects();
    return b;
}

void MBezier::becomeLike(const Graphic* other) {
    if (!other) return;
    MPoly::becomeLike(other);
    // The points of converted shapes start at (0, 0), so the origin of the source's bounds becomes
    // their offset.
    translate2_ = other->bounds().origin;
}

// ---- Fitting ----------------------------------------------------------------------------------------------------

std::vector<kit::Ref<PointVector>> MBezier::buildReducedPointsList(const MPoly& polyline) {
    std::vector<kit::Ref<PointVector>> list;
    const int n = polyline.length();
    const float* p = polyline.points();
    const int f = polyline.floatsPerSegment();
    const int stored = polyline.capacity();
    if (!p || n < 0 || stored < n + 1) return list;
    auto at = [&](int i) { return kit::Point{p[f * i], p[f * i + 1]}; };
    list.reserve(std::size_t(n) + 3);
    for (int i = 0; i <= n; ++i) {
        auto v = kit::make<PointVector>();
        v->setPoint(at(i));
        // The two ends have no bend to measure, and the reduction does not remove them.
        if (i > 0 && i < n) v->calcVectorPrevPointNextPoint(at(i - 1), at(i + 1));
        list.push_back(v);
    }
    reduceList(list);
    const kit::Point first = list.front()->point(), last = list.back()->point();
    const kit::Point second = list.size() > 1 ? list[1]->point() : first;
    const kit::Point beforeLast = list.size() > 1 ? list[list.size() - 2]->point() : last;
    auto head = kit::make<PointVector>();
    // The extra point mirrors the second through the first: (10, 10) and (30, 20) give (-10, 0).
    // With a single point all three coincide.
    head->setPoint({2 * first.x - second.x, 2 * first.y - second.y});
    auto tail = kit::make<PointVector>();
    tail->setPoint({2 * last.x - beforeLast.x, 2 * last.y - beforeLast.y});
    list.insert(list.begin(), head);
    list.push_back(tail);
    return list;
}

// Removes one point a round until minimizePoints reports that nothing more may go.
void MBezier::reduceList(std::vector<kit::Ref<PointVector>>& list) {
    while (!minimizePoints(list)) {
    }
}

// Removes the inner point with the smallest delta and returns false, or returns true when that
// delta exceeds cutOffAngle() or just the ends remain. On a tie the earlier point goes.
bool MBezier::minimizePoints(std::vector<kit::Ref<PointVector>>& list) {
    if (list.size() <= 2) return true;
    std::size_t best = 1;
    for (std::size_t i = 2; i + 1 < list.size(); ++i)
        if (list[i]->delta() < list[best]->delta()) best = i;
    if (list[best]->delta() > cutOffAngle()) return true;
    // The neighbours are joined before the erase, while the indexes still fit. Without this they
    // would go on measuring against the removed point in the next round.
    list[best - 1]->setNextPoint(list[best + 1]->point());
    list[best + 1]->setPrevPoint(list[best - 1]->point());
    list.erase(list.begin() + std::ptrdiff_t(best));
    return false;
}

// Replaces this path with curves through the reduced points of the polyline. With fewer than two
// points it returns null and changes nothing.
MBezier* MBezier::interpolateBezierFrom(const MPoly& polyline) {
    std::vector<kit::Ref<PointVector>> list = buildReducedPointsList(polyline);
    // Two extra points and one fewer segment than points: four kept points make a list of six and
    // a length of 3.
    const int len = int(list.size()) - 3;
    if (len < 1) return nullptr;
    // The copied points are relative to the polyline's own translation, so that replaces the
    // offset set by becomeLike.
    translate2_ = polyline.translation();
    length_ = len;
    allocateFresh();
    for (int i = 0; i < len; ++i) {
        const kit::Point q0 = list[std::size_t(i)]->point(), q1 = list[std::size_t(i) + 1]->point();
        const kit::Point q2 = list[std::size_t(i) + 2]->point(), q3 = list[std::size_t(i) + 3]->point();
        float* a = pt(in(i));
        float* b = pt(in(i + 1));
        a[2] = q1.x;
        a[3] = q1.y;
        b[2] = q2.x;
        b[3] = q2.y;
        // Each segment fills the out-handle of its start and the in-handle of its end, so
        // neighbouring segments don't overwrite each other's handles.
        ToBezier(q0.x, q0.y, q1.x, q1.y, q2.x, q2.y, q3.x, q3.y, &a[4], &a[5], &b[0], &b[1]);
    }
    float* first = pt(in(0));
    // The outermost handles belong to no segment, so they are mirrored from the inner handle on
    // the other side of the anchor.
    first[0] = 2 * first[2] - first[4];
    first[1] = 2 * first[3] - first[5];
    float* last = pt(in(len));
    last[4] = 2 * last[2] - last[0];
    last[5] = 2 * last[3] - last[1];
    updateAllRects();
    return this;
}

// Turns one Catmull-Rom segment, from p1 to p2, into Bezier handles. Each handle is a sixth of the
// distance between the points either side of its anchor. For x values 0, 6, 12 and 24 the handles
// are at 8 and 9.
void ToBezier(float p0x, float p0y, float p1x, float p1y, float p2x, float p2y, float p3x, float p3y, float* c1x,
              float* c1y, float* c2x, float* c2y) {
    *c1x = p1x + (p2x - p0x) / 6;
    *c1y = p1y + (p2y - p0y) / 6;
    *c2x = p2x - (p3x - p1x) / 6;
    *c2y = p2y - (p3y - p1y) / 6;
}

// True when the step goes against the given direction on either axis. A step of zero on an axis
// doesn't count as a change.
bool vectorChanged(bool xIncreasing, bool yIncreasing, kit::Point from, kit::Point to) {
    const float dx = to.x - from.x, dy = to.y - from.y;
    if (xIncreasing ? dx < 0 : dx > 0) return true;
    if (yIncreasing ? dy < 0 : dy > 0) return true;
    return false;
}

// ---- Creation ----------------------------------------------------------------------------------------------------

void MBezier::setAllThree(int point, kit::Point p) {
    ensurePoint(point);
    float* a = pt(in(point));
    a[0] = a[2] = a[4] = p.x - translate2_.x;
    a[1] = a[3] = a[5] = p.y - translate2_.y;
}

// Puts the out-handle at p and the in-handle opposite it at equal distance. The anchor must
// already be set: with it at 50 and p at 60, the in-handle lands at 40.
void MBezier::setFirstFromSecond(int point, kit::Point p) {
    ensurePoint(point);
    float* a = pt(in(point));
    a[4] = p.x - translate2_.x;
    a[5] = p.y - translate2_.y;
    a[0] = 2 * a[2] - a[4];
    a[1] = 2 * a[3] - a[5];
}

// Builds the path from mouse events. A press places a provisional point at length_ + 1, a drag
// pulls out its handles, and the release counts it in. A release near the start closes the path,
// while a double click ends it.
bool MBezier::createIn(const kit::Event& event, GraphicCanvas* view) {
    if (handledByGraphic(4) || handledByMetaGraphic(4)) return MetaGraphic::createIn(event, view);
    const bool mixed = mixedCreation();
    const float spacing = view ? view->gridSpacing() : 1;
    const bool alternate = event.alternate();
    bool closed = false;
    {
        // The scope has its own block so that it ends before finishCreation runs.
        CreationScope scope(this, view);
        kit::Window* window = scope.window();
        kit::Point start = canvasPoint(view, event.location);
        if (view) start = mixed ? view->gridOrGuide(start) : view->grid(start);
        showRulerPointIn(start, view);
        beginCreation(start);
        kit::Rect dirty{start.x - 5, start.y - 5, 10, 10};
        // The cross of the first anchor, which the points hold relative to the start.
        auto markFirstPoint = [&] {
            kit::PSContext* ctx = kit::PSContext::current();
            if (!ctx) return;
            ctx->gsave();
            ctx->translate(translate2_.x, translate2_.y);
            drawFirstPoint();
            ctx->grestore();
            flushCreationArea(view, {translate2_.x - 6, translate2_.y - 6, 12, 12});
        };
        if (mixed) markFirstPoint();
        int placing = 0;
        // The press that began creation has already placed point 0, so the loop starts as if the
        // button were down on it. Without a window the loop is skipped.
        bool pressed = true, first = true, handles = false;
        kit::Point pressAt = start;
        for (bool done = !window; !done;) {
            const CreationEvent ce = nextCreationEvent(window, view, kCreationMask);
            const kit::Point p = view ? view->grid(ce.p) : ce.p;
            switch (ce.kind) {
            case CreationEvent::End: done = true; break;
            case CreationEvent::DoubleClick:
                updateDirty(&dirty);
                if (view) view->drawRect(kit::insetRect(dirty, -12, -12));
                // Takes the last counted point off again in these modes; the check keeps length_
                // from going below zero.
                if ((mixed || alternate) && length_ > 0) --length_;
                waitForMouseUp(window);
                done = true;
                break;
            case CreationEvent::Down:
                // length_ is not raised until the release, so a point dropped before then doesn't
                // become part of the path.
                placing = length_ + 1;
                setAllThree(placing, p);
                ops_[std::size_t(placing)] = OpCurveto;
                pressed = true;
                handles = false;
                pressAt = p;
                break;
            case CreationEvent::Drag: {
                if (!pressed) break;
                // In mixed mode a press that moves no more than a few units still counts as a
                // click, so the point stays a corner.
                if (mixed && withinTolPoints(4.0f, &pressAt, p.x, p.y)) break;
                handles = true;
                setFirstFromSecond(placing, p);
                showCreation(view, &dirty, p);
                kit::PSContext* ctx = kit::PSContext::current();
                const float tx = translate2_.x, ty = translate2_.y;
                const float* n = pt(in(placing));
                // The first point has no predecessor, so there is no curve to preview for it.
                if (ctx && !first) {
                    const float* o = pt(out(length_));
                    const float* a = pt(anchor(placing));
                    ctx->gsave();
                    ctx->setlinewidth(0);
                    setColor(kit::Color::black());
                    ctx->newpath();
                    ctx->moveto(pt(anchor(length_))[0] + tx, pt(anchor(length_))[1] + ty);
                    ctx->curveto(o[0] + tx, o[1] + ty, n[0] + tx, n[1] + ty, a[0] + tx, a[1] + ty);
                    ctx->stroke();
                    ctx->grestore();
                }
                if (ctx) {
                    ctx->gsave();
                    ctx->setlinewidth(0);
                    setColor(kit::Color::darkGray());
                    ctx->newpath();
                    ctx->moveto(n[0] + tx, n[1] + ty);
                    ctx->lineto(p.x, p.y);
                    ctx->stroke();
                    drawCreationHandle({n[0] + tx, n[1] + ty});
                    drawCreationHandle(p);
                    ctx->grestore();
                }
                if (window) window->flushWindow();
                break;
            }
            case CreationEvent::Up:
                if (!pressed) break;
                pressed = false;
                // This release ends the press on the starting point, which is already counted. It
                // must also come before the closing test, because it lies near the start and would
                // close the path at once.
                if (first) {
                    first = false;
                    // A click shows where the path starts; a drag showed its handles.
                    if (!handles) markFirstPoint();
                    break;
                }
                // A release within one grid step of the start closes the path. The provisional
                // point isn't counted, since the closing segment leads back to point 0.
                if (std::fabs(p.x - start.x) <= spacing && std::fabs(p.y - start.y) <= spacing) {
                    closed = true;
                    done = true;
                    break;
                }
                ++length_;
                ensurePoint(length_ + 1);
                // In mixed mode a clicked point ends a straight line and a dragged one a curve.
                ops_[std::size_t(length_)] = mixed && !handles ? OpLineto : OpCurveto;
                // Each placed point shows the path so far at once, clicked or dragged.
                if (view) {
                    updateDirty(&dirty);
                    view->drawRect(kit::insetRect(dirty, -12, -12));
                    drawWhileCreating(view);
                    flushCreationArea(view, kit::insetRect(dirty, -12, -12));
                }
                break;
            case CreationEvent::Other: break;
            }
        }
        if (closed) {
            g2Flags_ |= G2Flags::closepath;
            adjustFirstPointsHandles(6 * length_ + 2);
        }
        // Holding the alternate key at the first press closes the path wherever it ends.
        if (alternate) g2Flags_ |= G2Flags::closepath;
    }
    return finishCreation(view);
}

// ---- Archive -------------------------------------------------------------------------------------------------------

void MBezier::encodeWithCoder(kit::Archiver& coder) const {
    MPoly::encodeWithCoder(coder);
    writePointArchive(coder);
}

// Reads in the order encodeWithCoder writes: the parent's part, then the points.
void MBezier::initWithCoder(kit::Unarchiver& coder) {
    MPoly::initWithCoder(coder);
    readPointArchive(coder, "MBezier");
    // Sets the ops afresh after the points are read: a moveto, then curvetos. A lineto recorded
    // during creation is therefore replaced.
    curveOps();
    rescaleOldPoints(coder, "MBezier");
}

}  // namespace pellum
