// ArcInspector: the arc's own pane ("Arc", "Arc Inspector"): radius, start and end angle
// sliders, the clockwise switch and the open or closed cells. Edits are recorded only
// when the selection is all arcs; the radius of one selected arc goes into an arc record.
#pragma once

#include "panels/InspectorGV.h"

class QButtonGroup;
class QCheckBox;

namespace pellum {

class SliderDualActing;

class ArcInspector : public InspectorGV {
    KIT_CLASS(ArcInspector)
public:
    std::string inspectorName() const override { return "Arc Inspector"; }
    bool canInspect(Graphic* graphic) override;
    void finalInit() override;
    void takeValuesFromVXG(Graphic* graphic) override;

    void changeTheRadius();
    void changeTheStartAngle();
    void changeTheEndAngle();
    void changeIsArcn();
    void alterClosePath();

    SliderDualActing* radiusSlider() const { return radiusSlider_; }
    SliderDualActing* startAngleSlider() const { return startAngleSlider_; }
    SliderDualActing* endAngleSlider() const { return endAngleSlider_; }
    QCheckBox* isArcnSwitch() const { return isArcnSwitch_; }
    QButtonGroup* closePathMatrix() const { return closePathMatrix_; }

protected:
    QWidget* makeLayout() override;

private:
    SliderDualActing* radiusSlider_ = nullptr;
    SliderDualActing* startAngleSlider_ = nullptr;
    SliderDualActing* endAngleSlider_ = nullptr;
    QCheckBox* isArcnSwitch_ = nullptr;
    QButtonGroup* closePathMatrix_ = nullptr;
};

// Whether every graphic of the list is an arc (YES for none).
bool allArcs(const GraphicList& list);

}  // namespace pellum
