/*
 * Turns a point on the skew pad into the pair of matrix terms and paints the pair as a skewed box
 * over grey guide lines. The stored pair is scaled by kUnit for drawing, while a drag is drawn
 * straight from its offset in points.
 */
#include "panels/SkewView.h"

#include "platform/graphics/PSContext.h"
#include "platform/graphics/Wraps.h"

namespace pellum {

namespace {
constexpr float kUnit = 30;  // pad points per unit of the matrix terms

void line(kit::PSContext& ctx, float x0, float y0, float x1, float y1) {
    ctx.moveto(x0, y0);
    ctx.lineto(x1, y1);
}
}  // namespace

// Measured from the centre to the point, so the pair follows the mouse: centre + (30, 60) gives
// (1, 2). A y term of exactly 0 becomes 0.01.
kit::Point SkewView::valueAt(float px, float py) const {
    const float dx = px - w() / 2, dy = py - h() / 2;
    return {dx / kUnit, dy == 0 ? 0.01f : dy / kUnit};
}

void SkewView::drawPicture(kit::PSContext& ctx) {
    ctx.gsave();
    drawWhiteBezel(ctx, 0, 0, w(), h());
    ctx.translate(w() / 2, h() / 2);
    ctx.setgray(lightGray);
    ctx.setlinewidth(0);
    ctx.newpath();
    line(ctx, -80, 0, 80, 0);
    line(ctx, 0, -60, 0, 60);
    // These two lines lie one unit above and below the centre, marking y terms of 1 and -1.
    line(ctx, -30, 30, 30, 30);
    line(ctx, -30, -30, 30, -30);
    ctx.stroke();
    ctx.setgray(0);
    kit::PSskewbox2(kUnit * xShear_, kUnit * yShear_, 20, 40, 3);
    ctx.grestore();
}

void SkewView::drawLive(kit::PSContext& ctx, float px, float py) {
    (void)ctx;
    kit::PSskewbox2(px - w() / 2, py - h() / 2, 20, 40, 3);
}

}  // namespace pellum
