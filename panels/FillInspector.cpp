/*
 * Builds the fill pane and carries values both ways: takeValuesFromVXG shows a graphic in the
 * controls, loadValuesIntoVXG writes the controls into a graphic. In between, a control's action
 * reads its new value and gives recordNamed or recordPair a lambda that applies it to one
 * MetaGraphic. makeLayout creates the widgets and has to run before finalInit, which seeds them.
 * Optional parts come and go through hideShowIn, which gets a widget and its container, and the
 * same pairs later decide what displayChangesAfterBlit repaints.
 */
#include "panels/FillInspector.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <cstring>

#include "panels/FieldFormat.h"
#include "panels/FillOffsetView.h"
#include "panels/LineView.h"
#include "panels/MultipleInspector.h"
#include "panels/PaneWidgets.h"
#include "panels/Pattern.h"
#include "panels/ScaleRotInspector.h"
#include "panels/SliderDualActing.h"
#include "paths/MetaGraphic.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/ColorWell.h"
#include "platform/foundation/Localized.h"

namespace pellum {

KIT_DEFINE_CLASS(FillInspector, EffectInspector, 0)

namespace {

constexpr const char* kNoOne = "FILL: someone ignored...\n";

// What a pattern name decides on a graphic: the name and the two switches it turns on,
// so an undo gives back exactly what was there.
class PatternState : public kit::Object {
    KIT_CLASS(PatternState)
public:
    // An optional can keep "no name" apart from an empty name.
    std::optional<std::string> name;
    bool usePattern = false, useFill = false;
};

// Packs the name and both switches into one PatternState on the way out and unpacks them on the
// way in, so the three travel as a single value. The setter ignores a value that holds anything
// else.
SelectorFunctions patternPair() {
    SelectorFunctions f;
    // Names the class that both functions assume: they use static_cast without a check of their
    // own, so they must run on MetaGraphic objects only.
    f.answeringClass = &MetaGraphic::classObject();
    f.get = [](Graphic& g) -> SelectorValue {
        auto& m = static_cast<MetaGraphic&>(g);
        auto s = kit::make<PatternState>();
        s->name = m.heldPatternName();
        s->usePattern = m.usePattern();
        s->useFill = m.useFill();
        return kit::Ref<kit::Object>(s.get());
    };
    f.set = [](Graphic& g, const SelectorValue& v) {
        auto* o = std::get_if<kit::Ref<kit::Object>>(&v);
        auto* s = o ? dynamic_cast<PatternState*>(o->get()) : nullptr;
        if (!s) return;
        auto& m = static_cast<MetaGraphic&>(g);
        m.setPatternNameAndFreeAndAdjust(s->name, true, false);
        // The switches come after the name, so the stored values win whatever the name call does
        // to them.
        m.changeUsePattern(s->usePattern);
        m.changeUseFill(s->useFill);
    };
    return f;
}

// Gives null for a graphic that is not a MetaGraphic, which is why the edit lambdas test the
// result before they use it.
MetaGraphic* meta(Graphic& g) { return kit::cast<MetaGraphic>(&g); }

// The cell of a fill direction: bands from the top, bands from the left, the fan from the
// top-left corner, the ovals.
void drawDirection(int code, QPainter& p, const QRect& cell) {
    const QRectF r = QRectF(cell).adjusted(5, 5, -5, -5);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 4; ++i) {
        // The greys are 0, 0.25, 0.5 and 0.75, so the first band is black and the last stops short
        // of white.
        const QColor c = QColor::fromRgbF(i / 4.0f, i / 4.0f, i / 4.0f);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        const double t = i / 4.0, u = (i + 1) / 4.0;
        switch (code) {
            case 0: p.drawRect(QRectF(r.left(), r.top() + t * r.height(), r.width(), r.height() / 4)); break;
            case 1: p.drawRect(QRectF(r.left() + t * r.width(), r.top(), r.width() / 4, r.height())); break;
            case 2: {
                // The radius is twice the longer side, while the diagonal is at most about 1.42
                // times that side. The curved edge of the pie therefore falls outside r, and only
                // straight rays show inside the clip.
                const double d = 2 * std::max(r.width(), r.height());
                p.save();
                p.setClipRect(r);
                // Qt counts angles in sixteenths of a degree, counter-clockwise from three
                // o'clock. For i = 0, u is 0.25, so the start is -360 (-22.5 degrees) and the span
                // of 360 ends at 0: the wedge along the top edge. For i = 3 it starts at -90
                // degrees, along the left edge.
                p.drawPie(QRectF(r.left() - d, r.top() - d, 2 * d, 2 * d), int(-90 * 16 * u), int(90 * 16 / 4.0));
                p.restore();
                break;
            }
            default: {
                // k falls from 1 to 0.25, so the largest oval is painted first and the smaller
                // ones on top of it; the other way round the largest would hide the rest.
                const double k = 1 - t;
                p.drawEllipse(r.center(), r.width() / 2 * k + 1, r.height() / 2 * k + 1);
            }
        }
    }
    // The frame is drawn last so that the bands cannot paint over it.
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
}

}  // namespace

