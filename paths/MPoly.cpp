// MPoly: the point storage, point edits, geometry and effect drawing shared by every
// point-list path.
#include "paths/MPoly.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "model/AppServices.h"
#include "model/CanvasServices.h"
#include "model/DefaultsAccess.h"
#include "model/InspectorServices.h"
#include "paths/ColorScratch.h"
#include "paths/StepInterpolation.h"
#include "platform/appkit/View.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/Localized.h"
#include "platform/graphics/PSContext.h"
#include "platform/graphics/Wraps.h"

namespace pellum {

// Keeps a path as a flat float array, points_, beside one op byte per point, ops_, and edits,
// measures, draws and archives it. Points are stored relative to translate2_, so moving a path
// changes the translation and its rectangles but not the array. After a change to the points,
// getDrawRect measures them and updateRects adds strokes, copies and shadow to get bounds_;
// updateAllRects runs both in that order. Drawing goes from draw(r) to draw(), then to emitPS for
// the full effects or to drawWhileCreating for a single stroke. Creation runs from beginCreation
// through nextCreationEvent and showCreation to finishCreation, which trims the arrays or throws
// the path away.
KIT_DEFINE_ARCHIVABLE_CLASS(MPoly, MetaGraphic, 420)

namespace {

// Point counts above this come from damaged data, not from a user.
constexpr std::int64_t kMaxArchivedPoints = 1000000;
// Asks memory for the first of a path's points, at most `most` floats of them.
void askForPoints(const float* p, std::size_t n, std::size_t most) {
    if (!p) return;
    // Sixteen floats of four bytes fill 64 bytes, so there is one request per cache line: 100
    // floats give seven, at 0, 16 and so on up to 96.
    for (std::size_t at = 0, end = std::min(n, most); at < end; at += 16) __builtin_prefetch(p + at);
}

// A null colour draws as black, so callers may pass an unset one.
void setColor(const kit::Color* c) {
    if (kit::PSContext* ctx = kit::PSContext::current()) ctx->setColor(c ? c : kit::Color::black().get());
}

// False without a current context too, so handles are left out when printing or when nothing is
// being drawn to.
bool toScreen() {
    kit::PSContext* ctx = kit::PSContext::current();
    return ctx && ctx->isDrawingToScreen();
}

// The user's shadow x of every path, shared as the inspector reads it.
float gShadX = 0;
// Both shadow values in the user's form. xAndYShadPtr overwrites it on each call, so a pointer
// kept from one path shows the values of the path asked last.
kit::Point gShadXY;

}  // namespace

void MPoly::initialize() { classObject().setVersion(420); }

MPoly::MPoly() { initialize(); }

// ---- Storage -------------------------------------------------------------------------------------

int MPoly::capacity() const {
    const int f = floatsPerSegment();
    return std::min(int(points_.size()) / f, int(ops_.size()));
}

// Makes room for kChunk entries counted from length_. The ops from length_ on are reset even where
// the array already had them, so the op at length_ itself is lost; beginCreation therefore sets
// its moveto after this call.
void MPoly::allocateChunk() {
    const std::size_t n = std::size_t(length_) + kChunk;
    points_.resize(n * std::size_t(floatsPerSegment()), 0.0f);
    ops_.resize(n, newPointOp());
    for (std::size_t i = std::size_t(length_); i < n; ++i) ops_[i] = newPointOp();
}

// Grows both arrays together when point i does not fit, with kChunk - 1 spare entries so that
// adding points one by one does not resize each time. A negative i is ignored.
void MPoly::ensurePoint(int i) {
    if (i < 0) return;
    const std::size_t need = std::size_t(i) + 1;
    if (points_.size() < need * std::size_t(floatsPerSegment()) || ops_.size() < need) {
        const std::size_t n = need + kChunk - 1;
        points_.resize(n * std::size_t(floatsPerSegment()), 0.0f);
        ops_.resize(n, newPointOp());
    }
}

// Replaces the whole path. A null points gives zeros and a null ops gives default ops; otherwise
// the caller must supply storedFloats() floats for the new length and length + 1 ops. Rectangles
// are not updated here, so callers do that afterwards.
MPoly* MPoly::setLengthPointsOpsAndFree(int length, const float* points, const std::uint8_t* ops, bool freeOld) {
    (void)freeOld;  // the arrays are the graphic's own either way
    if (length < 0) length = 0;
    // Set before storedFloats() is asked, which has to answer for the new length.
    length_ = length;
    const std::size_t nf = storedFloats();
    // The new arrays are built in full before the old ones are replaced, so the arguments may
    // point into this path's own storage.
    std::vector<float> p(points ? points : nullptr, points ? points + nf : nullptr);
    p.resize(nf, 0.0f);
    std::vector<std::uint8_t> o(ops ? ops : nullptr, ops ? ops + length + 1 : nullptr);
    o.resize(std::size_t(length) + 1, newPointOp());
    // The first op is a moveto whatever the caller passed, as a path has to begin with one.
    o[0] = OpMoveto;
    points_ = std::move(p);
    ops_ = std::move(o);
    keepDrawingCost();
    return this;
}

// The results have the full size for length_ even when the arrays are shorter: missing floats
// become 0 and missing ops linetos. Callers can index up to length without checking.
void MPoly::copyLengthPointsOps(int& length, std::vector<float>& points, std::vector<std::uint8_t>& ops) const {
    length = length_;
    const std::size_t nf = std::min(storedFloats(), points_.size());
    points.assign(points_.begin(), points_.begin() + std::ptrdiff_t(nf));
    points.resize(storedFloats(), 0.0f);
    ops.assign(ops_.begin(), ops_.begin() + std::ptrdiff_t(std::min(std::size_t(length_) + 1, ops_.size())));
    ops.resize(std::size_t(length_) + 1, OpLineto);
    ops[0] = OpMoveto;
}

void MPoly::setLengthPointsOps(int length, const std::vector<float>& points, const std::vector<std::uint8_t>& ops) {
    if (length < 0) return;
    const std::size_t f = std::size_t(floatsPerSegment());
    // length counts segments, so length + 1 points are needed; a shorter array leaves the path
    // unchanged. Ops that are too short are not refused but replaced by the defaults on the next
    // line.
    if (points.size() < (std::size_t(length) + 1) * f) return;
    setLengthPointsOpsAndFree(length, points.data(), ops.size() > std::size_t(length) ? ops.data() : nullptr, true);
    updateAllRects();
}

// Handles one x, y pair per point: with length_ 2 the points A, B, C come out as C, B, A. The
// pairs are swapped whole, so x stays before y. The ops are not mirrored but written anew as a
// moveto and linetos.
void MPoly::reversePointsOps(std::vector<float>& points, std::vector<std::uint8_t>& ops) const {
    points.assign(storedFloats(), 0.0f);
    ops.assign(std::size_t(length_) + 1, OpLineto);
    for (int i = 0; i <= length_; ++i) {
        points[std::size_t(2 * i)] = points_[std::size_t(2 * (length_ - i))];
        points[std::size_t(2 * i + 1)] = points_[std::size_t(2 * (length_ - i) + 1)];
    }
    ops[0] = OpMoveto;
}

// Works on copies, because reversePointsOps reads points_ while it fills its result.
void MPoly::reversePath() {
    if (points_.empty()) return;
    std::vector<float> p;
    std::vector<std::uint8_t> o;
    reversePointsOps(p, o);
    setLengthPointsOpsAndFree(length_, p.data(), o.data(), true);
    updateAllRects();
}

void MPoly::freeArrays() {
    points_.clear();
    points_.shrink_to_fit();
    ops_.clear();
    ops_.shrink_to_fit();
}

void MPoly::shrinkArrays() {
    // Makes sure that point length_ exists, so that the resizes below only cut off spare room and
    // ops_[0] can be written even if the arrays were empty.
    ensurePoint(length_);
    points_.resize(storedFloats());
    points_.shrink_to_fit();
    ops_.resize(std::size_t(length_) + 1);
    ops_.shrink_to_fit();
    ops_[0] = OpMoveto;
}

// ---- Point editing ---------------------------------------------------------------------------------

void MPoly::getHotPointAndIndex(kit::Point& point, int& index) const {
    if (activePoint_ == 0 || length_ == 0) {
        index = -1;
        return;
    }
    index = activePoint_ - 1;
    getHotPointOfIndex(point, index);
}

void MPoly::getHotPointOfIndex(kit::Point& point, int index) const {
    // index counts floats, not points: x values sit at even places and y follows. On a bad index
    // the caller's point keeps its old value.
    if (index < 0 || index > 2 * length_ || index % 2 != 0 || std::size_t(index) + 1 >= points_.size()) return;
    point = {points_[std::size_t(index)], points_[std::size_t(index) + 1]};
}

void MPoly::movePointIndex(kit::Point point, int index) {
    // Only the index of a stored x, as the getters read it.
    if (index < 0 || index > 2 * length_ || index % 2 != 0 || std::size_t(index) + 1 >= points_.size()) return;
    points_[std::size_t(index)] = point.x;
    points_[std::size_t(index) + 1] = point.y;
    updateAllRects();
}

// Wants at least three points and an active one strictly inside the path, so that each part gets
// at least one segment.
bool MPoly::canBeSplit() const {
    return length_ >= 2 && activePoint_ != 0 && !isFirstPoint(activePoint_) && !isLastPoint(activePoint_);
}

// Cuts the path at the active point, which both parts keep. With length_ 5 and k 2 the first part
// gets points 0 to 2 and length 2, the second points 2 to 5 and length 3. This path itself is not
// changed.
bool MPoly::splitIntoList(std::vector<kit::Ref<Graphic>>& list) const {
    const int k = cornerForPoint(activePoint_);
    if (k < 0 || k > length_) return false;
    kit::Ref<kit::Object> o1 = isa()->create(), o2 = isa()->create();
    auto* g1 = kit::cast<MPoly>(o1);
    auto* g2 = kit::cast<MPoly>(o2);
    if (!g1 || !g2) return false;
    g1->init();
    g2->init();
    // Takes over the look of this path first; the points of each part are set afterwards so that
    // they replace whatever came with it.
    g1->becomeLike(this);
    g2->becomeLike(this);
    const std::size_t f = std::size_t(floatsPerSegment());
    g1->setLengthPointsOps(k, points_.data(), ops_.data());
    g2->setLengthPointsOps(length_ - k, points_.data() + std::size_t(k) * f, ops_.data() + k);
    afterSetLengthG1G2Length1(g1, g2, k);
    for (MPoly* g : {g1, g2}) {
        // The parts' points are still relative to this path's translation, so both need it to stay
        // in place. The rectangles are worked out after it because bounds_ includes it.
        g->setTranslation(translate2_);
        g->updateAllRects();
    }
    list.emplace_back(g1);
    list.emplace_back(g2);
    return true;
}

// Looks at the path's own box without strokes or copies. A box of 0.5 by 3 passes, 0.5 by 0.5 does
// not, and a box with no width or no height fails however long it is.
bool MPoly::bigEnough() const {
    const float w = bbox_[2] - bbox_[0], h = bbox_[3] - bbox_[1];
    if (w == 0 || h == 0) return false;
    return !(w <= 1 && h <= 1);
}

// ---- Geometry -------------------------------------------------------------------------------------

void MPoly::getDrawRect() {
    if (points_.empty() || length_ == 0) return;
    const std::size_t nf = std::min(storedFloats(), points_.size());
    if (nf < 2) return;
    float x0 = points_[0], y0 = points_[1], x1 = x0, y1 = y0;
    for (std::size_t i = 2; i + 1 < nf; i += 2) {
        x0 = std::min(x0, points_[i]);
        x1 = std::max(x1, points_[i]);
        y0 = std::min(y0, points_[i + 1]);
        y1 = std::max(y1, points_[i + 1]);
    }
    bbox_[0] = x0;
    bbox_[1] = y0;
    bbox_[2] = x1;
    bbox_[3] = y1;
    drawRect_ = {x0, y0, x1 - x0, y1 - y0};
}

// Cheap update for one moved point, whose x is at index. The box only grows: a point dragged
// inwards leaves it too large until getDrawRect measures again, as resizeByIn has done at the end
// of a drag.
void MPoly::updateBbox(int index) {
    if (index < 0 || std::size_t(index) + 1 >= points_.size()) return;
    const float x = points_[std::size_t(index)], y = points_[std::size_t(index) + 1];
    bbox_[0] = std::min(bbox_[0], x);
    bbox_[1] = std::min(bbox_[1], y);
    bbox_[2] = std::max(bbox_[2], x);
    bbox_[3] = std::max(bbox_[3], y);
    drawRect_ = {bbox_[0], bbox_[1], bbox_[2] - bbox_[0], bbox_[3] - bbox_[1]};
}

// copyRect_ is measured from the corner of drawRect_, so its negative origin is how far strokes,
// copies or shadow reach out to the left and below. With translation 100, drawRect_ x 10 and
// copyRect_ x -3, bounds_ starts at 107. It reads drawRect_, which must be current.
void MPoly::updateRects() {
    bounds_.origin = {translate2_.x + drawRect_.origin.x, translate2_.y + drawRect_.origin.y};
    getCopyRect();
    bounds_.size = copyRect_.size;
    if (copyRect_.origin.x < 0) bounds_.origin.x += copyRect_.origin.x;
    if (copyRect_.origin.y < 0) bounds_.origin.y += copyRect_.origin.y;
    outerBounds_ = bounds_;
}

void MPoly::updateAllRects() {
    getDrawRect();
    updateRects();
}

// Grown to hold every point placed so far and the one being placed: the area a creation
// loop redraws to take back what it showed. The box is not kept up while creating.
void MPoly::updateDirty(kit::Rect* r) const {
    if (!r) return;
    // length_ + 2 points take in the one at length_ + 1 that is still being placed. The count is
    // then cut to what is stored and made even, so that each x read has its y.
    const std::size_t want = std::size_t(floatsPerSegment()) * std::size_t(std::max(length_ + 2, 1));
    const std::size_t nf = std::min(points_.size(), want) & ~std::size_t(1);
    float x0 = r->minX(), y0 = r->minY(), x1 = r->maxX(), y1 = r->maxY();
    for (std::size_t i = 0; i < nf; i += 2) {
        const float x = points_[i] + translate2_.x, y = points_[i + 1] + translate2_.y;
        // One non-finite value would spoil the whole rectangle, so such a point is passed over.
        if (!std::isfinite(x) || !std::isfinite(y)) continue;
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    }
    *r = kit::Rect{x0, y0, x1 - x0, y1 - y0};
}

// The middle of the path's own box; copies, shadow and stroke width do not shift it.
void MPoly::getCenter(kit::Point* p) const {
    if (p) *p = {drawRect_.midX() + translate2_.x, drawRect_.midY() + translate2_.y};
}

// Moves the path by the difference between the two origins and takes the size as given. The points
// are not scaled to fit it; sizeTo does that.
void MPoly::setBounds(const kit::Rect& r) {
    translate2_.x += r.origin.x - bounds_.origin.x;
    translate2_.y += r.origin.y - bounds_.origin.y;
    bounds_ = r;
    outerBounds_ = r;
}

void MPoly::moveBy(const kit::Point* delta) {
    if (!delta) return;
    kit::Point d = *delta;
    if (!extraPrecise()) {
        // Snaps the step to whole screen pixels at this zoom. At zoom 2 a step of 1.3 becomes
        // floor(2.6) / 2 = 1, and -1.3 becomes -1.5, since floor rounds down on both sides of
        // zero.
        const float z = currentZoom();
        d.x = std::floor(z * d.x) / z;
        d.y = std::floor(z * d.y) / z;
    }
    d = deltaWithinExtent(d);
    // The translation and both rectangles move by the same limited step, so nothing has to be
    // measured again.
    translate2_.x += d.x;
    translate2_.y += d.y;
    bounds_.origin.x += d.x;
    bounds_.origin.y += d.y;
    outerBounds_.origin.x += d.x;
    outerBounds_.origin.y += d.y;
}

kit::Point MPoly::convertPointFromView(kit::Point p) const { return {p.x - translate2_.x, p.y - translate2_.y}; }

// Width over height with the scale taken out: bounds of 200 by 100 with xscale_ 2 and yscale_ 1
// give 1. The answer 0 means no ratio, for a path that is not initialized or has no height.
float MPoly::naturalAspectRatio() const {
    if (!(gFlags_ & GFlags::initialized)) return 0;
    const float w = xscale_ != 0 ? bounds_.size.width / xscale_ : 0;
    const float h = yscale_ != 0 ? bounds_.size.height / yscale_ : 0;
    return h != 0 ? w / h : 0;
}

// Scales and turns all stored pairs about (cx, cy) in path coordinates. Rectangles are left as
// they were, which lets callers chain several calls about the same centre before updating.
void MPoly::transformAllPairs(float sx, float sy, float rotation, float cx, float cy) {
    const int pairs = int(std::min(storedFloats(), points_.size()) / 2);
    transformPoints(points_.data(), pairs, sx, sy, rotation, 0, 0, 0, 1, &cx, &cy, false, false, false);
}

void MPoly::setRotation(float degrees) {
    // The points already hold the present rotation, so only the difference is applied to them.
    const float d = degrees - rotation_;
    rotation_ = degrees;
    setBit(g2Flags_, G2Flags::rotationSet, degrees != 0);
    if (d != 0) {
        transformAllPairs(1, 1, d, drawRect_.midX(), drawRect_.midY());
        // The copy offset turns with the path and keeps its length. The angle is taken from the y
        // axis, hence the swapped atan2 arguments and the minus sign: an offset of (10, 0) turned
        // by 90 degrees goes from angle 90 to 0 and becomes (0, 10).
        const float r = std::sqrt(deltaX_ * deltaX_ + deltaY_ * deltaY_);
        const float a = std::atan2(deltaX_, deltaY_) - d * 3.1415927f / 180;
        deltaX_ = r * std::sin(a);
        deltaY_ = r * std::cos(a);
        updateAllRects();
    }
    markFor(Setter::setRotation);
}

// Takes absolute scales and applies the ratio to the points: going from 2 to 3 stretches them by
// 1.5. A zero is refused, as it would flatten the points for good and make the next ratio a
// division by zero.
void MPoly::changeXscaleAndYscale(float sx, float sy) {
    const float ox = xscale_, oy = yscale_;
    if (sx == 0 || sy == 0 || ox == 0 || oy == 0) return;
    xscale_ = sx;
    yscale_ = sy;
    const float cx = drawRect_.midX(), cy = drawRect_.midY();
    // Turned upright, scaled, then turned back, so that the scale acts along the path's own axes
    // and not along those of the canvas. All three steps use the centre taken before the first,
    // because drawRect_ is not updated in between.
    transformAllPairs(1, 1, -rotation_, cx, cy);
    transformAllPairs(sx / ox, sy / oy, 0, cx, cy);
    transformAllPairs(1, 1, rotation_, cx, cy);
    updateAllRects();
}

void MPoly::changeXscale(const float* p) {
    if (p && *p != 0) changeXscaleAndYscale(*p, yscale_);
}

void MPoly::changeYscale(const float* p) {
    if (p && *p != 0) changeXscaleAndYscale(xscale_, *p);
}

// Relative, unlike changeXscale and changeYscale: a factor of 2 on a scale of 1.5 gives 3. Zero is
// ignored.
void MPoly::scaleBy(const float* factor) {
    if (factor && *factor != 0) changeXscaleAndYscale(xscale_ * *factor, yscale_ * *factor);
}

// Leaves the points alone: the size the path has now becomes its size at scale 1.
MPoly* MPoly::unscale() {
    xscale_ = yscale_ = 1;
    updateAllRects();
    return this;
}

// The flag is toggled along with the points, so a second flip clears it again. flipV does the same
// with the y factor.
void MPoly::flipH() {
    g2Flags_ ^= G2Flags::flipH;
    const int pairs = int(std::min(storedFloats(), points_.size()) / 2);
    transformPoints(points_.data(), pairs, -1, 1, 0, 0, 0, 0, 1, nullptr, nullptr, false, false, false);
    updateAllRects();
}

void MPoly::flipV() {
    g2Flags_ ^= G2Flags::flipV;
    const int pairs = int(std::min(storedFloats(), points_.size()) / 2);
    transformPoints(points_.data(), pairs, 1, -1, 0, 0, 0, 0, 1, nullptr, nullptr, false, false, false);
    updateAllRects();
}

// Moves the origin to the path and on by 2 * t copy offsets. emitPS passes (n - 1) / 2, which
// lands on the back copy: with four copies and deltaX_ 10, t is 1.5 and the shift 30. With t 0
// only the translation is left.
void MPoly::doTransforms(float t) {
    kit::TBtranslate(translate2_.x + 2 * t * deltaX_, translate2_.y + 2 * t * deltaY_);
}

// Undoes doTransforms only when given the same t.
void MPoly::inverseTransforms(float t) {
    kit::TBtranslate(-(translate2_.x + 2 * t * deltaX_), -(translate2_.y + 2 * t * deltaY_));
}

// ---- Effect settings -------------------------------------------------------------------------------

void MPoly::changeDeltaY(const float* v) {
    if (!v) return;
    deltaY_ = *v;
    // The offset matters to the cached image only while copies are in use. The path's own box does
    // not depend on it, so updateRects is enough here and in the setters below.
    setMustResizeCache(useMultiple());
    updateRects();
}

void MPoly::changeDeltaXandY(const kit::Point* v) {
    if (!v) return;
    deltaX_ = v->x;
    deltaY_ = v->y;
    setMustResizeCache(useMultiple());
    updateRects();
}

void MPoly::changeShadX(const float* v) {
    if (!v) return;
    // Shadow x is stored with its sign turned round, while shadow y is stored as given; shadXPtr
    // and xAndYShadPtr turn x back for the inspector.
    shadX_ = -*v;
    setMustResizeCache(useShadow());
    updateRects();
}

void MPoly::changeShadXandY(const kit::Point* v) {
    if (!v) return;
    shadX_ = -v->x;
    shadY_ = v->y;
    setMustResizeCache(useShadow());
    updateRects();
}

// Returns the address of a value shared by all paths, so read it before asking another path.
float* MPoly::shadXPtr() {
    gShadX = -shadX_;
    return &gShadX;
}

kit::Point* MPoly::xAndYShadPtr() const {
    gShadXY = {-shadX_, shadY_};
    return &gShadXY;
}

void MPoly::getDefaultValues() {
    MetaGraphic::getDefaultValues();
    // Set after the base class has filled in its defaults, so that this value is the one that
    // stands.
    fillOffset_.y = 0.38f;
}

// ---- Hits and knobs ----------------------------------------------------------------------------------

bool MPoly::hit(kit::Point p) const {
    if (!isActive() || isLocked() || !isVisible()) return false;
    return kit::pointInRect(p, bounds_);
}

// Answers a knob code above 0, 0 for a hit on the body, or -1 for a miss. Knobs are tried first
// and only on a selected path, within the extended bounds because they stick out past the path. A
// path that is not opaque never reports a body hit.
int MPoly::knobHit(kit::Point p) const {
    const kit::Rect e = extendedBounds();
    if (isActive() && isVisible() && !isLocked()) {
        if (isSelected() && kit::pointInRect(p, e)) {
            if (int k = checkIfKnobHit(p)) return k;
            if (kit::pointInRect(p, bounds_) && isOpaque()) return 0;
        } else if (!isSelected()) {
            if (kit::pointInRect(p, bounds_) && isOpaque()) return 0;
        }
    }
    return -1;
}

// Returns the x index plus one, so that 0 can mean no knob: the x at float 2 gives code 3. As a
// side effect the hit point becomes the active one, although the method is const. Where points
// coincide, the one stored first wins.
int MPoly::checkIfKnobHit(kit::Point p) const {
    if (handledByGraphic(1) || handledByMetaGraphic(1)) return MetaGraphic::checkIfKnobHit(p);
    const kit::Point q = convertPointFromView(p);
    // Three screen pixels at any zoom: at zoom 2 this is 1.5 units.
    const float tol = 3.0f / currentZoom();
    const std::size_t nf = std::min(storedFloats(), points_.size());
    for (std::size_t i = 0; i + 1 < nf; i += 2) {
        if (withinTolPoints(tol, &q, points_[i], points_[i + 1])) {
            auto* self = const_cast<MPoly*>(this);
            self->activePoint_ = int(i) + 1;
            return activePoint_;
        }
    }
    return 0;
}

// Strokes a box centred on the point; w and h are half its sides, and index is that of the point's
// x. The colour, line width and translation must already be set, as drawPointKnobs does.
void MPoly::drawSegKnobFilledWH(int index, float w, float h) const {
    if (index < 0 || std::size_t(index) + 1 >= points_.size()) return;
    kit::PSContext* ctx = kit::PSContext::current();
    if (ctx) ctx->rectstroke(points_[std::size_t(index)] - w, points_[std::size_t(index) + 1] - h, 2 * w, 2 * h);
}

void MPoly::drawSegKnobWH(int index, float w, float h) const { drawSegKnobFilledWH(index, w, h); }

void MPoly::drawBoxedSegKnobZoom(int index, float zoom) const {
    if (index < 0 || std::size_t(index) + 1 >= points_.size()) return;
    // Written this way round so that a NaN is caught as well as zero and negative zooms.
    if (!(zoom > 0)) zoom = 1;
    kit::PSContext* ctx = kit::PSContext::current();
    if (!ctx) return;
    const float side = std::ceil(KNOB_HEIGHT / zoom), half = std::ceil(KNOB_HEIGHT / (2 * zoom));
    const kit::Ref<kit::Color> red = kit::Color::red();
    setColor(red.get());
    ctx->rectstroke(points_[std::size_t(index)] - half, points_[std::size_t(index) + 1] - half, side, side);
}

// Draws the centre mark, then a knob for each point in path coordinates. The active point is
// passed to activeMarks with black set, then boxed in red, so the handle colour has to be set
// again before the next knob.
void MPoly::drawPointKnobs(float half, const std::function<void(int)>& activeMarks) {
    kit::PSContext* ctx = kit::PSContext::current();
    if (!ctx || points_.size() < storedFloats()) return;
    const float zoom = currentZoom();
    ctx->gsave();
    kit::TBtranslate(translate2_.x, translate2_.y);
    drawXAt(drawRect_.midX(), drawRect_.midY());
    ctx->setlinewidth(0);
    kit::Ref<kit::Color> handle(Graphic::handleColor());
    if (!handle) handle = kit::Color::blue();
    setColor(handle.get());
    for (int i = 0; i <= length_; ++i) {
        if (codeOfPoint(i) != activePoint_) {
            drawSegKnobFilledWH(valueIndexOfPoint(i), half, half);
            continue;
        }
        const kit::Ref<kit::Color> black = kit::Color::black();
        setColor(black.get());
        if (activeMarks) activeMarks(i);
        drawBoxedSegKnobZoom(valueIndexOfPoint(i), zoom);
        setColor(handle.get());
    }
    ctx->grestore();
}

void MPoly::deselect() {
    MetaGraphic::deselect();
    // Without this a later split or hot point query would still use the old active point.
    // resizeByIn sets it again after calling here.
    activePoint_ = 0;
}

// ---- Tracking ----------------------------------------------------------------------------------------

int MPoly::moveCornerToConstrain(int code, kit::Point p, bool constrain) {
    if (handledByGraphic(6) || handledByMetaGraphic(6)) return MetaGraphic::moveCornerToConstrain(code, p, constrain);
    // During a drag the bounds only grow, so they cover the places the point has been. resizeByIn
    // measures them afresh at the end.
    bounds_ = kit::unionRect(bounds_, {p.x, p.y, 0, 0});
    outerBounds_ = bounds_;
    const int i = code - 1;
    // A code is the x index plus one, so it is also the index of y: code 5 changes floats 4 and 5.
    // A code out of range changes no point.
    if (i < 0 || i > 2 * length_ || std::size_t(code) >= points_.size()) return code;
    const kit::Point q = convertPointFromView(p);
    points_[std::size_t(i)] = q.x;
    points_[std::size_t(code)] = q.y;
    updateBbox(i);
    return code;
}

void MPoly::addPointToRectAtCorner(kit::Point p, kit::Rect* r, int code) const {
    (void)code;
    if (r) *r = kit::unionRect(*r, {p.x, p.y, 0, 0});
}

// Drags one point with the mouse. The canvas is first cached without the path, the path is then
// drawn as a single stroke during tracking, and at the end it is measured and redrawn in full.
// Code 0 means no knob and does nothing.
void MPoly::resizeByIn(const kit::Event& event, int code, GraphicCanvas* view) {
    if (handledByGraphic(3) || handledByMetaGraphic(3)) {
        MetaGraphic::resizeByIn(event, code, view);
        return;
    }
    if (!isActive() || !isVisible() || !isSelected() || code == 0) return;
    const float w = bounds_.size.width, h = bounds_.size.height;
    // Keeping proportions needs a ratio, so the key has no effect on a path without width or
    // height.
    const bool constrain = event.alternate() && w != 0 && h != 0;
    kit::View* canvasView = view ? view->canvasView() : nullptr;
    kit::Window* window = canvasView ? canvasView->window() : nullptr;

    deselect();
    // deselect has just cleared the active point; the dragged one has to be set again for the
    // tracking.
    activePoint_ = code;
    kit::Rect e = extendedBounds();
    if (canvasView) canvasView->lockFocus();
    // An inactive path is not drawn by draw(r), so the canvas image made here is free of it and
    // can serve as the background of the drag.
    deactivate();
    if (view) view->cacheAndUpdateLinks(e, false);
    activate();
    dragging_ = true;
    trackingWindow_ = window;
    {
        // Within this block draw() takes the short way through drawWhileCreating. The block ends
        // before the final redraw, which must show all effects.
        ScopedDrawStatus status(1);
        draw(kit::Rect());
        if (window) window->flushWindow();
        trackKnobDrag(event, code, constrain, false, constrain ? w / h : 0, view, e);
    }
    dragging_ = false;
    trackingWindow_ = nullptr;
    select();
    activePoint_ = code;
    // The rectangles only grew during the drag; this brings them back to the true size before the
    // redraw.
    updateAllRects();
    if (view) {
        // Covers the area before the drag as well as the new one, so that nothing of the old shape
        // is left on the canvas.
        view->cacheAndUpdateLinks(kit::unionRect(e, extendedBounds()), false);
        view->updateRulers(nullptr);
    }
    if (window) window->flushWindow();
    if (canvasView) canvasView->unlockFocus();
}

// Null except while resizeByIn is tracking.
const kit::Event* MPoly::currentTrackingEvent() const {
    return trackingWindow_ ? trackingWindow_->currentEvent() : nullptr;
}

// Strokes the path once, with no copies, shadow or fill, and sets its own translation instead of
// using doTransforms. A locked path drawn at its minimum gets a dark grey line, one without
// outline a black one, both of width 0; neon is shown by its end colour and width.
void MPoly::drawWhileCreating(GraphicCanvas* view) {
    (void)view;
    kit::PSContext* ctx = kit::PSContext::current();
    if (!ctx) return;
    ctx->gsave();
    float w = outWidth_;
    kit::Ref<kit::Color> c = outColor_;
    if (isLocked() && (g2Flags_ & G2Flags::lockDrawsMinimum)) {
        c = kit::Color::darkGray();
        w = 0;
    } else if (!useOutline()) {
        c = kit::Color::black();
        w = 0;
    } else if (useNeon()) {
        c = outEndColor_;
        w = outEndWidth_;
    }
    ctx->setlinewidth(w);
    setColor(c.get());
    kit::TBtranslate(translate2_.x, translate2_.y);
    drawPathAndStroke();
    ctx->grestore();
}

// Waits for one event and sorts it for a creation loop. The default kind comes back when there is
// no window or event, on a key press, on a kit or system event, and on a click outside the canvas.
MPoly::CreationEvent MPoly::nextCreationEvent(kit::Window* window, GraphicCanvas* view, kit::EventMask mask) {
    CreationEvent c;
    if (!window) return c;
    // Added to whatever the caller asks for, so that these events also end the wait.
    mask |= kit::KeyDownMask | kit::KitDefinedMask | kit::SystemDefinedMask;
    std::optional<kit::Event> e = window->nextEvent(mask);
    if (!e) return c;
    c.p = canvasPoint(view, e->location);
    switch (e->type) {
    case kit::EventType::KeyDown: return c;
    case kit::EventType::KitDefined:
    // Not meant for the path: the event goes back to the queue for its proper receiver, as does a
    // click outside the canvas below.
    case kit::EventType::SystemDefined: window->postEvent(*e, true); return c;
    case kit::EventType::LeftMouseDown:
        if ((e->window && e->window != window) || (view && !kit::pointInRect(c.p, view->bounds()))) {
            window->postEvent(*e, true);
            return c;
        }
        // A click count of 3 or more also counts as a double click.
        c.kind = e->clickCount >= 2 ? CreationEvent::DoubleClick : CreationEvent::Down;
        return c;
    case kit::EventType::LeftMouseDragged: c.kind = CreationEvent::Drag; return c;
    case kit::EventType::LeftMouseUp: c.kind = CreationEvent::Up; return c;
    default: c.kind = CreationEvent::Other; return c;
    }
}

MPoly::CreationScope::CreationScope(MPoly* path, GraphicCanvas* view)
    : path_(path), view_(view ? view->canvasView() : nullptr), window_(view_ ? view_->window() : nullptr),
      arrow_(path->lineArrow()) {
    // Bit 2 of the arrow setting is the head at the end. Taking 2 off drops only that one, so 3
    // becomes 1 and 2 becomes 0; the destructor puts the full setting back.
    if (arrow_ >= 2) path_->setLineArrow(arrow_ - 2);
    if (window_) window_->setAcceptsMouseMovedEvents(true);
    if (view_) view_->lockFocus();
}

// Runs on every way out of the creation loop, so focus, mouse-moved events and the arrow are put
// back even after an early return.
MPoly::CreationScope::~CreationScope() {
    if (view_) view_->unlockFocus();
    if (window_) window_->setAcceptsMouseMovedEvents(false);
    path_->setLineArrow(arrow_);
}

void MPoly::beginCreation(kit::Point start) {
    rotation_ = 0;
    g2Flags_ &= ~G2Flags::rotationSet;
    linewidth_ = 0.15f;
    xscale_ = yscale_ = 1;
    gFlags_ |= GFlags::initialized;
    length_ = 0;
    // Emptied before allocateChunk, so that resizing fills the array with zeros and no old points
    // remain.
    points_.clear();
    ops_.clear();
    allocateChunk();
    ops_[0] = OpMoveto;
    // The start becomes the translation, so the first point is (0, 0) in path coordinates, which
    // the zero-filled array already holds.
    translate2_ = start;
    std::fill(bbox_, bbox_ + 4, 0.0f);
    drawRect_ = {0, 0, 0, 0};
}

// Converts from window to canvas coordinates; without a view the point is returned unchanged.
kit::Point MPoly::canvasPoint(GraphicCanvas* view, kit::Point windowPoint) {
    kit::View* v = view ? view->canvasView() : nullptr;
    return v ? v->convertPointFromView(windowPoint, nullptr) : windowPoint;
}

// Takes events off the queue until the button is released, so that the release does not reach
// anyone else. It also stops when no event comes.
void MPoly::waitForMouseUp(kit::Window* window) {
    while (window) {
        std::optional<kit::Event> up = window->nextEvent(kit::LeftMouseUpMask);
        if (!up || up->type == kit::EventType::LeftMouseUp) break;
    }
}

bool MPoly::finishCreation(GraphicCanvas* view) {
    // isValid reads the box, which is not kept up during creation, so it has to be measured first.
    getDrawRect();
    // Asked once and kept, because isValid also tells the application or the inspector about the
    // outcome.
    const bool valid = isValid();
    if (!valid) {
        // Redraws a small square around the start to wipe away what was shown of the rejected
        // path.
        if (view) view->cacheAndUpdateLinks({translate2_.x - 8, translate2_.y - 8, 16, 16}, true);
        freeArrays();
        length_ = 0;
        deselect();
        deactivate();
        return false;
    }
    shrinkArrays();
    updateAllRects();
    select();
    activate();
    return true;
}

// One step of the creation display: the canvas is redrawn over all the path has touched so far,
// then the unfinished path is stroked on top. The other order would paint over the path. dirty is
// the caller's and keeps growing from call to call.
void MPoly::showCreation(GraphicCanvas* view, kit::Rect* dirty, kit::Point mouse) {
    if (!view) return;
    updateDirty(dirty);
    *dirty = kit::unionRect(*dirty, {mouse.x, mouse.y, 0, 0});
    // A negative inset widens the area by 12 units on each side, leaving room for the stroke
    // around the points.
    view->drawRect(kit::insetRect(*dirty, -12, -12));
    view->scrollPointToVisible(mouse);
    showRulerPointIn(mouse, view);
    drawWhileCreating(view);
    // Drawn with the focus held: the window learns what to put on the screen.
    kit::View* v = view->canvasView();
    if (kit::Window* w = v ? v->window() : nullptr) w->addFlushRect(v->convertRectToView(kit::insetRect(*dirty, -12, -12), nullptr));
}

// Puts an area on the screen at once, whereas showCreation only adds its area to what the next
// flush will show.
void MPoly::flushCreationArea(GraphicCanvas* view, const kit::Rect& r) {
    kit::View* v = view ? view->canvasView() : nullptr;
    kit::Window* w = v ? v->window() : nullptr;
    if (!w) return;
    w->addFlushRect(v->convertRectToView(r, nullptr));
    w->flushWindow();
}

bool MPoly::isValid() {
    const float z = currentZoom();
    const float w = bbox_[2] - bbox_[0], h = bbox_[3] - bbox_[1];
    if (length_ < 1 || (w < 4 / z && h < 4 / z)) return AppServices::shared().graphicNotValid();
    if (InspectorServices* inspector = AppServices::shared().inspector()) inspector->graphicComplete(this);
    return true;
}

// ---- Drawing -------------------------------------------------------------------------------------------

bool MPoly::draw(const kit::Rect& r) {
    // The graphic's fields are read in turn from here to its points: all asked for now, so
    // that their misses overlap; the points themselves once their place is known.
    const char* const self = reinterpret_cast<const char*>(this);
    for (std::size_t at = 64; at < sizeof(MPoly); at += 64) __builtin_prefetch(self + at);
    // The steps of 64 may stop short of the last cache line, so the final byte is asked for
    // separately.
    __builtin_prefetch(self + sizeof(MPoly) - 1);
    const kit::Rect e = extendedBounds();
    if (!isActive() || !isVisible()) return false;
    // An empty rectangle means no limit; resizeByIn draws that way.
    if (!r.isEmpty() && !kit::intersectsRect(r, e)) return false;
    setGraphicsState();
    if (!points_.empty()) {
        // Up to 2 KiB of them: the lines of a short run are not fetched ahead otherwise.
        askForPoints(points_.data(), std::min(storedFloats(), points_.size()), 512);
        __builtin_prefetch(ops_.data());
    }
    draw();
    kit::PSgrestore();
    // After the restore, so that the handles are not drawn in the path's graphics state.
    if (isSelected() && toScreen()) drawHandles();
    return true;
}

void MPoly::prefetchForDrawing() const {
    Graphic::prefetchForDrawing();
    for (const kit::Color* c : {multipleStartColor_.get(), multipleEndColor_.get(), fillStartColor_.get(),
                                fillEndColor_.get(), outColor_.get(), outEndColor_.get(), shadColor_.get()})
        if (c) __builtin_prefetch(c);
    askForPoints(points_.data(), points_.size(), 256);
}

// Expects the graphics state to have been set by draw(r).
bool MPoly::draw() {
    if (DrawStatus == 1 || (isLocked() && (g2Flags_ & G2Flags::lockDrawsMinimum))) drawWhileCreating(nullptr);
    else emitPS();
    return true;
}

// Draws the shadow, then the copies from back to front, each with its fill and outline. One
// translation is carried along and moved by one copy offset at a time, so the steps below depend
// on their order.
void MPoly::emitPS() {
    if (!kit::PSContext::current() || points_.empty()) return;
    // Asked only of graphics stroked more than once: a look-up by name.
    auto protectedAA = [this, asked = false, answer = false]() mutable {
        if (!asked) answer = overSample() && TBGetDefaultBoolValue("ProtectedAntialias");
        asked = true;
        return answer;
    };
    // The step pointers below lead into this scratch area or the vectors after it, so both must
    // outlive the last stroke.
    ColorScratch scratch;
    std::vector<kit::Ref<kit::Color>> heapCopies, heapFill, heapNeon;
    // The graphic holds its colours while it draws: no reference is taken to them here,
    // the bands that draw it at once sharing their counts.
    kit::Color* const plain = color_ ? color_.get() : kit::Color::black().get();

    // Steps of colour and width are made only for copies and neon strokes.
    int n = 1;
    float dx = 0, dy = 0;
    kit::Ref<kit::Color>* copySteps = nullptr;  // none: every copy plain
    int plainCopy = -1;  // the copy drawn plain among stepped ones
    if (useMultiple()) {
        n = numCopies_;
        // Copies switched on with a count below 1 draw nothing, not even the shadow.
        if (n < 1) return;
        dx = deltaX_;
        dy = deltaY_;
        copySteps = scratch.take(n, heapCopies);
        fillStepColors(copySteps, n, multipleStartColor_.get(), multipleEndColor_.get(), multipleStepMethod_);
        // Picks the copy whose inside is painted by the fillIfNeeded case in the loop, the front
        // one or, with neon, the back one, and gives it the path's plain colour instead of a step.
        if (useOutline() && fillIfNeeded() && !useFill() && !outlineTopCopy()) plainCopy = useNeon() ? n - 1 : 0;
    }
    auto copyColor = [&](int i) { return !copySteps || i == plainCopy ? plain : copySteps[i].get(); };
    const int nF = useFill() ? numFillSteps_ : 0;
    kit::Ref<kit::Color>* fills = nullptr;
    if (nF >= 1) {
        fills = scratch.take(nF, heapFill);
        fillStepColors(fills, nF, fillStartColor_.get(), fillEndColor_.get(), fillMethod_);
    }
    int m = 1;
    kit::Ref<kit::Color>* neonSteps = nullptr;
    std::array<float, 16> widthArea{};
    std::vector<float> heapWidths;
    float* widthSteps = nullptr;
    if (useNeon()) {
        // A neon count of 0 or less gives m 0, and the stroke loop below then draws no outline at
        // all.
        m = std::max(outlineNeonNumber_, 0);
        if (m > 0) {
            neonSteps = scratch.take(m, heapNeon);
            fillStepColors(neonSteps, m, outColor_.get(), outEndColor_.get(), outlineNeonStepMethod_);
            widthSteps = widthArea.data();
            // Up to 16 widths stay on the stack; only longer runs need the heap.
            if (m > int(widthArea.size())) {
                heapWidths.resize(std::size_t(m));
                widthSteps = heapWidths.data();
            }
            fillFloatArray(widthSteps, m, outWidth_, outEndWidth_, 0);
        }
    }
    auto neonColor = [&](int j) { return neonSteps ? neonSteps[j].get() : outColor_.get(); };
    auto neonWidth = [&](int j) { return widthSteps ? widthSteps[j] : outWidth_; };

    // Starts at the back copy. With three copies and dx 5 the copies are drawn at 10, 5 and 0 from
    // the path's own place.
    doTransforms(float(n - 1) / 2.0f);
    if (useShadow()) {
        // Under the copy it belongs to: the back copy, or the front one.
        const int k = shadowTopCopy() ? n - 1 : 0;
        const float o = useShadowOffset() ? shadOff_ : 0;
        kit::PSgsave();
        // The origin stands at the back copy, so k steps back reach the copy the shadow lies
        // under: none for the back one, n - 1 for the front one.
        kit::TBtranslate(-k * dx, -k * dy + o);
        setColor(shadColor_.get());
        // Comes after the translation, so that the shear is about the path's origin at that copy.
        // getCopyRect relies on this.
        kit::PSshear2(shadX(), shadY_);
        drawShadow();
        kit::PSgrestore();
    }
    const kit::Rect fillRect = getFillRect();
    // Copy 0 is the front one and is drawn last, so it covers the others.
    for (int i = n - 1; i >= 0; --i) {
        kit::TBnewpath();
        if (!useOutline() && !useFill()) {
            setColor(copyColor(i));
            drawPathAndFill();
        } else {
            bool filled = false;
            if (useFill() && (i == 0 || !fillTopCopy())) {
                // The fill clips to the path. Saving and restoring around it keeps that clip from
                // cutting the outline drawn afterwards.
                kit::TBsavenew();
                if (usePattern()) {
                    setPatternNamedAndFill(patternName(), true);
                } else if (nF >= 1) {
                    drawPath();
                    clipAndFillRectWith(fillRect, fills);
                }
                kit::PSgrestore();
                // Set even when there was neither a pattern nor a fill step, so the solid fill
                // further down does not step in for the missing fill.
                filled = true;
            }
            if (fillIfNeeded() && !useFill() && ((i == 0 && !useNeon()) || (i == n - 1 && useNeon()))) {
                setColor(copyColor(i));
                drawPathAndFill();
            }
            // Without an outline, or behind a front copy that alone has one, a copy is painted
            // solid unless its fill has already been drawn.
            if (!useOutline() || (outlineTopCopy() && i != 0)) {
                if (!filled) {
                    setColor(copyColor(i));
                    drawPathAndFill();
                }
            } else {
                // The stroke with the end width and colour goes down first and the one with
                // outWidth_ and outColor_ comes last, on top.
                for (int j = m - 1; j >= 0; --j) {
                    // The first stroke keeps its smoothing and the ones laid over it lose it: with
                    // m 3, stroke 2 is smoothed and strokes 1 and 0 are not. It is switched on
                    // again after the loop for the next copy.
                    if (m > 1 && j == m - 2 && protectedAA()) setAntiAliasOff();
                    kit::TBsetlinewidth(neonWidth(j));
                    setColor(neonColor(j));
                    drawPathAndStroke();
                }
                if (m > 1 && protectedAA()) setAntiAliasOn();
            }
        }
        if (i != 0) kit::TBtranslate(-dx, -dy);
    }
}

// Works out the space taken by stroke, copies and shadow, measured from the corner of drawRect_.
// It must follow the drawing in emitPS and drawShadow; an effect that reaches outside this box is
// not covered by the redraws.
void MPoly::getCopyRect() {
    // At least one unit on every side, which also keeps the origin of the result below zero, as
    // updateRects expects.
    float m = 1;
    if (useOutline() && !useNeon()) m = std::ceil(std::max(outWidth_, 1.0f));
    else if (useOutline()) m = std::ceil(std::max({outWidth_, outEndWidth_, 1.0f}));
    const int n = useMultiple() ? std::max(numCopies_, 1) : 1;
    const float W = std::ceil(drawRect_.size.width), H = std::ceil(drawRect_.size.height);
    const float ax = n > 1 ? std::fabs(deltaX_ * float(n - 1)) : 0;
    const float ay = n > 1 ? std::fabs(deltaY_ * float(n - 1)) : 0;
    const float ox = deltaX_ > 0 ? 0 : -2 * ax, oy = deltaY_ > 0 ? 0 : -2 * ay;
    // The box is widened by twice the run of the copies, towards the side they go to. With three
    // copies, deltaX_ 5, a width of 20 and m 1, the run is 10 and the box is 42 wide from -1; with
    // deltaX_ -5 it starts at -21.
    kit::Rect r{ox - m, oy - m, 2 * m + 2 * ax + W, 2 * m + 2 * ay + H};
    if (useShadow()) {
        // The path's box sheared about the path origin, where emitPS draws the shadow,
        // grown by the widest stroke, and moved to the copy it lies under.
        const float a = shadX(), b = shadY_;
        const float w = useOutline() ? (useNeon() ? outEndWidth_ : outWidth_) : 0;
        const float x0 = bbox_[0] - m, x1 = bbox_[2] + m, y0 = bbox_[1] - m, y1 = bbox_[3] + m;
        // The shear takes (x, y) to (x + a * y, b * y). With a 0.5 and b -0.4 the point (10, 20)
        // goes to (20, -8). As this is linear, the extremes lie at the corners, and four x values
        // are enough.
        const float xs[4] = {x0 + a * y0, x0 + a * y1, x1 + a * y0, x1 + a * y1};
        float sx0 = *std::min_element(xs, xs + 4), sx1 = *std::max_element(xs, xs + 4);
        const float sy0 = std::min(b * y0, b * y1), sy1 = std::max(b * y0, b * y1);
        // drawShadow shifts the outlined shadow sideways by half its stroke width times the shear;
        // the box is widened on the side this goes to.
        const float shift = w / 2 * a;
        sx0 += std::min(shift, 0.0f);
        sx1 += std::max(shift, 0.0f);
        const int k = shadowTopCopy() ? n - 1 : 0;
        const float o = useShadowOffset() ? shadOff_ : 0;
        // Where the shadowed copy lies from the path's own place: n - 1 offsets away for the back
        // copy, none for the front one.
        const float tx = float(n - 1 - k) * (useMultiple() ? deltaX_ : 0);
        const float ty = float(n - 1 - k) * (useMultiple() ? deltaY_ : 0) + o;
        // Taking off the corner of drawRect_ brings the shadow into the same coordinates as r;
        // updateRects adds that corner again.
        const kit::Rect s{sx0 + tx - drawRect_.origin.x, sy0 + ty - drawRect_.origin.y, sx1 - sx0, sy1 - sy0};
        r = kit::unionRect(r, s);
    }
    copyRect_ = kit::integralRect(r);
}

kit::Rect MPoly::extendedBounds() const { return MetaGraphic::extendedBounds(); }

// Called by emitPS with the shear and shadow colour already set. One stroke stands for all neon
// strokes, with the end width.
void MPoly::drawShadow() {
    if (useOutline()) {
        const float w = useNeon() ? outEndWidth_ : outWidth_;
        kit::TBsetlinewidth(w);
        kit::TBtranslate(w / 2 * shadX(), 0);
        drawPathAndStroke();
    }
    // A path that shows only its outline casts only an outline; all others cast a filled shadow.
    if (!(useOutline() && !useFill() && !fillIfNeeded())) drawPathAndFill();
}

// Scales the path's own box, without strokes and copies, to the wanted size. A box 50 wide at
// xscale_ 2, asked to be 100, gets xscale_ 4. A path with no width or no height cannot be
// stretched this way and stays as it is.
void MPoly::sizeTo(kit::Size s) {
    const float w = drawRect_.size.width, h = drawRect_.size.height;
    if (w <= 0 || h <= 0 || s.width <= 0 || s.height <= 0) return;
    changeXscaleAndYscale(xscale_ * s.width / w, yscale_ * s.height / h);
}

// Only a stand-by: a path class has to override this to build its path, or its strokes and fills
// have nothing to work on.
void MPoly::drawPath() { std::printf("DrawPath: write your own, buddy\n"); }

void MPoly::drawArrow() { std::printf("drawArrow: write your own, buddy\n"); }

void MPoly::drawPathAndStroke() {
    drawPath();
    kit::PSstroke();
    // Heads belong to open paths only and are left out while dragging or creating. They come after
    // the stroke, which has used up the current path.
    if (lineArrow() != 0 && !closePath() && DrawStatus != 1) drawArrow();
}

void MPoly::drawPathAndFill() {
    drawPath();
    // The flag chooses the even-odd rule, which leaves holes where the path overlaps itself;
    // otherwise the winding rule fills them.
    if (gFlags_ & GFlags::eofill) kit::PSeofill();
    else kit::PSfill();
}

MPoly::PathOut::PathOut() : screen_(kit::PSContext::current()) {
    // Only a context that draws to the screen is used directly. With any other, or with none, each
    // call goes through the TB functions.
    if (screen_ && !screen_->isDrawingToScreen()) screen_ = nullptr;
}

void MPoly::PathOut::moveto(float x, float y) const {
    if (screen_) screen_->moveto(x, y);
    else kit::TBmoveto(x, y);
}

void MPoly::PathOut::lineto(float x, float y) const {
    if (screen_) screen_->lineto(x, y);
    else kit::TBlineto(x, y);
}

void MPoly::PathOut::curveto(float x1, float y1, float x2, float y2, float x3, float y3) const {
    if (screen_) screen_->curveto(x1, y1, x2, y2, x3, y3);
    else kit::TBcurveto(x1, y1, x2, y2, x3, y3);
}

// stride is counted in floats from one point to the next, so points can be picked out of a wider
// layout. The screen takes the whole run in one call.
void MPoly::PathOut::linesTo(const float* xy, int count, int stride) const {
    if (screen_) {
        screen_->linesTo(xy, count, stride);
        return;
    }
    for (int k = 0; k < count; ++k, xy += stride) kit::TBlineto(xy[0], xy[1]);
}

// Each segment is six floats: two control points and the end. Where ops is given and differs from
// curveOp, a straight line goes to the end point and the control points are skipped; a null ops
// makes them all curves.
void MPoly::PathOut::curvesTo(const float* xy, int count, const std::uint8_t* ops, std::uint8_t curveOp) const {
    if (screen_) {
        screen_->curvesTo(xy, count, ops, curveOp);
        return;
    }
    for (int k = 0; k < count; ++k, xy += 6) {
        if (ops && ops[k] != curveOp) kit::TBlineto(xy[4], xy[5]);
        else kit::TBcurveto(xy[0], xy[1], xy[2], xy[3], xy[4], xy[5]);
    }
}

void MPoly::PathOut::closepath() const {
    if (screen_) screen_->closepath();
    else kit::TBclosepath();
}

// These helpers look up the current context again on each call, so for long runs one PathOut kept
// by the caller does less work.
void MPoly::pathMoveto(float x, float y) { PathOut().moveto(x, y); }
void MPoly::pathLineto(float x, float y) { PathOut().lineto(x, y); }
void MPoly::pathCurveto(float x1, float y1, float x2, float y2, float x3, float y3) {
    PathOut().curveto(x1, y1, x2, y2, x3, y3);
}
void MPoly::pathClosepath() { PathOut().closepath(); }

// The direction from b to a in degrees, counter-clockwise from the x axis: a to the right of b
// gives 0, a above b gives 90. Two equal points also give 90, since atan2(0, 0) is 0.
float MPoly::angleFrom(const float* a, const float* b) {
    return 90 - float(std::atan2(a[0] - b[0], a[1] - b[1]) / 3.1415 * 180);
}

// The arrow setting is a pair of bits: 1 for a head at the start, 2 for one at the end, 3 for
// both.
void MPoly::drawArrowsAt(kit::Point start, float startAngle, kit::Point end, float endAngle) const {
    const int a = lineArrow();
    if (a & 1) kit::PSArrow(start.x, start.y, startAngle);
    if (a & 2) kit::PSArrow(end.x, end.y, endAngle);
}

// ---- Inspectors and archive ---------------------------------------------------------------------------

InspectorPane* MPoly::defaultInspector() const {
    InspectorServices* c = AppServices::shared().inspector();
    return c ? c->graphicInspector2() : nullptr;
}

// Prefers the pane remembered from last time and may still answer null when there is no inspector.
InspectorPane* MPoly::firstInspector() const {
    if (lastFirstInspector_) return lastFirstInspector_;
    return defaultInspector();
}

void MPoly::initWithCoder(kit::Unarchiver& coder) {
    MetaGraphic::initWithCoder(coder);
    const int v = coder.versionForClassName("MPoly");
    // Archives older than version 400 hold the two fill colours the other way round. A negative
    // version leaves them as read.
    if (v >= 0 && v < 400) std::swap(fillStartColor_, fillEndColor_);
}

// Writes the count, the box, the translation and then the floats, in the order readPointArchive
// expects. The ops are not written.
void MPoly::writePointArchive(kit::Archiver& coder) const {
    coder.encode("iffffff", length_, bbox_[0], bbox_[1], bbox_[2], bbox_[3], translate2_.x, translate2_.y);
    const std::size_t nf = storedFloats();
    for (std::size_t i = 0; i < nf; ++i) {
        // A missing float is written as 0, so that the number of values always fits the length
        // written before them.
        const float v = i < points_.size() ? points_[i] : 0.0f;
        coder.encode("f", v);
    }
}

// Reads into locals and checks them all before touching a field, so a failed read leaves the
// path's points, box and translation as they were. className only serves the messages.
void MPoly::readPointArchive(kit::Unarchiver& coder, const char* className) {
    int length = 0;
    float b[4], tx = 0, ty = 0;
    coder.decode("iffffff", &length, &b[0], &b[1], &b[2], &b[3], &tx, &ty);
    const std::string name(className);
    if (length < 0) coder.fail(name + ": negative point count " + std::to_string(length));
    // Worked out in 64 bits, since a damaged length times the floats per segment could overflow an
    // int.
    const std::int64_t count = (std::int64_t(length) + 1) * floatsPerSegment();
    if (length >= kMaxArchivedPoints) coder.fail(name + ": too many points (" + std::to_string(length) + ")");
    try {
        // Asks whether that many four-byte values can still be in the data, before memory is set
        // aside for them.
        coder.checkCount(std::size_t(count), 4);
    } catch (const kit::ArchiveError& e) {
        coder.fail(name + ": " + std::to_string(length + 1) + " points do not fit in the data (" + e.what() + ")");
    }
    for (float v : {b[0], b[1], b[2], b[3], tx, ty})
        if (!std::isfinite(v)) coder.fail(name + ": a coordinate is not a finite number");
    std::vector<float> p(static_cast<std::size_t>(count), 0.0f);
    for (float& v : p) {
        coder.decode("f", &v);
        if (!std::isfinite(v)) coder.fail(name + ": a coordinate is not a finite number");
    }
    length_ = length;
    bbox_[0] = b[0];
    bbox_[1] = b[1];
    bbox_[2] = b[2];
    bbox_[3] = b[3];
    translate2_ = {tx, ty};
    points_ = std::move(p);
    // The archive holds no ops, so all points after the first become linetos; a path with other
    // segments must set its ops after this call.
    ops_.assign(std::size_t(length) + 1, OpLineto);
    ops_[0] = OpMoveto;
    drawRect_ = {bbox_[0], bbox_[1], bbox_[2] - bbox_[0], bbox_[3] - bbox_[1]};
}

// Archives of versions 2 and 3 hold points without the scale, so it is worked into them here about
// the origin. In the others the points are taken as they are and only the box is measured again.
void MPoly::rescaleOldPoints(kit::Unarchiver& coder, const char* className) {
    const int v = coder.versionForClassName(className);
    if (v == 2 || v == 3) {
        const float zero = 0;
        transformPoints(points_.data(), int(points_.size() / 2), xscale_, yscale_, 0, 0, 0, 0, 1, &zero, &zero, true,
                        false, false);
        updateAllRects();
    } else {
        getDrawRect();
    }
}

std::string MPoly::title() const { return kit::localized("tamberLib", "Path"); }

}  // namespace pellum
