/*
 * Shows an arc's values in sliders, a switch and two cells, and applies edits to the selection.
 * takeValuesFromVXG fills the controls; a control's action then reads its new value, wraps it in
 * an operation on one graphic and has that run over the selection, inside a change where undo is
 * wanted. Both angles and the direction share arcEdit, while the radius and the open or closed
 * state take their own routes. finalInit works on the sliders, so makeLayout must have run before
 * it.
 */
#include "panels/ArcInspector.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include "canvas/changes/ArcMoveChange.h"
#include "canvas/changes/SelectorChange.h"
#include "panels/FieldFormat.h"
#include "panels/InspectorController.h"
#include "panels/PaneWidgets.h"
#include "panels/ScaleRotInspector.h"
#include "panels/SliderDualActing.h"
#include "paths/Arc.h"

namespace pellum {

KIT_DEFINE_CLASS(ArcInspector, InspectorGV, 0)

bool allArcs(const GraphicList& list) {
    for (const kit::Ref<Graphic>& g : list)
        if (!kit::cast<Arc>(g.get())) return false;
    return true;
}


bool ArcInspector::canInspect(Graphic* graphic) { return kit::cast<Arc>(graphic) != nullptr; }

QWidget* ArcInspector::makeLayout() {
    auto* view = new QWidget;
    view->setObjectName("ArcInspector");
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(6, 4, 6, 4);
    QBoxLayout* inner = nullptr;
    makeGroup(column, "Arc", &inner);
    radiusSlider_ = makeSliderRow(inner, "Radius", paneText("pt"));
    startAngleSlider_ = makeSliderRow(inner, "Start Angle", paneText("deg"));
    endAngleSlider_ = makeSliderRow(inner, "End Angle", paneText("deg"));
    isArcnSwitch_ = makeSwitch(inner, "Clockwise");
    closePathMatrix_ = makeMatrix(view, inner, {0, 1}, {"Open Arc", "Closed Arc"});
    column->addStretch(1);
    QObject::connect(isArcnSwitch_, &QCheckBox::clicked, view, [this] { changeIsArcn(); });
    QObject::connect(closePathMatrix_, &QButtonGroup::idClicked, view, [this](int) { alterClosePath(); });
    return view;
}

void ArcInspector::finalInit() {
    radiusSlider_->setUpAction([this](SliderDualActing*) { changeTheRadius(); });
    // The upper limit of 300 may be exceeded, but the lower one is firm, which keeps the radius
    // above zero. The angle sliders below are firm at both ends, from -180 to 180.
    radiusSlider_->setMaxAllowHigherMinAllowLower(300, true, 0.001f, false);
    radiusSlider_->setAltStepWholeDefault(1, true, 50);
    endAngleSlider_->setUpAction([this](SliderDualActing*) { changeTheEndAngle(); });
    endAngleSlider_->setMaxAllowHigherMinAllowLower(180, false, -180, false);
    endAngleSlider_->setAltStepWholeDefault(1, true, 45);
    startAngleSlider_->setUpAction([this](SliderDualActing*) { changeTheStartAngle(); });
    startAngleSlider_->setMaxAllowHigherMinAllowLower(180, false, -180, false);
    startAngleSlider_->setAltStepWholeDefault(1, true, 0);
    for (SliderDualActing* s : {radiusSlider_, endAngleSlider_, startAngleSlider_})
        setFieldFormat(s->textPal(), false, 4, 0);
    radiusSlider_->setFloatValue(50);
    endAngleSlider_->setFloatValue(45);
    startAngleSlider_->setFloatValue(0);
}

void ArcInspector::takeValuesFromVXG(Graphic* graphic) {
    auto* arc = kit::cast<Arc>(graphic);
    // For a graphic that is not an arc the controls keep their earlier values; before the layout
    // exists there are no controls to set.
    if (!arc || !isViewLoaded()) return;
    radiusSlider_->setFloatValue(arc->radius());
    endAngleSlider_->setFloatValue(arc->endAngle());
    startAngleSlider_->setFloatValue(arc->startAngle());
    isArcnSwitch_->setChecked(arc->isArcn());
    selectCellWithTagInMatrix(arc->closePath() ? 1 : 0, closePathMatrix_);
}

void ArcInspector::changeTheRadius() {
    if (!controller_ || !controller_->graphicView()) return;
    GraphicView* view = controller_->graphicView();
    const float v = radiusSlider_->floatValue();
    // The value is captured by copy because changeRadius takes a pointer: it points into the
    // operation itself and stays valid while that runs. Nothing here filters for arcs, so other
    // graphics in a mixed selection get the call too.
    auto op = [v](Graphic& g) { g.changeRadius(&v); };
    Graphic* one = view->selectedGraphic();
    // One selected arc is edited inside an ArcMoveChange; any other selection goes straight to
    // graphicsPerform.
    if (one && kit::cast<Arc>(one)) {
        auto change = kit::make<ArcMoveChange>(view, one);
        recordEdit(change.get(), op);
    } else {
        controller_->graphicsPerform(op);
    }
}

namespace {

// Recorded when every selected graphic is an arc; otherwise only performed.
void arcEdit(InspectorController* controller, SelectorFunctions pair, int type, const char* title,
             const std::function<void(Graphic&)>& op) {
    if (!controller || !controller->graphicView()) return;
    GraphicView* view = controller->graphicView();
    // An empty selection passes this test, since allArcs answers true for it, and takes the
    // recorded path below.
    if (!allArcs(view->selectedGraphics())) {
        controller->graphicsPerform(op);
        return;
    }
    auto change = kit::make<SelectorChange>(view, std::move(pair), type, title);
    // The bracket must open before the edit and stay open around it, so that the change can take
    // the old values first. It is declared after the change and therefore destroyed before it,
    // while the change is still alive.
    ChangeBracket bracket(change.get());
    controller->graphicsPerform(op);
}

}  // namespace

void ArcInspector::changeTheStartAngle() {
    const float v = startAngleSlider_->floatValue();
    // The pair gives the change a way to read and set the angle of an arc for undo and redo; the
    // last argument is the edit itself.
    arcEdit(controller_, classPair<Arc, float>([](const Arc& a) { return a.startAngle(); },
                                        [](Arc& a, float x) { a.changeStartAngle(&x); }),
            2, "Arc Start Angle", [v](Graphic& g) {
                // In a mixed selection the operation also reaches graphics that are not arcs, and
                // the cast skips them.
                if (auto* a = kit::cast<Arc>(&g)) a->changeStartAngle(&v);
            });
}

void ArcInspector::changeTheEndAngle() {
    const float v = endAngleSlider_->floatValue();
    arcEdit(controller_, classPair<Arc, float>([](const Arc& a) { return a.endAngle(); },
                                        [](Arc& a, float x) { a.changeEndAngle(&x); }),
            2, "Arc End Angle", [v](Graphic& g) {
                if (auto* a = kit::cast<Arc>(&g)) a->changeEndAngle(&v);
            });
}

void ArcInspector::changeIsArcn() {
    // The clicked signal comes after the switch has flipped, so this is already the new state.
    const bool on = isArcnSwitch_->isChecked();
    arcEdit(controller_, classPair<Arc, bool>([](const Arc& a) { return a.isArcn(); }, [](Arc& a, bool x) { a.setIsArcn(x); }),
            3, "Arc Change", [on](Graphic& g) {
                if (auto* a = kit::cast<Arc>(&g)) a->setIsArcn(on);
            });
}

void ArcInspector::alterClosePath() {
    // Only tag 1 means closed; no checked cell counts as open. The title names the state being
    // set, and the edit goes to Graphic without a cast to Arc.
    const bool closed = selectedTag(closePathMatrix_) == 1;
    recordSelectorEdit("closePath", "changeClosePath:", 3, closed ? "Close Arc" : "Open Arc",
                       [closed](Graphic& g) { g.changeClosePath(closed); });
}

}  // namespace pellum
