/*
 * Edits the shadow of the selected graphics: its x and y offset through a pad and two fields, its
 * colour, a further offset and two switches. The offset pair is handled by the inherited shear
 * code, which reaches the shadow through pair, setPair and padShows. The slider and the switches
 * record named changes, while the colour is applied without a record. Edits and loads act on a
 * MetaGraphic and pass over other kinds of graphic.
 */
#include "panels/ShadowInspector.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "panels/FieldFormat.h"
#include "panels/PaneWidgets.h"
#include "panels/ScaleRotInspector.h"
#include "panels/ShadowView.h"
#include "panels/SliderDualActing.h"
#include "paths/MetaGraphic.h"
#include "platform/appkit/ColorWell.h"

namespace pellum {

KIT_DEFINE_CLASS(ShadowInspector, ShearInspector, 0)

QWidget* ShadowInspector::makeLayout() {
    auto* view = new QWidget;
    view->setObjectName("ShadowInspector");
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(6, 4, 6, 4);
    QBoxLayout* cast = nullptr;
    makeGroup(column, "Shadow", &cast);
    shadowView_ = new ShadowView;
    shadowView_->setAccessibleName(paneText("Shadow"));
    shadowView_->setController(this);
    cast->addWidget(shadowView_, 0, Qt::AlignHCenter);
    makeFields(cast, "X", "Y");
    auto* row = new QHBoxLayout;
    column->addLayout(row);
    colorWell_ = makeWell(row, "Shadow Color", "Color");
    row->addSpacing(12);
    topCopySwitch_ = makeSwitch(row, "Shadow Top Copy");
    QBoxLayout* offset = nullptr;
    makeGroup(column, "Shadow Offset", &offset);
    useOffsetSwitch_ = makeSwitch(offset, "Use Shadow Offset");
    offsetSlider_ = makeSliderRow(offset, "Offset", paneText("pt"));
    column->addStretch(1);
    colorWell_->setAction([this](kit::ColorWell* w) { loadValueOfWell(w); });
    // clicked comes from the user and not from setChecked, so showing a graphic's state in
    // takeValuesFromVXG does not set off an edit.
    QObject::connect(useOffsetSwitch_, &QCheckBox::clicked, view, [this] { setUseOffset(); });
    QObject::connect(topCopySwitch_, &QCheckBox::clicked, view, [this] { setTopCopy(); });
    return view;
}

void ShadowInspector::finalInit() {
    setFieldFormat(xOffsetText_, true, 2, 1);
    setFieldFormat(yOffsetText_, true, 2, 1);
    offsetSlider_->setUpAction([this](SliderDualActing*) { setOffset(); });
    // The limits of -30 and 30 may both be passed, and they are in place before the first value is
    // set.
    offsetSlider_->setMaxAllowHigherMinAllowLower(30, true, -30, true);
    offsetSlider_->setAltStepWholeDefault(1, true, 0);
    offsetSlider_->setFormatLeftRight(false, 3, 0);
    offsetSlider_->setFloatValue(0);
    shadowView_->finalInit();
    // The starting shadow is 1 across and -1 down the y axis; resetDefaults uses the same pair, so
    // change both together.
    setShear(1, -1);
    updateView();
}

void ShadowInspector::padShows(float x, float y) {
    // The pad does not exist until the layout is made.
    if (shadowView_) shadowView_->setShear(x, y);
}

// Both offsets travel as one point, so an edit of either is recorded and put back as a pair.
SelectorFunctions ShadowInspector::pair() const {
    return metaPoint([](const MetaGraphic& g) { return *g.xAndYShadPtr(); },
                     [](MetaGraphic& g, kit::Point p) { g.changeShadXandY(&p); });
}

void ShadowInspector::setPair(MetaGraphic& g, const kit::Point* p) const { g.changeShadXandY(p); }

void ShadowInspector::loadValueOf(kit::Object* control) {
    (void)control;
    noOneAnswered("shadow: no one answereed\n");
}

void ShadowInspector::loadValueOfWell(kit::ColorWell* sender) {
    // Only this pane's own well is accepted; another sender is reported and changes nothing.
    if (sender != colorWell_) {
        noOneAnswered("shadow: no one answereed\n");
        return;
    }
    // The shadow colour keeps no undo record.
    kit::Ref<kit::Color> c = colorWell_->color()->copy();
    // The lambda holds its own reference to the copied colour, so a later change in the well does
    // not alter what is being applied.
    performUnrecorded([c](Graphic& g) {
        if (auto* m = kit::cast<MetaGraphic>(&g)) m->changeShadColor(c.get());
    });
}

void ShadowInspector::setOffset() {
    // Read once before the edit, so the graphics and the closing callback that sets the slider use
    // the same number even if the slider moves in between.
    const float v = offsetSlider_->floatValue();
    recordNamed(
        "shadOffPtr", "changeShadOff:", 2, "Shadow Offset",
        [v](Graphic& g) {
            if (auto* m = kit::cast<MetaGraphic>(&g)) m->changeShadOff(&v);
        },
        [this, v] { offsetSlider_->setFloatValue(v); });
}

void ShadowInspector::setUseOffset() {
    // The switch's state is read once and given to each graphic, so a mixed selection ends up
    // alike instead of each one being flipped.
    const bool on = useOffsetSwitch_->isChecked();
    recordNamed("useShadowOffset", "changeUseShadowOffset:", 3, "Use Shadow Offset", [on](Graphic& g) {
        if (auto* m = kit::cast<MetaGraphic>(&g)) m->changeUseShadowOffset(on);
    });
}

void ShadowInspector::setTopCopy() {
    const bool on = topCopySwitch_->isChecked();
    recordNamed("shadowTopCopy", "changeShadowTopCopy:", 3, "Shadow Top Copy", [on](Graphic& g) {
        if (auto* m = kit::cast<MetaGraphic>(&g)) m->changeShadowTopCopy(on);
    });
}

void ShadowInspector::takeValuesFromVXG(Graphic* graphic) {
    auto* g = kit::cast<MetaGraphic>(graphic);
    if (!g || !isViewLoaded()) return;
    setShear(g->shadX(), g->shadY());
    // A graphic without a shadow colour leaves the well showing the colour it had.
    if (g->shadColor()) colorWell_->setColor(g->shadColor().get());
    offsetSlider_->setFloatValue(g->shadOff());
    useOffsetSwitch_->setChecked(g->useShadowOffset());
    topCopySwitch_->setChecked(g->shadowTopCopy());
    updateView();
}

void ShadowInspector::loadValuesIntoVXG(Graphic* graphic) {
    auto* g = kit::cast<MetaGraphic>(graphic);
    if (!g || !isViewLoaded()) return;
    g->changeShadColor(colorWell_->color());
    // The offsets are read from the text fields, not from the pad, so the fields must be up to
    // date before this call.
    const float x = fieldFloat(xOffsetText_), y = fieldFloat(yOffsetText_), off = offsetSlider_->floatValue();
    g->changeShadX(&x);
    g->changeShadY(&y);
    g->changeShadowTopCopy(topCopySwitch_->isChecked());
    g->changeUseShadowOffset(useOffsetSwitch_->isChecked());
    g->changeShadOff(&off);
}

void ShadowInspector::resetDefaults() {
    padShows(1, -1);
    setShearAndDisplay(1, -1);
}

EffectInspector* ShadowInspector::displayChangesAfterBlit() {
    // Must come first: the list below calls textPal on the offset slider, which is null before the
    // layout is made.
    if (!isViewLoaded()) return this;
    // The list's type is spelled out because its entries are pointers to different widget classes,
    // from which no common type could be deduced. Null entries are skipped.
    for (QWidget* w : std::initializer_list<QWidget*>{xOffsetText_, yOffsetText_, colorWell_, topCopySwitch_,
                                                      offsetSlider_, offsetSlider_->textPal(), useOffsetSwitch_})
        if (w) w->update();
    return this;
}

}  // namespace pellum
