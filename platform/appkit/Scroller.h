// A scroll bar: a track with a knob whose place is the value (0 at the left or the top, 1
// at the right or the bottom) and whose length is the shown part. Dragging the knob runs
// a tracking loop over the window's events; a press in the track before or after the knob
// pages. Each change is told to the action. Horizontal when wider than high.
#pragma once

#include <functional>

#include "platform/appkit/View.h"

namespace kit {

class Scroller : public View {
    KIT_CLASS(Scroller)
public:
    // Thickness of a scroller, points.
    static constexpr float Width = 15;
    enum class Part { None, Knob, DecrementPage, IncrementPage };
    using Action = std::function<void(Scroller*)>;

    Scroller();
    explicit Scroller(const Rect& frame);

    bool isHorizontal() const { return frame().size.width > frame().size.height; }
    float floatValue() const { return value_; }
    float knobProportion() const { return proportion_; }
    // Both clamped to 0..1; a proportion of 1 (everything shown) leaves the knob out.
    void setFloatValueKnobProportion(float value, float proportion);
    void setAction(Action action) { action_ = std::move(action); }
    // The part the last press hit.
    Part hitPart() const { return hitPart_; }
    // The knob's rectangle (own coordinates); empty when there is no knob.
    Rect knobRect() const;
    Part testPart(Point p) const;

    void drawRect(const Rect& rect) override;
    void mouseDown(const Event& event) override;
    bool isOpaque() const override { return true; }

private:
    Rect trackRect() const;

    float value_ = 0;
    float proportion_ = 1;
    Part hitPart_ = Part::None;
    Action action_;
};

}  // namespace kit
