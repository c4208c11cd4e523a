/*
 * Draws bevelled boxes by peeling strips one unit wide off the sides of a rectangle and filling
 * what is left. drawStandardBox and drawUserDefinedStrips choose the order of sides and colours
 * for a type, and drawColorTiledRects does the peeling; all three are free functions, so other
 * graphics can share them. BoxGraphic::draw picks the standard or the user-defined look by
 * userDefined_. The scaling methods resize the frame instead of transforming the drawing, then
 * recompute the outer bounds and drop the cache.
 */
#include "model/BoxGraphic.h"

#include "model/AppServices.h"
#include "model/InspectorServices.h"
#include "platform/graphics/PSContext.h"
#include "platform/graphics/Wraps.h"

namespace pellum {

KIT_DEFINE_ARCHIVABLE_CLASS(BoxGraphic, Graphic, 420)

namespace {

// These are the side numbers that drawColorTiledRects switches on, so the tables below and that
// switch have to agree.
enum Side : int { MinX = 0, MinY = 1, MaxX = 2, MaxY = 3 };

}  // namespace

// Each table lists sides from the outside in, paired by index with the colours. An unknown type
// returns before the fill, so nothing is painted.
void drawStandardBox(int type, const kit::Rect& r) {
    kit::Ref<kit::Color> black = kit::Color::black(), white = kit::Color::white();
    kit::Ref<kit::Color> dark = kit::Color::darkGray(), light = kit::Color::lightGray();
    kit::Rect rest;
    kit::Color* fill = light.get();
    switch (type) {
    case BoxGraphic::Button: {
        // Left and top are taken once, bottom and right twice, so a box 20 by 10 leaves 17 by 7
        // for the fill, starting one unit in from the left and two up from the bottom.
        const int sides[] = {MinY, MaxX, MaxY, MinX, MinY, MaxX};
        const kit::Color* colors[] = {black.get(), black.get(), white.get(), white.get(), dark.get(), dark.get()};
        rest = drawColorTiledRects(r, sides, colors, 6);
        break;
    }
    case BoxGraphic::Groove: {
        const int sides[] = {MinY, MaxX, MaxY, MinX, MinY, MaxX, MaxY, MinX};
        const kit::Color* colors[] = {white.get(), white.get(), dark.get(), dark.get(),
                                      dark.get(),  dark.get(),  white.get(), white.get()};
        rest = drawColorTiledRects(r, sides, colors, 8);
        break;
    }
    case BoxGraphic::WhiteBezel: {
        const int sides[] = {MinY, MaxX, MaxY, MinX, MaxY, MinX, MinY, MaxX};
        const kit::Color* colors[] = {white.get(), white.get(), dark.get(),  dark.get(),
                                      black.get(), black.get(), light.get(), light.get()};
        rest = drawColorTiledRects(r, sides, colors, 8);
        fill = white.get();
        break;
    }
    default:
        return;
    }
    if (kit::PSContext* ctx = kit::PSContext::current()) {
        ctx->setColor(fill);
        if (!rest.isEmpty()) ctx->rectfill(rest.origin.x, rest.origin.y, rest.size.width, rest.size.height);
    }
}

// Each strip spans only what the earlier ones left, so the order decides who owns the corners. In
// a 10 by 10 rectangle at the origin, a bottom strip is 10 wide and a right strip after it is 9
// high, from y 1. Peeling stops once nothing remains. Without a drawing context the remaining
// rectangle is still worked out.
kit::Rect drawColorTiledRects(kit::Rect r, const int* sides, const kit::Color* const* colors, int count) {
    kit::PSContext* ctx = kit::PSContext::current();
    for (int i = 0; i < count && !r.isEmpty(); ++i) {
        kit::Rect strip = r;
        switch (sides[i]) {
        case MinX:
            strip.size.width = 1;
            r.origin.x += 1;
            r.size.width -= 1;
            break;
        case MinY:
            strip.size.height = 1;
            r.origin.y += 1;
            r.size.height -= 1;
            break;
        case MaxX:
            // The far edge is read before the width shrinks, so the strip lies inside the old
            // edge.
            strip.origin.x = r.maxX() - 1;
            strip.size.width = 1;
            r.size.width -= 1;
            break;
        case MaxY:
            strip.origin.y = r.maxY() - 1;
            strip.size.height = 1;
            r.size.height -= 1;
            break;
        default:
            continue;
        }
        if (ctx) {
            ctx->setColor(colors[i]);
            ctx->rectfill(strip.origin.x, strip.origin.y, strip.size.width, strip.size.height);
        }
    }
    // A side shorter than one unit goes negative when a strip is taken: 0.5 becomes -0.5, which is
    // answered as 0.
    if (r.size.width < 0) r.size.width = 0;
    if (r.size.height < 0) r.size.height = 0;
    return r;
}

Graphic* BoxGraphic::init() {
    Graphic::init();
    type_ = Groove;
    return this;
}

void BoxGraphic::setRotation(float degrees) {
    (void)degrees;
    g2Flags_ &= ~G2Flags::rotationSet;
    recalcOuterBounds();
}

// The frame and both scales are multiplied together, so that later absolute changes, which divide
// by the stored scale, start from matching values. A null or zero factor leaves the size alone but
// still drops the cache.
void BoxGraphic::scaleBy(const float* factor) {
    if (factor && *factor != 0) {
        const float f = *factor;
        bounds_.size.width *= f;
        bounds_.size.height *= f;
        xscale_ *= f;
        yscale_ *= f;
        recalcOuterBounds();
    }
    freeCache();
}

// The argument is the new absolute scale, not a factor: a height of 40 at scale 2 becomes 60 at
// scale 3. With an old scale of zero the height is kept, which avoids the division, and only the
// scale is stored.
void BoxGraphic::changeYscale(const float* s) {
    if (!s) return;
    if (yscale_ != 0) bounds_.size.height = *s / yscale_ * bounds_.size.height;
    yscale_ = *s;
    recalcOuterBounds();
    freeCache();
}

void BoxGraphic::changeXscale(const float* s) {
    if (!s) return;
    if (xscale_ != 0) bounds_.size.width = *s / xscale_ * bounds_.size.width;
    xscale_ = *s;
    recalcOuterBounds();
    freeCache();
}

void BoxGraphic::changeXscaleAndYscale(float sx, float sy) {
    if (xscale_ != 0) bounds_.size.width = bounds_.size.width * sx / xscale_;
    if (yscale_ != 0) bounds_.size.height = bounds_.size.height * sy / yscale_;
    xscale_ = sx;
    yscale_ = sy;
    recalcOuterBounds();
    freeCache();
}

InspectorPane* BoxGraphic::firstInspector() const {
    // The controller makes the pane once and keeps it for every box.
    InspectorServices* c = AppServices::shared().inspector();
    return c ? c->boxGraphicInspector() : nullptr;
}

InspectorPane* BoxGraphic::secondInspector() const {
    InspectorServices* c = AppServices::shared().inspector();
    return c ? c->sizeLocInspector() : nullptr;
}

bool BoxGraphic::draw() {
    if (isLocked() && (g2Flags_ & G2Flags::lockDrawsMinimum)) return drawLocked();
    if (!userDefined_) {
        kit::PSgsave();
        // A strip is a full unit wide even when the frame is narrower, so the clip keeps it inside
        // the frame.
        kit::PSrectclip(bounds_.origin.x, bounds_.origin.y, bounds_.size.width, bounds_.size.height);
        drawStandardBox(type_, bounds_);
        kit::PSgrestore();
    } else {
        drawFancyBox();
    }
    return true;
}

// A null line colour means black. For an unknown type *rest is not written, so callers have to
// check the answer before using it.
bool drawUserDefinedStrips(int type, const kit::Rect& r, const kit::Color* line, bool groupBezel, kit::Rect* rest) {
    kit::Ref<kit::Color> black = kit::Color::black(), white = kit::Color::white(), light = kit::Color::lightGray();
    if (!line) line = black.get();
    const kit::Color *k = black.get(), *w = white.get(), *g = light.get();
    switch (type) {
    case BoxGraphic::Button: {
        const int sides[] = {MinY, MaxX, MaxY, MinX, MinY, MaxX};
        const kit::Color* colors[] = {k, k, w, w, line, line};
        *rest = drawColorTiledRects(r, sides, colors, 6);
        return true;
    }
    case BoxGraphic::Groove: {
        const int sides[] = {MinY, MaxX, MaxY, MinX, MinY, MaxX, MaxY, MinX};
        const kit::Color* colors[] = {w, w, line, line, line, line, w, w};
        *rest = drawColorTiledRects(r, sides, colors, 8);
        return true;
    }
    case BoxGraphic::WhiteBezel: {
        const int sides[] = {MinY, MaxX, MaxY, MinX, MaxY, MinX, MinY, MaxX};
        // A single box has the line colour all round its outer ring. A group has white at the
        // bottom and right, and the line colour on both rings at the top and left.
        const kit::Color* box[] = {line, line, line, line, w, w, g, g};
        const kit::Color* group[] = {w, w, line, line, line, line, g, g};
        *rest = drawColorTiledRects(r, sides, groupBezel ? group : box, 8);
        return true;
    }
    default:
        return false;
    }
}

void BoxGraphic::drawFancyBox() {
    kit::Rect rest;
    if (!drawUserDefinedStrips(type_, bounds_, borderColor_.get(), false, &rest)) return;
    // The strips change the context's current colour, so the fill colour is set after them.
    setFillColor();
    if (!rest.isEmpty()) kit::PSrectfill(rest.origin.x, rest.origin.y, rest.size.width, rest.size.height);
}

void BoxGraphic::encodeWithCoder(kit::Archiver& coder) const {
    // The style flag comes before the type here and in initWithCoder; the two orders have to
    // match.
    Graphic::encodeWithCoder(coder);
    coder.encode("ci", userDefined_, type_);
}

void BoxGraphic::initWithCoder(kit::Unarchiver& coder) {
    Graphic::initWithCoder(coder);
    coder.decode("ci", &userDefined_, &type_);
}

}  // namespace pellum
