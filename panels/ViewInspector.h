// ViewInspector: the page and grid pane ("View", "Page & Grid"): the page title and
// colour, the grid (shown, snapping, spacing, colour) and the opacity of the page's
// background image, each edit one undoable change of the canvas.
#pragma once

#include "panels/InspectorGV.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QSlider;

namespace kit {
class ColorWell;
}

namespace pellum {

class ViewInspector : public InspectorGV {
    KIT_CLASS(ViewInspector)
public:
    std::string inspectorName() const override { return "Page & Grid"; }
    void finalInit() override;
    void loadValuesIntoVXG(Graphic* graphic) override { (void)graphic; }
    void loadInspectorIn(const GraphicList& slist, GraphicView* view) override;

    void changePageTitle();
    void changeSnapTo();
    void changeGridVisibleTo();
    void changeGridSpacing();
    void setGridTo(int points);
    void changeGridColor();
    // dragging: the slider is being dragged (only the well follows).
    void changeGridGray(bool dragging);
    void changeBgColor();
    void changeBgGray();
    void changeBgGrayWithMatrix();
    void setBgGraySliderValue();
    // The background image's opacity from the slider, one undoable change.
    void changeDissolve();
    void increaseGrid() { findNextGridSizeGoing(true); }
    void loadTemplateImage();
    void decreaseGrid() { findNextGridSizeGoing(false); }
    void findNextGridSizeGoing(bool up);
    // The next spacing in points from a spacing in points.
    static int nextGridSize(int spacing, bool up);

    QCheckBox* gridSnapSwitch() const { return gridSnapSwitch_; }
    QCheckBox* gridVisibleSwitch() const { return gridVisibleSwitch_; }
    QLineEdit* gridSizeField() const { return gridSizeField_; }
    QButtonGroup* bgGrayMatrix() const { return bgGrayMatrix_; }
    QSlider* bgGraySlider() const { return bgGraySlider_; }
    kit::ColorWell* bgColorWell() const { return bgColorWell_; }
    QLineEdit* pageTitleField() const { return pageTitleField_; }
    QSlider* gridGraySlider() const { return gridGraySlider_; }
    kit::ColorWell* gridColorWell() const { return gridColorWell_; }
    QSlider* dissolveSlider() const { return dissolveSlider_; }
    QPushButton* increaseButton() const { return increase_; }
    QPushButton* loadBackgroundButton() const { return loadBackground_; }
    QPushButton* decreaseButton() const { return decrease_; }

protected:
    QWidget* makeLayout() override;

private:
    QCheckBox* gridSnapSwitch_ = nullptr;
    QCheckBox* gridVisibleSwitch_ = nullptr;
    QLineEdit* gridSizeField_ = nullptr;
    QButtonGroup* bgGrayMatrix_ = nullptr;
    QSlider* bgGraySlider_ = nullptr;
    kit::ColorWell* bgColorWell_ = nullptr;
    QLineEdit* pageTitleField_ = nullptr;
    QSlider* gridGraySlider_ = nullptr;
    kit::ColorWell* gridColorWell_ = nullptr;
    QSlider* dissolveSlider_ = nullptr;
    QPushButton* increase_ = nullptr;
    QPushButton* loadBackground_ = nullptr;
    QPushButton* decrease_ = nullptr;
};

// A grey level slider, 0 to 1 in thousandths.
float sliderLevel(const QSlider* s);
void setSliderLevel(QSlider* s, float level);

}  // namespace pellum
