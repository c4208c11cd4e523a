// StarInspector: the star tool's own pane ("Star", "Star Inspector"): the number of
// points, which vertex each vertex joins (polygon, every diagonal, or the vertex slider's
// k-th next) and the perimeter switch. Every control does nothing unless the selection is
// all stars.
#pragma once

#include "panels/InspectorGV.h"

class QButtonGroup;
class QCheckBox;

namespace pellum {

class SliderDualActing;

class StarInspector : public InspectorGV {
    KIT_CLASS(StarInspector)
public:
    std::string inspectorName() const override { return "Star Inspector"; }
    bool canInspect(Graphic* graphic) override;
    void finalInit() override;
    void takeValuesFromVXG(Graphic* graphic) override;
    void loadValuesIntoVXG(Graphic* graphic) override;

    void changeNumSides();
    void changeWhichVertex();
    void changeRadioVertex();
    void changeDrawPerimeter();
    // The vertex slider's range and what is enabled for n points.
    void resetMaxValue(int n);

    SliderDualActing* numSidesSlider() const { return numSidesSlider_; }
    SliderDualActing* vertexSlider() const { return vertexSlider_; }
    QButtonGroup* connectVertexRadio() const { return connectVertexRadio_; }
    QCheckBox* perimeterSwitch() const { return perimeterSwitch_; }

protected:
    QWidget* makeLayout() override;

private:
    // The connection the radio stands for: its tag, or the slider's value for tag 2.
    int radioConnection() const;

    SliderDualActing* numSidesSlider_ = nullptr;
    SliderDualActing* vertexSlider_ = nullptr;
    QButtonGroup* connectVertexRadio_ = nullptr;
    QCheckBox* perimeterSwitch_ = nullptr;
};

// Whether every graphic of the list is a star (YES for none).
bool allStars(const GraphicList& list);

}  // namespace pellum
