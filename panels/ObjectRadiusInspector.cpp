/*
 * Edits the corner radius of MRoundBox graphics with one slider, whose number means points or a
 * percentage as the two-cell matrix says. The slider leads to setRadius; the matrix leads to
 * setRadiusRelative, which switches the mode and then calls setRadius. takeValuesFromVXG fills the
 * controls from a box, while loadValuesIntoVXG and initializeGraphic go the other way. Graphics of
 * other classes are passed over.
 */
#include "panels/ObjectRadiusInspector.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLineEdit>
#include <QVBoxLayout>
#include <cmath>

#include "panels/PaneWidgets.h"
#include "panels/ScaleRotInspector.h"
#include "panels/SliderDualActing.h"
#include "paths/MRoundBox.h"

namespace pellum {

KIT_DEFINE_CLASS(ObjectRadiusInspector, EffectInspector, 0)

QWidget* ObjectRadiusInspector::makeLayout() {
    auto* view = new QWidget;
    view->setObjectName("ObjectRadiusInspector");
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(6, 4, 6, 4);
    QBoxLayout* inner = nullptr;
    makeGroup(column, "Corner Radius", &inner);
    radiusSlider_ = makeSliderRow(inner, "Radius", {});
    absoluteRelativeMatrix_ = makeMatrix(view, inner, {0, 1}, {"Points", "Percent"});
    column->addStretch(1);
    QObject::connect(absoluteRelativeMatrix_, &QButtonGroup::idClicked, view, [this](int) { setRadiusRelative(); });
    return view;
}

// Needs the controls that makeLayout builds. The start values are 20 and the Points cell.
void ObjectRadiusInspector::finalInit() {
    radiusSlider_->setUpAction([this](SliderDualActing*) { setRadius(); });
    radiusSlider_->setMaxAllowHigherMinAllowLower(100, true, 0, true);
    radiusSlider_->setAltStepWholeDefault(1, true, 20);
    radiusSlider_->setFloatValue(20);
    radiusSlider_->setFormatLeftRight(false, 3, 0);
    selectCellWithTagInMatrix(0, absoluteRelativeMatrix_);
}

// False before the view is loaded, when there is no matrix to ask.
bool ObjectRadiusInspector::isRelative() const {
    return isViewLoaded() && selectedTag(absoluteRelativeMatrix_) == 1;
}

void ObjectRadiusInspector::setRadius() {
    const float v = radiusSlider_->floatValue();
    const bool relative = isRelative();
    // The pair reads and sets the radius in points, even when the new value is applied as a
    // percentage.
    auto pair = classPair<MRoundBox, float>([](const MRoundBox& b) { return b.radius(); },
                                            [](MRoundBox& b, float r) { b.changeRadius(&r); });
    recordPair(std::move(pair), 2, "Radius", [v, relative](Graphic& g) {
        auto* box = kit::cast<MRoundBox>(&g);
        if (!box) return;
        if (relative) {
            // The box takes a fraction, so 25 in the slider becomes 0.25.
            const float f = v / 100;
            box->changeRelativeRadius(&f);
        } else {
            box->changeRadius(&v);
        }
    });
}

void ObjectRadiusInspector::setRadiusRelative() {
    const bool relative = isRelative();
    // The switch itself keeps no undo record; the radius applied after it is recorded.
    performUnrecorded([relative](Graphic& g) {
        if (auto* box = kit::cast<MRoundBox>(&g)) box->changeRadiusIsRelative(relative);
    });
    // The slider's number is not converted: 20 points turns into 20 percent when Percent is
    // chosen.
    setRadius();
}

void ObjectRadiusInspector::takeValuesFromVXG(Graphic* graphic) {
    auto* box = kit::cast<MRoundBox>(graphic);
    if (!box || !isViewLoaded()) return;
    const bool relative = box->radiusIsRelative();
    // The matrix is set along with the slider, since the number alone does not tell its unit.
    selectCellWithTagInMatrix(relative ? 1 : 0, absoluteRelativeMatrix_);
    // A fraction is shown as a whole percentage: 0.254 gives floor(25.4 + 0.5) = 25. Points are
    // shown unrounded.
    radiusSlider_->setFloatValue(relative ? std::floor(100 * box->radiusToRelative() + 0.5f) : box->radius());
}

void ObjectRadiusInspector::loadValuesIntoVXG(Graphic* graphic) {
    auto* box = kit::cast<MRoundBox>(graphic);
    if (!box || !isViewLoaded()) return;
    // Applied straight to the graphic, without the undo pair that setRadius makes.
    const float v = radiusSlider_->floatValue();
    if (isRelative()) {
        const float f = v / 100;
        box->changeRelativeRadius(&f);
    } else {
        box->changeRadius(&v);
    }
}

Inspector* ObjectRadiusInspector::initializeGraphic(Graphic* graphic) {
    auto* box = kit::cast<MRoundBox>(graphic);
    if (!box || !isViewLoaded()) return this;
    // A new box has no size yet to relate a percentage to: the value is taken as points.
    box->changeRadiusIsRelative(isRelative());
    const float v = radiusSlider_->floatValue();
    // With Percent chosen and 20 in the slider, the box is marked relative yet gets a radius of 20
    // points.
    box->changeRadius(&v);
    return this;
}

EffectInspector* ObjectRadiusInspector::displayChangesAfterBlit() {
    if (!isViewLoaded()) return this;
    radiusSlider_->update();
    for (QAbstractButton* b : absoluteRelativeMatrix_->buttons()) b->update();
    return this;
}

}  // namespace pellum
