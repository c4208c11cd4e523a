// ShadowInspector: the shadow pane ("Shadow"): the shadow's matrix terms on the pad or in
// two fields, its colour (applied without an undo record), vertical offset and switches.
#pragma once

#include "panels/ShearInspector.h"

class QCheckBox;

namespace pellum {

class ShadowView;
class SliderDualActing;

class ShadowInspector : public ShearInspector {
    KIT_CLASS(ShadowInspector)
public:
    std::string inspectorName() const override { return "Shadow"; }
    void finalInit() override;
    void takeValuesFromVXG(Graphic* graphic) override;
    void loadValuesIntoVXG(Graphic* graphic) override;
    void loadValueOf(kit::Object* control) override;
    void loadValueOfWell(kit::ColorWell* sender);
    EffectInspector* displayChangesAfterBlit() override;
    // The pad and the selection back to (1, -1), recorded.
    void resetDefaults() override;

    void setOffset();
    void setUseOffset();
    void setTopCopy();

    ShadowView* shadowView() const { return shadowView_; }
    kit::ColorWell* colorWell() const { return colorWell_; }
    SliderDualActing* offsetSlider() const { return offsetSlider_; }
    QCheckBox* useOffsetSwitch() const { return useOffsetSwitch_; }
    QCheckBox* topCopySwitch() const { return topCopySwitch_; }

protected:
    QWidget* makeLayout() override;
    void padShows(float x, float y) override;
    SelectorFunctions pair() const override;
    const char* pairTitle() const override { return "Shadow"; }
    void setPair(MetaGraphic& g, const kit::Point* p) const override;

private:
    ShadowView* shadowView_ = nullptr;
    kit::ColorWell* colorWell_ = nullptr;
    SliderDualActing* offsetSlider_ = nullptr;
    QCheckBox* useOffsetSwitch_ = nullptr;
    QCheckBox* topCopySwitch_ = nullptr;
};

}  // namespace pellum