KIT_DEFINE_CLASS(PatternState, kit::Object, 0)

FillInspector::FillInspector() = default;
FillInspector::~FillInspector() = default;

// Builds the widget tree and connects the Qt controls; the starting values are left to finalInit.
// An optional block gets a container of its own, so it can be switched without disturbing its
// neighbours.
QWidget* FillInspector::makeLayout() {
    auto* view = new QWidget;
    view->setObjectName("FillInspector");
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(6, 4, 6, 4);
    column->setSpacing(3);
    fillOrPatternMatrix_ = makeMatrix(view, column, {0, 1}, {"Step Fill", "Pattern"});
    // The colours on the left, the steps or the pattern on the right.
    auto* sides = new QHBoxLayout;
    sides->setSpacing(4);
    column->addLayout(sides);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    sides->addLayout(left);
    sides->addLayout(right, 1);
    left->setAlignment(Qt::AlignTop);
    right->setAlignment(Qt::AlignTop);

    // The colours.
    colorSuperDuper_ = makeContainer(left);
    // Has no parent until the container's layout takes it in at the end of this block; from then
    // on the container owns it.
    colorSuper_ = new QWidget;
    auto* colors = new QVBoxLayout(colorSuper_);
    colors->setContentsMargins(0, 0, 0, 0);
    QBoxLayout* colorGroup = nullptr;
    makeGroup(colors, "Colors", &colorGroup);
    startColorWell_ = makeWell(colorGroup, "Fill Start Color", "Start");
    endColorWell_ = makeWell(colorGroup, "Fill End Color", "End");
    swapButton_ = makeSwapButton(colorGroup);
    fillMethodMatrix_ = makeStepMethodMatrix(view, colorGroup);
    // The line settings sit under the colours; like them they are for a colour fill only.
    QBoxLayout* lines = nullptr;
    makeGroup(colors, "Fill Type", &lines);
    fillLineMatrix_ = makeMatrix(view, lines, {0, 1}, {"Solid", "Lines"});
    fillLineSuper_ = makeContainer(lines);
    fillLineStuff_ = new QWidget;
    auto* stuff = new QVBoxLayout(fillLineStuff_);
    stuff->setContentsMargins(0, 0, 0, 0);
    fillLineWidthView_ = new LineWidthView;
    fillLineWidthView_->setAccessibleName(paneText("Fill Line Width"));
    stuff->addWidget(fillLineWidthView_);
    fillUnderLinesSwitch_ = makeSwitch(stuff, "Fill Under Lines");
    underColorSuper_ = makeContainer(stuff);
    auto* underRow = new QWidget;
    auto* underLayout = new QVBoxLayout(underRow);
    underLayout->setContentsMargins(0, 0, 0, 0);
    underColorWell_ = makeWell(underLayout, "Fill Under Color", "Under Color");
    underColorSuper_->layout()->addWidget(underRow);
    fillLineSuper_->layout()->addWidget(fillLineStuff_);
    colorSuperDuper_->layout()->addWidget(colorSuper_);

    // The step fill, or the pattern.
    superDuper_ = makeContainer(right);
    allFillSuper_ = new QWidget;
    auto* all = new QVBoxLayout(allFillSuper_);
    all->setContentsMargins(0, 0, 0, 0);
    QBoxLayout* steps = nullptr;
    makeGroup(all, "Fill Direction", &steps);
    vertHorzRadMatrix_ = makeMatrix(view, steps, {0, 1, 2, 3}, {"Horizontal", "Vertical", "Fan", "Ovals"}, drawDirection);
    numStepsSlider_ = makeSliderRow(steps, "Steps", {});
    numStepsSlider_->setMaximumWidth(64);
    fillOffsetSuper_ = makeContainer(steps);
    fillOffsetView_ = new FillOffsetView;
    fillOffsetView_->setAccessibleName(paneText("Fill Highlight"));
    fillOffsetSuper_->layout()->addWidget(fillOffsetView_);
    fillOffsetSuper_->layout()->setAlignment(fillOffsetView_, Qt::AlignHCenter);
    fillTopSuper_ = makeContainer(all);
    onlyTopFilledSwitch_ = new QCheckBox(paneText("Fill Top Copy"));
    fillTopSuper_->layout()->addWidget(onlyTopFilledSwitch_);
    superDuper_->layout()->addWidget(allFillSuper_);

    // Starts as a hidden child of the view, because allFillSuper_ has the place in superDuper_ at
    // first. The parent also gives it an owner until hideShowAll(true) brings it in.
    patternSuper_ = new QWidget(view);
    patternSuper_->hide();
    auto* pattern = new QVBoxLayout(patternSuper_);
    pattern->setContentsMargins(0, 0, 0, 0);
    QBoxLayout* patternGroup = nullptr;
    makeGroup(pattern, "Pattern", &patternGroup);
    patternNameField_ = new QLineEdit;
    patternNameField_->setAccessibleName(paneText("Pattern Name"));
    patternGroup->addWidget(patternNameField_);
    editPatternButton_ = new QPushButton(paneText("Edit Pattern"));
    // Return in the name field has a meaning of its own here; in a dialog an auto-default button
    // could be pressed by the same key.
    editPatternButton_->setAutoDefault(false);
    patternGroup->addWidget(editPatternButton_);
    column->addStretch(1);

    // The three wells share one action, and loadValueOfControl tells them apart by the pointer
    // passed to it.
    startColorWell_->setAction([this](kit::ColorWell* w) { loadValueOfControl(w); });
    endColorWell_->setAction([this](kit::ColorWell* w) { loadValueOfControl(w); });
    underColorWell_->setAction([this](kit::ColorWell* w) { loadValueOfControl(w); });
    // With view as the context object, the connections end when it is destroyed. The lambdas hold
    // this as well, so the inspector has to live as long as the view can send signals.
    QObject::connect(fillOrPatternMatrix_, &QButtonGroup::idClicked, view, [this](int) { changeFillOrPattern(); });
    QObject::connect(fillMethodMatrix_, &QButtonGroup::idClicked, view, [this](int) { setFillMethod(); });
    QObject::connect(vertHorzRadMatrix_, &QButtonGroup::idClicked, view, [this](int) { chooseVertHorzRad(); });
    QObject::connect(fillLineMatrix_, &QButtonGroup::idClicked, view, [this](int) { chooseFillOrLines(); });
    // clicked comes from the user's click and not from setChecked, so takeValuesFromVXG can set
    // the switches without recording an edit.
    QObject::connect(onlyTopFilledSwitch_, &QCheckBox::clicked, view, [this] { setOnlyTopFilled(); });
    QObject::connect(fillUnderLinesSwitch_, &QCheckBox::clicked, view, [this] { setFillUnderLines(); });
    QObject::connect(swapButton_, &QPushButton::clicked, view, [this] { flipColors(); });
    // returnPressed, unlike editingFinished, is not sent when the field merely loses the focus, so
    // leaving the field changes no pattern.
    QObject::connect(patternNameField_, &QLineEdit::returnPressed, view, [this] { controlTextDidEndEditing(16); });
    QObject::connect(editPatternButton_, &QPushButton::clicked, view, [this] { editPattern(); });
    return view;
}

