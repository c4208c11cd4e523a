/*
 * Draws a decorative box in a group's own coordinates, with the corner at (0, 0). doCTM both sets
 * up those coordinates and paints the box, so the box lies beneath whatever is drawn next;
 * invertTransforms takes the coordinates back, and memberMatrix describes the same mapping as a
 * matrix. These three have to change together. The strips themselves come from the functions
 * shared with BoxGraphic.
 */
#include "model/BoxGroup.h"

#include "model/AppServices.h"
#include "model/BoxGraphic.h"
#include "model/DrawStatus.h"
#include "model/InspectorServices.h"
#include "platform/graphics/PSContext.h"
#include "platform/graphics/Wraps.h"

namespace pellum {

KIT_DEFINE_ARCHIVABLE_CLASS(BoxGroup, Group, 420)

Graphic* BoxGroup::init() {
    Group::init();
    type_ = 0;
    userDefined_ = false;
    return this;
}

InspectorPane* BoxGroup::firstInspector() const {
    InspectorServices* c = AppServices::shared().inspector();
    return c ? c->boxGraphicInspector() : nullptr;
}

InspectorPane* BoxGroup::secondInspector() const {
    InspectorServices* c = AppServices::shared().inspector();
    return c ? c->graphicInspector() : nullptr;
}

void BoxGroup::setRotation(float degrees) {
    (void)degrees;
    g2Flags_ &= ~G2Flags::rotationSet;
}

void BoxGroup::setGraphicType(int t) {
    type_ = t;
    freeCache();
}

void BoxGroup::setGraphicStyle(int s) {
    // Only the low byte counts, so 256 means the standard look and 257 the user-defined one.
    userDefined_ = (s & 0xFF) != 0;
    freeCache();
}

void BoxGroup::changeColor(const kit::Color* c) {
    Graphic::changeColor(c);
    // The standard look uses fixed grays, so the cached drawing stays valid there.
    if (userDefined_) freeCache();
}

void BoxGroup::changeBorderColor(const kit::Color* c) {
    Graphic::changeBorderColor(c);
    if (userDefined_) freeCache();
}

// With intoCache the move to the group's origin is left out. The box is painted after the flips,
// so its light and dark edges are mirrored along with the members.
void BoxGroup::doCTM(bool intoCache) {
    if (!intoCache) kit::TBtranslate(bounds_.origin.x, bounds_.origin.y);
    if (hFlip()) kit::PSfliph(bounds_.size.width);
    if (vFlip()) kit::PSflipv(bounds_.size.height);
    drawBackground();
}

// Undoes the steps of doCTM in reverse order. Each flip is its own inverse.
void BoxGroup::invertTransforms(bool intoCache) {
    if (vFlip()) kit::PSflipv(bounds_.size.height);
    if (hFlip()) kit::PSfliph(bounds_.size.width);
    if (!intoCache) kit::TBtranslate(-bounds_.origin.x, -bounds_.origin.y);
}

kit::Matrix BoxGroup::memberMatrix() const {
    const float w = bounds_.size.width, h = bounds_.size.height;
    // A horizontal flip sends x to width - x, and the origin is added after it: with width 100 and
    // origin 20, a member's x of 30 becomes 70 and then 90.
    kit::Matrix flip(hFlip() ? -1 : 1, 0, 0, vFlip() ? -1 : 1, hFlip() ? w : 0, vFlip() ? h : 0);
    return flip.then(kit::Matrix::translation(bounds_.origin.x, bounds_.origin.y));
}

bool BoxGroup::draw() {
    // In this status the box is painted without the members. The saved graphics state restores the
    // coordinates, so invertTransforms is not called.
    if (DrawStatus == 1) {
        kit::PSgsave();
        doCTM(false);
        kit::PSgrestore();
        return true;
    }
    return Group::draw();
}

void BoxGroup::drawBackground() {
    kit::PSContext* ctx = kit::PSContext::current();
    if (!ctx) return;
    const kit::Rect r = {0, 0, bounds_.size.width, bounds_.size.height};
    if (isLocked() && (g2Flags_ & G2Flags::lockDrawsMinimum)) {
        ctx->setColor(kit::Color::darkGray().get());
        // In PostScript a width of zero gives the thinnest line the device can draw.
        ctx->setlinewidth(0);
        ctx->rectstroke(0, 0, r.size.width, r.size.height);
        return;
    }
    if (!userDefined_) {
        ctx->gsave();
        ctx->rectclip(0, 0, r.size.width, r.size.height);
        drawStandardBox(type_, r);
        ctx->grestore();
    } else {
        drawFancyBox(r);
    }
}

void BoxGroup::drawFancyBox(const kit::Rect& r) {
    kit::Rect rest;
    if (!drawUserDefinedStrips(type_, r, borderColor_.get(), true, &rest)) return;
    setFillColor();
    if (!rest.isEmpty()) kit::PSrectfill(rest.origin.x, rest.origin.y, rest.size.width, rest.size.height);
}

void BoxGroup::encodeWithCoder(kit::Archiver& coder) const {
    // Group's part, then style, then type, as initWithCoder reads them.
    Group::encodeWithCoder(coder);
    coder.encode("ci", userDefined_, type_);
}

void BoxGroup::initWithCoder(kit::Unarchiver& coder) {
    Group::initWithCoder(coder);
    coder.decode("ci", &userDefined_, &type_);
}

}  // namespace pellum
