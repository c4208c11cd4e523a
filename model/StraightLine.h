// StraightLine: a connector that is strictly horizontal or vertical; its bounds are one
// unit high or one unit wide.
#pragma once

#include "model/Line.h"

namespace pellum {

class StraightLine : public Line {
    KIT_CLASS(StraightLine)
public:
    using Line::draw;
    Graphic* init() override;
    std::uint32_t cornerMask() const override { return (1u << KnobUpperRight) | (1u << KnobLowerLeft); }
    float arrowAngle(int knob) const override;
    bool draw() override;
    int moveCornerToConstrain(int code, kit::Point p, bool constrain) override;
    void constrainCornerToAspectRatio(int code, float ratio) override { (void)code; (void)ratio; }
    void sizeTo(kit::Size s) override;
    // Vertical when the width is below the height.
    bool isVertical() const { return bounds_.size.width < bounds_.size.height; }

private:
    // The top or right end plays knob 15, the bottom or left end knob 16.
    static bool lineEnd(const Line& line, int knob, kit::Point* at);
};

}  // namespace pellum
