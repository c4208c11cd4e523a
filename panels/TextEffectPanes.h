// The panes of the text-effects graphic: Super Text (its text, font size, text path and
// colours), Rose (the petals of effect 1) and Radius (the circle of effects 2 to 4).
#pragma once

#include <functional>

#include "panels/InspectorGV.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;

namespace kit {
class ColorWell;
}

namespace pellum {

class VXGraphic;

class FontKernInspector : public InspectorGV {
    KIT_CLASS(FontKernInspector)
public:
    std::string inspectorName() const override { return "Super Text"; }
    bool canInspect(Graphic* graphic) override;
    void loadInspectorIn(const GraphicList& slist, GraphicView* view) override;
    void takeValuesFromVXG(Graphic* graphic) override;
    Inspector* initializeGraphic(Graphic* graphic) override;
    void loadValuesIntoVXG(Graphic* graphic) override;
    void updateFontSize(float size) override;
    int modeTag() const override;
    void selectModeTag(int tag) override;
    std::string text() const override;
    void setText(const std::string& s) override;

    // The end of typing: with one graphic selected (and not Enter) its text changes as one
    // "Text Change"; otherwise a new graphic of the text is made.
    void theTextDidEnd(bool enter);
    void setTextPath();
    void getNewFontSize();
    void changeTextColor();
    void changeBgColor();
    void changeUseBgColor();

    // Kerning: the range comes from the text's selection (a caret: that index; all of it:
    // every character but the first). None of these is recorded for undo.
    void updateRange();
    void echoKern();
    void kern();
    void kernIn() { kernBy(-1); }
    void kernOut() { kernBy(1); }
    void resetKernArray(InspectorController* c) override;
    // Recorded as "Use Kern".
    void setUseKern();
    int kernStart() const { return kStart_; }
    int kernEnd() const { return kEnd_; }

    QLineEdit* theText() const { return theText_; }
    QLineEdit* kernField() const { return kernField_; }
    QCheckBox* useKernSwitch() const { return useKernSwitch_; }
    QLineEdit* fontSizeField() const { return fontSizeField_; }
    QButtonGroup* modeMatrix() const { return modeMatrix_; }

protected:
    QWidget* makeLayout() override;

private:
    QLineEdit* theText_ = nullptr;
    QLineEdit* fontSizeField_ = nullptr;
    QButtonGroup* modeMatrix_ = nullptr;
    kit::ColorWell* textColorWell_ = nullptr;
    kit::ColorWell* bgColorWell_ = nullptr;
    QCheckBox* useBgColorSwitch_ = nullptr;
    QCheckBox* overSampleSwitch_ = nullptr;
    QLineEdit* kernField_ = nullptr;
    QCheckBox* useKernSwitch_ = nullptr;
    void kernBy(float amount);
    void performOnTexts(const std::function<void(VXGraphic&)>& op);
    int kStart_ = -1, kEnd_ = -1;
    float kAmount_ = 0;
    int pendingTag_ = 0;
    std::string pendingText_;
};

class RoseInspector : public InspectorGV {
    KIT_CLASS(RoseInspector)
public:
    bool canInspect(Graphic* graphic) override;
    void loadInspectorIn(const GraphicList& slist, GraphicView* view) override;
    void takeValuesFromVXG(Graphic* graphic) override;
    void loadValuesIntoVXG(Graphic* graphic) override;
    // From 1 petal up; an angle between -360 and 360. Other values are refused.
    void changeNumber();
    void changeAngle();
    void changeColors();

    QLineEdit* numberField() const { return numberField_; }
    QLineEdit* angleField() const { return angleField_; }

protected:
    QWidget* makeLayout() override;

private:
    QLineEdit* numberField_ = nullptr;
    QLineEdit* angleField_ = nullptr;
    kit::ColorWell* startGray_ = nullptr;
    kit::ColorWell* endGray_ = nullptr;
    int number_ = 5;
    float angle_ = 360;
};

class RadiusInspector : public InspectorGV {
    KIT_CLASS(RadiusInspector)
public:
    bool canInspect(Graphic* graphic) override;
    void loadInspectorIn(const GraphicList& slist, GraphicView* view) override;
    void takeValuesFromVXG(Graphic* graphic) override;
    void loadValuesIntoVXG(Graphic* graphic) override;
    // Any positive radius.
    void setRadius();
    void setUseDefaultRadius();
    void setAutoCenter();

    QLineEdit* radiusField() const { return radiusField_; }
    QCheckBox* useDefaultRadiusSwitch() const { return useDefaultRadiusSwitch_; }
    QCheckBox* autoCenterSwitch() const { return autoCenterSwitch_; }

protected:
    QWidget* makeLayout() override;

private:
    QLineEdit* radiusField_ = nullptr;
    QCheckBox* useDefaultRadiusSwitch_ = nullptr;
    QCheckBox* autoCenterSwitch_ = nullptr;
    float radius_ = 100;
};

}  // namespace pellum
