// The bar of the progress panels: a border, a background and a bar as wide as the
// fraction done.
#pragma once

#include "platform/appkit/View.h"
#include "platform/graphics/Color.h"

namespace pellum {

class GaugeView : public kit::View {
    KIT_CLASS(GaugeView)
public:
    GaugeView();
    // initWithFrame: a gray bezel, nothing done, a light gray background and a blue bar.
    explicit GaugeView(const kit::Rect& frame);

    void drawRect(const kit::Rect& rect) override;

    // Stores the fraction, lowered to 1 when above, and redisplays.
    void setPercentage(float fraction);
    float percentage() const { return percentage_; }
    // 1 a plain frame, 2 a gray bezel, 3 a groove, other values no border.
    void setBorderStyle(int type);
    int borderType() const { return borderType_; }
    const kit::Color* backgroundColor() const { return backgroundColor_.get(); }
    const kit::Color* guageColor() const { return guageColor_.get(); }

    void startAnimation(kit::Object* sender) { (void)sender; }
    void stopAnimation(kit::Object* sender) { (void)sender; }
    void animate(kit::Object* sender) { (void)sender; }

private:
    int borderType_ = 2;
    float percentage_ = 0;
    kit::Ref<kit::Color> backgroundColor_;
    kit::Ref<kit::Color> guageColor_;
};

}  // namespace pellum
