// MRoundBox: the rounded-box path of the effect pipeline and its corner radius.
#include "paths/MRoundBox.h"

#include <cmath>

#include "model/AppServices.h"
#include "model/InspectorServices.h"
#include "platform/foundation/Localized.h"
#include "platform/graphics/Wraps.h"

namespace pellum {

// Adds a corner radius to the effect graphic and draws the box from it. radius_ is held in
// absolute units; the relative methods convert it against half the shorter side of bounds_, while
// validation and drawing limit it by drawRect_. The radius setters mark the cache for redrawing,
// since its image shows the old corners.
KIT_DEFINE_ARCHIVABLE_CLASS(MRoundBox, MetaGraphic, 420)

void MRoundBox::initialize() { classObject().setVersion(420); }

MRoundBox::MRoundBox() { initialize(); }

const kit::Class& MRoundBox::plainGraphic() const {
    if (const kit::Class* c = kit::Class::named("RoundBox")) return *c;
    return MetaGraphic::plainGraphic();
}

MRoundBox* MRoundBox::init() {
    MetaGraphic::init();
    return this;
}

// The box's own radius comes before the inspector's settings, so a shown corner radius
// pane seeds a new box.
void MRoundBox::getDefaultValues() {
    MetaGraphic::getDefaultValues();
    radius_ = 10;
}

InspectorPane* MRoundBox::firstInspector() const {
    InspectorServices* inspector = AppServices::shared().inspector();
    return inspector ? inspector->objectRadiusInspector() : nullptr;
}

InspectorPane* MRoundBox::defaultInspector() const { return firstInspector(); }

void MRoundBox::changeRadius(const float* v) {
    if (!v) return;
    radius_ = *v;
    setMustRedrawCache(true);
}

// For a box of 100 by 40, half the shorter side is 20, so 0.5 gives a radius of 10.
float MRoundBox::relativeToRadius(float v) const {
    return std::min(bounds_.size.width, bounds_.size.height) / 2 * v;
}

float MRoundBox::radiusToRelative() const {
    const float m = std::min(bounds_.size.width, bounds_.size.height) / 2;
    // A box with no width or height has no meaningful ratio; 0 avoids the division.
    return m != 0 ? radius_ / m : 0;
}

void MRoundBox::changeRelativeRadius(const float* v) {
    if (!v) return;
    radius_ = relativeToRadius(*v);
    setMustRedrawCache(true);
}

float* MRoundBox::relativeRadiusPtr() const {
    // One static float serves every box, so the value must be read before the next call on any of
    // them overwrites it.
    static float shared;
    shared = radiusToRelative();
    return &shared;
}

void MRoundBox::changeRadiusIsRelative(bool flag) {
    setVx2Bit(VX2Flags::radiusIsRelative, flag);
    setMustRedrawCache(true);
}

bool MRoundBox::isValid() {
    // Rounds the limit down to a whole number: a box of 31 by 50 allows at most 15. Unlike
    // usableRadius, this changes the stored radius_.
    const float c = std::floor(std::min(drawRect_.size.width / 2, drawRect_.size.height / 2));
    if (radius_ > c) radius_ = c;
    return MetaGraphic::isValid();
}

namespace {
// The corner radius the box can carry: the path procedures need inner sides of at least 0.
float usableRadius(float r, float dw, float dh) {
    // The inner max keeps the upper bound from falling below 0, as std::clamp requires. A radius
    // of 10 in a box of 12 by 30 becomes 6, leaving inner sides of 0 and 18.
    return std::clamp(r, 0.0f, std::max(0.0f, std::min(dw, dh) / 2));
}
}  // namespace

void MRoundBox::drawPath() {
    const float dw = drawRect_.size.width, dh = drawRect_.size.height, r = usableRadius(radius_, dw, dh);
    kit::PSNewRoundBoxPath(r, dw - 2 * r, dh - 2 * r);
}

void MRoundBox::drawPathAndFill() {
    const float dw = drawRect_.size.width, dh = drawRect_.size.height, r = usableRadius(radius_, dw, dh);
    kit::PSNewFilledRoundBox(r, dw - 2 * r, dh - 2 * r);
}

void MRoundBox::drawPathAndStroke() {
    const float dw = drawRect_.size.width, dh = drawRect_.size.height, r = usableRadius(radius_, dw, dh);
    kit::PSNewFramedRoundBox(r, dw - 2 * r, dh - 2 * r);
}

void MRoundBox::takeEffectsFrom(const Graphic* other) {
    const float keep = radius_;
    MetaGraphic::takeEffectsFrom(other);
    // Put back after the base call, so taking another graphic's effects leaves this box's corners
    // as they were.
    radius_ = keep;
}

void MRoundBox::encodeWithCoder(kit::Archiver& coder) const {
    MetaGraphic::encodeWithCoder(coder);
    // The base block also holds radius_ when the effect is radial. This value comes after it, so
    // on reading it is the one that stands.
    coder.encode("f", radius_);
}

void MRoundBox::initWithCoder(kit::Unarchiver& coder) {
    MetaGraphic::initWithCoder(coder);
    coder.decode("f", &radius_);
    // NaN and infinity are refused here because std::clamp would hand a NaN on to the path
    // procedures.
    if (!std::isfinite(radius_)) coder.fail("a corner radius that is not a number");
}

std::string MRoundBox::title() const { return kit::localized("tamberLib", "Round Box"); }

}  // namespace pellum