void FillInspector::finalInit() {
    fillOffsetView_->setAction([this](FillOffsetView*) { changeTheOffset(); });
    fillLineWidthView_->setAction([this](LineWidthView*) { setTheLineWidth(); });
    // The optional parts start out to match the cells selected further down: a step fill, solid,
    // in horizontal bands, with no under colour.
    hideShowAll(false);
    for (kit::ColorWell* w : {startColorWell_, endColorWell_, underColorWell_}) w->update();
    startColorWell_->setColor(kit::Color::black().get());
    endColorWell_->setColor(kit::Color::white().get());
    underColorWell_->setColor(kit::Color::white().get());
    hideShowLineView(false);
    hideShowOffsetView(false);
    hideShowTopOnly(false);
    hideShowUnderColor(false);
    numStepsSlider_->setFormatLeftRight(true, 3, 0);
    numStepsSlider_->setUpTargetActionIsContinuous([this](SliderDualActing*) { setNumSteps(); }, true);
    numStepsSlider_->setAltStepWholeDefault(1, true, 20);
    numStepsSlider_->setMaxAllowHigherMinAllowLower(200, true, 1, false);
    numStepsSlider_->setFloatValue(20);
    // The selection is looked up at the time of the call, so a count is judged against what is
    // selected then. Without a graphic view an empty list is judged.
    numStepsSlider_->setAcceptor([this](float n) {
        return countFitsSelection(graphicView() ? graphicView()->selectedGraphics() : GraphicList{}, 1, n);
    });
    fillLineWidthView_->setFloatValue(1);
    selectCellWithTagInMatrix(0, fillOrPatternMatrix_);
    selectCellWithTagInMatrix(0, fillMethodMatrix_);
    selectCellWithTagInMatrix(0, vertHorzRadMatrix_);
    selectCellWithTagInMatrix(0, fillLineMatrix_);
    // The pattern editor is not part of the program yet.
    editPatternButton_->setEnabled(false);
}

