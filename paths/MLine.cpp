// MLine: drawing through the effect pipeline, arrow heads, knobs, corner moves, the
// creation and resize loop, the negated copy offset, rotation and scale of the end
// points, outer bounds and archive.
#include "paths/MLine.h"

#include <algorithm>
#include <cmath>

#include "model/AppServices.h"
#include "model/CanvasServices.h"
#include "model/DefaultsAccess.h"
#include "model/DrawStatus.h"
#include "model/InspectorServices.h"
#include "model/Line.h"
#include "platform/appkit/View.h"
#include "platform/appkit/Window.h"
#include "platform/graphics/PSContext.h"
#include "platform/graphics/Wraps.h"

namespace pellum {

// Draws and edits a straight line held as a box plus two facts: which diagonal it follows and
// which corner it starts from. Drawing works in coordinates local to the box, with flips applied
// as transforms, while knobs, hits and end points work on the canvas and take the flips from
// cornerMask. A corner drag may turn the box over, so it returns the corner the drag has become,
// and diagonal and start corner are updated from that. Rotating and scaling move the end points
// themselves and rebuild the box around them. After a change of geometry, drawRect_ and
// outerBounds_ have to be brought back in step with bounds_.
KIT_DEFINE_ARCHIVABLE_CLASS(MLine, MetaGraphic, 420)

namespace {

// Scales are used as divisors below, so a zero is taken as 1.
float safeScale(float s) { return s == 0 ? 1 : s; }

// A missing colour becomes black. The caller must have saved the graphics state, since colour and
// width are left set.
void strokeIn(const kit::Color* c, float width) {
    kit::PSContext* ctx = kit::PSContext::current();
    if (!ctx) return;
    ctx->setColor(c ? c : kit::Color::black().get());
    ctx->setlinewidth(width);
}

}  // namespace

void MLine::initialize() { classObject().setVersion(420); }

MLine::MLine() { initialize(); }

MLine* MLine::init() {
    MetaGraphic::init();
    setVxBit(VXFlags::useOutline, true);
    startCorner_ = KnobLowerLeft;
    return this;
}

const kit::Class& MLine::plainGraphic() const { return Line::classObject(); }

InspectorPane* MLine::defaultInspector() const {
    InspectorServices* inspector = AppServices::shared().inspector();
    return inspector ? inspector->lineInspector() : nullptr;
}

InspectorPane* MLine::firstInspector() const {
    return lastFirstInspector_ ? lastFirstInspector_ : defaultInspector();
}

// Bit n of the mask stands for knob code n, and two bits are set, one for each end. Two flips
// cancel out: a downhill line flipped both ways still joins upper left and lower right, but
// flipped once it joins lower left and upper right.
std::uint32_t MLine::cornerMask() const {
    // One flip mirrors the diagonal.
    const bool other = isDownhill() != (hFlip() != vFlip());
    return other ? (1u << KnobUpperLeft) | (1u << KnobLowerRight) : (1u << KnobUpperRight) | (1u << KnobLowerLeft);
}

bool MLine::strokeFromOrigin() const {
    return cornerMask() == ((1u << KnobUpperRight) | (1u << KnobLowerLeft));
}

// ---- Drawing ----------------------------------------------------------------------------------------

bool MLine::draw() {
    if (!kit::PSContext::current()) return false;
    kit::PSgsave();
    // A draw status of 1 takes precedence over the lock, so a locked line then gets its own colour
    // and width, not the grey hairline. Other lines go through the full effect pipeline.
    if (DrawStatus == 1 || (isLocked() && (g2Flags_ & G2Flags::lockDrawsMinimum))) {
        if (DrawStatus != 1) setUpForLocked();
        else setUpForResize();
        drawReduced();
    } else {
        emitPS();
    }
    kit::PSgrestore();
    return true;
}

void MLine::drawReduced() {
    doTransforms(0);
    drawLine();
}

void MLine::setUpForLocked() {
    strokeIn(kit::Color::darkGray().get(), 0);
}

void MLine::setUpForResize() {
    // A neon line is shown with its end colour and end width.
    if (useNeon()) strokeIn(outEndColor_.get(), outEndWidth_);
    else strokeIn(outColor_.get(), outWidth_);
}

// The translation must come first: the flips mirror within 0 to width and 0 to height, which holds
// once the origin sits at the corner of the box.
void MLine::doTransforms(float n) {
    (void)n;
    kit::TBtranslate(bounds_.origin.x, bounds_.origin.y);
    if (hFlip()) kit::PSfliph(bounds_.size.width);
    if (vFlip()) kit::PSflipv(bounds_.size.height);
}

// Undoes doTransforms in reverse order. A mirror applied twice cancels, so the flips are simply
// repeated. A step added to one method needs its counterpart here.
void MLine::inverseTransforms(float n) {
    (void)n;
    if (vFlip()) kit::PSflipv(bounds_.size.height);
    if (hFlip()) kit::PSfliph(bounds_.size.width);
    kit::TBtranslate(-bounds_.origin.x, -bounds_.origin.y);
}

// PSLine takes a start and a displacement, hence -h for a falling line; TBmoveline in drawPath
// takes the end point itself, hence 0.
void MLine::drawLine() {
    const float w = bounds_.size.width, h = bounds_.size.height;
    if (isDownhill()) kit::PSLine(0, h, w, -h);
    else kit::PSLine(0, 0, w, h);
}

void MLine::drawPath() {
    const float w = bounds_.size.width, h = bounds_.size.height;
    if (isDownhill()) kit::TBmoveline(0, h, w, 0);
    else kit::TBmoveline(0, 0, w, h);
}

// A line has no inside to fill, so filling and stroking both draw the line and its heads.
void MLine::drawPathAndFill() {
    drawLine();
    if (lineArrow() != 0) drawArrow();
}

void MLine::drawPathAndStroke() { drawPathAndFill(); }

float MLine::arrowAngle(int knob) const { return Line::diagonalArrowAngle(bounds_.size, knob); }

// The limit is 4 units as seen on screen: at zoom 2, a side of 2 units is enough. One long side
// suffices, so level and upright lines qualify.
bool MLine::longEnoughForHeads() const {
    const float z = currentZoom();
    return bounds_.size.width >= 4 / z || bounds_.size.height >= 4 / z;
}

void MLine::headAt(float x, float y, float angle) const {
    // The head turns the coordinate system; each keeps its turn to itself.
    kit::PSgsave();
    kit::PSArrow(x, y, angle);
    kit::PSgrestore();
}

// Callers test lineArrow for zero first. A value of 1 leaves a head at the start alone, 2 at the
// end alone, and other values give both. With 1 and a rising line starting at the lower left, the
// head goes to (0, 0). The unflipped diagonal is used because the flips are already in the
// coordinate system.
void MLine::drawArrow() {
    if (!longEnoughForHeads()) return;
    const int a = lineArrow();
    const float w = bounds_.size.width, h = bounds_.size.height;
    // The end that lies at corner `end` of the two gets a head when it is the start and
    // the start has one, or the end and the end has one.
    auto wanted = [&](int end, int other) {
        return (a != 1 && startCorner_ == other) || (a != 2 && startCorner_ == end);
    };
    if (!isDownhill()) {
        if (wanted(KnobUpperRight, KnobLowerLeft)) headAt(w, h, arrowAngle(KnobUpperRight));
        if (wanted(KnobLowerLeft, KnobUpperRight)) headAt(0, 0, arrowAngle(KnobLowerLeft));
    } else {
        if (wanted(KnobUpperLeft, KnobLowerRight)) headAt(0, h, arrowAngle(KnobUpperLeft));
        if (wanted(KnobLowerRight, KnobUpperLeft)) headAt(w, 0, arrowAngle(KnobLowerRight));
    }
}

void MLine::drawHandles() {
    kit::PSContext* ctx = kit::PSContext::current();
    if (!ctx) return;
    const float z = currentZoom();
    // Dividing by the zoom keeps the knobs about the same size on screen; rounding up keeps them
    // at whole units and at least one unit wide.
    const float kw = std::ceil(KNOB_WIDTH / z), kh = std::ceil(KNOB_HEIGHT / z), o = std::ceil((kw - 1) / 2);
    const float x = bounds_.origin.x, y = bounds_.origin.y, w = bounds_.size.width, h = bounds_.size.height;
    ctx->gsave();
    ctx->setColor(handleColor());
    ctx->setlinewidth(0);
    // Knobs are placed in canvas coordinates, outside the flips, so the mask decides the corners
    // and not isDownhill.
    if (cornerMask() & (1u << KnobLowerLeft)) {
        ctx->rectstroke(x - o, y - o, kw, kh);
        ctx->rectstroke(x - o + w, y - o + h, kw, kh);
    } else {
        ctx->rectstroke(x - o, y + h - o, kw, kh);
        ctx->rectstroke(x - o + w, y - o, kw, kh);
    }
    ctx->grestore();
}

// ---- Geometry -----------------------------------------------------------------------------------------

void MLine::moveBy(const kit::Point* delta) {
    if (!delta) return;
    kit::Point d = *delta;
    if (!extraPrecise()) {
        const float z = currentZoom();
        // Rounds down to whole screen units: at zoom 2 a step of 0.7 becomes 0.5, and a step of
        // -0.7 becomes -1.
        d = {std::floor(z * d.x) / z, std::floor(z * d.y) / z};
    }
    // The limit is applied after the rounding, and both rectangles then move by the same step, so
    // the outer bounds need no recomputing.
    d = deltaWithinExtent(d);
    bounds_.origin.x += d.x;
    bounds_.origin.y += d.y;
    outerBounds_.origin.x += d.x;
    outerBounds_.origin.y += d.y;
}

bool MLine::isValid() {
    // A line's drawRect is its bounds.
    drawRect_ = bounds_;
    return MetaGraphic::isValid();
}

// The base class moves the box and reports the corner the drag ended on; comparing it with the
// original code lets the diagonal and the start corner follow a crossing.
int MLine::moveCornerToConstrain(int code, kit::Point p, bool constrain) {
    const int r = MetaGraphic::moveCornerToConstrain(code, p, constrain);
    bool down = isDownhill();
    Line::cornerMoved(code, r, &down, &startCorner_);
    setDownhill(down);
    return r;
}

// Codes are bit fields: 12 set means the right edge moves, 3 set means the top edge. The edge
// opposite the dragged one stays put. When the drag reaches or passes it, the side is made
// positive again and the code changes to the opposite edge. With x 10, width 20 and code 15, a
// drag to x 4 gives x 4, width 6 and, if the height does not cross, code 3.
int MLine::reallyMoveCornerToConstrain(int code, kit::Point p, bool constrain) {
    (void)constrain;
    float x = bounds_.origin.x, y = bounds_.origin.y, w = bounds_.size.width, h = bounds_.size.height;
    if ((code & 12) == 12) {
        w = p.x - x;
        if (w <= 0) {
            code &= ~12;
            x += w;
            w = -w;
        }
    } else if ((code & 4) == 0) {
        w = w + x - p.x;
        x = p.x;
        if (w <= 0) {
            code |= 12;
            x += w;
            w = -w;
        }
    }
    if ((code & 3) == 3) {
        h = p.y - y;
        if (h <= 0) {
            code &= ~3;
            y += h;
            h = -h;
        }
    } else if ((code & 1) == 0) {
        h = h + y - p.y;
        y = p.y;
        if (h <= 0) {
            code |= 3;
            y += h;
            h = -h;
        }
    }
    bounds_ = {x, y, w, h};
    // Lower left has a bit of its own, 16, because a plain 0 means no corner. Dragged across to
    // the right, 16 becomes 28 and is cut to 12; code 15 crossed both ways becomes 0 and is turned
    // into 16.
    if (code != KnobLowerLeft) code &= 15;
    if (code == 0) code = KnobLowerLeft;
    return code;
}

void MLine::constrainCornerToAspectRatio(int code, float ratio) { Line::constrainLineBox(&bounds_, code, ratio); }

bool MLine::hit(kit::Point p) const {
    if (!isActive() || isLocked() || !isVisible()) return false;
    // The diagonal as drawn.
    const bool drawnDownhill = cornerMask() & (1u << KnobUpperLeft);
    return Line::hitsDiagonal(bounds_, drawnDownhill, linewidth_, p);
}

// Returns a knob's code, 0 for the body or -1 for a miss. The box is first grown by a knob on each
// side, since knobs stick out past the bounds. An unselected line shows no knobs, so its whole box
// counts as body.
int MLine::checkIfKnobHit(kit::Point p) const {
    const kit::Rect around = kit::insetRect(bounds_, -KNOB_WIDTH, -KNOB_HEIGHT);
    if (!kit::mouseInRect(p, around, false) || !isActive() || !isVisible()) return -1;
    if (!isSelected()) return kit::mouseInRect(p, bounds_, false) ? 0 : -1;
    const float x = bounds_.origin.x, y = bounds_.origin.y, w = bounds_.size.width, h = bounds_.size.height;
    const float x0 = x - (KNOB_WIDTH - 1) / 2, y0 = y - (KNOB_HEIGHT - 1) / 2;
    // A fractional size pushes the far knobs out by half a unit: with width 10.5, the right knob
    // starts at x0 + 11.
    const float hh = h != std::floor(h) ? 0.5f : 0, ww = w != std::floor(w) ? 0.5f : 0;
    const float yt = y0 + h + hh, xr = x0 + w + ww, yb = yt - h + hh;
    const std::uint32_t mask = cornerMask();
    struct Knob {
        int code;
        float x, y;
    };
    const Knob knobs[] = {{KnobLowerLeft, x0, y0}, {KnobUpperLeft, x0, yt}, {KnobUpperRight, xr, yt},
                          {KnobLowerRight, xr, yb}};
    for (const Knob& k : knobs)
        if ((mask & (1u << k.code)) && kit::mouseInRect(p, {k.x, k.y, KNOB_WIDTH, KNOB_HEIGHT}, false)) return k.code;
    // Knobs are tried before the body, so they win where the two overlap.
    return kit::mouseInRect(p, bounds_, false) && isOpaque() ? 0 : -1;
}

// The line must already be visible, selected and active, or resizeByIn returns without tracking
// the drag. Without a canvas the event's location is used as it is.
bool MLine::createIn(const kit::Event& event, GraphicCanvas* view) {
    kit::View* canvasView = view ? view->canvasView() : nullptr;
    const kit::Point start = canvasView ? canvasView->convertPointFromView(event.location, nullptr) : event.location;
    bounds_.origin = view ? view->gridOrGuide(start) : start;
    const float spacing = view ? view->gridSpacing() : 1;
    bounds_.size = {spacing, spacing};
    resizeByIn(event, KnobCreate, view);
    // The dragged size is the line's true size, so the scale starts at 1; the rectangles are then
    // refreshed before isValid judges the result.
    xscale_ = yscale_ = 1;
    drawRect_ = bounds_;
    getCopyRect();
    if (isValid()) {
        select();
        activate();
        return true;
    }
    deselect();
    deactivate();
    // A rejected line may have left marks during the drag, so its area is redrawn.
    if (view) view->drawRect(extendedBounds());
    return false;
}

void MLine::resizeByIn(const kit::Event& event, int code, GraphicCanvas* view) {
    setVx2Bit(VX2Flags::creating, code == KnobCreate);
    resizeState().dontScaleAtAll = true;
    // The creating flag and dontScaleAtAll are set before this return, so they change even when no
    // drag follows.
    if (!isVisible() || !isSelected() || !isActive() || code == 0) return;
    const bool constrain = event.alternate() || event.shift();
    const float ratio = event.shift() ? 999 : 0;
    if (code == KnobCreate) {
        // A new line starts as a point dragged by its upper-right corner.
        bounds_.size = {1, 1};
        code = KnobUpperRight;
    }
    kit::View* canvasView = view ? view->canvasView() : nullptr;
    kit::Window* window = canvasView ? canvasView->window() : nullptr;
    deselect();
    // The old extent is measured before the drag changes the bounds, so that the area the line
    // leaves gets refreshed.
    const kit::Rect e0 = extendedBounds();
    if (canvasView) canvasView->lockFocus();
    // The line is inactive just while the canvas caches its old area, and active again before
    // tracking starts.
    deactivate();
    if (view) view->cacheAndUpdateLinks(e0, false);
    activate();
    kit::Rect e = e0;
    trackKnobDrag(event, code, constrain, constrain, ratio, view, e);
    select();
    updateRects();
    if (view) {
        // The extent is computed afresh here because the line now covers a different area.
        view->cacheAndUpdateLinks(extendedBounds(), false);
        view->updateRulers(nullptr);
    }
    if (window) window->flushWindow();
    if (canvasView) canvasView->unlockFocus();
}

// ---- Copy offset, bounds and transforms ----------------------------------------------------------------

void MLine::copyOffsetChanged() { setMustResizeCache(useMultiple()); }

// Offsets are stored negated: setting 5 stores -5, and this reads back 5. The result sits in one
// static shared by all lines, so use it before the next call; writing to it does not change the
// line.
float* MLine::deltaXPtr() {
    static float shared;
    shared = -deltaX_;
    return &shared;
}

kit::Point* MLine::deltaXAndY() const {
    static kit::Point shared;
    shared = {-deltaX_, -deltaY_};
    return &shared;
}

void MLine::changeDeltaX(const float* v) {
    if (!v) return;
    deltaX_ = -*v;
    copyOffsetChanged();
}

void MLine::changeDeltaXandY(const kit::Point* v) {
    if (!v) return;
    deltaX_ = -v->x;
    deltaY_ = -v->y;
    copyOffsetChanged();
}

void MLine::getReadyToDisplay() {
    getCopyRect();
    drawRect_ = bounds_;
}

void MLine::getCenter(kit::Point* p) const {
    if (p) *p = {bounds_.midX(), bounds_.midY()};
}

// Grows the base extent to cover the copies and the shadow. W and H are taken before the copies
// widen the box, so the shadow is measured from the line's own extent.
kit::Rect MLine::extendedBounds() const {
    kit::Rect r = kit::insetRect(MetaGraphic::extendedBounds(), -1, -1);
    const float W = r.size.width, H = r.size.height;
    if (useMultiple()) {
        // Undoes the stored negation and reaches to the last copy: deltaX_ -5, scale 1 and 3
        // copies give 15 units more on the right.
        const float ox = -(deltaX_ / safeScale(xscale_) * float(numCopies_));
        const float oy = -(deltaY_ / safeScale(yscale_) * float(numCopies_));
        if (ox < 0) {
            // Moving the origin by a negative ox and subtracting it from the width extends the
            // left side while the right edge stays.
            r.origin.x += ox;
            r.size.width -= ox;
        } else {
            r.size.width += ox;
        }
        if (oy < 0) {
            r.origin.y += oy;
            r.size.height -= oy;
        } else {
            r.size.height += oy;
        }
    }
    if (useShadow()) {
        const float off = useShadowOffset() ? shadOff_ : 0;
        if (shadX_ > 0) {
            r.size.width += W * shadX_;
        } else if (shadX_ < 0) {
            r.origin.x -= W * -shadX_;
            r.size.width += W * -shadX_;
        }
        // A shadow height between 0 and 1 adds nothing; 1.5 adds half of H at the top, and -0.5
        // adds half of H below.
        if (shadY_ > 1) {
            r.size.height += (shadY_ - 1) * H;
            if (off > 0) r.size.height += off;
        } else if (shadY_ < 0) {
            r.origin.y -= H * -shadY_;
            r.size.height += H * -shadY_;
            if (off < 0) {
                r.origin.y += off;
                r.size.height -= off;
            }
        }
    }
    return kit::integralRect(r);
}

void MLine::getCopyRect() { outerBounds_ = extendedBounds(); }

// Resizes about the centre, by new scale over old: width 40 at scale 2 becomes 60 at scale 3. The
// old scales are divisors here, so they must be replaced after the sizes are worked out. A side of
// exactly 1 is left alone.
void MLine::setXscaleYScale(float sx, float sy) {
    const kit::Point c{bounds_.midX(), bounds_.midY()};
    if (bounds_.size.width != 1) bounds_.size.width = bounds_.size.width * sx / safeScale(xscale_);
    if (bounds_.size.height != 1) bounds_.size.height = bounds_.size.height * sy / safeScale(yscale_);
    bounds_.origin = {c.x - bounds_.size.width / 2, c.y - bounds_.size.height / 2};
    drawRect_ = bounds_;
    updateRects();
    xscale_ = sx;
    yscale_ = sy;
}

// Gives the ends as drawn, flips included, with p0 at the left. startIsFirst tells whether the
// line starts at p0, which callers need once the points have moved.
void MLine::endPoints(kit::Point* p0, kit::Point* p1, bool* startIsFirst) const {
    const float x = bounds_.origin.x, y = bounds_.origin.y, w = bounds_.size.width, h = bounds_.size.height;
    if (cornerMask() & (1u << KnobLowerLeft)) {
        *p0 = {x, y};
        *p1 = {x + w, y + h};
        *startIsFirst = startCorner_ == KnobLowerLeft;
    } else {
        *p0 = {x, y + h};
        *p1 = {x + w, y};
        *startIsFirst = startCorner_ == KnobUpperLeft;
    }
}

namespace {

kit::Rect boxOf(kit::Point a, kit::Point b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(a.x - b.x), std::fabs(a.y - b.y)};
}

}  // namespace

