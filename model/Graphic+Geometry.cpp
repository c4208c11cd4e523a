// Graphic: bounds, moves, sizes, rotation, scale, mirroring and the transformation functions.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

#include "model/AppServices.h"
#include "model/CanvasServices.h"
#include "model/Graphic.h"
#include "platform/graphics/Wraps.h"

namespace pellum {

namespace {

// Sine and cosine of an angle in degrees: exact for no rotation, otherwise of the angle
// converted in double precision and rounded to single precision.
void sinCos(float degrees, float* s, float* c) {
    if (degrees == 0) {
        *s = 0;
        *c = 1;
        return;
    }
    // Rounding to float makes quarter turns inexact: 90 degrees gives a cosine near -4e-8, not 0,
    // so transformed coordinates should not be compared for equality.
    float r = static_cast<float>(static_cast<double>(degrees) * M_PI / 180.0);
    *s = std::sin(r);
    *c = std::cos(r);
}

// The centre of a transformation: the given coordinates, else the middle of the points.
void centreOf(const float* pts, int n, const float* cx, const float* cy, float* ox, float* oy) {
    if (cx && cy) {
        *ox = *cx;
        *oy = *cy;
        return;
    }
    // The middle is that of the bounding box, not the average: x values 0, 0 and 9 give 4.5, not
    // 3. A single given coordinate is kept, and only the other one is taken from the points.
    float x0 = std::numeric_limits<float>::max(), y0 = x0;
    float x1 = -x0, y1 = -x0;
    for (int i = 0; i < n; ++i) {
        x0 = std::min(x0, pts[2 * i]);
        x1 = std::max(x1, pts[2 * i]);
        y0 = std::min(y0, pts[2 * i + 1]);
        y1 = std::max(y1, pts[2 * i + 1]);
    }
    if (n <= 0) x0 = x1 = y0 = y1 = 0;
    *ox = cx ? *cx : (x0 + x1) / 2;
    *oy = cy ? *cy : (y0 + y1) / 2;
}

}  // namespace

// ---- Rectangles and position -------------------------------------------------------------

void Graphic::setBounds(const kit::Rect& r) {
    bounds_ = r;
    recalcOuterBounds();
}

void Graphic::recalcOuterBounds() {
    outerBounds_ = bounds_;
    // outerBounds_ is the upright box round the turned bounds: 100 by 20 turned 90 degrees gives
    // about 20 by 100. Code that changes bounds_ must refresh or shift it too, or draw would test
    // a rotated graphic against a stale rectangle.
    if (rotated()) transformRect(&outerBounds_, 1, 1, rotation_, 0, 0, 0, 1);
}

kit::Rect Graphic::extendedBounds() const { return extendedRectOf(rotated() ? outerBounds_ : bounds_); }

kit::Rect Graphic::extendedRectOf(kit::Rect r) const {
    if (r.size.width < 0) {
        r.origin.x += r.size.width;
        r.size.width = -r.size.width;
    }
    if (r.size.height < 0) {
        r.origin.y += r.size.height;
        r.size.height = -r.size.height;
    }
    if (r.size.width < 1) r.size.width = 1;
    if (r.size.height < 1) r.size.height = 1;
    r = kit::insetRect(r, -(KNOB_WIDTH + linewidth_), -(KNOB_HEIGHT + linewidth_));
    if (lineArrow() != 0) {
        // Arrowheads need room in proportion to the line: width 4 adds 10 on each side. Width 0
        // would add nothing, so it gets a fixed 13.
        float grow = linewidth_ == 0 ? 13 : 2.5f * linewidth_;
        r = kit::insetRect(r, -grow, -grow);
    }
    float x0 = std::floor(r.minX()), y0 = std::floor(r.minY());
    float x1 = std::ceil(r.maxX()), y1 = std::ceil(r.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

void Graphic::getCenter(kit::Point* p) const {
    if (p) *p = {bounds_.midX(), bounds_.midY()};
}

kit::Point Graphic::convertPointFromView(kit::Point p) const {
    float pt[2] = {p.x, p.y};
    float cx = bounds_.midX(), cy = bounds_.midY();
    // The centre has to be passed: left to centreOf, a lone point would be its own centre and
    // turning would not move it. The result can be compared with the unrotated bounds_.
    transformPoints(pt, 1, 1, 1, -rotation_, 0, 0, 0, 1, &cx, &cy);
    return {pt[0], pt[1]};
}

void Graphic::getRotRect(kit::Rect* r) const {
    if (r) transformRect(r, xscale_, yscale_, -rotation_, 0, 0, 0, 1);
}

void Graphic::getSkewedRectOfIntoSkewXSkewY(const kit::Rect& r, kit::Rect* out, float skx, float sky) const {
    if (!out) return;
    *out = r;
    float cx = r.origin.x, cy = r.origin.y;
    transformRect(out, 1, 1, 0, 0, 0, skx, sky, &cx, &cy);
}

void Graphic::getGroupTranslation(kit::Point* p) const {
    (void)p;
    // Each enclosing group is visited; no translation is accumulated.
    for (const Graphic* g = group_; g; g = g->group_) (void)g->bounds();
}

// ---- Moves ---------------------------------------------------------------------------------

void Graphic::moveBy(const kit::Point* delta) {
    if (!delta) return;
    kit::Point d = *delta;
    if (!extraPrecise()) {
        float z = AppServices::shared().zoom();
        if (z > 0) {
            // The step is floored to a multiple of 1/z: at zoom 2, 1.3 becomes 1 and -0.3 becomes
            // -0.5.
            d.x = std::floor(z * d.x) / z;
            d.y = std::floor(z * d.y) / z;
        }
    }
    // The limit comes after the snapping, since flooring a negative step can make it longer. Both
    // rectangles then shift by the same amount, so outerBounds_ needs no recalculation.
    d = deltaWithinExtent(d);
    bounds_.origin.x += d.x;
    bounds_.origin.y += d.y;
    outerBounds_.origin.x += d.x;
    outerBounds_.origin.y += d.y;
}

kit::Rect Graphic::extentRect() const { return spanOf({bounds_, outerBounds_}); }

kit::Rect Graphic::spanOf(std::initializer_list<kit::Rect> rects) {
    float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
    for (const kit::Rect& r : rects) {
        x0 = std::min({x0, r.minX(), r.maxX()});
        x1 = std::max({x1, r.minX(), r.maxX()});
        y0 = std::min({y0, r.minY(), r.maxY()});
        y1 = std::max({y1, r.minY(), r.maxY()});
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

namespace {
// Moves and sizes stop this far inside the largest extent, more than single-precision
// rounding near it can add.
constexpr float kReach = kLargestExtent - 16;
}  // namespace

kit::Point Graphic::deltaWithinExtent(kit::Point d) const {
    const kit::Rect r = extentRect();
    auto axis = [](float v, float lo, float hi) {
        if (!std::isfinite(v)) return 0.0f;
        // Only the remaining room is granted: with hi 5 short of kReach, a move of 20 becomes 5. A
        // graphic already past the edge gets 0 in that direction rather than being pulled back,
        // and can still move inward.
        if (v > 0 && hi + v > kReach) v = std::max(0.0f, kReach - hi);
        if (v < 0 && lo + v < -kReach) v = std::min(0.0f, -kReach - lo);
        return v;
    };
    return {axis(d.x, r.minX(), r.maxX()), axis(d.y, r.minY(), r.maxY())};
}

kit::Size Graphic::sizeWithinExtent(kit::Size s) const {
    // Sizes may be negative, so the far edge is limited on both sides: from an origin 100 below
    // kReach, a size of 500 is first cut to 100. A non-finite size becomes 0.
    auto axis = [](float v, float o) {
        if (!std::isfinite(v)) return 0.0f;
        // A quarter of the extent at most: turned by any angle, and its effects' box made
        // a path, a graphic still spans less than the extent.
        return std::clamp(std::clamp(v, -kReach - o, kReach - o), -kReach / 4, kReach / 4);
    };
    return {axis(s.width, bounds_.origin.x), axis(s.height, bounds_.origin.y)};
}

void Graphic::moveTo(kit::Point p) {
    kit::Point d{p.x - bounds_.origin.x, p.y - bounds_.origin.y};
    if (!extraPrecise()) {
        // The distance is floored, not the target, so a fractional origin stays fractional: from
        // 0.5 to 10 the step 9.5 becomes 9 and, at zoom 1, the graphic lands at 9.5.
        d.x = std::floor(d.x);
        d.y = std::floor(d.y);
    }
    moveBy(&d);
}

void Graphic::moveUpperLeftTo(const kit::Point* p) {
    // y grows upward and the origin is the lower-left corner, so the top edge lies one height
    // above it.
    if (p) moveTo({p->x, p->y - bounds_.size.height});
}

void Graphic::centerAt(kit::Point p) {
    kit::Point o{p.x - bounds_.size.width / 2, p.y - bounds_.size.height / 2};
    if (!extraPrecise()) {
        o.x = std::floor(o.x);
        o.y = std::floor(o.y);
    }
    moveTo(o);
}

void Graphic::moveByIfCan(const kit::Point* delta) {
    if (canMove()) moveBy(delta);
}

Graphic* Graphic::moveLeftEdgeTo(const float* v) {
    // The edge and centre setters write the origin directly, without moveBy's snapping or extent
    // limit, and so must rebuild outerBounds_. They place bounds_, not the rotated box.
    if (v) bounds_.origin.x = *v;
    recalcOuterBounds();
    return this;
}

Graphic* Graphic::moveRightEdgeTo(const float* v) {
    if (v) bounds_.origin.x = *v - bounds_.size.width;
    recalcOuterBounds();
    return this;
}

Graphic* Graphic::moveTopEdgeTo(const float* v) {
    if (v) bounds_.origin.y = *v - bounds_.size.height;
    recalcOuterBounds();
    return this;
}

Graphic* Graphic::moveBottomEdgeTo(const float* v) {
    if (v) bounds_.origin.y = *v;
    recalcOuterBounds();
    return this;
}

Graphic* Graphic::moveHorizontalCenterTo(const float* v) {
    // Half the width is floored so that a whole target gives a whole origin: width 15 centred on
    // 100 starts at 93.
    if (v) bounds_.origin.x = *v - std::floor(bounds_.size.width / 2);
    recalcOuterBounds();
    return this;
}

Graphic* Graphic::moveVerticalCenterTo(const float* v) {
    if (v) bounds_.origin.y = *v - std::floor(bounds_.size.height / 2);
    recalcOuterBounds();
    return this;
}

bool Graphic::moveIntoBounds(const kit::Rect& r) {
    if (!kit::intersectsRect(extendedBounds(), r)) {
        kit::Point d{r.size.width / 2 - bounds_.midX(), r.size.height / 2 - bounds_.midY()};
        moveBy(&d);
    }
    return true;
}

// ---- Sizes ---------------------------------------------------------------------------------

void Graphic::sizeTo(kit::Size s) {
    if (!extraPrecise()) {
        s.width = std::floor(s.width);
        s.height = std::floor(s.height);
    }
    bounds_.size = s;
    recalcOuterBounds();
}

bool Graphic::inReach() {
    getReadyToDisplay();  // the bounds a drawing would leave
    const kit::Rect r = spanOf({extentRect(), extendedBounds()});
    // The span is tested apart from the edges: a rectangle from -0.9 to 0.9 of kReach passes the
    // edge tests but is 1.8 times kReach wide.
    return r.minX() >= -kReach && r.maxX() <= kReach && r.minY() >= -kReach && r.maxY() <= kReach &&
           r.size.width <= kReach && r.size.height <= kReach;
}

void Graphic::sizeToWithinExtent(kit::Size s) {
    s = sizeWithinExtent(s);
    const SizingSnapshot before = sizingSnapshot();
    const kit::Size from = sizingState();
    sizeTo(s);
    if (inReach()) return;
    // Past the extent: the largest part of the way from the old state to the new one.
    const kit::Size to = sizingState();
    auto toward = [&](float t) {
        setSizingState({from.width + (to.width - from.width) * t, from.height + (to.height - from.height) * t});
    };
    // This is a bisection: hi is a fraction that failed the test, and lo is the largest one found
    // to pass, or 0 until one does. 24 halvings narrow the gap to about 6e-8, near the limit of
    // float.
    float lo = 0, hi = 1;
    for (int i = 0; i < 24; ++i) {
        const float t = (lo + hi) / 2;
        toward(t);
        (inReach() ? lo : hi) = t;
    }
    // The last trial may have been a failing one, so the best fraction is applied again. If none
    // passed, the snapshot is restored instead.
    toward(lo);
    if (lo == 0 || !inReach()) {
        restoreSizing(before);
        getReadyToDisplay();  // a group's members take the old size again
    }
}

void Graphic::restoreSizing(const SizingSnapshot& s) {
    bounds_ = s.bounds;
    outerBounds_ = s.outerBounds;
    changeXscaleAndYscale(s.xscale, s.yscale);
}

void Graphic::changeSizeBy(const kit::Point* delta) {
    if (delta) sizeToWithinExtent({bounds_.size.width + delta->x, bounds_.size.height + delta->y});
}

void Graphic::setWidthTo(float value) {
    if (value >= 1) sizeToWithinExtent({value, bounds_.size.height});
}

void Graphic::setHeightTo(float value) {
    if (value >= 1) sizeToWithinExtent({bounds_.size.width, value});
}

void Graphic::scaleTo(const float* factor) {
    if (!factor) return;
    // The factor multiplies the current size, and flooring makes repeated calls lossy: 15 by 0.5
    // gives 7, and doubling that gives 14.
    bounds_.size.width = std::floor(*factor * bounds_.size.width);
    bounds_.size.height = std::floor(*factor * bounds_.size.height);
    recalcOuterBounds();
}

void Graphic::scaleBy(const float* factor) {
    if (factor && *factor != 0) {
        bounds_.size.width *= *factor;
        bounds_.size.height *= *factor;
        recalcOuterBounds();
    }
    freeCache();
}

void Graphic::sizeToNaturalAspectRatio() {
    constrainCornerToAspectRatio(KnobUpperRight, naturalAspectRatio());
    recalcOuterBounds();
}

void Graphic::sizeToGrid(const GraphicCanvas* view) {
    if (!view) return;
    kit::Point o = view->grid(bounds_.origin);
    // The far corner is read before the origin changes, as maxX and maxY depend on it. Corners
    // that snap to one grid point leave a size of 0.
    kit::Point far = view->grid({bounds_.maxX(), bounds_.maxY()});
    bounds_.origin = o;
    bounds_.size = {far.x - o.x, far.y - o.y};
    recalcOuterBounds();
}

void Graphic::alignToGrid(const GraphicCanvas* view) {
    if (!view) return;
    bounds_.origin = view->grid(bounds_.origin);
    recalcOuterBounds();
}

void Graphic::constrainCornerToAspectRatio(int code, float a) {
    float w = bounds_.size.width, h = bounds_.size.height;
    if (h == 0 || w == 0 || a == 0 || w / h == a) return;
    auto roundOut = [this](bool nonZero) {
        if (nonZero) {
            // Rounding outward to whole coordinates comes after the ratio is applied, so the final
            // ratio can be slightly off: 49.5 by 33 at a whole origin becomes 50 by 33.
            float x0 = std::floor(bounds_.minX()), y0 = std::floor(bounds_.minY());
            float x1 = std::ceil(bounds_.maxX()), y1 = std::ceil(bounds_.maxY());
            bounds_ = {x0, y0, x1 - x0, y1 - y0};
        }
    };
    switch (code) {
    case KnobLeftMiddle:
        // The right edge stays put: at 100 by 50 with a = 3, the width becomes 150 and the origin
        // moves 50 to the left.
        bounds_.origin.x -= a * h - w;
        bounds_.size.width = a * h;
        roundOut(bounds_.size.width != 0);
        break;
    case KnobRightMiddle:
        bounds_.size.width = a * h;
        roundOut(bounds_.size.width != 0);
        break;
    case KnobBottomMiddle:
        bounds_.origin.y -= w / a - h;
        bounds_.size.height = w / a;
        roundOut(bounds_.size.height != 0);
        break;
    case KnobTopMiddle:
        bounds_.size.height = w / a;
        roundOut(bounds_.size.height != 0);
        break;
    case KnobLowerLeft:
    case 0:
    case KnobUpperLeft:
    case KnobLowerRight:
    case KnobUpperRight: {
        // A corner turns into another knob code by bit changes and the function calls itself, so
        // this depends on the numeric values of the knob constants. KnobLowerLeft is counted as 0
        // first.
        int c = code == KnobLowerLeft ? 0 : code;
        if (w / h < a) constrainCornerToAspectRatio((c | 4) & ~8, a);
        else constrainCornerToAspectRatio((c | 1) & ~2, a);
        break;
    }
    default:
        break;
    }
}

// ---- Rotation, scale and mirroring ---------------------------------------------------------

void Graphic::setRotation(float degrees) {
    rotation_ = degrees;
    setBit(g2Flags_, G2Flags::rotationSet, degrees != 0);
    freeCache();
    recalcOuterBounds();
}

bool Graphic::rotateWithinExtent(float degrees) {
    if (!std::isfinite(degrees)) return false;
    // Turned about a point inside it, the graphic stays within twice its half diagonal of
    // the middle of what it spans now; nearer the edge a copy is turned first.
    const kit::Rect r = spanOf({extentRect(), extendedBounds()});
    // For a span of 60 by 80 the half diagonal is 50 and reach is 100. A graphic that passes the
    // test below needs no deep copy.
    const float reach = 2 * std::hypot(r.size.width / 2, r.size.height / 2);
    const bool farInside = std::fabs(r.midX()) + reach <= kReach && std::fabs(r.midY()) + reach <= kReach &&
                           2 * reach <= kReach;
    if (!farInside) {
        // inReach readies the graphic for display and so may change it; trying the angle on a copy
        // leaves this graphic's rotation and bounds alone when the answer is false.
        kit::Ref<Graphic> probe = deepCopy();
        if (!probe) return false;
        probe->setRotation(degrees);
        if (!probe->inReach()) return false;
    }
    setRotation(degrees);
    return true;
}

void Graphic::changeXscale(const float* p) {
    if (p) xscale_ = *p;
    freeCache();
}

void Graphic::changeYscale(const float* p) {
    if (p) yscale_ = *p;
    freeCache();
}

void Graphic::changeXscaleAndYscale(float x, float y) {
    xscale_ = x;
    yscale_ = y;
    freeCache();
}

void Graphic::changeXscaleAndYscalePtr(const kit::Point* pair) {
    if (pair) changeXscaleAndYscale(pair->x, pair->y);
}

kit::Point* Graphic::xscaleAndYscale() const {
    // One static point serves every graphic, so the next call overwrites the result: read it at
    // once and never free it.
    static kit::Point shared;
    shared = {xscale_, yscale_};
    return &shared;
}

void Graphic::revertToDefaultMatrix() {
    setRotation(0);
    setXscaleYScale(1, 1);
    g2Flags_ &= ~(G2Flags::flipV | G2Flags::flipH);
    freeCache();
}

void Graphic::flipH() {
    g2Flags_ ^= G2Flags::flipH;
    freeCache();
}

void Graphic::flipV() {
    g2Flags_ ^= G2Flags::flipV;
    freeCache();
}

void Graphic::getXScaleYScaleRotationHFlipVFlip(float* sx, float* sy, float* rot, int* h, int* v) const {
    if (sx) *sx = xscale_;
    if (sy) *sy = yscale_;
    if (rot) *rot = rotation_;
    if (h) *h = hFlip() ? 1 : 0;
    if (v) *v = vFlip() ? 1 : 0;
}

void Graphic::setXScaleYScaleRotationHFlipVFlip(float sx, float sy, float rot, int h, int v) {
    xscale_ = sx;
    yscale_ = sy;
    rotation_ = rot;
    setBit(g2Flags_, G2Flags::flipH, h != 0);
    setBit(g2Flags_, G2Flags::flipV, v != 0);
    freeCache();
}

void Graphic::doTransforms(float) {
    // Translating first makes the scale act about the bounds' origin: with origin 10 and scale 2,
    // local 3 lands at 16. Rotation and mirroring are not applied here.
    kit::TBtranslate(bounds_.origin.x, bounds_.origin.y);
    kit::TBscale(xscale_, yscale_);
}

void Graphic::inverseTransforms(float) {
    // The steps are undone in reverse order, and a scale of 0 has no inverse.
    kit::TBscale(1 / xscale_, 1 / yscale_);
    kit::TBtranslate(-bounds_.origin.x, -bounds_.origin.y);
}

// ---- Transformation functions --------------------------------------------------------------

void Graphic::transformPoints(float* pts, int n, float sx, float sy, float rotation, float tx, float ty,
                              float skx, float sky, const float* cxp, const float* cyp, bool useSkew, bool flipH,
                              bool flipV) {
    if (!pts || n <= 0) return;
    float fh = flipH ? -1.0f : 1.0f, fv = flipV ? -1.0f : 1.0f;
    float cx, cy;
    centreOf(pts, n, cxp, cyp, &cx, &cy);
    float s, c;
    sinCos(rotation, &s, &c);
    if (!useSkew) {
        skx = 0;
        sky = 1;
    }
    for (int i = 0; i < n; ++i) {
        float x = pts[2 * i], y = pts[2 * i + 1];
        // The order is shear, scale, turn, mirror, translate, all relative to the centre. Point
        // (3, 1) about (1, 1) with sx 2 and 90 degrees has u = 2 and v = 0, and lands near (1, 5).
        float u = (x - cx) + skx * (y - cy);
        float v = y - cy;
        pts[2 * i] = cx + tx + fh * (sx * c * u - sky * sy * s * v);
        pts[2 * i + 1] = cy + ty + fv * (sx * s * u + sky * sy * c * v);
    }
}

void Graphic::transformRect(kit::Rect* r, float sx, float sy, float rotation, float tx, float ty, float skx,
                            float sky, const float* cx, const float* cy, bool useSkew, bool flipH, bool flipV) {
    if (!r) return;
    float x0 = std::min(r->minX(), r->maxX()), x1 = std::max(r->minX(), r->maxX());
    float y0 = std::min(r->minY(), r->maxY()), y1 = std::max(r->minY(), r->maxY());
    float pts[8] = {x0, y0, x0, y1, x1, y1, x1, y0};
    transformPoints(pts, 4, sx, sy, rotation, tx, ty, skx, sky, cx, cy, useSkew, flipH, flipV);
    // The result is the upright box of the turned corners: 100 by 20 at 45 degrees gives a box
    // about 84.9 square, and turning that back does not recover the original. Start from the
    // unturned rectangle each time.
    float a0 = pts[0], a1 = pts[0], b0 = pts[1], b1 = pts[1];
    for (int i = 1; i < 4; ++i) {
        a0 = std::min(a0, pts[2 * i]);
        a1 = std::max(a1, pts[2 * i]);
        b0 = std::min(b0, pts[2 * i + 1]);
        b1 = std::max(b1, pts[2 * i + 1]);
    }
    *r = {a0, b0, a1 - a0, b1 - b0};
}

void Graphic::getConcatMatrix(float m[6], float sx, float sy, float rotation, float tx, float ty, float skx,
                              float sky, const float* cxp, const float* cyp, bool useSkew, bool flipH,
                              bool flipV) {
    if (!m) return;
    float fh = flipH ? -1.0f : 1.0f, fv = flipV ? -1.0f : 1.0f;
    // A missing centre means 0 here, whereas transformPoints takes the middle of its points;
    // callers wanting the same result from both must pass the centre.
    float cx = cxp ? *cxp : 0, cy = cyp ? *cyp : 0;
    float s, c;
    sinCos(rotation, &s, &c);
    if (!useSkew) {
        skx = 0;
        sky = 1;
    }
    float a = fh * sx * c;
    float b = fv * sx * s;
    float cc = skx * a - fh * sky * sy * s;
    float d = skx * b + fv * sky * sy * c;
    m[0] = a;
    m[1] = b;
    m[2] = cc;
    m[3] = d;
    // The offsets make the centre map to itself plus (tx, ty). Turning 90 degrees about (10, 0)
    // gives m[4] = 10 and m[5] = -10, so (10, 0) maps to (10, 0).
    m[4] = cx + tx - a * cx - cc * cy;
    m[5] = cy + ty - b * cx - d * cy;
}

void Graphic::invTransformPoints(float* pts, int n, float sx, float sy, float rotation, float tx, float ty,
                                 float skx, float sky, const float* cxp, const float* cyp, bool useSkew,
                                 bool flipH, bool flipV) {
    if (!pts || n <= 0) return;
    float fh = flipH ? -1.0f : 1.0f, fv = flipV ? -1.0f : 1.0f;
    float cx, cy;
    // Pass the centre used going forward: the middle of the moved points would include the forward
    // translation.
    centreOf(pts, n, cxp, cyp, &cx, &cy);
    float s, c;
    sinCos(rotation, &s, &c);
    if (!useSkew) {
        skx = 0;
        sky = 1;
    }
    // The arguments are the forward ones turned round (1/sx, 1/sy, -rotation, -tx, -ty,
    // 1/sky): take off the translation about the centre, undo the mirror, turn back,
    // unscale, then undo the horizontal shear.
    for (int i = 0; i < n; ++i) {
        float X = fh * (pts[2 * i] - cx + tx);
        float Y = fv * (pts[2 * i + 1] - cy + ty);
        float Xr = c * X - s * Y;
        float Yr = s * X + c * Y;
        // v is needed before the shear can be undone, since the shear was proportional to it; skx
        // is the forward value, not negated.
        float v = sky * sy * Yr;
        float u = sx * Xr;
        pts[2 * i] = cx + u - skx * v;
        pts[2 * i + 1] = cy + v;
    }
}

bool isIdentityMatrix(const float* m) {
    // The comparison is exact, so a turn of 360 degrees, which leaves a tiny sine, is not seen as
    // the identity. Null gives false.
    return m && m[0] == 1 && m[1] == 0 && m[2] == 0 && m[3] == 1 && m[4] == 0 && m[5] == 0;
}

}  // namespace pellum
