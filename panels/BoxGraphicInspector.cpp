/*
 * Edits a box's type, its switch for own colours, and its background and border colours. For each
 * colour the well holds the value: the grey cells and the grey slider write a grey into it and
 * then run the well's handler, which records the edit for the selection. Loading goes the other
 * way, from the graphic to the well and from the well to slider and cells. initializeGraphic
 * instead gives the pane's current settings to a graphic, without recording.
 */
#include "panels/BoxGraphicInspector.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include "panels/PaneWidgets.h"
#include "panels/ViewInspector.h"
#include "platform/appkit/ColorWell.h"

namespace pellum {

KIT_DEFINE_CLASS(BoxGraphicInspector, InspectorGV, 0)

kit::Ref<kit::Color> grayCellColor(int tag) {
    // Tags 0 to 3 run evenly from black to white: 0, 0.333, 0.667 and 1.
    return kit::Color::colorWithCalibratedWhite(static_cast<float>(tag) / 3.0f, 1);
}

namespace {

// A colour well with its grey cells and grey slider.
void colorRow(QWidget* owner, QBoxLayout* into, const char* title, kit::ColorWell** well,
              QButtonGroup** matrix, QSlider** slider) {
    // The new widgets are handed back through the pointer arguments, so one routine can fill the
    // members of both colour rows.
    QBoxLayout* inner = nullptr;
    makeGroup(into, title, &inner);
    auto* row = new QHBoxLayout;
    inner->addLayout(row);
    *well = new kit::ColorWell;
    (*well)->setAccessibleName(paneText(title));
    row->addWidget(*well);
    *matrix = makeGrayMatrix(owner, row);
    *slider = new QSlider(Qt::Horizontal);
    (*slider)->setRange(0, 1000);
    (*slider)->setAccessibleName(paneText(title));
    inner->addWidget(*slider);
}

}  // namespace

QWidget* BoxGraphicInspector::makeLayout() {
    auto* view = new QWidget;
    view->setObjectName("BoxGraphicInspector");
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(6, 4, 6, 4);
    QBoxLayout* type = nullptr;
    makeGroup(column, "Box Type", &type);
    boxTypeMatrix_ = makeMatrix(view, type, {0, 1, 2}, {"Button", "Groove", "White Bezel"});
    styleIsCustomSwitch_ = makeSwitch(column, "Use Own Colors");
    colorRow(view, column, "Background", &bgColorWell_, &bgGrayMatrix_, &bgGraySlider_);
    colorRow(view, column, "Border", &borderColorWell_, &borderGrayMatrix_, &borderGraySlider_);
    column->addStretch(1);
    bgColorWell_->setAction([this](kit::ColorWell*) { changeBgColor(); });
    borderColorWell_->setAction([this](kit::ColorWell*) { changeBorderCol(); });
    QObject::connect(bgGrayMatrix_, &QButtonGroup::idClicked, view,
                     [this](int) { changeBgGrayWithMatrix(); });
    QObject::connect(borderGrayMatrix_, &QButtonGroup::idClicked, view,
                     [this](int) { changeBorderGrayWithMatrix(); });
    QObject::connect(boxTypeMatrix_, &QButtonGroup::idClicked, view,
                     [this](int) { changeBoxType(); });
    QObject::connect(styleIsCustomSwitch_, &QCheckBox::clicked, view,
                     [this] { changeUseCustom(); });
    for (auto [slider, bg] :
         {std::pair{bgGraySlider_, true}, std::pair{borderGraySlider_, false}}) {
        // Plain copies are made because lambdas could not capture structured bindings before
        // C++20. They also give each slider's handlers their own values after the loop has moved
        // on.
        QSlider* s = slider;
        bool isBg = bg;
        auto apply = [this, s, isBg](bool dragging) {
            isBg ? changeBgGray(sliderLevel(s), dragging)
                 : changeBorderGray(sliderLevel(s), dragging);
        };
        // While the handle is held, each step only recolours the well. Dragging from 0 to 500 thus
        // makes no record until sliderReleased calls apply with false, which makes one. A change
        // with the handle up, as from the keyboard, is recorded at once.
        QObject::connect(s, &QSlider::valueChanged, view,
                         [s, apply](int) { apply(s->isSliderDown()); });
        QObject::connect(s, &QSlider::sliderReleased, view, [apply] { apply(false); });
    }
    return view;
}

void BoxGraphicInspector::loadInspectorIn(const GraphicList& slist, GraphicView* view) {
    (void)slist;
    // Without a selected graphic the pane keeps showing the earlier values.
    if (view && view->selectedGraphic()) takeValuesFromVXG(view->selectedGraphic());
}

void BoxGraphicInspector::takeValuesFromVXG(Graphic* g) {
    if (!g || !isViewLoaded()) return;
    styleIsCustomSwitch_->setChecked(g->graphicStyle() == 1);
    selectCellWithTagInMatrix(g->graphicType(), boxTypeMatrix_);
    bgColorWell_->setColor(g->color());
    borderColorWell_->setColor(g->borderColor());
    // These two calls must follow the setColor calls above, because slider and cells take their
    // state from the wells.
    setSliderAndMatrixWithColorWell(bgGraySlider_, bgGrayMatrix_, bgColorWell_);
    setSliderAndMatrixWithColorWell(borderGraySlider_, borderGrayMatrix_, borderColorWell_);
    oldBoxStyle_ = g->graphicStyle();
    oldBoxType_ = g->graphicType();
    // A copy is kept so that later changes to the graphic's colour object do not reach the saved
    // one; a missing colour is saved as null.
    oldBgColor_ = g->color() ? g->color()->copy() : nullptr;
    oldBorderColor_ = g->borderColor() ? g->borderColor()->copy() : nullptr;
}

Inspector* BoxGraphicInspector::initializeGraphic(Graphic* g) {
    if (!g) return this;
    // Before the layout exists there are no widgets to read, so the graphic gets style 0 and type
    // 0. Its colours are set only when own colours are switched on.
    bool custom = isViewLoaded() && styleIsCustomSwitch_->isChecked();
    g->setGraphicStyle(custom ? 1 : 0);
    g->setGraphicType(isViewLoaded() ? std::max(0, selectedTag(boxTypeMatrix_)) : 0);
    if (custom) {
        g->changeBorderColor(borderColorWell_->color());
        g->changeColor(bgColorWell_->color());
    }
    return this;
}

void BoxGraphicInspector::changeBgColor() {
    // The null argument leaves the slider out. Slider edits end here too, and moving the slider
    // again could send valueChanged back into this handler.
    setSliderAndMatrixWithColorWell(nullptr, bgGrayMatrix_, bgColorWell_);
    // The operation holds its own copy, so a later change of the well does not alter the colour it
    // applies.
    kit::Ref<kit::Color> c = bgColorWell_->color()->copy();
    recordSelectorEdit("color", "changeColor:", 4, "Box Color",
                       [c](Graphic& g) { g.changeColor(c.get()); });
}

void BoxGraphicInspector::changeBorderCol() {
    setSliderAndMatrixWithColorWell(nullptr, borderGrayMatrix_, borderColorWell_);
    kit::Ref<kit::Color> c = borderColorWell_->color()->copy();
    recordSelectorEdit("borderColor", "changeBorderColor:", 4, "Box Border Color",
                       [c](Graphic& g) { g.changeBorderColor(c.get()); });
}

void BoxGraphicInspector::changeBgGray(float level, bool dragging) {
    // The well follows the slider at every step, but the selected graphics change only when the
    // drag is over.
    bgColorWell_->setColor(kit::Color::colorWithCalibratedWhite(level).get());
    if (!dragging) changeBgColor();
}

void BoxGraphicInspector::changeBorderGray(float level, bool dragging) {
    borderColorWell_->setColor(kit::Color::colorWithCalibratedWhite(level).get());
    if (!dragging) changeBorderCol();
}

void BoxGraphicInspector::changeBgGrayWithMatrix() {
    // A negative tag means that no grey cell is checked, and then the colour is left alone.
    if (int tag = selectedTag(bgGrayMatrix_); tag >= 0) {
        bgColorWell_->setColor(grayCellColor(tag).get());
        changeBgColor();
    }
}

void BoxGraphicInspector::changeBorderGrayWithMatrix() {
    if (int tag = selectedTag(borderGrayMatrix_); tag >= 0) {
        borderColorWell_->setColor(grayCellColor(tag).get());
        changeBorderCol();
    }
}

void BoxGraphicInspector::changeBoxType() {
    // The tag is read once, so each graphic in the selection gets the same type.
    int t = selectedTag(boxTypeMatrix_);
    recordSelectorEdit("graphicType", "setGraphicType:", 1, "Box Type",
                       [t](Graphic& g) { g.setGraphicType(t); });
}

void BoxGraphicInspector::changeUseCustom() {
    // Style 1 stands for own colours, matching the test in takeValuesFromVXG. Only the style is
    // set here; the graphic's colours are not touched.
    int s = styleIsCustomSwitch_->isChecked() ? 1 : 0;
    recordSelectorEdit("graphicStyle", "setGraphicStyle:", 1, "Box Type",
                       [s](Graphic& g) { g.setGraphicStyle(s); });
}

}  // namespace pellum
