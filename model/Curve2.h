// Curve2: a connector drawn as an elbow-shaped curve between the ends of its diagonal;
// the up flag chooses the bend.
#pragma once

#include "model/Line.h"

namespace pellum {

class Curve2 : public Line {
    KIT_CLASS(Curve2)
public:
    // With m the smaller side: the radius becomes m x percentage / 100 (nothing when m is 0).
    void setRadius(const float* percentage) override;
    float radius() const override { return radius_; }
    void constrainCornerToAspectRatio(int code, float ratio) override {
        Graphic::constrainCornerToAspectRatio(code, ratio);
    }
    int moveCornerToConstrain(int code, kit::Point p, bool constrain) override;
    float naturalAspectRatio() const override { return 1; }
    float arrowAngle(int knob) const override { return elbowArrowAngle(knob, isDownhill(), up_); }
    void drawLine() override { drawElbow(bounds_, isDownhill(), up_); }
    bool hit(kit::Point p) const override { return hitInBounds(*this, p); }
    void encodeWithCoder(kit::Archiver& coder) const override;
    void initWithCoder(kit::Unarchiver& coder) override;

    bool up() const { return up_; }
    void setUp(bool flag) { up_ = flag; }

    // The elbow from the left end of the diagonal to the right end, both control points
    // on one corner of the bounds.
    static void drawElbow(const kit::Rect& b, bool downhill, bool up);
    // The directions of the elbow at its ends; 0 for other knobs.
    static float elbowArrowAngle(int knob, bool downhill, bool up);
    // Within the bounds of an active, unlocked, visible graphic.
    static bool hitInBounds(const Graphic& g, kit::Point p);

private:
    bool up_ = false;
    float radius_ = 0;
};

}  // namespace pellum
