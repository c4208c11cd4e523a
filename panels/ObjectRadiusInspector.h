// ObjectRadiusInspector: the corner radius pane of the rounded box ("ObjectRadius"): the
// radius in points or in percent of half the box's shorter side. The switch between the
// two keeps no undo record of its own; the radius it then applies is recorded.
#pragma once

#include "panels/EffectInspector.h"

class QButtonGroup;

namespace pellum {

class SliderDualActing;

class ObjectRadiusInspector : public EffectInspector {
    KIT_CLASS(ObjectRadiusInspector)
public:
    void finalInit() override;
    void takeValuesFromVXG(Graphic* graphic) override;
    void loadValuesIntoVXG(Graphic* graphic) override;
    Inspector* initializeGraphic(Graphic* graphic) override;
    EffectInspector* displayChangesAfterBlit() override;

    void setRadius();
    void setRadiusRelative();
    bool isRelative() const;

    SliderDualActing* radiusSlider() const { return radiusSlider_; }
    QButtonGroup* absoluteRelativeMatrix() const { return absoluteRelativeMatrix_; }

protected:
    QWidget* makeLayout() override;

private:
    SliderDualActing* radiusSlider_ = nullptr;
    QButtonGroup* absoluteRelativeMatrix_ = nullptr;
};

}  // namespace pellum
