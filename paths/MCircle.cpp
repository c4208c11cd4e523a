// MCircle: the oval path of the effect pipeline.
#include "paths/MCircle.h"

#include <algorithm>

#include "platform/foundation/Localized.h"
#include "platform/graphics/PSContext.h"
#include "platform/graphics/Wraps.h"

namespace pellum {

// Draws an oval that fills drawRect_, laid from the coordinate origin, as a bare path, a fill or a
// stroke. The three share one size check and draw nothing when a side is not above zero. The drag
// outline works from bounds_ instead.
KIT_DEFINE_ARCHIVABLE_CLASS(MCircle, MetaGraphic, 420)

void MCircle::initialize() { classObject().setVersion(420); }

MCircle::MCircle() { initialize(); }

// The class is looked up by name at run time; when none is registered under it, the base class's
// answer serves.
const kit::Class& MCircle::plainGraphic() const {
    if (const kit::Class* c = kit::Class::named("Circle")) return *c;
    return MetaGraphic::plainGraphic();
}

// An oval of no width or height has no path (its scale would be singular).
#define OVAL_SIZE                                                   \
    const float dw = drawRect_.size.width, dh = drawRect_.size.height; \
    if (!(dw > 0) || !(dh > 0)) return

void MCircle::drawPath() {
    OVAL_SIZE;
    kit::PSovalpath(0, 0, dw, dh);
}

void MCircle::drawPathAndFill() {
    OVAL_SIZE;
    kit::PSgsave();
    kit::PSFilledOval(0, 0, dw, dh);
    kit::PSgrestore();
}

void MCircle::drawPathAndStroke() {
    OVAL_SIZE;
    // Each ratio is capped at 1, and a zero scale gives 1 instead of a division by zero. With
    // xscale_ 2 and yscale_ 1, sx is 0.5 and sy stays 1.
    const float sx = xscale_ != 0 ? std::min(yscale_ / xscale_, 1.0f) : 1.0f;
    const float sy = yscale_ != 0 ? std::min(xscale_ / yscale_, 1.0f) : 1.0f;
    kit::PSgsave();
    kit::PSNewFramedOval(0, 0, dw, dh, sx / dw, sy / dh);
    kit::PSgrestore();
}

#undef OVAL_SIZE

void MCircle::drawResizing() {
    if (rotated()) {
        MetaGraphic::drawResizing();
        return;
    }
    if (kit::PSContext* ctx = kit::PSContext::current()) ctx->setColor(kit::Color::darkGray().get());
    kit::PSrFramedOval(0, bounds_.origin.x, bounds_.origin.y, bounds_.size.width, bounds_.size.height);
}

std::string MCircle::title() const { return kit::localized("tamberLib", "Circle"); }

}  // namespace pellum
