/*
 * Turns a place in the pad into an offset measured from the pad's centre, and draws the stored
 * offset as a cross in the same scale. While the pad is dragged the value goes to the inspector's
 * updateOffsets, and the final one goes to changeOffsets; without a controller both are dropped.
 */
#include "panels/MultipleView.h"

#include <cmath>

#include "panels/MultipleInspector.h"
#include "platform/graphics/PSContext.h"
#include "platform/graphics/Wraps.h"

namespace pellum {

namespace {
constexpr float kUnit = 3;  // pad points per point of offset
}  // namespace

void MultipleView::setOffset(float x, float y) {
    deltaX_ = x;
    deltaY_ = y;
    update();
}

// Rounds to the nearest whole point: 10 pad points right of the centre give floor(3.33 + 0.5) = 3,
// and 4 to the left give floor(-1.33 + 0.5) = -1.
kit::Point MultipleView::valueAt(float px, float py) const {
    return {std::floor((px - w() / 2) / kUnit + 0.5f), std::floor((py - h() / 2) / kUnit + 0.5f)};
}

void MultipleView::tellMoving(kit::Point v) {
    if (multController_) multController_->updateOffsets(v.x, v.y);
}

void MultipleView::tellDone(kit::Point v) {
    if (multController_) multController_->changeOffsets(v.x, v.y);
}

void MultipleView::drawPicture(kit::PSContext& ctx) {
    ctx.gsave();
    drawWhiteBezel(ctx, 0, 0, w(), h());
    ctx.translate(w() / 2, h() / 2);
    ctx.setgray(lightGray);
    ctx.setlinewidth(0);
    ctx.newpath();
    ctx.moveto(-h() / 3, 0);
    ctx.lineto(h() / 3, 0);
    ctx.moveto(0, -h() / 3);
    ctx.lineto(0, h() / 3);
    ctx.stroke();
    kit::PScross(kUnit * deltaX_, kUnit * deltaY_, 8, 0, 1);
    ctx.grestore();
}

void MultipleView::drawLive(kit::PSContext& ctx, float px, float py) {
    (void)ctx;
    kit::PScross(px - w() / 2, py - h() / 2, 8, lightGray, 0);
}

}  // namespace pellum