// ---- Edits -----------------------------------------------------------------------------------

void FillInspector::loadValueOf(kit::Object* control) {
    (void)control;
    // The wells report through loadValueOfControl, so this entry point serves no control and only
    // says so.
    noOneAnswered(kNoOne);
}

// Looks the sender up in a table of wells and records its colour with the names and the setter of
// that row; a further well needs only another row. A sender that matches no row ends in
// noOneAnswered.
void FillInspector::loadValueOfControl(QObject* sender) {
    struct Well {
        kit::ColorWell* well;
        const char* getter;
        const char* setter;
        const char* title;
        void (MetaGraphic::*set)(const kit::Color*);
    };
    const Well wells[] = {
        {startColorWell_, "fillStartColor", "changeFillStartColor:", "Fill Start Color",
         &MetaGraphic::changeFillStartColor},
        {endColorWell_, "fillEndColor", "changeFillEndColor:", "Fill End Color", &MetaGraphic::changeFillEndColor},
        {underColorWell_, "fillUnderLineColor", "changeFillUnderLineColor:", "Fill Under Color",
         &MetaGraphic::changeFillUnderLineColor},
    };
    for (const Well& w : wells) {
        // The null test matters before the layout exists: the wells are null then, and a null
        // sender would match the first row.
        if (!sender || sender != w.well) continue;
        // The copy fixes the colour as it is now, so a later change in the well cannot reach the
        // recorded edit; the reference captured by the lambda keeps the copy alive.
        kit::Ref<kit::Color> c = w.well->color()->copy();
        auto set = w.set;
        recordNamed(w.getter, w.setter, 4, w.title, [c, set](Graphic& g) {
            if (MetaGraphic* m = meta(g)) (m->*set)(c.get());
        });
        return;
    }
    noOneAnswered(kNoOne);
}

void FillInspector::changeFillOrPattern() {
    const bool pattern = selectedTag(fillOrPatternMatrix_) == 1;
    recordNamed("usePattern", "changeUsePattern:", 3, "Use Pattern", [pattern](Graphic& g) {
        if (MetaGraphic* m = meta(g)) m->changeUsePattern(pattern);
    });
    // Called directly, not passed to recordNamed as in chooseFillOrLines, so the pane follows the
    // matrix whatever comes of the recording.
    hideShowAll(pattern);
}

