#include "panels/FillOffsetView.h"

#include <cmath>

#include "platform/graphics/PSContext.h"

namespace pellum {

FillOffsetView::FillOffsetView(QWidget* parent) : EffectPad(parent) { setFixedSize(120, 90); }

void FillOffsetView::setPoint(const kit::Point& p) {
    point_ = p;
    update();
}

kit::Point FillOffsetView::valueAt(float px, float py) const { return {px / w(), py / h()}; }

void FillOffsetView::tellDone(kit::Point v) {
    (void)v;
    if (action_) action_(this);
}

void FillOffsetView::drawPicture(kit::PSContext& ctx) {
    const float px = point_.x * w(), py = point_.y * h();
    // The distance to the farthest corner: black there, white at the highlight.
    const float dx = px >= w() / 2 ? px : w() - px;
    const float dy = py >= h() / 2 ? py : h() - py;
    const float r = std::sqrt(dx * dx + dy * dy);
    ctx.gsave();
    for (int i = 0; i <= 7; ++i) {
        const float k = float(i) * r / 7;
        ctx.gsave();
        ctx.setgray(std::fmin(1.0f, float(i) * darkGray / 2));
        ctx.newpath();
        ctx.arc(px, py, r - k, 0, 360);  // the square at (px - r + k, py - r + k), side 2r - 2k
        ctx.fill();
        ctx.grestore();
    }
    ctx.setlinewidth(1);
    ctx.setgray(1);
    ctx.rectstroke(1.5f, 1.5f, w() - 3, h() - 3);
    ctx.setgray(darkGray);
    ctx.rectstroke(0.5f, 0.5f, w() - 1, h() - 1);
    ctx.grestore();
}

}  // namespace pellum
