// OutlineInspector: the outline pane ("Outline"): the outline's width and colour, the neon
// strokes stepping from them down to the neon width and colour, the plain fill of a
// graphic without a step fill, and whether only the front copy is outlined.
#pragma once

#include "panels/EffectInspector.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QPushButton;

namespace pellum {

class LineWidthView;
class SliderDualActing;

class OutlineInspector : public EffectInspector {
    KIT_CLASS(OutlineInspector)
public:
    std::string inspectorName() const override { return "Outline"; }
    void finalInit() override;
    void takeValuesFromVXG(Graphic* graphic) override;
    void loadValuesIntoVXG(Graphic* graphic) override;
    void loadValueOf(kit::Object* control) override;
    // The shared action of the two wells, the step-method matrix and the neon count.
    void loadValueOfControl(QObject* sender);
    EffectInspector* displayChangesAfterBlit() override;

    void setTheLineWidth();
    void setTheStartLineWidth();
    void setUseNeon();
    void setFillTopIfNeeded();
    void alterFillColor();
    void strokeTop();
    void flipColors();

    void hideShowNeonAcc(bool flag);
    void hideShowFillTop(bool flag) override;
    void hideShowPlainColorWell(bool flag);
    void hideShowTopOnly(bool flag) override;

    LineWidthView* lineWidthView() const { return lineWidthView_; }
    LineWidthView* startLineWidthView() const { return startLineWidthView_; }
    kit::ColorWell* startColorWell() const { return startColorWell_; }
    kit::ColorWell* endColorWell() const { return endColorWell_; }
    QWidget* neonSuper() const { return neonSuper_; }
    QWidget* neonAcc() const { return neonAcc_; }
    QCheckBox* neonSwitch() const { return neonSwitch_; }
    QGroupBox* neonLineBox() const { return neonLineBox_; }
    QCheckBox* onlyTopOutlinedSwitch() const { return onlyTopOutlinedSwitch_; }
    QCheckBox* fillTopIfNeededSwitch() const { return fillTopIfNeededSwitch_; }
    QButtonGroup* stepMethodMatrix() const { return stepMethodMatrix_; }
    SliderDualActing* neonNumberSlider() const { return neonNumberSlider_; }
    kit::ColorWell* plainColorWell() const { return plainColorWell_; }
    QWidget* onlyTopSuper() const { return onlyTopSuper_; }
    QWidget* fillTopSuper() const { return fillTopSuper_; }
    QPushButton* swapButton() const { return swapButton_; }

protected:
    QWidget* makeLayout() override;

private:
    LineWidthView* lineWidthView_ = nullptr;
    LineWidthView* startLineWidthView_ = nullptr;
    kit::ColorWell* startColorWell_ = nullptr;
    kit::ColorWell* endColorWell_ = nullptr;
    QWidget* neonSuper_ = nullptr;
    QWidget* neonAcc_ = nullptr;
    QCheckBox* neonSwitch_ = nullptr;
    QGroupBox* neonLineBox_ = nullptr;
    QCheckBox* onlyTopOutlinedSwitch_ = nullptr;
    QCheckBox* fillTopIfNeededSwitch_ = nullptr;
    QButtonGroup* stepMethodMatrix_ = nullptr;
    SliderDualActing* neonNumberSlider_ = nullptr;
    kit::ColorWell* plainColorWell_ = nullptr;
    QWidget* onlyTopSuper_ = nullptr;
    QWidget* fillTopSuper_ = nullptr;
    QPushButton* swapButton_ = nullptr;
};

}  // namespace pellum
