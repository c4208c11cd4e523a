// PaintBrush: the width generator, the creation drag, the segment chain, width scaling,
// the outline conversion and the archive.
#include "paths/PaintBrush.h"

#include <algorithm>
#include <cmath>

#include "model/DefaultsAccess.h"
#include "platform/foundation/Localized.h"
#include "platform/graphics/PSContext.h"
#include "platform/graphics/Wraps.h"

namespace pellum {

// A freehand stroke whose line width varies from point to point. During the creation drag a width
// generator supplies one width for each point kept, and these are stored in weights_ beside the
// base class's points_. weights_ is meant to hold length_ + 1 entries, so code that adds, deletes,
// splits or loads points must bring it back to that size. Drawing strokes the segments one by one,
// while smoothAndReplace can turn the stroke into a plain MScribble that traces its outline.
KIT_DEFINE_ARCHIVABLE_CLASS(PaintBrush, MScribble, 420)

namespace {

struct Generator {
    float step = 1, top = 50, bottom = 1, width = 1, greatest = 1;
    bool cycle = true, rising = true;
};

// One generator serves all brushes, so resetPressure must run at the start of a drag or the widths
// carry on from the previous stroke.
Generator& generator() {
    static Generator g;
    return g;
}

}  // namespace

void PaintBrush::initialize() { classObject().setVersion(420); }

PaintBrush::PaintBrush() { initialize(); }

std::string PaintBrush::title() const { return kit::localized("tamberLib", "Paint Brush"); }

PaintBrush* PaintBrush::init() {
    MScribble::init();
    setLineCap(1);
    setLineJoin(1);
    effect_ = int(std::ceil(TBGetDefaultFloatValue("BrushMaxWidth")));
    return this;
}

void PaintBrush::resetPressure() {
    Generator& g = generator();
    g.bottom = TBGetDefaultFloatValue("BrushMinWidth");
    g.top = TBGetDefaultFloatValue("BrushMaxWidth");
    g.step = TBGetDefaultFloatValue("BrushDelta");
    g.cycle = TBGetDefaultBoolValue("BrushCycles");
    g.rising = TBGetDefaultBoolValue("BrushStartsSmall");
    g.width = g.rising ? g.bottom : g.top;
    g.greatest = g.width;
}

// Steps first, then returns: rising from 1 with step 1, the first result is 2. The limit is tested
// before the step, so a top of 50 lets the width reach 51. The next call only turns round, or
// jumps to the opposite limit when cycle is off. greatest records the width really reached.
float PaintBrush::pressureForEvent() {
    Generator& g = generator();
    if (g.rising) {
        if (g.width <= g.top) g.width += g.step;
        else if (g.cycle) g.rising = false;
        else g.width = g.bottom;
    } else {
        if (g.width >= g.bottom) g.width -= g.step;
        else if (g.cycle) g.rising = true;
        else g.width = g.top;
    }
    g.greatest = std::max(g.greatest, g.width);
    return g.width;
}

void PaintBrush::setWeights(const std::vector<float>& w) {
    weights_.assign(std::size_t(length_) + 1, 0.0f);
    std::copy_n(w.begin(), std::min(w.size(), weights_.size()), weights_.begin());
}

bool PaintBrush::createIn(const kit::Event& event, GraphicCanvas* view) {
    setLineCap(1);
    setLineJoin(1);
    resetPressure();
    weights_.assign(1, pressureForEvent());
    gFlags_ &= ~GFlags::initialized;
    const bool valid = MScribble::createIn(event, view);
    // Makes the count match the points the base class ended with, repeating the last width if some
    // are lacking.
    weights_.resize(std::size_t(length_) + 1, weights_.empty() ? 0 : weights_.back());
    // Half the stroke lies on each side of the path, so a greatest width of 51 gives a margin of
    // 27.
    effect_ = int(std::ceil(generator().greatest / 2 + 1));
    if (valid) updateAllRects();
    return valid;
}

int PaintBrush::moveCornerToConstrain(int code, kit::Point p, bool constrain) {
    const int before = length_;
    const int answer = MScribble::moveCornerToConstrain(code, p, constrain);
    // Each point kept during the drag takes the next width.
    if (!(gFlags_ & GFlags::initialized) && length_ > before) weights_.push_back(pressureForEvent());
    return answer;
}

kit::Ref<Graphic> PaintBrush::smoothAndReplace() {
    const kit::Event* e = currentTrackingEvent();
    if ((e && e->command()) || TBGetDefaultBoolValue("BrushIsBlobby")) return kit::Ref<Graphic>(this);
    auto s = Graphic::newGraphic<MScribble>();
    // A stroke of fewer than three points has no outline to fill: it stays as drawn.
    if (!transformIntoScribble(*s)) return kit::Ref<Graphic>(this);
    return s;
}

// Builds one loop: the start point, out along one side, then back along the other. With length_ 4,
// count is 7: slot 0 is the start, slots 1 to 3 the left side, and slots 6 down to 4 the right
// side of the same points.
bool PaintBrush::transformIntoScribble(MScribble& s) const {
    const int n = length_;
    if (n < 2 || points_.size() < storedFloats() || weights_.size() < std::size_t(n) + 1) return false;
    s.setTranslation(translate2_);
    s.becomeLike(this);
    const int count = 2 * (n - 1) + 1;
    std::vector<float> out(std::size_t(count) * 2, 0.0f);
    out[0] = points_[0];
    out[1] = points_[1];
    constexpr float halfPi = 1.5707964f;
    for (int i = 1; i <= n - 1; ++i) {
        const float half = weights_[std::size_t(i)] / 2;
        const float x0 = points_[std::size_t(2 * i - 2)], y0 = points_[std::size_t(2 * i - 1)];
        const float x = points_[std::size_t(2 * i)], y = points_[std::size_t(2 * i + 1)];
        const float a = x - x0 == 0 ? halfPi : std::atan2(y - y0, x - x0);
        // The offset is at right angles to the incoming segment. For a segment running along +x
        // with half 3, the two sides are y + 3 and y - 3.
        const float o = a + halfPi;
        const std::size_t left = std::size_t(i), right = std::size_t(count - i);
        out[2 * left] = x + half * std::cos(o);
        out[2 * left + 1] = y + half * std::sin(o);
        out[2 * right] = x + half * std::cos(o - 2 * halfPi);
        out[2 * right + 1] = y + half * std::sin(o - 2 * halfPi);
    }
    std::vector<std::uint8_t> ops(std::size_t(count), OpLineto);
    ops[0] = OpMoveto;
    // A length is one less than the number of points, hence count - 1.
    s.setLengthPointsOps(count - 1, out.data(), ops.data());
    s.changeUseOutline(false);
    s.updateAllRects();
    return true;
}

void PaintBrush::drawPath() {
    kit::PSContext* ctx = kit::PSContext::current();
    if (!ctx || points_.size() < storedFloats()) return;
    ctx->moveto(points_[0], points_[1]);
    for (int i = 1; i <= length_; ++i) {
        const float x = points_[std::size_t(2 * i)], y = points_[std::size_t(2 * i + 1)];
        // A stroke paints its whole path at one line width, so each segment is stroked alone with
        // the width of its end point. The round caps set at creation cover the joints between
        // them.
        ctx->setlinewidth(std::size_t(i) < weights_.size() ? weights_[std::size_t(i)] : 0);
        ctx->lineto(x, y);
        ctx->stroke();
        ctx->moveto(x, y);
    }
    ctx->newpath();
}

void PaintBrush::drawWhileCreating(GraphicCanvas* view) {
    (void)view;
    kit::PSContext* ctx = kit::PSContext::current();
    if (!ctx) return;
    ctx->gsave();
    ctx->setColor(outColor_ ? outColor_.get() : kit::Color::black().get());
    kit::TBtranslate(translate2_.x, translate2_.y);
    drawPathAndStroke();
    ctx->grestore();
}

kit::Rect PaintBrush::extendedBounds() const {
    return kit::integralRect(kit::insetRect(MScribble::extendedBounds(), -float(effect_), -float(effect_)));
}

// The factor is relative to the old scale, so it must be worked out before the base call. The
// larger new scale decides if either exceeds 1, otherwise the smaller: going from 2, 2 to 3, 1
// gives 3 / 2, and a width of 4 becomes 6.
void PaintBrush::changeXscaleAndYscale(float sx, float sy) {
    const float ox = xscale_ != 0 ? xscale_ : 1, oy = yscale_ != 0 ? yscale_ : 1;
    float f;
    if (sx > 1 || sy > 1) f = sx > sy ? sx / ox : sy / oy;
    else f = sx < sy ? sx / ox : sy / oy;
    MScribble::changeXscaleAndYscale(sx, sy);
    scaleWeights(f);
}

void PaintBrush::scaleWeights(float f) {
    for (float& w : weights_) w *= f;
    // Rounds up so that the margin still covers the stroke: 5 scaled by 0.5 becomes 3.
    effect_ = int(std::ceil(f * float(effect_)));
}

void PaintBrush::addPoint() {
    const int old = length_;
    // Taken before the base call, since adding a point may change which one is active.
    const int active = activePoint_ != 0 ? cornerForPoint(activePoint_) : -1;
    MScribble::addPoint();
    if (length_ == old) return;
    weights_.resize(std::size_t(old) + 1, 0.0f);
    if (active < 0 || active >= old) {
        // A new last point continues the widths in a straight line.
        const float last = weights_[std::size_t(old)];
        // Widths 2, 4, 6 are followed by 2 * 6 - 4 = 8.
        weights_.push_back(old == 1 ? weights_[0] : 2 * last - weights_[std::size_t(old) - 1]);
    } else {
        const std::size_t k = std::size_t(active);
        // The new point sits between k and k + 1 and gets their mean: 5 between 4 and 6.
        weights_.insert(weights_.begin() + long(k) + 1, (weights_[k] + weights_[k + 1]) / 2);
    }
}

void PaintBrush::deletePoint() {
    if (length_ < 2) return;
    const int active = activePoint_ != 0 ? cornerForPoint(activePoint_) : -1;
    MScribble::deletePoint();
    // length_ is already the new length here, so an active index of length_ + 1 was the last
    // point, and trimming the end removes its width.
    if (active < 0 || active >= length_ + 1 || std::size_t(active) >= weights_.size()) weights_.resize(std::size_t(length_) + 1);
    else weights_.erase(weights_.begin() + active);
    weights_.resize(std::size_t(length_) + 1, 0.0f);
}

// Shares the widths out after a split. The second part starts at entry length1, so the width at
// the cut can go to both parts. setWeights trims each copy to the part's own length_, which must
// be set by then.
void PaintBrush::afterSetLengthG1G2Length1(MPoly* g1, MPoly* g2, int length1) const {
    auto take = [&](MPoly* g, std::size_t from) {
        auto* part = kit::cast<PaintBrush>(g);
        if (!part) return;
        std::vector<float> w;
        if (from < weights_.size()) w.assign(weights_.begin() + long(from), weights_.end());
        part->setWeights(w);
    };
    take(g1, 0);
    take(g2, std::size_t(std::max(length1, 0)));
}

void PaintBrush::encodeWithCoder(kit::Archiver& coder) const {
    MScribble::encodeWithCoder(coder);
    // No count is written: the reader relies on length_ from the base data, so exactly length_ + 1
    // floats must follow, padded with 0.
    for (int i = 0; i <= length_; ++i)
        coder.encode("f", std::size_t(i) < weights_.size() ? weights_[std::size_t(i)] : 0.0f);
}

void PaintBrush::initWithCoder(kit::Unarchiver& coder) {
    MScribble::initWithCoder(coder);
    try {
        // Checks the length against the data, at 4 bytes a width, before it is used to size the
        // vector.
        coder.checkCount(std::size_t(length_) + 1, 4);
    } catch (const kit::ArchiveError& e) {
        coder.fail(std::string("PaintBrush: the widths do not fit in the data (") + e.what() + ")");
    }
    std::vector<float> w(std::size_t(length_) + 1, 0.0f);
    for (float& v : w) {
        coder.decode("f", &v);
        if (!std::isfinite(v)) coder.fail("PaintBrush: a width is not a finite number");
    }
    weights_ = std::move(w);
}

}  // namespace pellum
