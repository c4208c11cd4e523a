/*
 * Turns a point on the shadow pad into the pair of matrix terms and paints that pair as an arrow
 * with a sun opposite. Reading and drawing share the pad's centre and one scale, so a dropped sun
 * is redrawn where it was left.
 */
#include "panels/ShadowView.h"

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

// Measured from the point to the centre, because the drag holds the sun while the terms describe
// the arrow. A point at centre + (-30, 60) gives (1, -2). A y term of exactly 0 becomes 0.01.
kit::Point ShadowView::valueAt(float px, float py) const {
    const float dx = w() / 2 - px, dy = h() / 2 - py;
    return {dx / kUnit, dy == 0 ? 0.01f : dy / kUnit};
}

void ShadowView::drawPicture(kit::PSContext& ctx) {
    ctx.gsave();
    drawWhiteBezel(ctx, 0, 0, w(), h());
    ctx.translate(w() / 2, h() / 2);
    ctx.setgray(lightGray);
    ctx.setlinewidth(0);
    ctx.newpath();
    line(ctx, -30, 30, 30, 30);
    line(ctx, -30, -30, 30, -30);
    line(ctx, 0, -60, 0, 60);
    line(ctx, -90, 0, 90, 0);
    ctx.stroke();
    ctx.setgray(0);
    ctx.setlinewidth(1);
    kit::PSarrow(kUnit * xShear_, kUnit * yShear_, 5, 0, 1);
    kit::PSsun(-kUnit * xShear_, -kUnit * yShear_, 0);
    ctx.grestore();
}

void ShadowView::drawLive(kit::PSContext& ctx, float px, float py) {
    const float dx = w() / 2 - px, dy = h() / 2 - py;
    kit::PSarrow(dx, dy, 5, lightGray, 0);
    ctx.setlinewidth(1);
    kit::PSsun(-dx, -dy, 0);
}

}  // namespace pellum