void FillInspector::changePatternName() {
    const std::string name = patternNameField_->text().toStdString();
    // The empty name is ruled out first, so patternExists is asked only about a name that was
    // typed.
    if (!name.empty() && Pattern::patternExists(name)) {
        // Uses patternPair because a name also decides usePattern and useFill: a getter for the
        // name alone could not bring those two back.
        recordPair(patternPair(), 11, "Pattern Change", [name](Graphic& g) {
            if (MetaGraphic* m = meta(g)) m->setPatternName(name);
        });
        return;
    }
    const std::string shown = name.empty() ? kit::localized("Pellum", "no value given") : name;
    std::string message = kit::localized("Pellum", "No pattern named '%@' exists.");
    // Replaces the first %@ only, and leaves a translation without one as it is. With the
    // untranslated text, "dots" gives: No pattern named 'dots' exists.
    if (auto at = message.find("%@"); at != std::string::npos) message.replace(at, 2, shown);
    kit::runAlert(kit::localized("Pellum", "Pattern Name"), message, kit::localized("tamberLib", "OK"));
}

void FillInspector::controlTextDidEndEditing(int movement) {
    if (movement == 16) changePatternName();
}

void FillInspector::editPattern() {
    if (!editTimer_) {
        editTimer_ = std::make_unique<QTimer>();
        editTimer_->setSingleShot(true);
        // No context object is needed: the timer belongs to this inspector and dies with it,
        // taking a pending call along.
        QObject::connect(editTimer_.get(), &QTimer::timeout, [this] { reallyEditPattern(); });
    }
    editTimer_->start(0);  // a pending one is replaced
}

void FillInspector::reallyEditPattern() {
    // Nothing opens until the program has a pattern editor; the button stays disabled.
}

void FillInspector::setFillMethod() {
    // The value is read once, before the recording, and captured by copy, so whichever graphic the
    // lambda is called on gets the same one. The other edits here work the same way.
    const int t = selectedTag(fillMethodMatrix_);
    recordNamed("fillMethod", "changeFillMethod:", 1, "Fill Method", [t](Graphic& g) {
        if (MetaGraphic* m = meta(g)) m->changeFillMethod(t);
    });
}

void FillInspector::setOnlyTopFilled() {
    const bool on = onlyTopFilledSwitch_->isChecked();
    recordNamed("fillTopCopy", "changeFillTopCopy:", 3, "Fill Top Copy", [on](Graphic& g) {
        if (MetaGraphic* m = meta(g)) m->changeFillTopCopy(on);
    });
}

void FillInspector::setFillUnderLines() {
    const bool on = fillUnderLinesSwitch_->isChecked();
    recordNamed(
        "fillUnderLines", "changeFillUnderLines:", 3, "Fill Under Lines",
        [on](Graphic& g) {
            if (MetaGraphic* m = meta(g)) m->changeFillUnderLines(on);
        },
        [this, on] { hideShowUnderColor(on); });
}

void FillInspector::chooseFillOrLines() {
    const bool lines = selectedTag(fillLineMatrix_) == 1;
    recordNamed(
        "clipWithLines", "changeClipWithLines:", 3, "Fill Type",
        [lines](Graphic& g) {
            if (MetaGraphic* m = meta(g)) m->changeClipWithLines(lines);
        },
        [this, lines] { hideShowLineView(lines); });
}

void FillInspector::chooseVertHorzRad() {
    const int d = selectedTag(vertHorzRadMatrix_);
    recordNamed(
        "fillDirection", "changeFillDirection:", 1, "Fill Direction",
        [d](Graphic& g) {
            if (MetaGraphic* m = meta(g)) m->changeFillDirection(d);
        },
        [this, d] { hideShowOffsetView(d == 3); });
}

void FillInspector::setNumSteps() {
    const int n = numStepsSlider_->intValue();
    recordNamed("numFillSteps", "changeNumFillSteps:", 1, "Fill Steps", [n](Graphic& g) {
        if (MetaGraphic* m = meta(g)) m->changeNumFillSteps(n);
    });
}

void FillInspector::setTheLineWidth() {
    const float v = fillLineWidthView_->floatValue();
    recordNamed("fillLineWidthPtr", "changeFillLineWidth:", 2, "Fill Line Width", [v](Graphic& g) {
        // changeFillLineWidth takes a pointer; v is the lambda's own copy, so the address is valid
        // for as long as the lambda exists.
        if (MetaGraphic* m = meta(g)) m->changeFillLineWidth(&v);
    });
}

