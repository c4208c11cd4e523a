// MCurve: the effect curve, one curved stroke between opposite corners of its bounds,
// bending one of two ways; closed, its chord shuts the region under the curve.
#pragma once

#include "paths/MLine.h"

namespace pellum {

class MCurve : public MLine {
    KIT_CLASS(MCurve)
public:
    MCurve();
    static void initialize();
    const kit::Class& plainGraphic() const override;
    std::string title() const override;

    bool isUp() const { return up_; }
    void setUp(bool flag) { up_ = flag; }
    // 0 to 3: bit 0 the diagonal falls, bit 1 the curve bends up.
    int startStrokeClockwise() const;
    // The radius as a percentage of the shorter side; nothing for a flat box.
    void setRadius(const float* percent) override;

    void constrainCornerToAspectRatio(int code, float ratio) override;
    int moveCornerToConstrain(int code, kit::Point p, bool constrain) override;
    float arrowAngle(int knob) const override;
    void drawLine() override;
    bool hit(kit::Point p) const override;
    void drawPathAndFill() override;
    void drawPathAndStroke() override;
    void drawPath() override;

    void encodeWithCoder(kit::Archiver& coder) const override;
    void initWithCoder(kit::Unarchiver& coder) override;

protected:
    void drawReduced() override;

    bool up_ = false;
};

}  // namespace pellum
