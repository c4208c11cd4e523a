// MultipleInspector: the multiple copies pane ("Multiple"): the number of copies, the
// offset from copy to copy (two fields or the offset pad), the copies' colours and step
// method, and their reduction (applied without an undo record).
#pragma once

#include "panels/EffectInspector.h"

class QButtonGroup;
class QLineEdit;
class QPushButton;

class QBoxLayout;

namespace pellum {

class MultipleView;
class SliderDualActing;

class MultipleInspector : public EffectInspector {
    KIT_CLASS(MultipleInspector)
public:
    std::string inspectorName() const override { return "Multiple"; }
    void finalInit() override;
    void takeValuesFromVXG(Graphic* graphic) override;
    void loadValuesIntoVXG(Graphic* graphic) override;
    void loadValueOf(kit::Object* control) override;
    // The shared action of the wells, the step-method matrix and the reduction field.
    void loadValueOfControl(QObject* sender);
    EffectInspector* displayChangesAfterBlit() override;

    void setNumberAndDisplay();
    // The fields show the offset; nothing is recorded (the pad sends it while dragged).
    void updateOffsets(float x, float y);
    // The offset recorded as one change, the pad following.
    void changeBoth(float x, float y);
    // The pad's release: the fields follow, then the change.
    void changeOffsets(float x, float y);
    // Both fields' values, whichever was edited; a value a document could not read back
    // is refused and the old one shown again.
    void setXOffset();
    void setYOffset() { setXOffset(); }
    bool offset(float* x, float* y) const;
    void setOffset(const kit::Point* p);
    void flipColors();

    MultipleView* multipleView() const { return multipleView_; }
    kit::ColorWell* startColorWell() const { return startColorWell_; }
    kit::ColorWell* endColorWell() const { return endColorWell_; }
    SliderDualActing* numberSlider() const { return numberSlider_; }
    QLineEdit* xOffsetText() const { return xOffsetText_; }
    QLineEdit* yOffsetText() const { return yOffsetText_; }
    QButtonGroup* stepMethodMatrix() const { return stepMethodMatrix_; }
    QLineEdit* reductionField() const { return reductionField_; }
    QPushButton* swapButton() const { return swapButton_; }

protected:
    QWidget* makeLayout() override;

private:
    MultipleView* multipleView_ = nullptr;
    kit::ColorWell* startColorWell_ = nullptr;
    kit::ColorWell* endColorWell_ = nullptr;
    SliderDualActing* numberSlider_ = nullptr;
    QLineEdit* xOffsetText_ = nullptr;
    QLineEdit* yOffsetText_ = nullptr;
    QButtonGroup* stepMethodMatrix_ = nullptr;
    QLineEdit* reductionField_ = nullptr;
    QPushButton* swapButton_ = nullptr;
    kit::Point shown_{2, 2};
    float reduction_ = 0;
};

// The four step-method cells, tags 0 to 3.
QButtonGroup* makeStepMethodMatrix(QWidget* owner, QBoxLayout* into);
// The button that swaps two colours.
QPushButton* makeSwapButton(QBoxLayout* into);

}  // namespace pellum