void FillInspector::changeTheOffset() {
    const kit::Point p = fillOffsetView_->point();
    // The pad can be dragged past its edges, so its fractions are not held to 0 to 1. A coordinate
    // that is not finite or is larger than kLargestTypedValue ends the edit before anything is
    // recorded.
    if (!isTypedValueAcceptable(p.x) || !isTypedValueAcceptable(p.y)) return;
    // The getter lambda returns the point by value, so what it hands over does not change when the
    // graphic's offset does.
    recordPair(metaPoint([](const MetaGraphic& g) { return *g.fillOffset(); },
                         [](MetaGraphic& g, kit::Point q) { g.changeFillOffset(&q); }),
               7, "Fill Highlight", [p](Graphic& g) {
                   if (MetaGraphic* m = meta(g)) m->changeFillOffset(&p);
               });
}

// Hands the shared flip both wells, the getter and setter names and one lambda for each colour.
// The call has to be qualified, because this method hides the base method of the same name.
void FillInspector::flipColors() {
    // The start colour takes the former end colour first, with the display off.
    EffectInspector::flipColors(
        startColorWell_, endColorWell_, "fillStartColor", "fillEndColor", "changeFillStartColor:",
        "changeFillEndColor:", "Flip Fill Colors",
        [](Graphic& g, const kit::Color* c) {
            if (MetaGraphic* m = meta(g)) m->changeFillStartColor(c);
        },
        false,
        [](Graphic& g, const kit::Color* c) {
            if (MetaGraphic* m = meta(g)) m->changeFillEndColor(c);
        });
}

// ---- Optional controls -----------------------------------------------------------------------

void FillInspector::hideShowAll(bool pattern) {
    // The widget pointers are null until the layout is made, so before that there is nothing to
    // switch; the other hideShow methods make the same test.
    if (!isViewLoaded()) return;
    if (pattern) {
        // What goes out is taken out before the new part comes in, because allFillSuper_ and
        // patternSuper_ take turns in superDuper_. The colours have their own container and come
        // and go with the step fill.
        hideShowIn(allFillSuper_, superDuper_, false);
        hideShowIn(colorSuper_, colorSuperDuper_, false);
        hideShowIn(patternSuper_, superDuper_, true);
    } else {
        hideShowIn(patternSuper_, superDuper_, false);
        hideShowIn(colorSuper_, colorSuperDuper_, true);
        hideShowIn(allFillSuper_, superDuper_, true);
    }
}

void FillInspector::hideShowLineView(bool flag) {
    if (isViewLoaded()) hideShowIn(fillLineStuff_, fillLineSuper_, flag);
}
void FillInspector::hideShowOffsetView(bool flag) {
    if (isViewLoaded()) hideShowIn(fillOffsetView_, fillOffsetSuper_, flag);
}
void FillInspector::hideShowTopOnly(bool flag) {
    if (isViewLoaded()) hideShowIn(onlyTopFilledSwitch_, fillTopSuper_, flag);
}
void FillInspector::hideShowUnderColor(bool flag) {
    // The part switched is the widget around the well, reached through parentWidget(). Nesting the
    // well differently in makeLayout would change what disappears with it.
    if (isViewLoaded()) hideShowIn(underColorWell_->parentWidget(), underColorSuper_, flag);
}

// ---- Showing and seeding ---------------------------------------------------------------------

