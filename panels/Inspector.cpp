/*
 * Builds a pane's widgets on first use and sets its controls. While there is no content view, view
 * calls loadNib, which takes the widgets from makeLayout, initializes the controls among them that
 * ask for it and ends with the pane's finalInit. The static helpers show a value in a matrix,
 * field or slider, and clear a matrix where no button fits.
 */
#include "panels/Inspector.h"

#include <cmath>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QWidget>

#include "panels/InspectorController.h"
#include "platform/appkit/ColorWell.h"

namespace pellum {

KIT_DEFINE_CLASS(Inspector, kit::Object, 0)

Inspector::Inspector() = default;
Inspector::~Inspector() = default;

GraphicView* Inspector::graphicView() const { return controller_ ? controller_->graphicView() : nullptr; }

void Inspector::deactivateAllWells() {
    if (contentView_) pellum::deactivateAllWells(contentView_.get());
}

QWidget* Inspector::view() {
    if (!contentView_) loadNib();
    return contentView_.get();
}

QWidget* Inspector::makeLayout() { return new QWidget; }

void Inspector::loadNib() {
    QWidget* v = makeLayout();
    if (!v) return;
    // Stored before finalInit runs, since a call to view from there would otherwise load the pane
    // again.
    contentView_.reset(v);
    v->setParent(nullptr);
    v->move(0, 0);
    finalInitSliders(v);
    finalInit();
}

void Inspector::finalInitSliders(QWidget* view) {
    if (!view) return;
    if (auto* s = dynamic_cast<FinalInitControl*>(view)) {
        // The recursion ends at such a control and leaves its inner widgets to it.
        s->finalInit();
        return;
    }
    for (QWidget* child : view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) finalInitSliders(child);
}

Inspector* Inspector::initializeGraphic(Graphic* graphic) {
    if (!contentView_) return nullptr;
    loadValuesIntoVXG(graphic);
    return this;
}

namespace {
void deselectAll(QButtonGroup* matrix) {
    // An exclusive group will not let its checked button be unchecked, so exclusivity is lifted
    // for the loop.
    bool exclusive = matrix->exclusive();
    matrix->setExclusive(false);
    for (QAbstractButton* b : matrix->buttons()) b->setChecked(false);
    matrix->setExclusive(exclusive);
}
}  // namespace

void Inspector::adjustMatrixTo(QButtonGroup* matrix, float gray) {
    if (!matrix) return;
    // -1 selects nothing: 0.667 lies near two thirds and gives tag 2, but 0.5 matches no step and
    // clears the matrix.
    int tag = -1;
    if (isNear(gray, 1.0f)) tag = 3;
    else if (isNear(gray, 2.0f / 3.0f)) tag = 2;
    else if (isNear(gray, 1.0f / 3.0f)) tag = 1;
    else if (isNear(gray, 0.0f)) tag = 0;
    selectCellWithTagInMatrix(tag, matrix);
}

void Inspector::selectCellWithTagInMatrix(int tag, QButtonGroup* matrix) {
    if (!matrix) return;
    if (tag == -1 || tag == 10000) {
        deselectAll(matrix);
        return;
    }
    if (QAbstractButton* b = matrix->button(tag)) b->setChecked(true);
    else deselectAll(matrix);
}

void Inspector::setIntValueInField(int value, QLineEdit* field) {
    if (!field) return;
    field->setText(value == -1 || value == 10000 ? QString() : QString::number(value));
}

void Inspector::setSliderAndMatrixWithColorWell(QSlider* slider, QButtonGroup* matrix, const kit::ColorWell* well) {
    if (!well) return;
    float w = kit::whiteComponent(well->color());
    if (slider) {
        // The slider counts thousandths, so a white of 0.25 becomes 250; its signals are blocked
        // so that showing a value is not taken for a drag.
        QSignalBlocker quiet(slider);
        slider->setValue(static_cast<int>(std::lround(w * 1000)));
    }
    if (matrix) adjustMatrixTo(matrix, w);
}

void deactivateAllWells(QWidget* view) {
    if (!view) return;
    if (auto* well = dynamic_cast<WellControl*>(view)) {
        well->deactivate();
        return;
    }
    if (auto* well = dynamic_cast<kit::ColorWell*>(view)) {
        well->deactivate();
        return;
    }
    auto children = view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (auto it = children.rbegin(); it != children.rend(); ++it) deactivateAllWells(*it);
}

// The margin is a little over one thousandth, so 0.333 counts as a third and 0.33 does not.
bool isNear(float a, float b) { return a + 0.0011f > b && a - 0.0011f < b; }

}  // namespace pellum
