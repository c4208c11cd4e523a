/*
 * Builds the outline pane, turns changes of its controls into recorded edits, and keeps the
 * controls in step with a graphic. makeLayout creates and wires the widgets, so it has to run
 * before finalInit, which sets their limits and starting values. An edit method reads its control
 * once and hands recordNamed or recordPair a function that applies the value to one graphic.
 * takeValuesFromVXG copies a graphic into the controls and loadValuesIntoVXG goes the other way.
 * The hideShow methods decide which optional controls are visible, partly from the state of the
 * switches, so switches are set before they are called.
 */
#include "panels/OutlineInspector.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "panels/LineView.h"
#include "panels/MultipleInspector.h"
#include "panels/PaneWidgets.h"
#include "panels/ScaleRotInspector.h"
#include "panels/SliderDualActing.h"
#include "paths/MetaGraphic.h"
#include "platform/appkit/ColorWell.h"

namespace pellum {

KIT_DEFINE_CLASS(OutlineInspector, EffectInspector, 0)

namespace {
constexpr const char* kNoOne = "someone called, but no one answereed\n";

// Takes plain function pointers, so the lambdas given here must not capture anything. The chosen
// value travels in the separate capturing lambda that recordPair also receives.
SelectorFunctions metaInt(int (*get)(const MetaGraphic&), void (*set)(MetaGraphic&, int)) {
    return classPair<MetaGraphic, int>(get, set);
}
}  // namespace

// The widgets are created without a parent and receive one from the layout they are added to. The
// returned view itself still has no parent, so the caller has to take it over.
QWidget* OutlineInspector::makeLayout() {
    auto* view = new QWidget;
    view->setObjectName("OutlineInspector");
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(6, 4, 6, 4);
    QBoxLayout* outline = nullptr;
    makeGroup(column, "Outline", &outline);
    lineWidthView_ = new LineWidthView;
    lineWidthView_->setAccessibleName(paneText("Outline Width"));
    outline->addWidget(lineWidthView_);
    startColorWell_ = makeWell(outline, "Outline Color");
    neonSwitch_ = makeSwitch(outline, "Use Neon");
    neonSuper_ = makeContainer(outline);
    // Count and width box share this one widget so that a single hideShowIn call toggles both. The
    // neon colour, the swap button and the step methods are added to the outline group itself and
    // stay visible when neon is off.
    neonAcc_ = new QWidget;
    auto* acc = new QVBoxLayout(neonAcc_);
    acc->setContentsMargins(0, 0, 0, 0);
    neonNumberSlider_ = makeSliderRow(acc, "Neon Number", {});
    neonLineBox_ = new QGroupBox(paneText("Neon Width"));
    auto* box = new QVBoxLayout(neonLineBox_);
    box->setContentsMargins(4, 2, 4, 2);
    startLineWidthView_ = new LineWidthView;
    startLineWidthView_->setAccessibleName(paneText("Neon Width"));
    box->addWidget(startLineWidthView_);
    acc->addWidget(neonLineBox_);
    neonSuper_->layout()->addWidget(neonAcc_);
    endColorWell_ = makeWell(outline, "Neon Color");
    swapButton_ = makeSwapButton(outline);
    stepMethodMatrix_ = makeStepMethodMatrix(view, outline);

    onlyTopSuper_ = makeContainer(column);
    onlyTopOutlinedSwitch_ = new QCheckBox(paneText("Outline Top Copy"));
    onlyTopSuper_->layout()->addWidget(onlyTopOutlinedSwitch_);
    fillTopSuper_ = makeContainer(column);
    fillTopIfNeededSwitch_ = new QCheckBox(paneText("Fill Outline"));
    fillTopSuper_->layout()->addWidget(fillTopIfNeededSwitch_);
    // The hide and show code finds this row through plainColorWell_->parentWidget(). Another
    // widget placed between the well and the row would be toggled in its stead.
    auto* wellRow = new QWidget;
    auto* wellLayout = new QVBoxLayout(wellRow);
    wellLayout->setContentsMargins(0, 0, 0, 0);
    plainColorWell_ = makeWell(wellLayout, "Color");
    fillTopSuper_->layout()->addWidget(wellRow);
    column->addStretch(1);

    lineWidthView_->setAction([this](LineWidthView*) { setTheLineWidth(); });
    startLineWidthView_->setAction([this](LineWidthView*) { setTheStartLineWidth(); });
    startColorWell_->setAction([this](kit::ColorWell* w) { loadValueOfControl(w); });
    endColorWell_->setAction([this](kit::ColorWell* w) { loadValueOfControl(w); });
    plainColorWell_->setAction([this](kit::ColorWell*) { alterFillColor(); });
    // Qt emits idClicked and clicked for clicks but not for setChecked, so takeValuesFromVXG can
    // set the buttons without recording an edit. Passing view as the context ends these
    // connections when the view is destroyed.
    QObject::connect(stepMethodMatrix_, &QButtonGroup::idClicked, view,
                     [this](int) { loadValueOfControl(stepMethodMatrix_); });
    QObject::connect(neonSwitch_, &QCheckBox::clicked, view, [this] { setUseNeon(); });
    QObject::connect(fillTopIfNeededSwitch_, &QCheckBox::clicked, view, [this] { setFillTopIfNeeded(); });
    QObject::connect(onlyTopOutlinedSwitch_, &QCheckBox::clicked, view, [this] { strokeTop(); });
    QObject::connect(swapButton_, &QPushButton::clicked, view, [this] { flipColors(); });
    return view;
}

void OutlineInspector::finalInit() {
    neonNumberSlider_->setUpAction([this](SliderDualActing* s) { loadValueOfControl(s); });
    neonNumberSlider_->setMaxAllowHigherMinAllowLower(50, true, 1, false);
    neonNumberSlider_->setAltStepWholeDefault(1, true, 20);
    neonNumberSlider_->setFloatValue(20);
    // The view and its selection are looked up at each check, not kept from this moment, so the
    // test follows the current selection. Without a view an empty list is tested.
    neonNumberSlider_->setAcceptor([this](float n) {
        return countFitsSelection(graphicView() ? graphicView()->selectedGraphics() : GraphicList{}, 2, n);
    });
    selectCellWithTagInMatrix(0, stepMethodMatrix_);
    startColorWell_->setColor(kit::Color::black().get());
    endColorWell_->setColor(kit::Color::white().get());
    plainColorWell_->setColor(kit::Color::white().get());
    lineWidthView_->setFloatValue(1);
    startLineWidthView_->setFloatValue(1);
    // The optional parts start hidden; takeValuesFromVXG opens those that the shown graphic needs.
    hideShowNeonAcc(false);
    hideShowFillTop(false);
    hideShowTopOnly(false);
    displayChangesAfterBlit();
}

// ---- Edits -----------------------------------------------------------------------------------

void OutlineInspector::setTheLineWidth() {
    // The width is captured by value, so each graphic gets the same number even if the control
    // moves on. The setter wants a pointer, and &v points at the lambda's own copy, which is valid
    // during the call. Graphics that are not a MetaGraphic are passed over by the cast.
    const float v = lineWidthView_->floatValue();
    recordNamed("outWidthPtr", "changeOutWidth:", 2, "Outline Width", [v](Graphic& g) {
        if (auto* m = kit::cast<MetaGraphic>(&g)) m->changeOutWidth(&v);
    });
}

// Despite its name, startLineWidthView_ holds the width at the neon end, outEndWidth, while
// lineWidthView_ holds outWidth. The colour wells are the other way about: startColorWell_ belongs
// to outColor.
void OutlineInspector::setTheStartLineWidth() {
    const float v = startLineWidthView_->floatValue();
    recordNamed("outEndWidthPtr", "changeOutEndWidth:", 2, "Neon Width", [v](Graphic& g) {
        if (auto* m = kit::cast<MetaGraphic>(&g)) m->changeOutEndWidth(&v);
    });
}

// makeLayout connects no control to this override. It ignores its argument and changes no graphic.
void OutlineInspector::loadValueOf(kit::Object* control) {
    (void)control;
    noOneAnswered(kNoOne);
}

// Picks the edit by comparing the sender with the controls. The null test in each branch matters
// because the members are null until makeLayout has run, and a null sender would otherwise match
// the first of them.
void OutlineInspector::loadValueOfControl(QObject* sender) {
    if (sender && sender == startColorWell_) {
        // A copy is recorded, so later changes of the well's colour cannot reach into the edit.
        // The captured Ref keeps the copy alive as long as the lambda exists.
        kit::Ref<kit::Color> c = startColorWell_->color()->copy();
        recordNamed("outColor", "changeOutColor:", 4, "Outline Color", [c](Graphic& g) {
            if (auto* m = kit::cast<MetaGraphic>(&g)) m->changeOutColor(c.get());
        });
    } else if (sender && sender == endColorWell_) {
        kit::Ref<kit::Color> c = endColorWell_->color()->copy();
        recordNamed("outEndColor", "changeOutEndColor:", 4, "Neon Color", [c](Graphic& g) {
            if (auto* m = kit::cast<MetaGraphic>(&g)) m->changeOutEndColor(c.get());
        });
    } else if (sender && sender == stepMethodMatrix_) {
        const int t = selectedTag(stepMethodMatrix_);
        recordPair(metaInt([](const MetaGraphic& g) { return g.outlineNeonStepMethod(); },
                           [](MetaGraphic& g, int m) { g.changeOutlineNeonStepMethod(m); }),
                   1, "Outline Step Method", [t](Graphic& g) {
                       if (auto* m = kit::cast<MetaGraphic>(&g)) m->changeOutlineNeonStepMethod(t);
                   });
    } else if (sender && sender == neonNumberSlider_) {
        const int n = neonNumberSlider_->intValue();
        recordPair(metaInt([](const MetaGraphic& g) { return g.outlineNeonNumber(); },
                           [](MetaGraphic& g, int k) { g.changeOutlineNeonNumber(k); }),
                   1, "Neon Number", [n](Graphic& g) {
                       if (auto* m = kit::cast<MetaGraphic>(&g)) m->changeOutlineNeonNumber(n);
                   });
    } else {
        noOneAnswered(kNoOne);
    }
}

void OutlineInspector::setUseNeon() {
    const bool on = neonSwitch_->isChecked();
    // The last function concerns the pane and not a graphic: it opens or closes the neon block to
    // match the switch.
    recordNamed(
        "useNeon", "changeUseNeon:", 3, "Use Neon",
        [on](Graphic& g) {
            if (auto* m = kit::cast<MetaGraphic>(&g)) m->changeUseNeon(on);
        },
        [this, on] { hideShowNeonAcc(on); });
}

void OutlineInspector::setFillTopIfNeeded() {
    const bool on = fillTopIfNeededSwitch_->isChecked();
    recordNamed(
        "fillIfNeeded", "changeFillIfNeeded:", 3, "Fill Outline",
        [on](Graphic& g) {
            if (auto* m = kit::cast<MetaGraphic>(&g)) m->changeFillIfNeeded(on);
        },
        [this, on] {
            // The top copy switch counts only while it is visible. A graphic with the top copy
            // flag but without multiple leaves it checked and hidden, and then the colour row
            // simply follows the fill switch. When the top copy switch does count, the row is left
            // as it is.
            const bool topOnly = onlyTopOutlinedSwitch_->isChecked() && isShownIn(onlyTopOutlinedSwitch_, onlyTopSuper_);
            if (!topOnly) hideShowPlainColorWell(on);
        });
}

void OutlineInspector::alterFillColor() {
    kit::Ref<kit::Color> c = plainColorWell_->color()->copy();
    // This sets the colour of Graphic itself, so no cast is needed and graphics of other kinds
    // take the colour too.
    recordNamed("color", "changeColor:", 4, "Color", [c](Graphic& g) { g.changeColor(c.get()); });
}

void OutlineInspector::strokeTop() {
    const bool on = onlyTopOutlinedSwitch_->isChecked();
    recordNamed(
        "outlineTopCopy", "changeOutlineTopCopy:", 3, "Outline Top Copy",
        [on](Graphic& g) {
            if (auto* m = kit::cast<MetaGraphic>(&g)) m->changeOutlineTopCopy(on);
        },
        [this, on] {
            // The effect is inverted: with the fill switch checked, checking the top copy switch
            // hides the colour row and clearing it asks for the row again. With the fill switch
            // clear there is nothing to change.
            if (fillTopIfNeededSwitch_->isChecked()) hideShowPlainColorWell(!on);
        });
}

void OutlineInspector::flipColors() {
    // The outline colour takes the former neon colour first, with the display off.
    EffectInspector::flipColors(
        startColorWell_, endColorWell_, "outColor", "outEndColor", "changeOutColor:", "changeOutEndColor:",
        "Flip Outline Colors",
        [](Graphic& g, const kit::Color* c) {
            if (auto* m = kit::cast<MetaGraphic>(&g)) m->changeOutColor(c);
        },
        false,
        [](Graphic& g, const kit::Color* c) {
            if (auto* m = kit::cast<MetaGraphic>(&g)) m->changeOutEndColor(c);
        });
}

// ---- Optional controls -----------------------------------------------------------------------

void OutlineInspector::hideShowNeonAcc(bool flag) { hideShowIn(neonAcc_, neonSuper_, flag); }

void OutlineInspector::hideShowTopOnly(bool flag) {
    // The container and the switch are null until the layout exists, so an earlier call has to do
    // nothing.
    if (isViewLoaded()) hideShowIn(onlyTopOutlinedSwitch_, onlyTopSuper_, flag);
}

void OutlineInspector::hideShowFillTop(bool flag) {
    if (!isViewLoaded()) return;
    hideShowIn(fillTopIfNeededSwitch_, fillTopSuper_, flag);
    QWidget* wellRow = plainColorWell_->parentWidget();
    // The colour row leaves together with the fill switch it depends on. When the switch appears,
    // the row is brought in only if the switch is checked.
    if (!flag) hideShowIn(wellRow, fillTopSuper_, false);
    else if (fillTopIfNeededSwitch_->isChecked()) hideShowIn(wellRow, fillTopSuper_, true);
}

void OutlineInspector::hideShowPlainColorWell(bool flag) {
    if (!isViewLoaded()) return;
    QWidget* wellRow = plainColorWell_->parentWidget();
    // A request to show the row is granted only while the fill switch itself is visible. With that
    // switch hidden, a flag of true still ends in hiding the row.
    hideShowIn(wellRow, fillTopSuper_, flag && isShownIn(fillTopIfNeededSwitch_, fillTopSuper_));
}

// ---- Showing and seeding ---------------------------------------------------------------------

void OutlineInspector::takeValuesFromVXG(Graphic* graphic) {
    auto* g = kit::cast<MetaGraphic>(graphic);
    // For a graphic of another kind, or before the layout exists, the controls keep what they
    // show.
    if (!g || !isViewLoaded()) return;
    const bool neon = g->useNeon(), fillIf = g->fillIfNeeded(), topCopy = g->outlineTopCopy(),
               multiple = g->useMultiple(), fill = g->useFill();
    neonSwitch_->setChecked(neon);
    neonNumberSlider_->setFloatValue(float(g->outlineNeonNumber()));
    startLineWidthView_->setFloatValue(g->outEndWidth());
    hideShowNeonAcc(neon);
    lineWidthView_->setFloatValue(g->outWidth());
    // A graphic without the colour leaves the well showing its previous one.
    if (g->outColor()) startColorWell_->setColor(g->outColor().get());
    if (g->outEndColor()) endColorWell_->setColor(g->outEndColor().get());
    selectCellWithTagInMatrix(g->outlineNeonStepMethod(), stepMethodMatrix_);
    onlyTopOutlinedSwitch_->setChecked(topCopy);
    hideShowTopOnly(multiple);
    // Must precede hideShowFillTop below, which reads this check mark to decide on the colour row.
    fillTopIfNeededSwitch_->setChecked(fillIf);
    if (g->color()) plainColorWell_->setColor(g->color());
    hideShowFillTop(!fill);
    // Has to come after hideShowFillTop, as it corrects the row for multiple copies. With
    // multiple, fillIf and topCopy true and fill false, the call above shows the row and this one
    // hides it again.
    if (multiple && !fill) hideShowPlainColorWell(fillIf && !topCopy);
}

// Writes straight to the graphic without recordNamed or recordPair, so this method makes no record
// of the changes.
void OutlineInspector::loadValuesIntoVXG(Graphic* graphic) {
    auto* g = kit::cast<MetaGraphic>(graphic);
    if (!g || !isViewLoaded()) return;
    g->changeUseNeon(neonSwitch_->isChecked());
    g->changeOutlineNeonNumber(neonNumberSlider_->intValue());
    // The width setters take pointers, so the values need named variables whose address can be
    // taken.
    const float end = startLineWidthView_->floatValue(), width = lineWidthView_->floatValue();
    g->changeOutEndWidth(&end);
    g->changeOutWidth(&width);
    g->changeOutColor(startColorWell_->color());
    g->changeOutEndColor(endColorWell_->color());
    g->changeColor(plainColorWell_->color());
    // selectedTag gives -1 when no button is checked; the maximum turns that into method 0.
    g->changeOutlineNeonStepMethod(std::max(0, selectedTag(stepMethodMatrix_)));
    g->changeOutlineTopCopy(onlyTopOutlinedSwitch_->isChecked());
    g->changeFillIfNeeded(fillTopIfNeededSwitch_->isChecked());
}

EffectInspector* OutlineInspector::displayChangesAfterBlit() {
    if (!isViewLoaded()) return this;
    // The list type is spelt out because the elements are pointers to different classes, from
    // which no common type would be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{startColorWell_, endColorWell_, lineWidthView_, neonSwitch_})
        w->update();
    for (QAbstractButton* b : stepMethodMatrix_->buttons()) b->update();
    // Neon controls are repainted only while their block is shown. The null test inside the loop
    // covers a slider that has no text field.
    if (isShownIn(neonAcc_, neonSuper_))
        for (QWidget* w : std::initializer_list<QWidget*>{neonNumberSlider_, neonNumberSlider_->textPal(),
                                                          startLineWidthView_, neonLineBox_})
            if (w) w->update();
    // The cast gives both elements the type QWidget*, which the braced list needs for its type to
    // be deduced.
    for (QWidget* w : {plainColorWell_->parentWidget(), static_cast<QWidget*>(fillTopIfNeededSwitch_)})
        if (isShownIn(w, fillTopSuper_)) w->update();
    if (isShownIn(onlyTopOutlinedSwitch_, onlyTopSuper_)) onlyTopOutlinedSwitch_->update();
    return this;
}

}  // namespace pellum
