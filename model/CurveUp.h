// CurveUp: the elbow connector whose bend is always the second one (up 1); it moves its
// corners and archives itself as a Line.
#pragma once

#include "model/Curve2.h"
#include "model/Line.h"

namespace pellum {

class CurveUp : public Line {
    KIT_CLASS(CurveUp)
public:
    void constrainCornerToAspectRatio(int code, float ratio) override {
        Graphic::constrainCornerToAspectRatio(code, ratio);
    }
    float naturalAspectRatio() const override { return 1; }
    float arrowAngle(int knob) const override { return Curve2::elbowArrowAngle(knob, isDownhill(), true); }
    void drawLine() override { Curve2::drawElbow(bounds_, isDownhill(), true); }
    bool hit(kit::Point p) const override { return Curve2::hitInBounds(*this, p); }
};

}  // namespace pellum
