// MPolyBez: the Bezier path whose segments are each a straight line or a cubic curve, by
// the operator of the point they end at. Its tool makes a corner by a click and a curve
// point by a drag; it also comes from the tracer, from joining two paths and from the
// outlines of glyphs.
#pragma once

#include <vector>

#include "paths/MBezier.h"

namespace pellum {

class PointOp;

class MPolyBez : public MBezier {
    KIT_CLASS(MPolyBez)
public:
    MPolyBez();
    static void initialize();
    MPolyBez* init() override;
    const kit::Class& plainGraphic() const override;
    std::string title() const override;

    bool curveClose() const { return curveClose_; }
    void changeClosePath(bool flag) override;
    void drawPath() override;
    void drawHandles() override;
    void collapse() override;
    void loosen() override;
    void tighten() override;
    float arrowAngle(int end) const override;
    void becomeLike(const Graphic* other) override;
    void adjustFirstPointsHandles(int code) override { (void)code; }
    void setFirstCpOf(int code);
    bool mixedCreation() const override { return true; }

    // Adopts the arrays (six floats and one operator per point) as a closed path.
    MPolyBez* initWithPointsOpsLengthOrigin(std::vector<float> points, std::vector<std::uint8_t> ops, int length,
                                            float x, float y);
    // The tracer's operations; null for an empty list.
    MPolyBez* initPointsList(const std::vector<kit::Ref<PointOp>>& list);
    // g1 followed by g2, joined from g1's last point to g2's first.
    MPolyBez* initFromFirstSecond(const MPoly* g1, const MPoly* g2);

    void encodeWithCoder(kit::Archiver& coder) const override;
    void initWithCoder(kit::Unarchiver& coder) override;

protected:
    bool isCurvePoint(int i) const override;

private:
    bool curveClose_ = false;
};

}  // namespace pellum
