// FillInspector: the fill pane ("Fill"): the step fill in bands, a fan or concentric ovals
// (with the highlight pad), drawn solid or as lines over an optional under colour, or a
// fill with a named pattern instead.
#pragma once

#include "panels/EffectInspector.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QTimer;

namespace pellum {

class FillOffsetView;
class LineWidthView;
class SliderDualActing;

// Keeps no copy of the fill: the widgets hold the shown values and the graphics hold the real
// ones. The widget pointers are null until makeLayout has run, and the widgets belong to their Qt
// parents, so the class does not delete them itself.
class FillInspector : public EffectInspector {
    KIT_CLASS(FillInspector)
public:
    FillInspector();
    ~FillInspector() override;
    std::string inspectorName() const override { return "Fill"; }
    // Must follow makeLayout, since it uses the widgets without testing them.
    void finalInit() override;
    void takeValuesFromVXG(Graphic* graphic) override;
    // The reverse of takeValuesFromVXG; both do nothing for a graphic that is not a MetaGraphic or
    // while the view is not loaded.
    void loadValuesIntoVXG(Graphic* graphic) override;
    void loadValueOf(kit::Object* control) override;
    // The shared action of the three wells.
    void loadValueOfControl(QObject* sender);
    EffectInspector* displayChangesAfterBlit() override;

    void changeFillOrPattern();
    // A known pattern name is one change; any other shows the "Pattern Name" alert.
    void changePatternName();
    // Return in the name field (movement 16) changes the pattern; Tab does nothing.
    void controlTextDidEndEditing(int movement);
    // Opens the pattern editor once the button's own event has ended.
    void editPattern();
    void reallyEditPattern();
    // This method and those down to changeTheOffset take no value: they read their own control,
    // which must already hold the new one when they are called.
    void setFillMethod();
    void setOnlyTopFilled();
    void setFillUnderLines();
    void chooseFillOrLines();
    void chooseVertHorzRad();
    void setNumSteps();
    void setTheLineWidth();
    void changeTheOffset();
    void flipColors();

    // True shows the pattern side and takes out the step fill together with the colours; false
    // does the reverse.
    void hideShowAll(bool pattern);
    void hideShowLineView(bool flag);
    void hideShowOffsetView(bool flag);
    // Virtual in the base class, unlike the other hideShow methods here, so it can be called
    // through an EffectInspector.
    void hideShowTopOnly(bool flag) override;
    void hideShowUnderColor(bool flag);

    // The accessors lend the pane's widgets without handing over ownership, and give null before
    // the layout exists.
    kit::ColorWell* endColorWell() const { return endColorWell_; }
    kit::ColorWell* startColorWell() const { return startColorWell_; }
    kit::ColorWell* underColorWell() const { return underColorWell_; }
    QButtonGroup* fillLineMatrix() const { return fillLineMatrix_; }
    LineWidthView* fillLineWidthView() const { return fillLineWidthView_; }
    QWidget* fillLineSuper() const { return fillLineSuper_; }
    QWidget* fillLineStuff() const { return fillLineStuff_; }
    QButtonGroup* vertHorzRadMatrix() const { return vertHorzRadMatrix_; }
    SliderDualActing* numStepsSlider() const { return numStepsSlider_; }
    FillOffsetView* fillOffsetView() const { return fillOffsetView_; }
    QWidget* fillOffsetSuper() const { return fillOffsetSuper_; }
    QCheckBox* onlyTopFilledSwitch() const { return onlyTopFilledSwitch_; }
    QCheckBox* fillUnderLinesSwitch() const { return fillUnderLinesSwitch_; }
    QButtonGroup* fillMethodMatrix() const { return fillMethodMatrix_; }
    QWidget* fillTopSuper() const { return fillTopSuper_; }
    QWidget* underColorSuper() const { return underColorSuper_; }
    QButtonGroup* fillOrPatternMatrix() const { return fillOrPatternMatrix_; }
    QWidget* colorSuper() const { return colorSuper_; }
    QWidget* colorSuperDuper() const { return colorSuperDuper_; }
    QWidget* allFillSuper() const { return allFillSuper_; }
    QWidget* patternSuper() const { return patternSuper_; }
    QLineEdit* patternNameField() const { return patternNameField_; }
    QPushButton* editPatternButton() const { return editPatternButton_; }
    QWidget* superDuper() const { return superDuper_; }
    QPushButton* swapButton() const { return swapButton_; }

protected:
    QWidget* makeLayout() override;

private:
    kit::ColorWell* endColorWell_ = nullptr;
    kit::ColorWell* startColorWell_ = nullptr;
    kit::ColorWell* underColorWell_ = nullptr;
    QButtonGroup* fillLineMatrix_ = nullptr;
    LineWidthView* fillLineWidthView_ = nullptr;
    // fillLineSuper_ is the container that stays in the layout; fillLineStuff_ is the content that
    // goes in and out of it. fillOffsetSuper_, fillTopSuper_ and underColorSuper_ are containers
    // of the same kind.
    QWidget* fillLineSuper_ = nullptr;
    QWidget* fillLineStuff_ = nullptr;
    QButtonGroup* vertHorzRadMatrix_ = nullptr;
    SliderDualActing* numStepsSlider_ = nullptr;
    FillOffsetView* fillOffsetView_ = nullptr;
    QWidget* fillOffsetSuper_ = nullptr;
    QCheckBox* onlyTopFilledSwitch_ = nullptr;
    QCheckBox* fillUnderLinesSwitch_ = nullptr;
    QButtonGroup* fillMethodMatrix_ = nullptr;
    QWidget* fillTopSuper_ = nullptr;
    QWidget* underColorSuper_ = nullptr;
    QButtonGroup* fillOrPatternMatrix_ = nullptr;
    QWidget* colorSuper_ = nullptr;
    // Contains colorSuper_ while a step fill is shown, and is left without it for a pattern.
    QWidget* colorSuperDuper_ = nullptr;
    QWidget* allFillSuper_ = nullptr;
    QWidget* patternSuper_ = nullptr;
    QLineEdit* patternNameField_ = nullptr;
    QPushButton* editPatternButton_ = nullptr;
    // Shared by allFillSuper_ and patternSuper_, of which hideShowAll keeps one in place at a
    // time.
    QWidget* superDuper_ = nullptr;
    QPushButton* swapButton_ = nullptr;
    // Null until the first editPattern(), then reused. The timer has no Qt parent, so this pointer
    // is its only owner.
    std::unique_ptr<QTimer> editTimer_;
};

}  // namespace pellum
