// Graphic: the drawing cycle, caching hooks, anti-aliasing extras and attributes.
#include <QCoreApplication>
#include <cstdio>

#include "model/AppServices.h"
#include "model/DefaultsAccess.h"
#include "model/Graphic.h"
#include "platform/foundation/Number.h"
#include "platform/graphics/PSContext.h"
#include "platform/graphics/Wraps.h"

namespace pellum {

// ---- The drawing cycle ---------------------------------------------------------------------

bool Graphic::draw(const kit::Rect& r) {
    const kit::Rect e = extendedBounds();
    if (!isActive() || !isVisible()) return false;
    // An empty r skips the overlap test, so the graphic draws unconditionally; otherwise its
    // extended bounds must meet r.
    if (!r.isEmpty() && !kit::intersectsRect(r, e)) return false;
    kit::PSContext* ctx = kit::PSContext::current();
    setGraphicsState();  // saves the graphics state
    draw();
    // Rotation is read once so that exactly one of the two PSgrestore calls below runs. An
    // unrotated graphic restores before its handles are drawn, so the translation and scale made
    // in draw() do not distort them.
    const bool turned = rotated();
    if (!turned) kit::PSgrestore();
    if (isSelected() && ctx && ctx->isDrawingToScreen()) drawHandles();
    // Rotated graphics draw their knobs inside the transformation their drawing set up.
    if (turned) kit::PSgrestore();
    return true;
}

void Graphic::prefetchForDrawing() const {
    if (color_) __builtin_prefetch(color_.get());
    if (borderColor_) __builtin_prefetch(borderColor_.get());
}

void Graphic::setGraphicsState() {
    outputNote();
    if (isFilled()) setFillColor();
    else setLineColor();
    kit::PSSetNewParameters(lineCap(), lineJoin(), linewidth_, 1, 10);
}

bool Graphic::draw() {
    // unitDraw works in a unit square: with bounds (10, 20, 200, 50), its point (0.5, 0.5) lands
    // at (110, 45). Scaling before translating would multiply the origin by the size. The
    // transformation stays in force on return, so the caller must restore the graphics state.
    // Sides below 1, negative ones included, draw nothing but still return true.
    if (bounds_.size.width >= 1 && bounds_.size.height >= 1) {
        kit::PStranslate(bounds_.origin.x, bounds_.origin.y);
        kit::PSscale(bounds_.size.width, bounds_.size.height);
        unitDraw();
    }
    return true;
}

void Graphic::drawPath() {
    std::fputs("Each graphic must draw itself in -drawPath Graphic doesn't\n", stdout);
}

void Graphic::drawPathAndStroke() {
    std::fputs("Each graphic must draw itself in -drawPathAndStroke Graphic doesn't\n", stdout);
}

// The path is built and clipped under the transformation, which is then undone by hand, because a
// PSgrestore would discard the new clip as well. Both scales must be non-zero for the inverse.
void Graphic::clipDraw() {
    doTransforms(0);
    kit::PSnewpath();
    drawPath();
    kit::PSclip();
    inverseTransforms(0);
}

// Unlike clipDraw, this leaves its transformation in force, so the caller has to restore the
// state.
void Graphic::strokeDraw() {
    doTransforms(0);
    drawPathAndStroke();
}

bool Graphic::drawLocked() {
    if (kit::PSContext* ctx = kit::PSContext::current()) {
        ctx->setColor(kit::Color::darkGray().get());
        // In PostScript, width 0 asks for the thinnest line the device can draw, whatever the
        // scale.
        ctx->setlinewidth(0);
        ctx->rectstroke(bounds_.origin.x, bounds_.origin.y, bounds_.size.width, bounds_.size.height);
    }
    return true;
}

Graphic* Graphic::setLineColor() {
    if (kit::PSContext* ctx = kit::PSContext::current()) ctx->setColor(borderColor_ ? borderColor_.get() : kit::Color::black().get());
    return this;
}

Graphic* Graphic::setFillColor() {
    if (kit::PSContext* ctx = kit::PSContext::current()) ctx->setColor(color_ ? color_.get() : kit::Color::black().get());
    return this;
}

void Graphic::setScaleToFitIntoMaintainAspect(kit::Size s, bool keepAspect) {
    float w = bounds_.size.width, h = bounds_.size.height;
    if (!(w > 0 && h > 0)) return;
    float sx = s.width / w, sy = s.height / h;
    // The smaller factor fits both sides: 200 by 100 into 100 by 100 gives 0.5 and 1, so both
    // become 0.5.
    if (keepAspect) sx = sy = std::min(sx, sy);
    kit::PSscale(sx, sy);
}

bool Graphic::drawsReduced() const {
    return DrawStatus == 1 || ((gFlags_ & GFlags::locked) && (g2Flags_ & G2Flags::lockDrawsMinimum));
}

// ---- Caching and extras ------------------------------------------------------------------------

void Graphic::zoomGraphicToFrom(const float* newZoom, const float* oldZoom) {
    (void)oldZoom;
    freeCache();
    // Above the threshold caching is switched off, and nothing here switches it back on; a null
    // newZoom only drops the cache.
    if (newZoom && isCacheable() && TBGetDefaultFloatValue("FastZoomAbove") < *newZoom) setCacheable(false);
}

bool Graphic::booleanForKey(std::string_view key) const {
    if (!graphicDict_) return false;
    auto* n = kit::cast<kit::Number>(graphicDict_->objectForKey(key));
    return n && n->boolValue();
}

void Graphic::setBooleanKeyValue(std::string_view key, bool flag) {
    // False is stored as absence, which booleanForKey reads back as false. The dictionary is
    // created for the first true flag and released with its last entry.
    if (flag) {
        if (!graphicDict_) graphicDict_ = kit::Dictionary::dictionary();
        graphicDict_->setObjectForKey(kit::Number::numberWithBool(true), key);
    } else if (graphicDict_) {
        graphicDict_->removeObjectForKey(key);
        if (graphicDict_->count() == 0) graphicDict_ = nullptr;
    }
}

// ---- Colour, line and text attributes ------------------------------------------------------------

void Graphic::changeColor(const kit::Color* c) {
    // Null clears the colour, after which setFillColor falls back to black.
    color_ = c ? c->copy() : nullptr;
    freeCache();
}

void Graphic::changeBorderColor(const kit::Color* c) {
    borderColor_ = c ? c->copy() : nullptr;
    freeCache();
}

void Graphic::setGray(float) { std::fputs("Do not use this method please use changeColor:\n", stdout); }

float Graphic::gray() const {
    std::fputs("please use color to access value\n", stdout);
    return 0;
}

// The two fill bits exclude each other: each valid mode clears the bit it does not use, so fill()
// returns the number set here. Other values change nothing.
void Graphic::setFill(int n) {
    switch (n) {
    case 0: gFlags_ &= ~(GFlags::eofill | GFlags::fill); break;
    case 1: gFlags_ = (gFlags_ | GFlags::eofill) & ~GFlags::fill; break;
    case 2: gFlags_ = (gFlags_ | GFlags::fill) & ~GFlags::eofill; break;
    default: break;
    }
}

int Graphic::fill() const {
    if (gFlags_ & GFlags::eofill) return 1;
    if (gFlags_ & GFlags::fill) return 2;
    return 0;
}

void Graphic::setLineCap(int n) {
    // Two bits could hold 3, but PostScript defines only caps 0 to 2, so 3 is refused.
    if (n >= 0 && n < 3) setField(gFlags_, GFlags::linecapShift, GFlags::twoBits, std::uint32_t(n));
}

void Graphic::setLineJoin(int n) {
    if (n >= 0 && n < 3) setField(gFlags_, GFlags::linejoinShift, GFlags::twoBits, std::uint32_t(n));
}

void Graphic::setLineArrow(int n) {
    if (n >= 0 && n < 4) setField(gFlags_, GFlags::arrowShift, GFlags::twoBits, std::uint32_t(n));
}

bool Graphic::useOutline() const { return !((gFlags_ & GFlags::fill) && !(gFlags_ & GFlags::isFramed)); }

kit::Ref<kit::Font> Graphic::font() const { return AppServices::shared().defaultFont(); }

float Graphic::fontSize() const {
    kit::Ref<kit::Font> f = font();
    return f ? f->pointSize() : 0;
}

std::string Graphic::string() const {
    QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? std::string("Pellum") : name.toStdString();
}

}  // namespace pellum
