// MStraightLine: the effect line that stays horizontal or vertical while it is not
// rotated; rotated, it is an MLine in every respect.
#pragma once

#include "paths/MLine.h"

namespace pellum {

class MStraightLine : public MLine {
    KIT_CLASS(MStraightLine)
public:
    MStraightLine();
    static void initialize();
    std::string title() const override;

    void changeOverSample(bool flag) override;
    std::uint32_t cornerMask() const override;
    void drawHandles() override;
    void drawArrow() override;
    void drawLine() override;
    void drawPath() override;
    int moveCornerToConstrain(int code, kit::Point p, bool constrain) override;
    void constrainCornerToAspectRatio(int code, float ratio) override;
    void sizeTo(kit::Size s) override;

protected:
    void drawReduced() override;
    bool vertical() const { return bounds_.size.width <= bounds_.size.height; }
};

}  // namespace pellum