void MLine::setRotation(float degrees) {
    kit::Point p0, p1;
    bool startIsFirst;
    endPoints(&p0, &p1, &startIsFirst);
    // The end points already carry the old rotation, so they are turned by the difference: from 30
    // to 45 degrees means 15.
    const float d = degrees - rotation_;
    rotation_ = degrees;
    setBit(g2Flags_, G2Flags::rotationSet, degrees != 0);
    if (d == 0) return;
    float pts[4] = {p0.x, p0.y, p1.x, p1.y};
    transformPoints(pts, 2, 1, 1, d, 0, 0, 0, 1, nullptr, nullptr, false);
    p0 = {pts[0], pts[1]};
    p1 = {pts[2], pts[3]};
    bounds_ = boxOf(p0, p1);
    const kit::Point s = startIsFirst ? p0 : p1;
    // The exact comparison works because boxOf copies its origin from the smaller of these same
    // coordinates.
    if (s.x <= bounds_.origin.x) startCorner_ = s.y <= bounds_.origin.y ? KnobLowerLeft : KnobUpperLeft;
    else startCorner_ = s.y <= bounds_.origin.y ? KnobLowerRight : KnobUpperRight;
    const float slope = (p0.y - p1.y) / (p0.x - p1.x);
    setDownhill(!(slope > 0));
    updateRects();
}

