/*
 * Builds the fill and line pane and moves values between its controls and the graphics. Selecting
 * a graphic goes through loadInspectorIn, which remembers its values and has takeValuesFromVXG
 * show them; loadValuesIntoVXG goes the other way and writes the controls into one graphic. A
 * user's click or Return calls an alter method, which reads its control and hands over a setter
 * lambda to be recorded as an edit. The controls exist only once makeLayout has run, so the load
 * methods do nothing before that.
 */
#include "panels/GraphicInspector.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "canvas/changes/SelectorChange.h"
#include "panels/FieldFormat.h"
#include "panels/PaneWidgets.h"
#include "platform/appkit/ColorWell.h"

namespace pellum {

KIT_DEFINE_CLASS(GraphicInspector, InspectorGV, 0)

namespace {

// Clamps v to low through high and refuses what isTypedValueAcceptable rejects. With the miter
// limits 0.142 and 100, 0.05 gives 0.142, 10 stays 10 and 250 gives 100.
std::optional<float> limited(float v, float low, float high) {
    if (!isTypedValueAcceptable(v)) return std::nullopt;
    if (v <= low) return low;
    if (v >= high) return high;
    return v;
}

void selectColumn(QButtonGroup* m, int column) { Inspector::selectCellWithTagInMatrix(column, m); }

}  // namespace

std::optional<float> GraphicInspector::miterFromField(float v) { return limited(v, 0.142f, 100); }
std::optional<float> GraphicInspector::flatFromField(float v) { return limited(v, 0.2f, 100); }

QWidget* GraphicInspector::makeLayout() {
    auto* view = new QWidget;
    view->setObjectName("GraphicInspector");
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(6, 4, 6, 4);
    column->setSpacing(3);

    QBoxLayout* box = nullptr;
    makeGroup(column, "Fill", &box);
    auto* colorRow = new QHBoxLayout;
    colorRow->addWidget(new QLabel(paneText("Color")));
    fillColorWell_ = new kit::ColorWell;
    fillColorWell_->setAccessibleName(paneText("Color"));
    colorRow->addWidget(fillColorWell_);
    colorRow->addSpacing(8);
    box->addLayout(colorRow);
    // The ids are the very values the setters receive and the getters return, so their order must
    // match the graphic's fill kinds: a click on Even-Odd Fill passes 1 to setFill.
    filledButton_ =
        makeMatrix(view, colorRow, {0, 1, 2}, {"No Fill", "Even-Odd Fill", "Fill"}, drawFillKind);

    // The call points box at the new group's layout, so the rows added from here on land under
    // Line.
    makeGroup(column, "Line", &box);
    auto* capJoin = new QHBoxLayout;
    box->addLayout(capJoin);
    lineCapButton_ =
        makeMatrix(view, capJoin, {0, 1, 2}, {"Butt Cap", "Round Cap", "Square Cap"}, drawLineCap);
    lineJoinButton_ = makeMatrix(view, capJoin, {0, 1, 2},
                                 {"Miter Join", "Round Join", "Bevel Join"}, drawLineJoin);
    auto* arrowClose = new QHBoxLayout;
    box->addLayout(arrowClose);
    lineArrowButton_ =
        makeMatrix(view, arrowClose, {0, 1, 2, 3},
                   {"No Arrow", "Start Arrow", "End Arrow", "Both Arrows"}, drawArrowKind);
    closePathButton_ = makeMatrix(view, arrowClose, {0, 1}, {"Open", "Closed"});
    dashMatrix_ =
        makeMatrix(view, box, {0, 1, 2, 3, 4, 5, 6, 7},
                   {"Solid", "Dash 1", "Dash 2", "Dash 3", "Dash 4", "Dash 5", "Dash 6", "Dash 7"},
                   drawDashKind);
    auto* limits = new QHBoxLayout;
    box->addLayout(limits);
    miterField_ = makeNumberField(limits, "Miter", {}, 48);
    flatField_ = makeNumberField(limits, "Flatness", {}, 48);

    noteField_ = makeNumberField(column, "Name", {}, 170);
    overSampleSwitch_ = makeSwitch(column, "Anti-Alias");
    column->addStretch(1);

    // None of these signals is emitted by setChecked or setText, so filling the controls from code
    // records no edit. With view as the context object, the connections end when the view is
    // destroyed.
    QObject::connect(filledButton_, &QButtonGroup::idClicked, view, [this](int) { alterFill(); });
    QObject::connect(lineCapButton_, &QButtonGroup::idClicked, view,
                     [this](int) { alterLineCap(); });
    QObject::connect(lineJoinButton_, &QButtonGroup::idClicked, view,
                     [this](int) { alterLineJoin(); });
    QObject::connect(lineArrowButton_, &QButtonGroup::idClicked, view,
                     [this](int) { alterLineArrow(); });
    QObject::connect(closePathButton_, &QButtonGroup::idClicked, view,
                     [this](int) { alterClosePath(); });
    QObject::connect(dashMatrix_, &QButtonGroup::idClicked, view, [this](int) { alterDash(); });
    QObject::connect(miterField_, &QLineEdit::returnPressed, view, [this] { alterMiterLimit(); });
    QObject::connect(flatField_, &QLineEdit::returnPressed, view, [this] { alterFlat(); });
    QObject::connect(noteField_, &QLineEdit::returnPressed, view, [this] { changeTheNote(); });
    QObject::connect(overSampleSwitch_, &QCheckBox::clicked, view,
                     [this](bool on) { changeUseOfOverSample(on); });
    return view;
}

void GraphicInspector::finalInit() {
    // The colour is set while the well has no action yet, so this start value cannot run
    // alterFillColor.
    fillColorWell_->setColor(kit::Color::black().get());
    fillColorWell_->setAction([this](kit::ColorWell*) { alterFillColor(); });
    for (QButtonGroup* m : {filledButton_, lineCapButton_, lineJoinButton_, lineArrowButton_,
                            closePathButton_, dashMatrix_})
        selectColumn(m, 0);
    setFieldFormat(miterField_, true, 3, 3);
    setFieldFormat(flatField_, true, 3, 3);
    // Both start values equal those of oldMiter_ and oldFlat_, which a refused entry can fall back
    // on before a graphic was loaded.
    showFloat(miterField_, 10);
    showFloat(flatField_, 1);
}

void GraphicInspector::takeValuesFromVXG(Graphic* g) {
    if (!g || !isViewLoaded()) return;
    if (g->color()) fillColorWell_->setColor(g->color());
    selectColumn(filledButton_, g->fill());
    selectColumn(lineCapButton_, g->lineCap());
    selectColumn(lineArrowButton_, g->lineArrow());
    selectColumn(lineJoinButton_, g->lineJoin());
    selectColumn(closePathButton_, g->closePath() ? 1 : 0);
    showFloat(miterField_, g->miterLimit());
    showFloat(flatField_, g->flat());
    selectCellWithTagInMatrix(g->dash(), dashMatrix_);
    noteField_->setText(g->note() ? QString::fromStdString(*g->note()) : QString());
    overSampleSwitch_->setChecked(g->overSample());
}

void GraphicInspector::loadInspectorIn(const GraphicList& slist, GraphicView* view) {
    (void)slist;
    // The graphic comes from the view, and slist is not used; with no such graphic the pane keeps
    // what it showed.
    Graphic* g = view ? view->selectedGraphic() : nullptr;
    if (!g || !isViewLoaded()) return;
    // A copy, so later changes to the graphic's colour object do not alter the remembered one.
    oldColor_ = g->color() ? g->color()->copy() : kit::Ref<kit::Color>();
    oldFill_ = g->fill();
    oldLineCap_ = g->lineCap();
    oldLineJoin_ = g->lineJoin();
    oldArrow_ = g->lineArrow();
    oldClosepath_ = g->closePath();
    oldMiter_ = g->miterLimit();
    oldFlat_ = g->flat();
    oldDash_ = g->dash();
    takeValuesFromVXG(g);
}

void GraphicInspector::loadValuesIntoVXG(Graphic* g) {
    if (!g || !isViewLoaded()) return;
    g->changeColor(fillColorWell_->color());
    // A negative tag is no button's id here, so the graphic then keeps its own setting.
    if (int fill = selectedTag(filledButton_); fill >= 0) g->setFill(fill);
    if (int v = selectedTag(lineCapButton_); v >= 0) g->setLineCap(v);
    if (int v = selectedTag(lineArrowButton_); v >= 0) g->setLineArrow(v);
    if (int v = selectedTag(lineJoinButton_); v >= 0) g->setLineJoin(v);
    g->changeClosePath(selectedTag(closePathButton_) == 1);
    if (int v = selectedTag(dashMatrix_); v >= 0) g->setDash(v);
    float flat = fieldFloat(flatField_);
    if (isTypedValueAcceptable(flat)) {
        // Flatness is held to 1 through 100 at this point, so 0.5 becomes 1; a rejected entry
        // leaves the graphic's own flatness.
        flat = flat < 1 ? 1 : flat > 100 ? 100 : flat;
        g->changeFlat(&flat);
    }
    float miter = fieldFloat(miterField_);
    if (isTypedValueAcceptable(miter)) {
        // Only a lower bound is applied at this point: 0.5 becomes 1 and 10 stays 10.
        if (miter < 1) miter = 1;
        g->changeMiterLimit(&miter);
    }
}

void GraphicInspector::alterFillColor() {
    // The lambda holds its own copy, so using the well later cannot change an edit already
    // recorded; an empty well counts as black.
    kit::Ref<kit::Color> c =
        fillColorWell_->color() ? fillColorWell_->color()->copy() : kit::Color::black();
    recordSelectorEdit("color", "changeColor:", 4, "Color",
                       [c](Graphic& g) { g.changeColor(c.get()); });
}

void GraphicInspector::alterFill() {
    // The tag is read once and captured by value, so each graphic the edit reaches gets the same
    // fill whatever the matrix shows later.
    int v = selectedTag(filledButton_);
    recordSelectorEdit("fill", "setFill:", 1, "Fill Type", [v](Graphic& g) { g.setFill(v); });
}

void GraphicInspector::alterLineCap() {
    int v = selectedTag(lineCapButton_);
    recordSelectorEdit("lineCap", "setLineCap:", 1, "Line Cap",
                       [v](Graphic& g) { g.setLineCap(v); });
}

void GraphicInspector::alterLineArrow() {
    int v = selectedTag(lineArrowButton_);
    recordSelectorEdit("lineArrow", "setLineArrow:", 1, "Arrow",
                       [v](Graphic& g) { g.setLineArrow(v); });
}

void GraphicInspector::alterLineJoin() {
    int v = selectedTag(lineJoinButton_);
    recordSelectorEdit("lineJoin", "setLineJoin:", 1, "Line Join",
                       [v](Graphic& g) { g.setLineJoin(v); });
}

void GraphicInspector::alterClosePath() {
    bool v = selectedTag(closePathButton_) == 1;
    recordSelectorEdit("closePath", "changeClosePath:", 3, "Close Path",
                       [v](Graphic& g) { g.changeClosePath(v); });
}

// A refused entry shows the value the graphic has now (the pane's loaded one without a
// single selected graphic).
static float shownAfterRefusal(GraphicView* view, float loaded, float (Graphic::*get)() const) {
    Graphic* g = view ? view->selectedGraphic() : nullptr;
    return g ? (g->*get)() : loaded;
}

void GraphicInspector::alterMiterLimit() {
    std::optional<float> v = miterFromField(fieldFloat(miterField_));
    if (!v) {
        showFloat(miterField_, shownAfterRefusal(graphicView(), oldMiter_, &Graphic::miterLimit));
        return;
    }
    float m = *v;
    // The clamped value replaces the typed one before it is recorded: after typing 250 the field
    // shows 100 and the edit carries 100.
    showFloat(miterField_, m);
    recordSelectorEdit("miterLimitPtr", "changeMiterLimit:", 2, "Miter Limit", [m](Graphic& g) {
        // The setter takes an address, so each call passes that of a fresh local and the captured
        // m stays untouched.
        float copy = m;
        g.changeMiterLimit(&copy);
    });
}

// Works like alterMiterLimit with the limits 0.2 and 100: 0.1 becomes 0.2.
void GraphicInspector::alterFlat() {
    std::optional<float> v = flatFromField(fieldFloat(flatField_));
    if (!v) {
        showFloat(flatField_, shownAfterRefusal(graphicView(), oldFlat_, &Graphic::flat));
        return;
    }
    float f = *v;
    showFloat(flatField_, f);
    recordSelectorEdit("flatPtr", "changeFlat:", 2, "Line Flat", [f](Graphic& g) {
        float copy = f;
        g.changeFlat(&copy);
    });
}

void GraphicInspector::alterDash() {
    int v = selectedTag(dashMatrix_);
    recordSelectorEdit("dash", "setDash:", 1, "Dash", [v](Graphic& g) { g.setDash(v); });
}

void GraphicInspector::changeTheNote() {
    // An empty field means no name at all rather than an empty string.
    std::optional<std::string> note;
    if (!noteField_->text().isEmpty()) note = noteField_->text().toStdString();
    SelectorFunctions f;
    // get and set carry the whole optional, so a graphic that had no name can be given that state
    // again.
    f.get = [](Graphic& g) -> SelectorValue { return g.note(); };
    f.set = [](Graphic& g, const SelectorValue& v) {
        // A value of another type in the variant makes get_if return null, and the name is then
        // cleared.
        auto* s = std::get_if<std::optional<std::string>>(&v);
        g.setNote(s ? *s : std::nullopt);
    };
    if (!controller() || !graphicView()) return;
    auto change = kit::make<SelectorChange>(graphicView(), std::move(f), 11, "Name");
    recordEdit(change.get(), [note](Graphic& g) { g.setNote(note); });
}

}  // namespace pellum
