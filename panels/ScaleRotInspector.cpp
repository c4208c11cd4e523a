/*
 * Lets the user turn and scale the selected graphics through sliders, a typed percentage and
 * buttons, and shows the selected graphic's present values. Slider steps go through sliderEdit
 * with a change kept per slider, while the typed scale and most buttons go through scaleEdit,
 * which records both axes together. After an edit the pane reads back what the edit may have
 * altered: just the bounds for a slider, the sliders too for a button. The controls show percent
 * and the graphics hold factors, so values are multiplied or divided by 100 on the way. makeLayout
 * has to run before finalInit, which uses the sliders it creates.
 */
#include "panels/ScaleRotInspector.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <cstdlib>
#include <string>

#include "canvas/changes/Reset100Change.h"
#include "canvas/changes/SelectorChange.h"
#include "panels/FieldFormat.h"
#include "panels/InspectorContGV.h"
#include "panels/PaneWidgets.h"
#include "panels/SliderDualActing.h"

namespace pellum {

KIT_DEFINE_CLASS(ScaleRotInspector, SizeLocInspector, 0)

SliderDualActing* makeSliderRow(QBoxLayout* into, const char* title, const QString& unit) {
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    auto* label = new QLabel(paneText(title));
    label->setMinimumWidth(52);
    row->addWidget(label);
    auto* slider = new SliderDualActing;
    slider->setAccessibleName(paneText(title));
    row->addWidget(slider, 1);
    auto* down = new QToolButton;
    down->setArrowType(Qt::LeftArrow);
    down->setAccessibleName(paneText("Decrement"));
    auto* up = new QToolButton;
    up->setArrowType(Qt::RightArrow);
    up->setAccessibleName(paneText("Increment"));
    row->addWidget(down);
    row->addWidget(up);
    auto* field = new QLineEdit;
    field->setFixedWidth(48);
    field->setAccessibleName(paneText(title));
    row->addWidget(field);
    if (!unit.isEmpty()) row->addWidget(new QLabel(unit));
    // Couples the field to the slider, which from then on is the one place that holds the row's
    // value; the arrow buttons also act on the slider and not on the field.
    slider->setTextPal(field);
    QObject::connect(down, &QToolButton::clicked, slider, [slider] { slider->decrement(); });
    QObject::connect(up, &QToolButton::clicked, slider, [slider] { slider->increment(); });
    // The widgets were made without a parent; Qt gives them one when the row becomes part of a
    // layout that belongs to a widget.
    into->addLayout(row);
    return slider;
}

namespace {

// Reads and writes both scales as one Size, so a single change can put back x and y together. A
// stored value of another type leaves the graphic as it is.
SelectorFunctions scalePair() {
    SelectorFunctions f;
    f.get = [](Graphic& g) -> SelectorValue { return kit::Size{g.xscale(), g.yscale()}; };
    f.set = [](Graphic& g, const SelectorValue& v) {
        if (auto* s = std::get_if<kit::Size>(&v)) g.changeXscaleAndYscale(s->width, s->height);
    };
    return f;
}

}  // namespace

QWidget* ScaleRotInspector::makeLayout() {
    auto* view = new QWidget;
    view->setObjectName("ScaleRotInspector");
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(6, 4, 6, 4);
    addBoundsFields(view, column);
    QBoxLayout* inner = nullptr;
    makeGroup(column, "Scale & Rotation", &inner);
    rotSlider_ = makeSliderRow(inner, "Rotation", paneText("deg"));
    xScaleSlider_ = makeSliderRow(inner, "X Scale", "%");
    yScaleSlider_ = makeSliderRow(inner, "Y Scale", "%");
    auto* scaleRow = new QHBoxLayout;
    inner->addLayout(scaleRow);
    scaleField_ = makeNumberField(scaleRow, "Scale", "%", 56);
    auto* buttons = new QHBoxLayout;
    inner->addLayout(buttons);
    // Holds buttons by reference, so it may only be called inside makeLayout. The view is the
    // context of each connection, which ends when the view is destroyed.
    auto button = [&](const char* title, std::function<void()> action) {
        auto* b = new QPushButton(paneText(title));
        buttons->addWidget(b);
        QObject::connect(b, &QPushButton::clicked, view, std::move(action));
    };
    button("Bigger", [this] { scaleUp(); });
    button("Smaller", [this] { scaleDown(); });
    button("Aspect", [this] { changeAspectRatio(); });
    button("100%", [this] { resetTo100percent(); });
    column->addStretch(1);
    QObject::connect(scaleField_, &QLineEdit::returnPressed, view, [this] { scaleBothTo(); });
    return view;
}

void ScaleRotInspector::finalInit() {
    SizeLocInspector::finalInit();
    // Each slider has two callbacks: the plain action passes false for a step within a drag, the
    // up action passes true to close the edit.
    xScaleSlider_->setAction([this](SliderDualActing*) { setXScale(false); });
    xScaleSlider_->setUpAction([this](SliderDualActing*) { setXScale(true); });
    yScaleSlider_->setAction([this](SliderDualActing*) { setYScale(false); });
    yScaleSlider_->setUpAction([this](SliderDualActing*) { setYScale(true); });
    for (SliderDualActing* s : {xScaleSlider_, yScaleSlider_}) {
        // A scale may go past 300 percent but not under 1. The upper end is then set by setXScale
        // and setYScale, which stop at a factor of 10.
        s->setMaxAllowHigherMinAllowLower(300, true, 1, false);
        s->setAltStepWholeDefault(5, true, 100);
    }
    rotSlider_->setAction([this](SliderDualActing*) { adjustRotation(false); });
    rotSlider_->setUpAction([this](SliderDualActing*) { adjustRotation(true); });
    rotSlider_->setMaxAllowHigherMinAllowLower(180, false, -180, false);
    rotSlider_->setAltStepWholeDefault(1, true, 0);
    rotSlider_->setFloatValue(0);
    // The layout's sliders were set up before the limits; the rotation slider's
    // field keeps whole degrees.
    for (SliderDualActing* s : {xScaleSlider_, yScaleSlider_}) s->setFloatValue(100);
    setFieldFormat(scaleField_, true, 4, 2);
    showFloat(scaleField_, 100);
}

void ScaleRotInspector::resetDefaults() {
    // The sliders and the field are null until the layout has been made. Only the controls change
    // here, not a graphic.
    if (!isViewLoaded()) return;
    rotSlider_->setFloatValue(0);
    yScaleSlider_->setFloatValue(100);
    xScaleSlider_->setFloatValue(100);
    showFloat(scaleField_, 100);
}

void ScaleRotInspector::takeValuesFromVXG(Graphic* g) {
    if (!g || !isViewLoaded()) return;
    rotSlider_->setFloatValue(g->rotation());
    // A factor of 0.5 shows as 50; loadValuesIntoVXG does the reverse.
    xScaleSlider_->setFloatValue(g->xscale() * 100);
    yScaleSlider_->setFloatValue(g->yscale() * 100);
    loadBoundsOfIn(g, graphicView());
}

void ScaleRotInspector::loadInspectorIn(const GraphicList& slist, GraphicView* view) {
    (void)slist;
    // What is shown comes from the view's own selection, not from the list passed in. With nothing
    // selected only the bounds fields are reloaded, and the sliders keep their last values.
    Graphic* g = view ? view->selectedGraphic() : nullptr;
    if (g)
        takeValuesFromVXG(g);
    else
        loadBoundsOfIn(nullptr, view);
}

void ScaleRotInspector::loadValuesIntoVXG(Graphic* g) {
    if (!g || !isViewLoaded()) return;
    float r = rotSlider_->floatValue();
    float x = xScaleSlider_->floatValue() / 100;
    float y = yScaleSlider_->floatValue() / 100;
    g->changeRotation(&r);
    g->changeXscale(&x);
    g->changeYscale(&y);
}

Inspector* ScaleRotInspector::initializeGraphic(Graphic* g) {
    if (g && isViewLoaded() && InspectorContGV::isKindNamed(g, "VXGraphic")) {
        float r = rotSlider_->floatValue();
        g->setRotation(r);
    }
    return this;
}

// Used after slider edits and the typed scale: it leaves the sliders alone, since they already
// hold the value just applied. reloadPane also reads rotation and scales back, which the buttons
// need because they change the graphic without moving a slider.
void ScaleRotInspector::reloadBounds() {
    if (GraphicView* v = graphicView()) loadBoundsOfIn(v->selectedGraphic(), v);
}

void ScaleRotInspector::reloadPane() {
    if (GraphicView* v = graphicView())
        if (Graphic* g = v->selectedGraphic()) takeValuesFromVXG(g);
}

void ScaleRotInspector::adjustRotation(bool last) {
    float angle;
    if (rotSlider_->isDecimal()) {
        angle = rotSlider_->floatValue();
    } else {
        angle = static_cast<float>(rotSlider_->intValue());
        // The whole number is written back so that the slider and the graphics hold the same
        // angle.
        rotSlider_->setIntValue(static_cast<int>(angle));
    }
    GraphicView* v = graphicView();
    // rotationDrag_ is a member, so it outlasts one call and can carry the change from the first
    // step of a drag to the last. The x and y scales have slots of their own and do not mix with
    // it.
    sliderEdit(
        rotationDrag_,
        [v] {
            return kit::make<SelectorChange>(v, "rotationPtr", "changeRotation:", 2, "Rotation");
        },
        [angle](Graphic& g) {
            // Each graphic gets a fresh copy, so a write through the pointer cannot reach the next
            // graphic.
            float a = angle;
            g.changeRotation(&a);
        },
        last);
    reloadBounds();
}

void ScaleRotInspector::setXScale(bool last) {
    // 250 percent gives 2.5; 1500 percent would give 15 and is held at 10.
    float factor = std::fmin(xScaleSlider_->floatValue() / 100, 10.0f);
    GraphicView* v = graphicView();
    sliderEdit(
        xDrag_,
        [v] { return kit::make<SelectorChange>(v, "xscalePtr", "changeXscale:", 2, "X Scale"); },
        [factor](Graphic& g) {
            float f = factor;
            g.changeXscale(&f);
        },
        last);
    reloadBounds();
}

void ScaleRotInspector::setYScale(bool last) {
    float factor = std::fmin(yScaleSlider_->floatValue() / 100, 10.0f);
    GraphicView* v = graphicView();
    sliderEdit(
        yDrag_,
        [v] { return kit::make<SelectorChange>(v, "yscalePtr", "changeYscale:", 2, "Y Scale"); },
        [factor](Graphic& g) {
            float f = factor;
            g.changeYscale(&f);
        },
        last);
    reloadBounds();
}

void ScaleRotInspector::scaleEdit(const char* title, const std::function<void(Graphic&)>& op) {
    GraphicView* v = graphicView();
    if (!v) return;
    // One change covers both axes, so undoing a common scale does not take two steps.
    auto change = kit::make<SelectorChange>(v, scalePair(), 6, title);
    recordEdit(change.get(), op);
}

void ScaleRotInspector::scaleBothTo() {
    std::string text = scaleField_->text().toStdString();
    // strtod reads the leading number, so "50 %" gives 50. Empty text, text without a number and a
    // typed 0 all end as 0 and leave the graphics untouched.
    double value = text.empty() ? 0 : std::strtod(text.c_str(), nullptr);
    if (value == 0) return;
    if (!std::isfinite(value)) {  // refused: the last scale comes back
        showFloat(scaleField_, lastScale_);
        return;
    }
    // A finite value out of range is replaced and still applied: 6000 or -20 scales to 100
    // percent. The finite test has to come first, or infinity would pass as too large and be
    // applied as 100.
    if (value > 5000 || value < 0) {
        value = 100;
        showFloat(scaleField_, 100);
    }
    lastScale_ = static_cast<float>(value);
    float factor = static_cast<float>(value / 100);
    kit::Point pair{factor, factor};
    scaleEdit("Scale", [pair](Graphic& g) { g.changeXscaleAndYscalePtr(&pair); });
    reloadBounds();
    // reloadBounds does not touch the sliders, so they are set by hand: a typed 150 gives the
    // factor 1.5 and both show 150.
    xScaleSlider_->setFloatValue(factor * 100);
    yScaleSlider_->setFloatValue(factor * 100);
}

void ScaleRotInspector::changeAspectRatio() {
    scaleEdit("Aspect Ratio", [](Graphic& g) { g.sizeToNaturalAspectRatio(); });
    reloadPane();
}

void ScaleRotInspector::scaleByFactor(float factor) {
    scaleEdit("Scale By", [factor](Graphic& g) {
        float f = factor;
        g.scaleBy(&f);
    });
    reloadPane();
}

void ScaleRotInspector::resetTo100percent() {
    GraphicView* v = graphicView();
    if (!v) return;
    // This does not go through scaleEdit, whose change holds the two scales and nothing else, and
    // so it needs its own check for a view.
    auto change = kit::make<Reset100Change>(v);
    recordEdit(change.get(), [](Graphic& g) { g.revertToDefaultMatrix(); });
    reloadPane();
}

}  // namespace pellum