// Scales the end points by new over old, so going from 2 to 3 stretches them by 1.5. Both old
// scales are read before they are overwritten.
void MLine::changeXscaleAndYscale(float sx, float sy) {
    const float ox = safeScale(xscale_), oy = safeScale(yscale_);
    kit::Point p0, p1;
    bool startIsFirst;
    endPoints(&p0, &p1, &startIsFirst);
    xscale_ = sx;
    yscale_ = sy;
    float pts[4] = {p0.x, p0.y, p1.x, p1.y};
    transformPoints(pts, 2, sx / ox, sy / oy, 0, 0, 0, 0, 1, nullptr, nullptr, false);
    bounds_ = boxOf({pts[0], pts[1]}, {pts[2], pts[3]});
    updateRects();
}

void MLine::changeXscale(const float* p) {
    // A zero would collapse the line, so it is ignored, as is a null pointer.
    if (p && *p != 0) changeXscaleAndYscale(*p, yscale_);
}

void MLine::changeYscale(const float* p) {
    if (p && *p != 0) changeXscaleAndYscale(xscale_, *p);
}

// The factor multiplies the current scales: 2 on a line at 1.5 gives 3.
void MLine::scaleBy(const float* factor) {
    if (factor) changeXscaleAndYscale(*factor * xscale_, *factor * yscale_);
}

// The line is nothing but its outline, so the flag is ignored and the outline stays on.
void MLine::changeUseOutline(bool flag) {
    (void)flag;
    setVxBit(VXFlags::useOutline, true);
}

// ---- Archive ----------------------------------------------------------------------------------------------

void MLine::encodeWithCoder(kit::Archiver& coder) const {
    MetaGraphic::encodeWithCoder(coder);
    coder.encode("i", startCorner_);
}

void MLine::initWithCoder(kit::Unarchiver& coder) {
    MetaGraphic::initWithCoder(coder);
    // A start corner that is not one of the line's corners is kept: it draws no heads.
    coder.decode("i", &startCorner_);
}

}  // namespace pellum
