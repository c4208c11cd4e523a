// Curve: the elbow connector whose bend is always the first one (up 0).
#pragma once

#include "model/Curve2.h"

namespace pellum {

class Curve : public Curve2 {
    KIT_CLASS(Curve)
public:
    float arrowAngle(int knob) const override { return elbowArrowAngle(knob, isDownhill(), false); }
    void drawLine() override { drawElbow(bounds_, isDownhill(), false); }
};

}  // namespace pellum
