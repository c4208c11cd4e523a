/*
 * Keeps a guide as one coordinate across its axis plus a drawn length, and derives nearness, hit
 * testing and drawing from these. Hit testing and drawing both take the knob squares from
 * getKnobRectLeft, so what is shown is also what can be grabbed.
 */
#include "canvas/Guide.h"

#include <cmath>

#include "model/Graphic.h"
#include "platform/graphics/PSContext.h"

namespace pellum {

KIT_DEFINE_ARCHIVABLE_CLASS(Guide, kit::Object, 0)

Guide* Guide::initLocationLengthIsVertical(float location, float length, bool isVertical) {
    location_ = location;
    length_ = length;
    isVertical_ = isVertical;
    return this;
}

void Guide::updateSize(const kit::Size* size) {
    // A null size leaves the length as it was.
    if (size) length_ = isVertical_ ? size->height : size->width;
}

void Guide::moveGuideTo(kit::Point p) { location_ = isVertical_ ? p.x : p.y; }

bool Guide::graphicIsNear(kit::Point p) const {
    float d = isVertical_ ? p.x - location_ : p.y - location_;
    // The limit is inclusive: for a vertical guide at 100, x 107 is near and 107.5 is not.
    return std::fabs(d) <= 7.0f;
}

Guide* Guide::getKnobRectLeft(kit::Rect* r, bool left) const {
    if (!r) return const_cast<Guide*>(this);
    float k = Graphic::knobWidth();
    // Centres the square on the line, rounded up to a whole coordinate.
    float cross = std::ceil(location_ - k / 2);
    // With length 612 the knob starts at 600 when left is set, otherwise at 12.
    float along = left ? length_ - 12 : 12;
    if (isVertical_) *r = kit::Rect(cross, along, k, k);
    else *r = kit::Rect(along, cross, k, k);
    return const_cast<Guide*>(this);
}

bool Guide::hitGuideInView(kit::Point p) const {
    for (bool left : {false, true}) {
        kit::Rect r;
        getKnobRectLeft(&r, left);
        if (kit::mouseInRect(p, r, false)) return true;
    }
    return false;
}

bool Guide::drawInRect(const kit::Rect& r) const {
    (void)r;
    kit::PSContext* ctx = kit::PSContext::current();
    // Having no current context is not reported as a failure.
    if (!ctx) return true;
    ctx->gsave();
    ctx->setrgbcolor(1, 0, 0);
    // Width 0 is PostScript's thinnest device line, whatever the zoom.
    ctx->setlinewidth(0);
    ctx->newpath();
    if (isVertical_) {
        ctx->moveto(location_, 0);
        ctx->lineto(location_, length_);
    } else {
        ctx->moveto(0, location_);
        ctx->lineto(length_, location_);
    }
    ctx->stroke();
    // The knobs as raised buttons: light face, dark lower and right edges.
    for (bool left : {false, true}) {
        kit::Rect k;
        getKnobRectLeft(&k, left);
        ctx->setgray(0.667f);
        ctx->rectfill(k.origin.x, k.origin.y, k.size.width, k.size.height);
        ctx->setgray(1);
        // Each fill overlaps the one before, leaving white visible only along the left and top
        // edges.
        ctx->rectfill(k.origin.x, k.origin.y + 1, k.size.width - 1, k.size.height - 1);
        ctx->setgray(0.667f);
        ctx->rectfill(k.origin.x + 1, k.origin.y + 1, k.size.width - 2, k.size.height - 2);
    }
    ctx->grestore();
    return true;
}

void Guide::encodeWithCoder(kit::Archiver& coder) const {
    char vertical = isVertical_ ? 1 : 0;
    // The format and field order must match initWithCoder, or archived guides are misread.
    coder.encode("ffc", location_, length_, vertical);
}

void Guide::initWithCoder(kit::Unarchiver& coder) {
    char vertical = 0;
    coder.decode("ffc", &location_, &length_, &vertical);
    isVertical_ = vertical != 0;
}

}  // namespace pellum
