// PaintBrush: the free-hand stroke whose width steps from point to point, painted as a
// chain of round-capped segments each as wide as its end point. Kept as drawn, or
// replaced by a filled free-hand line holding its outline.
#pragma once

#include <vector>

#include "paths/MScribble.h"

namespace pellum {

class PaintBrush : public MScribble {
    KIT_CLASS(PaintBrush)
public:
    PaintBrush();
    static void initialize();
    PaintBrush* init() override;
    const kit::Class& plainGraphic() const override { return classObject(); }
    std::string title() const override;

    // The width generator shared by all brushes.
    static void resetPressure();
    static float pressureForEvent();

    const std::vector<float>& weights() const { return weights_; }
    void setWeights(const std::vector<float>& w);
    float margin() const { return float(effect_); }

    bool createIn(const kit::Event& event, GraphicCanvas* view) override;
    int moveCornerToConstrain(int code, kit::Point p, bool constrain) override;
    kit::Ref<Graphic> smoothAndReplace() override;
    // Fills s with the stroke's outline; false (s untouched) for a stroke too short for one.
    bool transformIntoScribble(MScribble& s) const;
    void drawPath() override;
    void drawPathAndStroke() override { drawPath(); }
    void drawWhileCreating(GraphicCanvas* view) override;
    kit::Rect extendedBounds() const override;
    void changeXscaleAndYscale(float sx, float sy) override;
    void scaleWeights(float f);
    void addPoint() override;
    void deletePoint() override;
    void afterSetLengthG1G2Length1(MPoly* g1, MPoly* g2, int length1) const override;
    int whatWillBeColoredAt(kit::Point p) const override { (void)p; return 3; }
    void acceptColorAtPoint(const kit::Color* c, kit::Point p) override { (void)p; changeOutColor(c); }

    void encodeWithCoder(kit::Archiver& coder) const override;
    void initWithCoder(kit::Unarchiver& coder) override;

private:
    std::vector<float> weights_;
};

}  // namespace pellum
