/*
 * Shows a star's settings in a pane and applies edits to the selected stars as recorded changes.
 * takeValuesFromVXG fills the controls from a star and loadValuesIntoVXG writes them to one
 * without recording. The change methods first make sure the selection holds only stars, then alter
 * it inside a bracket around a SelectorChange, whose function pair reads and restores the affected
 * state. The number of points governs the rest: it sets the vertex slider's range and which
 * controls are enabled, so resetMaxValue has to run before the vertex slider is given a value.
 */
#include "panels/StarInspector.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>

#include "canvas/changes/SelectorChange.h"
#include "panels/InspectorController.h"
#include "panels/PaneWidgets.h"
#include "panels/ScaleRotInspector.h"
#include "panels/SliderDualActing.h"
#include "paths/Star.h"

namespace pellum {

KIT_DEFINE_CLASS(StarInspector, InspectorGV, 0)

bool allStars(const GraphicList& list) {
    for (const kit::Ref<Graphic>& g : list)
        if (!kit::cast<Star>(g.get())) return false;
    return true;
}

namespace {

// What a change of the number of points changes: the count, the connection it may
// lower, the vertices and the frame they span.
class StarShape : public kit::Object {
    KIT_CLASS(StarShape)
public:
    int sides = 0, connection = 0, length = 0;
    std::vector<float> points;
    std::vector<std::uint8_t> ops;
};
KIT_DEFINE_CLASS(StarShape, kit::Object, 0)

SelectorFunctions shapePair() {
    SelectorFunctions f;
    f.answeringClass = &Star::classObject();
    f.get = [](Graphic& g) -> SelectorValue {
        auto& star = static_cast<Star&>(g);
        auto shape = kit::make<StarShape>();
        shape->sides = star.numberSides();
        shape->connection = star.nextVertexConnected();
        star.copyLengthPointsOps(shape->length, shape->points, shape->ops);
        return kit::Ref<kit::Object>(shape);
    };
    f.set = [](Graphic& g, const SelectorValue& v) {
        auto* held = std::get_if<kit::Ref<kit::Object>>(&v);
        auto* shape = held ? kit::cast<StarShape>(held->get()) : nullptr;
        if (!shape) return;
        auto& star = static_cast<Star&>(g);
        // The count goes first and the saved vertices then replace whatever it produced. The
        // connection goes last because a change of count may lower it.
        star.setNumberSides(shape->sides);
        star.setLengthPointsOps(shape->length, shape->points, shape->ops);
        star.connectToVertex(shape->connection);
    };
    return f;
}

SelectorFunctions perimeterPair() {
    return classPair<Star, bool>([](const Star& s) { return s.connectOutside(); },
                                 [](Star& s, bool on) { s.setConnectOutside(on); });
}

SelectorFunctions vertexPair() {
    return classPair<Star, int>([](const Star& s) { return s.nextVertexConnected(); },
                                [](Star& s, int k) { s.connectToVertex(k); });
}

}  // namespace

bool StarInspector::canInspect(Graphic* graphic) { return kit::cast<Star>(graphic) != nullptr; }

QWidget* StarInspector::makeLayout() {
    auto* view = new QWidget;
    view->setObjectName("StarInspector");
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(6, 4, 6, 4);
    QBoxLayout* inner = nullptr;
    makeGroup(column, "Star", &inner);
    numSidesSlider_ = makeSliderRow(inner, "Points", QString());
    // Tags 0 and 1 are themselves the connection handed to connectToVertex; tag 2 means that the
    // vertex slider supplies it.
    connectVertexRadio_ = makeMatrix(view, inner, {0, 1, 2}, {"Polygon", "All Diagonals", "Star"});
    vertexSlider_ = makeSliderRow(inner, "Vertex", QString());
    perimeterSwitch_ = makeSwitch(inner, "Perimeter");
    column->addStretch(1);
    QObject::connect(connectVertexRadio_, &QButtonGroup::idClicked, view, [this](int) { changeRadioVertex(); });
    // clicked comes from the user and not from setChecked, so filling the switch in
    // takeValuesFromVXG records no change.
    QObject::connect(perimeterSwitch_, &QCheckBox::clicked, view, [this] { changeDrawPerimeter(); });
    return view;
}

void StarInspector::finalInit() {
    numSidesSlider_->setUpAction([this](SliderDualActing*) { changeNumSides(); });
    // The upper side is open, so typing 40 raises the limit to 40, while anything below 2 is
    // refused. Limits come before the values set below, which are checked against them.
    numSidesSlider_->setMaxAllowHigherMinAllowLower(25, true, 2, false);
    numSidesSlider_->setAltStepWholeDefault(1, true, 7);
    vertexSlider_->setUpAction([this](SliderDualActing*) { changeWhichVertex(); });
    vertexSlider_->setMaxAllowHigherMinAllowLower(5, false, 2, false);
    vertexSlider_->setAltStepWholeDefault(1, true, 3);
    numSidesSlider_->setIntValue(7);
    vertexSlider_->setIntValue(3);
    selectCellWithTagInMatrix(2, connectVertexRadio_);
    resetMaxValue(7);
}

// The highest connection is (n - 1) / 2 in whole numbers, but at least 2 so that the range never
// turns over: 7 points give 3, 12 give 5, 3 give 2. Up to 6 points the range is the single value
// 2, so the slider is disabled. The slider's present value is not adjusted here.
void StarInspector::resetMaxValue(int n) {
    if (!isViewLoaded()) return;
    vertexSlider_->setMaxAllowHigherMinAllowLower(float(std::max((n - 1) / 2, 2)), false, 2, false);
    vertexSlider_->setEnabled(n > 6);
    if (vertexSlider_->textPal()) vertexSlider_->textPal()->setEnabled(n > 6);
    if (QAbstractButton* star = connectVertexRadio_->button(2)) star->setEnabled(n > 3);
}

// With no button selected, a negative tag falls back to the slider as tag 2 does.
int StarInspector::radioConnection() const {
    const int tag = selectedTag(connectVertexRadio_);
    return tag == 2 || tag < 0 ? vertexSlider_->intValue() : tag;
}

void StarInspector::takeValuesFromVXG(Graphic* graphic) {
    auto* star = kit::cast<Star>(graphic);
    if (!star || !isViewLoaded()) return;
    const int n = star->numberSides(), v = star->nextVertexConnected();
    numSidesSlider_->setIntValue(n);
    perimeterSwitch_->setChecked(star->connectOutside());
    // Needed before the vertex is set: after a 7-point star the limit is 3, and a connection of 12
    // from a 25-point star would be refused until the limit becomes (25 - 1) / 2 = 12.
    resetMaxValue(n);
    if (v > 1) {
        selectCellWithTagInMatrix(2, connectVertexRadio_);
        vertexSlider_->setIntValue(v);
    } else {
        selectCellWithTagInMatrix(v, connectVertexRadio_);
    }
}

void StarInspector::loadValuesIntoVXG(Graphic* graphic) {
    auto* star = kit::cast<Star>(graphic);
    if (!star || !isViewLoaded()) return;
    // The count precedes the connection, since setting it afterwards could lower the connection
    // just chosen.
    star->setNumberSides(numSidesSlider_->intValue());
    star->setConnectOutside(perimeterSwitch_->isChecked());
    star->connectToVertex(radioConnection());
}

// Applies one count to all selected stars, then brings the vertex controls into line with the
// result.
void StarInspector::changeNumSides() {
    if (!controller_ || !controller_->graphicView() || !allStars(controller_->graphicView()->selectedGraphics()))
        return;
    const int n = numSidesSlider_->intValue();
    auto change = kit::make<SelectorChange>(
        controller_->graphicView(),
        shapePair(), 10,
        "Star # Change");
    {
        // The inner block ends the bracket before the pane's controls are refreshed.
        ChangeBracket bracket(change.get());
        controller_->graphicsPerform([n](Graphic& g) { static_cast<Star&>(g).setNumberSides(n); });
    }
    resetMaxValue(n);
    if (selectedTag(connectVertexRadio_) == 2) {
        const GraphicList& slist = controller_->graphicView()->selectedGraphics();
        // The new count may have lowered the connection, so the slider is read back from the first
        // star. The empty test matters because allStars also accepts an empty selection, where
        // front() would be undefined.
        if (!slist.empty()) vertexSlider_->setIntValue(static_cast<Star&>(*slist.front()).nextVertexConnected());
    }
}

namespace {

// Shared by the slider and the radio, so both record the same kind of change. The change is
// declared before the bracket because locals are destroyed in reverse order, and the bracket holds
// a plain pointer to it.
void recordVertex(InspectorController* controller, int k) {
    auto change = kit::make<SelectorChange>(controller->graphicView(), vertexPair(), 1, "Star Vertex");
    ChangeBracket bracket(change.get());
    controller->graphicsPerform([k](Graphic& g) { static_cast<Star&>(g).connectToVertex(k); });
}

}  // namespace

// Uses the slider's value whichever radio button is selected.
void StarInspector::changeWhichVertex() {
    if (!controller_ || !controller_->graphicView() || !allStars(controller_->graphicView()->selectedGraphics()))
        return;
    recordVertex(controller_, vertexSlider_->intValue());
}

void StarInspector::changeRadioVertex() {
    if (!controller_ || !controller_->graphicView() || !allStars(controller_->graphicView()->selectedGraphics()))
        return;
    recordVertex(controller_, radioConnection());
}

void StarInspector::changeDrawPerimeter() {
    if (!controller_ || !controller_->graphicView() || !allStars(controller_->graphicView()->selectedGraphics()))
        return;
    // Read once, so that stars with differing settings all end up with the switch's state.
    const bool on = perimeterSwitch_->isChecked();
    auto change = kit::make<SelectorChange>(controller_->graphicView(), perimeterPair(), 3, "Star Perimeter");
    ChangeBracket bracket(change.get());
    controller_->graphicsPerform([on](Graphic& g) { static_cast<Star&>(g).setConnectOutside(on); });
}

}  // namespace pellum
