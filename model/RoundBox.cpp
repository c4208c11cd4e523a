/*
 * Draws a rounded box whose corner size is kept as a percentage and turned into a length at each
 * draw, so the corners follow the box when it is resized.
 */
#include "model/RoundBox.h"

#include <algorithm>

#include "model/Rectangle.h"
#include "platform/graphics/Wraps.h"

namespace pellum {

KIT_DEFINE_ARCHIVABLE_CLASS(RoundBox, Graphic, 0)

Graphic* RoundBox::init() {
    Graphic::init();
    radius_ = 50;
    return this;
}

void RoundBox::setRadius(const float* r) {
    if (r) radius_ = *r;
    // The cache is dropped even for a null argument, which leaves the percentage as it was.
    freeCache();
}

float RoundBox::cornerRadius() const {
    const float m = std::min(bounds_.size.width, bounds_.size.height);
    // Beyond half the shorter side the outline would cross itself.
    return std::clamp(radius_ / 100 * m, 0.0f, m / 2);
}

bool RoundBox::draw() {
    const float x = bounds_.origin.x, y = bounds_.origin.y, w = bounds_.size.width, h = bounds_.size.height;
    if (w < 1 || h < 1) return false;
    const float r = cornerRadius();
    const bool turned = rotated();
    if (!isFilled()) {
        turned ? kit::PSrFramedRoundBox(rotation_, r, x, y, w, h) : kit::PSFramedRoundBox(r, x, y, w, h);
    } else if (!isFramed()) {
        turned ? kit::PSrFilledRoundBox(rotation_, r, x, y, w, h) : kit::PSFilledRoundBox(r, x, y, w, h);
    } else {
        const float g = outlineGrayOf(borderColor_.get());
        turned ? kit::PSrRoundBox(g, rotation_, r, x, y, w, h) : kit::PSRoundBox(g, r, x, y, w, h);
    }
    return true;
}

void RoundBox::encodeWithCoder(kit::Archiver& coder) const {
    Graphic::encodeWithCoder(coder);
    // The raw percentage is stored, not the clamped length, and must follow the base class's data
    // because initWithCoder reads in that order.
    coder.encode("f", radius_);
}

void RoundBox::initWithCoder(kit::Unarchiver& coder) {
    Graphic::initWithCoder(coder);
    coder.decode("f", &radius_);
}

}  // namespace pellum
