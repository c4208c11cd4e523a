// ScaleRotInspector: the scale and rotation pane ("ScaleRot", "Scale & Rotation"): the
// position and size fields, rotation and x/y scale sliders, a common scale typed in
// percent, scale steps, the natural aspect ratio and a reset to 100 %.
#pragma once

#include "panels/SizeLocInspector.h"

namespace pellum {

class SliderDualActing;

class ScaleRotInspector : public SizeLocInspector {
    KIT_CLASS(ScaleRotInspector)
public:
    std::string inspectorName() const override { return "Scale & Rotation"; }
    void finalInit() override;
    void resetDefaults() override;
    void takeValuesFromVXG(Graphic* graphic) override;
    void loadInspectorIn(const GraphicList& slist, GraphicView* view) override;
    void loadViewSlist(GraphicView* view, const GraphicList& slist) override {
        loadInspectorIn(slist, view);
    }
    void loadValuesIntoVXG(Graphic* graphic) override;
    // Seeds only a text-effects graphic, with the rotation shown.
    Inspector* initializeGraphic(Graphic* graphic) override;

    // The slider actions: each step of a drag (last = NO) and the up action (last = YES).
    void adjustRotation(bool last = true);
    void setXScale(bool last = true);
    void setYScale(bool last = true);
    void scaleBothTo();
    void changeAspectRatio();
    void scaleByFactor(float factor);
    void scaleUp() { scaleByFactor(1.05f); }
    void scaleDown() { scaleByFactor(0.95f); }
    void resetTo100percent();

    SliderDualActing* rotSlider() const { return rotSlider_; }
    SliderDualActing* xScaleSlider() const { return xScaleSlider_; }
    SliderDualActing* yScaleSlider() const { return yScaleSlider_; }
    QLineEdit* scaleField() const { return scaleField_; }

protected:
    QWidget* makeLayout() override;

private:
    void reloadBounds();
    void reloadPane();
    void scaleEdit(const char* title, const std::function<void(Graphic&)>& op);

    SliderDualActing* rotSlider_ = nullptr;
    SliderDualActing* xScaleSlider_ = nullptr;
    SliderDualActing* yScaleSlider_ = nullptr;
    QLineEdit* scaleField_ = nullptr;
    kit::Ref<Change> rotationDrag_, xDrag_, yDrag_;
    float lastScale_ = 100;
};

// A slider with its field and step buttons in one row.
SliderDualActing* makeSliderRow(QBoxLayout* into, const char* title, const QString& unit);

}  // namespace pellum