void FillInspector::takeValuesFromVXG(Graphic* graphic) {
    auto* g = kit::cast<MetaGraphic>(graphic);
    // A graphic of another class leaves the pane as it was.
    if (!g || !isViewLoaded()) return;
    hideShowAll(g->usePattern());
    selectCellWithTagInMatrix(g->usePattern() ? 1 : 0, fillOrPatternMatrix_);
    patternNameField_->setText(QString::fromStdString(g->patternName()));
    selectCellWithTagInMatrix(g->fillDirection(), vertHorzRadMatrix_);
    hideShowOffsetView(g->fillDirection() == 3);
    // setPoint only stores the point and repaints, so showing a graphic does not set off
    // changeTheOffset.
    fillOffsetView_->setPoint(*g->fillOffset());
    selectCellWithTagInMatrix(g->clipWithLines() ? 1 : 0, fillLineMatrix_);
    fillLineWidthView_->setFloatValue(g->fillLineWidth());
    selectCellWithTagInMatrix(g->fillMethod(), fillMethodMatrix_);
    numStepsSlider_->setFloatValue(float(g->numFillSteps()));
    // A colour the graphic does not have leaves its well unchanged; the same goes for the two
    // below.
    if (g->fillStartColor()) startColorWell_->setColor(g->fillStartColor().get());
    if (g->fillEndColor()) endColorWell_->setColor(g->fillEndColor().get());
    if (g->fillUnderLineColor()) underColorWell_->setColor(g->fillUnderLineColor().get());
    onlyTopFilledSwitch_->setChecked(g->fillTopCopy());
    // Depends on useMultiple(), which no control in this pane sets, so it is read from the graphic
    // here.
    hideShowTopOnly(g->useMultiple());
    fillUnderLinesSwitch_->setChecked(g->fillUnderLines());
    hideShowUnderColor(g->fillUnderLines());
    hideShowLineView(g->clipWithLines());
}

// Calls the graphic's change methods directly, without recordNamed or recordPair, so nothing is
// recorded here as an edit of the selection.
void FillInspector::loadValuesIntoVXG(Graphic* graphic) {
    auto* g = kit::cast<MetaGraphic>(graphic);
    if (!g || !isViewLoaded()) return;
    const int patternTag = selectedTag(fillOrPatternMatrix_);
    g->changeUsePattern(patternTag == 1);
    // An empty field is skipped, so the graphic keeps the pattern name it has.
    if (patternTag == 1 && !patternNameField_->text().isEmpty())
        g->setPatternName(patternNameField_->text().toStdString());
    const bool lines = selectedTag(fillLineMatrix_) == 1;
    g->changeClipWithLines(lines);
    // The width is written for a line fill only; a graphic with a solid fill keeps its former
    // width.
    if (lines) {
        const float w = fillLineWidthView_->floatValue();
        g->changeFillLineWidth(&w);
    }
    g->changeNumFillSteps(numStepsSlider_->intValue());
    // A negative tag, such as QButtonGroup's -1 for no checked button, becomes 0, the first cell.
    // The direction below is treated alike.
    g->changeFillMethod(std::max(0, selectedTag(fillMethodMatrix_)));
    g->changeFillStartColor(startColorWell_->color());
    g->changeFillEndColor(endColorWell_->color());
    g->changeFillUnderLineColor(underColorWell_->color());
    g->changeFillDirection(std::max(0, selectedTag(vertHorzRadMatrix_)));
    g->changeFillUnderLines(fillUnderLinesSwitch_->isChecked());
    const kit::Point p = fillOffsetView_->point();
    g->changeFillOffset(&p);
    g->changeFillTopCopy(onlyTopFilledSwitch_->isChecked());
}

// Asks for a repaint only of the parts now in their containers. update() queues the painting, so
// several calls for one widget are merged into one paint event.
EffectInspector* FillInspector::displayChangesAfterBlit() {
    if (!isViewLoaded()) return this;
    for (QAbstractButton* b : fillOrPatternMatrix_->buttons()) b->update();
    if (isShownIn(colorSuper_, colorSuperDuper_)) colorSuper_->update();
    if (isShownIn(patternSuper_, superDuper_)) patternSuper_->update();
    if (isShownIn(allFillSuper_, superDuper_)) allFillSuper_->update();
    if (isShownIn(fillLineStuff_, fillLineSuper_)) {
        // The under colour sits inside the line settings, so it is looked at only while those are
        // shown.
        if (isShownIn(underColorWell_->parentWidget(), underColorSuper_)) underColorWell_->update();
        fillUnderLinesSwitch_->update();
        fillLineSuper_->update();
    }
    if (isShownIn(fillOffsetView_, fillOffsetSuper_)) fillOffsetView_->update();
    if (isShownIn(onlyTopFilledSwitch_, fillTopSuper_)) onlyTopFilledSwitch_->update();
    return this;
}

}  // namespace pellum
