/*
 * Runs three inspector panes for the text-effects graphic: one for text, font size, path, colours
 * and kerning, the others for the rose and the radius that some paths use. makeLayout builds and
 * wires the widgets; loadInspectorIn shows the view's selected graphic through takeValuesFromVXG,
 * and loadValuesIntoVXG carries pane values the other way. A user's action reads its widget,
 * refuses unusable numbers and hands a closure to recordSelectorEdit. Kerning amounts go through
 * performOnTexts instead. Before its view is loaded, Super Text keeps its text and path tag in
 * pending members.
 */
#include "panels/TextEffectPanes.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGuiApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QVBoxLayout>
#include <cmath>

#include "panels/EffectInspector.h"
#include "panels/FieldFormat.h"
#include "panels/InspectorController.h"
#include "panels/PaneWidgets.h"
#include "panels/VellixController.h"
#include "paths/VXGraphic.h"
#include "platform/appkit/ColorWell.h"
#include "platform/appkit/FontManager.h"

namespace pellum {

KIT_DEFINE_CLASS(FontKernInspector, InspectorGV, 0)
KIT_DEFINE_CLASS(RoseInspector, InspectorGV, 0)
KIT_DEFINE_CLASS(RadiusInspector, InspectorGV, 0)

namespace {

// The shared test behind canInspect in the three panes. Some recorded edits use it too, to pass
// over other kinds of graphic in a mixed selection.
bool isTextEffects(Graphic* g) { return kit::cast<VXGraphic>(g) != nullptr; }

// Works from the view's selected graphic, not from the list the panes are given. With no view or
// no selection the pane keeps the values it last showed.
void showSelected(InspectorGV* pane, GraphicView* view) {
    if (view && view->selectedGraphic()) pane->takeValuesFromVXG(view->selectedGraphic());
}

}  // namespace

// ---- Super Text ---------------------------------------------------------------------------------

bool FontKernInspector::canInspect(Graphic* graphic) { return isTextEffects(graphic); }

QWidget* FontKernInspector::makeLayout() {
    auto* view = new QWidget;
    view->setObjectName("FontKernInspector");
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(6, 4, 6, 4);
    theText_ = new QLineEdit;
    theText_->setAlignment(Qt::AlignCenter);
    theText_->setAccessibleName(paneText("Text"));
    // Text set before the view existed appears now. The signals are connected further down, so
    // this does not run updateRange, and kStart_ stays -1 until the caret or selection first
    // changes.
    theText_->setText(QString::fromStdString(pendingText_));
    column->addWidget(theText_);
    fontSizeField_ = makeNumberField(column, "Font Size", "pt");
    QBoxLayout* path = nullptr;
    makeGroup(column, "Text Path", &path);
    // These tags are the values setEffect receives. In setTextPath, 1 leads to the Rose pane and 2
    // to 4 to the Radius pane.
    modeMatrix_ = makeMatrix(view, path, {0, 1, 2, 3, 4}, {"Straight", "Rose", "Circle", "Half Circle", "Outside"});
    selectCellWithTagInMatrix(pendingTag_, modeMatrix_);
    textColorWell_ = new kit::ColorWell;
    textColorWell_->setAccessibleName(paneText("Text Color"));
    // The wells need a colour from the start, because initializeGraphic and loadValuesIntoVXG read
    // them even if no graphic has been shown yet.
    textColorWell_->setColor(kit::Color::black().get());
    column->addWidget(textColorWell_);
    bgColorWell_ = new kit::ColorWell;
    bgColorWell_->setAccessibleName(paneText("Background Color"));
    bgColorWell_->setColor(kit::Color::white().get());
    column->addWidget(bgColorWell_);
    useBgColorSwitch_ = makeSwitch(column, "Use Background");
    overSampleSwitch_ = makeSwitch(column, "Anti-Alias");
    QBoxLayout* kerning = nullptr;
    makeGroup(column, "Kerning", &kerning);
    useKernSwitch_ = makeSwitch(kerning, "Use Kern");
    kernField_ = makeNumberField(kerning, "Kern", "pt");
    setFieldFormat(kernField_, false, 2, 2);
    QButtonGroup* kernButtons = makeMatrix(view, kerning, {0, 1, 2}, {"Kern In", "Kern Out", "Reset Kerning"});
    // The three kerning buttons are actions, not a choice: without exclusivity and checking, none
    // of them stays pressed, and each click still reports its id.
    kernButtons->setExclusive(false);
    for (QAbstractButton* b : kernButtons->buttons()) b->setCheckable(false);
    column->addStretch(1);
    QObject::connect(kernButtons, &QButtonGroup::idClicked, view, [this](int id) {
        if (id == 0) kernIn();
        else if (id == 1) kernOut();
        else resetKernArray(controller());
    });
    QObject::connect(kernField_, &QLineEdit::returnPressed, view, [this] { kern(); });
    // The switches use clicked, which setChecked does not emit, so filling the pane from a graphic
    // records no edit.
    QObject::connect(useKernSwitch_, &QCheckBox::clicked, view, [this] { setUseKern(); });
    // Both signals are needed: a caret that moves with nothing selected emits no selectionChanged,
    // and a selection can change while the caret stays put. Either one can alter the kerning
    // range.
    QObject::connect(theText_, &QLineEdit::selectionChanged, view, [this] {
        updateRange();
        echoKern();
    });
    QObject::connect(theText_, &QLineEdit::cursorPositionChanged, view, [this] {
        updateRange();
        echoKern();
    });
    bgColorWell_->setAction([this](kit::ColorWell*) { changeBgColor(); });
    QObject::connect(useBgColorSwitch_, &QCheckBox::clicked, view, [this] { changeUseBgColor(); });
    QObject::connect(overSampleSwitch_, &QCheckBox::clicked, view,
                     [this] { changeUseOfOverSample(overSampleSwitch_->isChecked()); });
    // Return changes the selected graphic's text; Enter on the keypad makes a new one.
    QObject::connect(theText_, &QLineEdit::returnPressed, view, [this] {
        theTextDidEnd(QGuiApplication::keyboardModifiers() & Qt::KeypadModifier);
    });
    QObject::connect(fontSizeField_, &QLineEdit::returnPressed, view, [this] { getNewFontSize(); });
    QObject::connect(modeMatrix_, &QButtonGroup::idClicked, view, [this](int) { setTextPath(); });
    textColorWell_->setAction([this](kit::ColorWell*) { changeTextColor(); });
    return view;
}

void FontKernInspector::loadInspectorIn(const GraphicList& slist, GraphicView* view) {
    (void)slist;
    showSelected(this, view);
}

void FontKernInspector::takeValuesFromVXG(Graphic* g) {
    if (!g || !isViewLoaded()) return;
    if (g->textColor()) textColorWell_->setColor(g->textColor().get());
    if (g->bgColor()) bgColorWell_->setColor(g->bgColor());
    useBgColorSwitch_->setChecked(g->useBgColor());
    overSampleSwitch_->setChecked(g->overSample());
    // The text is replaced only when it differs. Setting the same text again would lose the user's
    // caret and selection, and with them the kerning range.
    if (theText_->text().toStdString() != g->string()) {
        theText_->setText(QString::fromStdString(g->string()));
        theText_->selectAll();
        updateRange();
    }
    // The switch is set before echoKern, which reads it to decide between showing a kern and
    // blanking the field.
    useKernSwitch_->setChecked(g->useKern());
    echoKern();
    selectCellWithTagInMatrix(g->effect(), modeMatrix_);
    if (kit::Ref<kit::Font> f = g->font()) {
        // The graphic's font becomes the shared selected font, which is where loadValuesIntoVXG
        // later takes its font from.
        kit::FontManager::sharedFontManager().setSelectedFont(f, false);
        showFloat(fontSizeField_, f->pointSize());
    }
}

// Gives a graphic the pane's path and colours directly, with no undo record made here. Text and
// font are not set. Without a loaded view the graphic is left as it is.
Inspector* FontKernInspector::initializeGraphic(Graphic* g) {
    if (!g || !isViewLoaded()) return this;
    // A negative tag, meaning no usable cell, becomes 0, the straight path.
    g->setEffect(std::max(0, selectedTag(modeMatrix_)));
    g->setTextColor(textColorWell_->color());
    g->changeBgColor(bgColorWell_->color());
    g->changeUseBgColor(useBgColorSwitch_->isChecked());
    return this;
}

// Unlike initializeGraphic, this sets the font and leaves the path alone. With no selected font in
// the font manager, the graphic keeps its own.
void FontKernInspector::loadValuesIntoVXG(Graphic* g) {
    if (!g || !isViewLoaded()) return;
    if (const kit::Ref<kit::Font>& f = kit::FontManager::sharedFontManager().selectedFont()) {
        g->setFont(f.get());
        showFloat(fontSizeField_, f->pointSize());
    }
    g->setTextColor(textColorWell_->color());
    g->changeBgColor(bgColorWell_->color());
    g->changeUseBgColor(useBgColorSwitch_->isChecked());
}

// Changes the display only; no graphic is touched.
void FontKernInspector::updateFontSize(float size) {
    if (isViewLoaded()) showFloat(fontSizeField_, size);
}

// Once the view is loaded the matrix decides and pendingTag_ is no longer read here. The same
// split holds between theText_ and pendingText_ in text().
int FontKernInspector::modeTag() const { return isViewLoaded() ? std::max(0, selectedTag(modeMatrix_)) : pendingTag_; }

void FontKernInspector::selectModeTag(int tag) {
    // Stored even when the view is loaded, so makeLayout starts from the latest tag set here or in
    // setTextPath.
    pendingTag_ = tag;
    if (isViewLoaded()) selectCellWithTagInMatrix(tag, modeMatrix_);
}

std::string FontKernInspector::text() const { return isViewLoaded() ? theText_->text().toStdString() : pendingText_; }

void FontKernInspector::setText(const std::string& s) {
    pendingText_ = s;
    if (isViewLoaded()) theText_->setText(QString::fromStdString(s));
}

void FontKernInspector::theTextDidEnd(bool enter) {
    const std::string s = text();
    GraphicView* view = graphicView();
    // Exactly one selected graphic and plain Return edit that graphic. With none or several
    // selected, or with Enter, control falls through to newVXG.
    if (!enter && view && view->selectedGraphics().size() == 1) {
        if (!controller_ || !controller_->graphicView()) return;
        using Text = std::optional<std::string>;
        // The value is optional, and the setter writes only when it holds a string, so a missing
        // value cannot blank a graphic's text.
        auto change = kit::make<SelectorChange>(
            controller_->graphicView(),
            classPair<VXGraphic, Text>([](const VXGraphic& v) -> Text { return v.string(); },
                                      [](VXGraphic& v, Text x) { if (x) v.setStringValue(*x); }),
            11, "Text Change");
        recordEdit(change.get(), [s](Graphic& g) { g.setStringValue(s); });
        return;
    }
    if (auto* main = kit::cast<VellixController>(controller())) main->newVXG();
}

void FontKernInspector::setTextPath() {
    // The tag is captured by value below, so the recorded closure keeps this path even if the
    // matrix changes later.
    const int t = std::max(0, selectedTag(modeMatrix_));
    pendingTag_ = t;
    recordSelectorEdit("effect", "setEffect:", 1, "Text Path", [t](Graphic& g) {
        if (isTextEffects(&g)) g.setEffect(t);
    });
    if (auto* main = kit::cast<VellixController>(controller())) {
        // Paths with settings of their own bring up the matching pane: 1 the rose, 2 to 4 the
        // radius. For 0 this pane stays.
        if (t == 1) main->loadInspector(main->roseObj());
        else if (t >= 2) main->loadInspector(main->radiusObj());
    }
}

void FontKernInspector::getNewFontSize() {
    float v = fieldFloat(fontSizeField_);
    if (!std::isfinite(v) || v < 1) return;  // refused; the old value stays
    recordSelectorEdit("fontSize", "changeFontSize:", 2, "Font Size", [v](Graphic& g) {
        if (isTextEffects(&g)) g.getNewFontSize(&v);
    });
    // Keeps the shared font in step with the new size; otherwise the next loadValuesIntoVXG would
    // put the old size back on a graphic.
    kit::FontManager& fm = kit::FontManager::sharedFontManager();
    if (fm.selectedFont()) fm.setSelectedFont(fm.selectedFont()->withSize(v), false);
}

void FontKernInspector::changeTextColor() {
    // The closure holds a copy of its own, so the recorded edit does not depend on the well's
    // colour object.
    kit::Ref<kit::Color> c = textColorWell_->color()->copy();
    recordSelectorEdit("textColor", "changeTextColor:", 4, "Text Color", [c](Graphic& g) { g.setTextColor(c.get()); });
}

void FontKernInspector::changeBgColor() {
    kit::Ref<kit::Color> c = bgColorWell_->color()->copy();
    recordSelectorEdit("bgColor", "changeBgColor:", 4, "Background Color", [c](Graphic& g) { g.changeBgColor(c.get()); });
}

void FontKernInspector::changeUseBgColor() {
    const bool on = useBgColorSwitch_->isChecked();
    recordSelectorEdit("useBgColor", "changeUseBgColor:", 3, "Use Background",
                       [on](Graphic& g) { g.changeUseBgColor(on); });
}

// Turns the selection into inclusive indexes. For "Text", a caret at 2 gives 2 to 2, selecting
// "ex" gives 1 to 2, and selecting everything gives 1 to 3. A single character is tested first,
// because as a full selection it would otherwise give the reversed range 1 to 0.
void FontKernInspector::updateRange() {
    if (!isViewLoaded()) return;
    const int n = int(theText_->text().size());
    const int len = int(theText_->selectedText().size());
    const int loc = len ? theText_->selectionStart() : theText_->cursorPosition();
    if (n == 1) {
        kStart_ = kEnd_ = 0;
    } else if (len == 0) {
        kStart_ = kEnd_ = loc;
    } else if (len == n) {
        kStart_ = 1;
        kEnd_ = n - 1;
    } else {
        kStart_ = loc;
        kEnd_ = loc + len - 1;
    }
}

void FontKernInspector::echoKern() {
    if (!isViewLoaded()) return;
    GraphicView* view = graphicView();
    Graphic* g = view ? view->selectedGraphic() : nullptr;
    // Shows the kern at the start of the range, so a range with differing kerns shows its first
    // one. The value comes from the view's selected graphic; the field goes blank when kerning is
    // off, no range is known or nothing is selected.
    if (useKernSwitch_->isChecked() && kStart_ != -1 && g) showFloat(kernField_, g->kernForWhere(kStart_));
    else kernField_->setText(QString());
}

void FontKernInspector::performOnTexts(const std::function<void(VXGraphic&)>& op) {
    // Through the controller, so the document is marked edited: kerning keeps no undo record.
    if (!controller_) return;
    // op is captured by reference, so the closure must run before this method returns and must not
    // be stored.
    controller_->graphicsPerform([&op](Graphic& g) {
        if (auto* v = kit::cast<VXGraphic>(&g)) op(*v);
    });
}

void FontKernInspector::kern() {
    // Checking the switch from code emits no clicked, so setUseKern does not run and no "Use Kern"
    // edit is recorded.
    useKernSwitch_->setChecked(true);
    updateRange();
    kAmount_ = fieldFloat(kernField_);
    // An unusable number stops here, before any graphic is changed.
    if (!std::isfinite(kAmount_)) return;
    const KernRange r{kStart_, kEnd_, kAmount_};
    performOnTexts([&r](VXGraphic& g) { g.kernTo(&r); });
}

// Shifts the kerning by amount, -1 from kernIn and 1 from kernOut, where kern() sets it to the
// typed value. echoKern then replaces the field's number with the result; kern() needs no such
// step, as its field already holds the value.
void FontKernInspector::kernBy(float amount) {
    useKernSwitch_->setChecked(true);
    updateRange();
    kAmount_ = amount;
    const KernRange r{kStart_, kEnd_, kAmount_};
    performOnTexts([&r](VXGraphic& g) { g.kernBy(&r); });
    echoKern();
}

void FontKernInspector::resetKernArray(InspectorController* c) {
    (void)c;
    if (!isViewLoaded()) return;
    // Unchecked before echoKern, which therefore blanks the field.
    useKernSwitch_->setChecked(false);
    performOnTexts([](VXGraphic& g) { g.resetKernArray(); });
    echoKern();
}

void FontKernInspector::setUseKern() {
    const bool on = useKernSwitch_->isChecked();
    recordSelectorEdit("useKern", "changeUseKern:", 3, "Use Kern", [on](Graphic& g) { g.changeUseKern(on); });
    // Fills the field when kerning was switched on and blanks it when it was switched off.
    echoKern();
}

// ---- Rose ------------------------------------------------------------------------------------

bool RoseInspector::canInspect(Graphic* graphic) { return isTextEffects(graphic); }

QWidget* RoseInspector::makeLayout() {
    auto* view = new QWidget;
    view->setObjectName("RoseInspector");
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(6, 4, 6, 4);
    numberField_ = makeNumberField(column, "Number Petals");
    angleField_ = makeNumberField(column, "Rose Angle", QString::fromUtf8("\xc2\xb0"));
    startGray_ = new kit::ColorWell;
    startGray_->setAccessibleName(paneText("Rose Start Color"));
    endGray_ = new kit::ColorWell;
    endGray_->setAccessibleName(paneText("Rose End Color"));
    startGray_->setColor(kit::Color::black().get());
    endGray_->setColor(kit::Color::white().get());
    column->addWidget(startGray_);
    column->addWidget(endGray_);
    column->addStretch(1);
    // number_ and angle_ start at 5 and 360 and afterwards hold the last accepted or loaded
    // values, so the fields are never blank at first.
    showFloat(numberField_, float(number_));
    showFloat(angleField_, angle_);
    QObject::connect(numberField_, &QLineEdit::returnPressed, view, [this] { changeNumber(); });
    QObject::connect(angleField_, &QLineEdit::returnPressed, view, [this] { changeAngle(); });
    startGray_->setAction([this](kit::ColorWell*) { changeColors(); });
    endGray_->setAction([this](kit::ColorWell*) { changeColors(); });
    return view;
}

void RoseInspector::loadInspectorIn(const GraphicList& slist, GraphicView* view) {
    (void)slist;
    showSelected(this, view);
}

void RoseInspector::takeValuesFromVXG(Graphic* g) {
    if (!g || !isViewLoaded()) return;
    // The members are updated along with the fields, because a refused entry is later replaced by
    // what they hold.
    number_ = g->numberRoseCopies();
    angle_ = g->roseAngle();
    showFloat(numberField_, float(number_));
    showFloat(angleField_, angle_);
    if (g->roseStartColor()) startGray_->setColor(g->roseStartColor().get());
    if (g->roseEndColor()) endGray_->setColor(g->roseEndColor().get());
}

void RoseInspector::loadValuesIntoVXG(Graphic* g) {
    if (!g || !isViewLoaded()) return;
    // Uses the stored number and angle rather than the field text, so a half-typed or refused
    // entry never reaches a graphic.
    g->changeNumberRoseCopies(number_);
    float a = angle_;
    g->changeRoseAngle(&a);
    g->changeRoseEndColor(endGray_->color());
    g->changeRoseStartColor(startGray_->color());
}

void RoseInspector::changeNumber() {
    const float v = fieldFloat(numberField_);
    // The finite test comes first, since NaN would pass the range comparisons. The range applies
    // before rounding: 0.6 is refused although it would round to 1, while 5.6 is accepted and
    // becomes 6. The count must also fit the current selection. A refusal puts the old number back
    // in the field.
    if (!std::isfinite(v) || v < 1 || v > 100000 ||
        !countFitsSelection(graphicView() ? graphicView()->selectedGraphics() : GraphicList{}, 3, v)) {
        showFloat(numberField_, float(number_));
        return;
    }
    const int n = int(std::lround(v));
    number_ = n;
    recordSelectorEdit("numberRoseCopies", "changeNumberRoseCopies:", 1, "Number Petals",
                       [n](Graphic& g) { g.changeNumberRoseCopies(n); });
}

void RoseInspector::changeAngle() {
    const float v = fieldFloat(angleField_);
    // Both ends are allowed: -360 and 360 pass, while 400 brings the previous angle back into the
    // field.
    if (!std::isfinite(v) || v < -360 || v > 360) {
        showFloat(angleField_, angle_);
        return;
    }
    angle_ = v;
    recordSelectorEdit("roseAnglePtr", "changeRoseAngle:", 2, "Rose Angle", [v](Graphic& g) {
        // The setter takes a pointer, so it gets the address of a local that lasts through the
        // call.
        float a = v;
        g.changeRoseAngle(&a);
    });
}

void RoseInspector::changeColors() {
    kit::Ref<kit::Color> s = startGray_->color()->copy(), e = endGray_->color()->copy();
    recordSelectorEdit("roseStartColor", "changeRoseStartColor:", 4, "Rose Start Color", [s, e](Graphic& g) {
        g.changeRoseStartColor(s.get());
        g.changeRoseEndColor(e.get());
    });
}

// ---- Radius -------------------------------------------------------------------------------------

bool RadiusInspector::canInspect(Graphic* graphic) { return isTextEffects(graphic); }

QWidget* RadiusInspector::makeLayout() {
    auto* view = new QWidget;
    view->setObjectName("RadiusInspector");
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(6, 4, 6, 4);
    radiusField_ = makeNumberField(column, "Radius", "pt");
    useDefaultRadiusSwitch_ = makeSwitch(column, "Use Default Radius");
    autoCenterSwitch_ = makeSwitch(column, "Auto Center");
    column->addStretch(1);
    showFloat(radiusField_, radius_);
    QObject::connect(radiusField_, &QLineEdit::returnPressed, view, [this] { setRadius(); });
    QObject::connect(useDefaultRadiusSwitch_, &QCheckBox::clicked, view, [this] { setUseDefaultRadius(); });
    QObject::connect(autoCenterSwitch_, &QCheckBox::clicked, view, [this] { setAutoCenter(); });
    return view;
}

void RadiusInspector::loadInspectorIn(const GraphicList& slist, GraphicView* view) {
    (void)slist;
    showSelected(this, view);
}

void RadiusInspector::takeValuesFromVXG(Graphic* g) {
    if (!g || !isViewLoaded()) return;
    radius_ = g->radius();
    showFloat(radiusField_, radius_);
    useDefaultRadiusSwitch_->setChecked(g->useDefaultRadius());
    autoCenterSwitch_->setChecked(g->autoCenter());
}

void RadiusInspector::loadValuesIntoVXG(Graphic* g) {
    if (!g || !isViewLoaded()) return;
    // The radius comes from the last accepted value, not the field text; the switches need no such
    // check and are read directly.
    float r = radius_;
    g->changeRadius(&r);
    g->changeAutoCenter(autoCenterSwitch_->isChecked());
    g->changeUseDefaultRadius(useDefaultRadiusSwitch_->isChecked());
}

void RadiusInspector::setRadius() {
    const float v = fieldFloat(radiusField_);
    // Accepts values above 0 up to and including 100000, so 0.5 passes and 0 does not. A refused
    // entry is replaced by the previous radius.
    if (!std::isfinite(v) || v <= 0 || v > 100000) {
        showFloat(radiusField_, radius_);
        return;
    }
    radius_ = v;
    recordSelectorEdit("radiusPtr", "changeRadius:", 2, "Radius", [v](Graphic& g) {
        float r = v;
        g.changeRadius(&r);
    });
}

void RadiusInspector::setUseDefaultRadius() {
    // clicked arrives after the box has changed, so isChecked already gives the new state;
    // setAutoCenter relies on this too.
    const bool on = useDefaultRadiusSwitch_->isChecked();
    recordSelectorEdit("useDefaultRadius", "changeUseDefaultRadius:", 3, "Use Default Radius",
                       [on](Graphic& g) { g.changeUseDefaultRadius(on); });
}

void RadiusInspector::setAutoCenter() {
    const bool on = autoCenterSwitch_->isChecked();
    recordSelectorEdit("autoCenter", "changeAutoCenter:", 3, "Auto Center",
                       [on](Graphic& g) { g.changeAutoCenter(on); });
}

}  // namespace pellum
