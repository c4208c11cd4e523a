#include "model/GaugeView.h"

#include "platform/graphics/PSContext.h"

namespace pellum {

KIT_DEFINE_CLASS(GaugeView, kit::View, 0)

GaugeView::GaugeView() : GaugeView(kit::Rect(0, 0, 100, 20)) {}

GaugeView::GaugeView(const kit::Rect& frame)
    : kit::View(frame), backgroundColor_(kit::Color::lightGray()), guageColor_(kit::Color::blue()) {}

namespace {
// Edges of a rectangle one point wide: bottom, right, top, left.
void edges(kit::PSContext& c, const kit::Rect& r, float bottomRight, float topLeft) {
    c.setgray(bottomRight);
    c.rectfill(r.minX(), r.minY(), r.size.width, 1);
    c.rectfill(r.maxX() - 1, r.minY(), 1, r.size.height);
    c.setgray(topLeft);
    c.rectfill(r.minX(), r.maxY() - 1, r.size.width, 1);
    c.rectfill(r.minX(), r.minY(), 1, r.size.height);
}
}  // namespace

void GaugeView::drawRect(const kit::Rect&) {
    kit::PSContext& c = kit::currentContext();
    const kit::Rect b = bounds();
    const float dark = 1.0f / 3, light = 2.0f / 3;
    switch (borderType_) {
        case 1:
            edges(c, b, 0, 0);
            break;
        case 2:  // a sunken bezel: dark above and left, light below and right
            edges(c, b, 1, dark);
            edges(c, kit::insetRect(b, 1, 1), light, 0);
            break;
        case 3:  // an etched groove
            edges(c, b, 1, dark);
            edges(c, kit::insetRect(b, 1, 1), dark, 1);
            break;
        default:
            break;
    }
    kit::Rect inner = kit::insetRect(b, 2, 2);
    c.setColor(backgroundColor_.get());
    c.rectfill(inner.minX(), inner.minY(), inner.size.width, inner.size.height);
    float w = percentage_ * inner.size.width;
    // A negative fraction is a bar of negative width: nothing.
    if (w > 0) {
        c.setColor(guageColor_.get());
        c.rectfill(inner.minX(), inner.minY(), w, inner.size.height);
    }
}

void GaugeView::setPercentage(float fraction) {
    percentage_ = fraction > 1 ? 1 : fraction;
    display();
}

void GaugeView::setBorderStyle(int type) {
    borderType_ = type;
    display();
}

}  // namespace pellum
