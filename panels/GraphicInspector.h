// GraphicInspector: the line and fill pane ("Graphic"): colour, fill kind, cap, arrow,
// join, closed path, miter limit, flatness, dash, name and anti-aliasing. Every edit is
// one undoable change over the selection; a new graphic takes the settings shown.
#pragma once

#include <optional>
#include <string>

#include "panels/InspectorGV.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;

namespace kit {
class ColorWell;
}

namespace pellum {

class GraphicInspector : public InspectorGV {
    KIT_CLASS(GraphicInspector)
public:
    void finalInit() override;
    void takeValuesFromVXG(Graphic* graphic) override;
    void loadInspectorIn(const GraphicList& slist, GraphicView* view) override;
    void loadValuesIntoVXG(Graphic* graphic) override;

    void alterFillColor();
    void alterFill();
    void alterLineCap();
    void alterLineArrow();
    void alterLineJoin();
    void alterClosePath();
    void alterMiterLimit();
    void alterFlat();
    void alterDash();
    void changeTheNote();

    // The limits of the two float fields when edited; a value that is no finite number
    // or lies past the largest extent answers nothing (refused).
    static std::optional<float> miterFromField(float v);
    static std::optional<float> flatFromField(float v);

    kit::ColorWell* fillColorWell() const { return fillColorWell_; }
    QButtonGroup* filledButton() const { return filledButton_; }
    QButtonGroup* lineCapButton() const { return lineCapButton_; }
    QButtonGroup* lineArrowButton() const { return lineArrowButton_; }
    QButtonGroup* lineJoinButton() const { return lineJoinButton_; }
    QButtonGroup* closePathButton() const { return closePathButton_; }
    QButtonGroup* dashMatrix() const { return dashMatrix_; }
    QLineEdit* miterField() const { return miterField_; }
    QLineEdit* flatField() const { return flatField_; }
    QLineEdit* noteField() const { return noteField_; }
    QCheckBox* overSampleSwitch() const { return overSampleSwitch_; }

protected:
    QWidget* makeLayout() override;

private:
    kit::Ref<kit::Color> oldColor_;
    int oldFill_ = 0, oldLineCap_ = 0, oldLineJoin_ = 0, oldArrow_ = 0, oldClosepath_ = 0,
        oldDash_ = 0;
    float oldMiter_ = 10, oldFlat_ = 1;

    kit::ColorWell* fillColorWell_ = nullptr;
    QButtonGroup* filledButton_ = nullptr;
    QButtonGroup* lineCapButton_ = nullptr;
    QButtonGroup* lineArrowButton_ = nullptr;
    QButtonGroup* lineJoinButton_ = nullptr;
    QLineEdit* flatField_ = nullptr;
    QLineEdit* miterField_ = nullptr;
    QButtonGroup* closePathButton_ = nullptr;
    QButtonGroup* dashMatrix_ = nullptr;
    QLineEdit* noteField_ = nullptr;
    QCheckBox* overSampleSwitch_ = nullptr;
};

}  // namespace pellum
