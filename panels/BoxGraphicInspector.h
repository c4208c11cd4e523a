// BoxGraphicInspector: the pane of decorative boxes ("BoxGraphic"): standard or own
// colours, the box type, the background and border colours with their grey shortcuts.
#pragma once

#include "panels/InspectorGV.h"

class QButtonGroup;
class QCheckBox;
class QSlider;

namespace kit {
class ColorWell;
}

namespace pellum {

class BoxGraphicInspector : public InspectorGV {
    KIT_CLASS(BoxGraphicInspector)
public:
    void loadInspectorIn(const GraphicList& slist, GraphicView* view) override;
    void takeValuesFromVXG(Graphic* graphic) override;
    Inspector* initializeGraphic(Graphic* graphic) override;

    void changeBgColor();
    void changeBorderCol();
    // level 0 to 1; while a slider is dragged only the well follows.
    void changeBgGray(float level, bool dragging);
    void changeBorderGray(float level, bool dragging);
    void changeBgGrayWithMatrix();
    void changeBorderGrayWithMatrix();
    void changeBoxType();
    void changeUseCustom();

    QCheckBox* styleIsCustomSwitch() const { return styleIsCustomSwitch_; }
    kit::ColorWell* bgColorWell() const { return bgColorWell_; }
    QButtonGroup* bgGrayMatrix() const { return bgGrayMatrix_; }
    kit::ColorWell* borderColorWell() const { return borderColorWell_; }
    QButtonGroup* borderGrayMatrix() const { return borderGrayMatrix_; }
    QButtonGroup* boxTypeMatrix() const { return boxTypeMatrix_; }
    QSlider* bgGraySlider() const { return bgGraySlider_; }

protected:
    QWidget* makeLayout() override;

private:
    kit::Ref<kit::Color> oldBgColor_, oldBorderColor_;
    int oldBoxType_ = 0, oldBoxStyle_ = 0;
    QCheckBox* styleIsCustomSwitch_ = nullptr;
    kit::ColorWell* bgColorWell_ = nullptr;
    QButtonGroup* bgGrayMatrix_ = nullptr;
    kit::ColorWell* borderColorWell_ = nullptr;
    QButtonGroup* borderGrayMatrix_ = nullptr;
    QButtonGroup* boxTypeMatrix_ = nullptr;
    QSlider* bgGraySlider_ = nullptr;
    QSlider* borderGraySlider_ = nullptr;
};

// The colour of a grey cell (tag x 1/3, opaque).
kit::Ref<kit::Color> grayCellColor(int tag);

}  // namespace pellum
