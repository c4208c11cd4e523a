// TextGraphicInspector: the paragraph pane ("TextGraphic", "Paragraph Text"): text
// colour with grey shortcuts, alignment and anti-aliasing.
// DateTextInspector: the date pane ("DateText"): format, daily update and alignment,
// applied without an undo record (the document is marked edited).
#pragma once

#include "panels/InspectorGV.h"

class QButtonGroup;
class QCheckBox;

namespace kit {
class ColorWell;
}

namespace pellum {

class DateTextAttributes;

// Aligns the text of the selection in one "Text Alignment" change and shows the
// selected graphic again.
void changeTextAlignmentOf(InspectorGV* pane, int tag);

class TextGraphicInspector : public InspectorGV {
    KIT_CLASS(TextGraphicInspector)
public:
    std::string inspectorName() const override { return "Paragraph Text"; }
    void loadInspectorIn(const GraphicList& slist, GraphicView* view) override;
    void takeValuesFromVXG(Graphic* graphic) override;
    void loadValuesIntoVXG(Graphic* graphic) override;
    void changeTheTextColor();
    void changeTextGray();
    void changeAlignment();

    QButtonGroup* alignmentMatrix() const { return alignmentMatrix_; }
    QButtonGroup* textGrayMatrix() const { return textGrayMatrix_; }
    kit::ColorWell* colorWell() const { return colorWell_; }
    QCheckBox* overSampleSwitch() const { return overSampleSwitch_; }

protected:
    QWidget* makeLayout() override;

private:
    QButtonGroup* alignmentMatrix_ = nullptr;
    QButtonGroup* textGrayMatrix_ = nullptr;
    kit::ColorWell* colorWell_ = nullptr;
    QCheckBox* overSampleSwitch_ = nullptr;
};

class DateTextInspector : public InspectorGV {
    KIT_CLASS(DateTextInspector)
public:
    void takeValuesFromVXG(Graphic* graphic) override;
    void loadValuesIntoVXG(Graphic* graphic) override;
    void setMatrixes(int code);
    void setIsUpdating();
    void changeFormat();
    void changeIsFormatted();
    void changeAlignment();

    QCheckBox* updatingFixedSwitch() const { return updatingFixedSwitch_; }
    QButtonGroup* formatMatrix() const { return formatMatrix_; }
    QCheckBox* isFormattedSwitch() const { return isFormattedSwitch_; }
    QButtonGroup* alignMatrix() const { return alignMatrix_; }

protected:
    QWidget* makeLayout() override;

private:
    // Applies to every selected date text, unrecorded; the document is marked edited.
    void performOnDates(const std::function<void(DateTextAttributes&)>& op);

    int oldFormatTag_ = 1;
    QCheckBox* updatingFixedSwitch_ = nullptr;
    QButtonGroup* formatMatrix_ = nullptr;
    QCheckBox* isFormattedSwitch_ = nullptr;
    QButtonGroup* alignMatrix_ = nullptr;
};

}  // namespace pellum
