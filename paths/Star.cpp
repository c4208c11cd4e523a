// Star: its vertices, figures, box-like creation and resize, knobs and archive.
#include "paths/Star.h"

#include <cmath>
#include <numeric>

#include "model/AppServices.h"
#include "model/DefaultsAccess.h"
#include "model/InspectorServices.h"
#include "platform/foundation/Resources.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PSContext.h"
#include "platform/graphics/Wraps.h"

namespace pellum {

// Computes the vertices of a polygon or star from its box and strokes the figure from those stored
// points. length_ counts the vertices and k_ is the step from one joined vertex to the next; a
// change to either needs getNumPaths afterwards, and a new length_ needs allocateVertices before
// insertPoints. Until the initialized flag is set, the radius comes from bounds_; from then on it
// comes from drawRect_. A resize of a finished star leaves the points alone and collects factors
// in sx_ and sy_, which afterResize folds into the lasting scale.
KIT_DEFINE_ARCHIVABLE_CLASS(Star, MPolyLine, 420)

void Star::initialize() { classObject().setVersion(420); }

Star::Star() { initialize(); }

kit::Image* Star::image() {
    // Loaded on the first call. A failed load is kept as an empty reference, so later calls return
    // null without trying the file again.
    static kit::Ref<kit::Image> picture = [] {
        auto img = kit::make<kit::Image>();
        std::string error;
        if (!img->initWithContentsOfFile(kit::resourcePath("images/tools/Star.png"), &error)) return kit::Ref<kit::Image>();
        return img;
    }();
    return picture.get();
}

// One flag for the whole class, set by inspector() and read by init() to choose where a new star
// gets its step.
bool& Star::paneMade() {
    static bool made = false;
    return made;
}

InspectorPane* Star::inspector() {
    // Made once and kept by the inspector controller: the star pane, in bay 0.
    InspectorServices* services = AppServices::shared().inspector();
    InspectorPane* pane = services ? services->toolInspector("Star", 0) : nullptr;
    if (pane) paneMade() = true;
    return pane;
}

// Picks a step that gives a pointed figure: 8 gives 3, which visits all eight vertices in one
// line, while 3 and 4 give 0, the bare perimeter. From 13 sides up the result is floor((n - 1) /
// 2), so 13 gives 6; a larger step would repeat a smaller one backwards.
int Star::connectionFor(int n) {
    switch (n) {
    case 3:
    case 4: return 0;
    case 5:
    case 6: return 2;
    case 7:
    case 8:
    case 10: return 3;
    case 9: return 4;
    case 11:
    case 12: return 5;
    default: {
        const int k = (n - 1) / 2;
        return (k != 0 && n % k == 0) ? k - 1 : k;
    }
    }
}

Star* Star::init() {
    MPolyLine::init();
    int n = TBGetDefaultIntValue("GeoSides");
    int k = TBGetDefaultIntValue("GeoVertexConnect");
    connectOutside_ = TBGetDefaultBoolValue("GeoPerimeterConnect");
    setLineJoin(1);
    setLineCap(1);
    // Zero is replaced before the minimum is applied; in the other order it would turn into a
    // triangle instead of 8 sides.
    if (n == 0) n = 8;
    n = sidesWithin(n);
    // Until the pane exists, the stored step gives way to the one derived from the side count.
    if (!paneMade()) k = connectionFor(n);
    k_ = connectionWithin(k, n);
    length_ = n;
    allocateVertices();
    // Once the star pane exists, a new star takes its settings.
    if (paneMade())
        if (InspectorPane* pane = inspector()) pane->loadValuesIntoVXG(this);
    getNumPaths();
    return this;
}

// Holds one pair and one operator more than there are vertices, so 5 sides take 12 floats and 6
// operators. The coordinates restart at zero, so insertPoints has to follow.
void Star::allocateVertices() {
    points_.assign(std::size_t(length_ + 1) * 2, 0.0f);
    ops_.assign(std::size_t(length_) + 1, OpLineto);
    ops_[0] = OpMoveto;
}

void Star::constrainCornerToAspectRatio(int code, float ratio) {
    (void)ratio;
    // The ratio asked for is ignored and the corner kept square, because insertPoints takes one
    // radius, from the height, for both axes.
    MPolyLine::constrainCornerToAspectRatio(code, 1.0f);
}

void Star::connectToVertex(int k) {
    k_ = connectionWithin(k, length_);
    // A step of 0 joins no vertices, so the perimeter is switched on to agree with what drawPath
    // draws in that case.
    if (k_ == 0 && !connectOutside_) connectOutside_ = true;
    getNumPaths();
}

void Star::setNumberSides(int n) {
    length_ = sidesWithin(n);
    allocateVertices();
    insertPoints();
    // Going from 12 sides with step 5 to 7 sides gives step 3. connectionWithin alone would let 5
    // through, as it is still below 7.
    if (k_ > (length_ - 1) / 2) k_ = (length_ - 1) / 2;
    k_ = connectionWithin(k_, length_);
    getNumPaths();
    keepDrawingCost();
}

std::uint32_t Star::cornerMask() const {
    return (1u << KnobUpperLeft) | (1u << KnobLowerRight) | (1u << KnobUpperRight) | (1u << KnobLowerLeft);
}

void Star::fillInbbox() {
    bbox_[0] = drawRect_.origin.x;
    bbox_[1] = drawRect_.origin.y;
    bbox_[2] = drawRect_.maxX();
    bbox_[3] = drawRect_.maxY();
}

void Star::getReadyToDisplay() {
    if (!(gFlags_ & GFlags::initialized)) getDrawRect();
    updateRects();
}

void Star::setInitialBounds() {
    setLineJoin(1);
    setLineCap(1);
    translate2_ = bounds_.origin;
    insertPoints();
}

void Star::insertPoints() {
    const int n = length_;
    if (n < 1 || points_.size() < std::size_t(2 * n)) return;
    const float r = ((gFlags_ & GFlags::initialized) ? drawRect_.size.height : bounds_.size.height) / 2;
    // Vertex 0 starts at 90 degrees, or at 270 when flipped vertically. Adding r keeps the
    // coordinates at or above zero: with n = 4, r = 50, no rotation and scale 1 the points are
    // (50,100), (0,50), (50,0) and (100,50).
    float phi0 = rotation_ * 0.017453292f + 1.5707964f;
    if (vFlip()) phi0 += 3.1415927f;
    for (int i = 0; i < n; ++i) {
        const float phi = (360.0f / float(n)) * 0.017453292f * float(i) + phi0;
        points_[std::size_t(2 * i)] = (std::cos(phi) * r + r) * xscale_;
        points_[std::size_t(2 * i + 1)] = (std::sin(phi) * r + r) * yscale_;
    }
    // The spare last pair sits on the first vertex.
    points_[std::size_t(2 * n)] = points_[0];
    points_[std::size_t(2 * n + 1)] = points_[1];
    getDrawRect();
}

// The gcd is the number of separate closed lines: 8 sides with step 2 make two squares, with step
// 3 a single line. Step 0 is handled apart because gcd(n, 0) would be n.
void Star::getNumPaths() { numPaths_ = k_ == 0 ? 0 : std::gcd(length_, k_); }

bool Star::isValid() {
    translate2_ = bounds_.origin;
    getDrawRect();
    // This flag moves insertPoints over to the height of drawRect_, so getDrawRect has to come
    // before it and the points are computed again after it.
    gFlags_ |= GFlags::initialized;
    insertPoints();
    updateRects();
    return MPolyLine::isValid();
}

void Star::resizeByIn(const kit::Event& event, int code, GraphicCanvas* view) {
    // afterConstrainInResize measures against this box and offset, so they are taken before the
    // resize changes bounds_.
    oldRect_ = bounds_;
    oldTrans_ = {translate2_.x - bounds_.origin.x, translate2_.y - bounds_.origin.y};
    sx_ = sy_ = 1;
    MPolyLine::resizeByIn(event, code, view);
}

void Star::afterConstrainInResize() {
    if (!(gFlags_ & GFlags::initialized)) {
        translate2_ = bounds_.origin;
        insertPoints();
        return;
    }
    translate2_ = {bounds_.origin.x + oldTrans_.x, bounds_.origin.y + oldTrans_.y};
    // A width going from 100 to 150 gives 1.5. An old size of zero has no ratio and keeps the
    // factor at 1.
    sx_ = oldRect_.size.width != 0 ? bounds_.size.width / oldRect_.size.width : 1;
    sy_ = oldRect_.size.height != 0 ? bounds_.size.height / oldRect_.size.height : 1;
}

void Star::afterResize() {
    if ((gFlags_ & GFlags::initialized) && (sx_ != 1 || sy_ != 1))
        MPolyLine::changeXscaleAndYscale(sx_ * xscale_, sy_ * yscale_);
    // Cleared once folded in, so that the same factors are not applied a second time.
    sx_ = sy_ = 1;
}

void Star::drawWhileCreating(GraphicCanvas* view) {
    (void)view;
    kit::PSContext* ctx = kit::PSContext::current();
    if (!ctx) return;
    const bool neon = useOutline() && useNeon();
    ctx->gsave();
    ctx->setColor(neon ? outEndColor_.get() : outColor_.get());
    ctx->setlinewidth(neon ? outEndWidth_ : outWidth_);
    kit::TBtranslate(translate2_.x, translate2_.y);
    kit::TBscale(sx_, sy_);
    drawPathAndStroke();
    ctx->grestore();
}

void Star::drawHandles() { drawKnobs(bounds_, cornerMask(), currentZoom()); }

void Star::drawPath() {
    const int n = length_;
    if (n < 3 || points_.size() < std::size_t(2 * n)) return;
    auto moveTo = [&](int i) { pathMoveto(points_[std::size_t(2 * i)], points_[std::size_t(2 * i + 1)]); };
    auto lineTo = [&](int i) { pathLineto(points_[std::size_t(2 * i)], points_[std::size_t(2 * i + 1)]); };
    auto perimeter = [&] {
        moveTo(0);
        for (int i = 1; i < n; ++i) lineTo(i);
        lineTo(0);
    };
    // Counts from outside the figure draw as the nearest figure that exists.
    const int k = connectionWithin(k_, n);
    if (k == 1) {
        for (int i = 0; i <= n - 3; ++i)
            for (int j = 2; j < n - i; ++j) {
                // Vertices 0 and n - 1 are neighbours, so that pair is a side and not a diagonal.
                // Five sides leave 0-2, 0-3, 1-3, 1-4 and 2-4.
                if (i == 0 && j == n - 1) continue;
                moveTo(i);
                lineTo(i + j);
            }
        if (connectOutside_ || n == 3) perimeter();
        return;
    }
    const int paths = k == 0 ? 0 : std::gcd(n, k);
    if (connectOutside_ || paths == 0) perimeter();
    if (paths == 0) return;
    // Each line closes after n / paths steps: 6 sides with step 2 give 0-2-4-0 and 1-3-5-1. One
    // subtraction of n is enough to wrap, since k is below n.
    const int steps = n / paths;
    for (int i = 0; i < paths; ++i) {
        moveTo(i);
        int at = i;
        for (int s = 0; s < steps; ++s) {
            at += k;
            if (at >= n) at -= n;
            lineTo(at);
        }
    }
}

kit::Rect Star::extendedBounds() const {
    kit::Rect r = MPolyLine::extendedBounds();
    if (useOutline() && useNeon()) r = kit::integralRect(kit::insetRect(r, -outEndWidth_ / 2, -outEndWidth_ / 2));
    return r;
}

void Star::encodeWithCoder(kit::Archiver& coder) const {
    MPolyLine::encodeWithCoder(coder);
    // initWithCoder must read these two values in the same order and types, after the superclass
    // part.
    coder.encode("ci", std::int8_t(connectOutside_), k_);
}

void Star::initWithCoder(kit::Unarchiver& coder) {
    MPolyLine::initWithCoder(coder);
    std::int8_t outside = 0;
    int k = 0;
    coder.decode("ci", &outside, &k);
    connectOutside_ = outside != 0;
    if (length_ < 3) {
        // Too few vertices for a figure: a triangle in the stored box.
        k_ = 0;
        setNumberSides(3);
    }
    // Checked against the count after any repair: a stored step of 7 on a triangle becomes 1.
    k_ = connectionWithin(k, length_);
    getNumPaths();
}

}  // namespace pellum
