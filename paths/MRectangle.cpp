// MRectangle: the rectangle path of the effect pipeline.
#include "paths/MRectangle.h"

#include "platform/foundation/Localized.h"
#include "platform/graphics/Wraps.h"

namespace pellum {

// Draws a box of drawRect_'s size as a path, a fill or a stroke. The box starts at (0, 0) and
// drawRect_'s origin is not used, so the caller's coordinate system must place it.
KIT_DEFINE_ARCHIVABLE_CLASS(MRectangle, MetaGraphic, 420)

void MRectangle::initialize() { classObject().setVersion(420); }

MRectangle::MRectangle() { initialize(); }

const kit::Class& MRectangle::plainGraphic() const {
    if (const kit::Class* c = kit::Class::named("Rectangle")) return *c;
    return MetaGraphic::plainGraphic();
}

void MRectangle::drawPath() { kit::PSrectpath(0, 0, drawRect_.size.width, drawRect_.size.height); }

void MRectangle::drawPathAndFill() { kit::PSrectfill(0, 0, drawRect_.size.width, drawRect_.size.height); }

void MRectangle::drawPathAndStroke() { kit::PSrectstroke(0, 0, drawRect_.size.width, drawRect_.size.height); }

void MRectangle::changeOverSample(bool flag) {
    // Turning the setting off is always passed on. A 1.5 wide outline drops the request to turn it
    // on, but a fill, neon, any rotation or a width of 2 lets it through.
    if (flag && !useFill() && !useNeon() && outWidth_ < 2.0f && rotation_ == 0) return;
    MetaGraphic::changeOverSample(flag);
}

std::string MRectangle::title() const { return kit::localized("tamberLib", "Rectangle"); }

}  // namespace pellum
