/*
 * Shows the bounds of the selected graphic in four unit fields and turns typed values and arrow
 * clicks into edits of the selection. Loading runs through loadBoundsOfIn to showBoundsOnPage,
 * which converts points to units and measures y from the top. The setters go back through
 * floatForString and isValid, then build a change object and hand it to recordEdit with the
 * function that edits one graphic. Location nudges use the view's own move calls instead.
 */
#include "panels/SizeLocInspector.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariant>
#include <cmath>
#include <limits>

#include "app/AppTamberDesign.h"
#include "canvas/changes/MoveToGraphicsChange.h"
#include "canvas/changes/MoveXGraphicsChange.h"
#include "canvas/changes/MoveYGraphicsChange.h"
#include "canvas/changes/SizeByGraphicsChange.h"
#include "canvas/changes/SizeHeightGraphicsChange.h"
#include "canvas/changes/SizeToGraphicsChange.h"
#include "canvas/changes/SizeWidthGraphicsChange.h"
#include "model/DefaultsAccess.h"
#include "panels/FieldFormat.h"
#include "panels/InspectorController.h"
#include "panels/PaneWidgets.h"

namespace pellum {

KIT_DEFINE_CLASS(SizeLocInspector, InspectorGV, 0)

namespace {

// A four-arrow matrix: tags 0 left, 1 right, 2 up, 3 down.
QButtonGroup* makeArrows(QWidget* owner, QBoxLayout* into, const char* title) {
    QBoxLayout* inner = nullptr;
    makeGroup(into, title, &inner);
    auto* grid = new QGridLayout;
    grid->setSpacing(1);
    auto* group = new QButtonGroup(owner);
    const struct {
        int tag, row, col;
        Qt::ArrowType arrow;
        const char* name;
    } cells[] = {{2, 0, 1, Qt::UpArrow, "Up"},
                 {0, 1, 0, Qt::LeftArrow, "Left"},
                 {1, 1, 2, Qt::RightArrow, "Right"},
                 {3, 2, 1, Qt::DownArrow, "Down"}};
    for (const auto& c : cells) {
        auto* b = new QToolButton;
        b->setArrowType(c.arrow);
        b->setAccessibleName(paneText(c.name));
        // A held button repeats its click, and each click arrives as idClicked, so holding an
        // arrow nudges again and again.
        b->setAutoRepeat(true);
        // The tag becomes the button's id in the group, which is what nudgeVector switches on.
        group->addButton(b, c.tag);
        grid->addWidget(b, c.row, c.col);
    }
    inner->addLayout(grid);
    return group;
}

}  // namespace

void SizeLocInspector::addBoundsFields(QWidget* view, QBoxLayout* column) {
    (void)view;
    QBoxLayout* inner = nullptr;
    makeGroup(column, "Position and Size", &inner);
    auto* top = new QHBoxLayout;
    inner->addLayout(top);
    originX_ = makeNumberField(top, "X", unitName(), 56);
    top->addSpacing(12);
    originY_ = makeNumberField(top, "Y", unitName(), 56);
    auto* bottom = new QHBoxLayout;
    inner->addLayout(bottom);
    sizeW_ = makeNumberField(bottom, "W", unitName(), 56);
    bottom->addSpacing(12);
    sizeH_ = makeNumberField(bottom, "H", unitName(), 56);
    // Values are applied on Return only; leaving a field by Tab keeps the text without editing the
    // graphic. The Y and H setters allow for this by looking at their neighbour field as well.
    QObject::connect(originX_, &QLineEdit::returnPressed, originX_, [this] { setXOrigin(); });
    QObject::connect(originY_, &QLineEdit::returnPressed, originY_, [this] { setYOrigin(); });
    QObject::connect(sizeW_, &QLineEdit::returnPressed, sizeW_, [this] { setWidthDimension(); });
    QObject::connect(sizeH_, &QLineEdit::returnPressed, sizeH_, [this] { setHeightDimension(); });
}

QWidget* SizeLocInspector::makeLayout() {
    auto* view = new QWidget;
    view->setObjectName("SizeLocInspector");
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(6, 4, 6, 4);
    addBoundsFields(view, column);
    auto* arrows = new QHBoxLayout;
    column->addLayout(arrows);
    sizeNudger_ = makeArrows(view, arrows, "Size");
    locNudger_ = makeArrows(view, arrows, "Location");
    column->addStretch(1);
    QObject::connect(sizeNudger_, &QButtonGroup::idClicked, view,
                     [this](int tag) { nudgeSize(tag); });
    QObject::connect(locNudger_, &QButtonGroup::idClicked, view,
                     [this](int tag) { nudgeLoc(tag); });
    return view;
}

void SizeLocInspector::finalInit() {
    // Sizes take positive values only; positions any value.
    for (QLineEdit* f : {sizeW_, sizeH_}) {
        // With a validator set, QLineEdit emits returnPressed only for acceptable input, so a
        // negative size never reaches the setters by that signal.
        auto* v = new QDoubleValidator(0, 1e9, 6, f);
        v->setNotation(QDoubleValidator::StandardNotation);
        f->setValidator(v);
    }
    for (QLineEdit* f : {originX_, originY_, sizeW_, sizeH_}) setFieldFormat(f, true, 4, 3);
}

float SizeLocInspector::pageHeight() const {
    GraphicView* v = graphicView();
    return v ? v->bounds().size.height : 0;
}

Graphic* SizeLocInspector::firstSelected() const {
    GraphicView* v = graphicView();
    return v && !v->selectedGraphics().empty() ? v->selectedGraphics().front().get() : nullptr;
}

void SizeLocInspector::takeValuesFromVXG(Graphic* graphic) {
    loadBoundsOfIn(graphic, graphicView());
}

// The list is not used: the fields follow the view's selectedGraphic, and without one they are
// cleared.
void SizeLocInspector::loadInspectorIn(const GraphicList& slist, GraphicView* view) {
    (void)slist;
    loadBoundsOfIn(view ? view->selectedGraphic() : nullptr, view);
}

// With no graphic the fields go blank and oldBounds_ keeps its last value. A null view falls back
// to the height of the pane's own view.
void SizeLocInspector::loadBoundsOfIn(Graphic* graphic, GraphicView* view) {
    if (!isViewLoaded()) return;
    if (!graphic) {
        for (QLineEdit* f : {originX_, originY_, sizeW_, sizeH_}) f->setText(QString());
        return;
    }
    oldBounds_ = graphic->bounds();
    showBoundsOnPage(oldBounds_, view ? view->bounds().size.height : pageHeight());
}

// Shows bounds without storing them, so oldBounds_ still holds those of the last loaded graphic.
void SizeLocInspector::loadBounds(const kit::Rect& b) {
    if (isViewLoaded()) showBoundsOnPage(b, pageHeight());
}

void SizeLocInspector::showBoundsOnPage(const kit::Rect& b, float h) {
    float c = AppTamberDesign::conversion();
    showFloat(sizeW_, b.size.width / c);
    showFloat(sizeH_, b.size.height / c);
    showFloat(originX_, b.origin.x / c);
    // Page y grows upwards, while the field counts down from the page top to the graphic's upper
    // edge. On a page 792 high, a graphic at y 100 with height 50 shows 792 - 100 - 50 = 642
    // points, divided by the unit.
    showFloat(originY_, (h - b.origin.y - b.size.height) / c);
}

// Tells a typed value from one that merely lost digits in display. If 33.33333 units shows as
// 33.333, the texts agree and the field counts as untouched, although the parsed number differs.
// The second test covers the reverse: other text for exactly the same number of points is no edit
// either.
bool SizeLocInspector::differsFromShown(QLineEdit* field, float points) {
    // The field shows rounded units: compare with the text the value would show.
    QLineEdit shown;
    // The scratch field must use the same format as the real one, or equal values could give
    // different text.
    setFieldFormat(&shown, field->property("pellumAutoRange").toBool(), 4,
                   field->property("pellumRight").toInt());
    showFloat(&shown, points / AppTamberDesign::conversion());
    return shown.text() != field->text().trimmed() && floatForString(field->text()) != points;
}

float SizeLocInspector::floatForString(const QString& s) {
    bool ok = false;
    float v = s.trimmed().toFloat(&ok);
    // Text that does not parse as a number is read as 0, not as invalid.
    if (!ok) v = 0;
    float points = fconvertToPoints(v);
    // Tested before and after conversion, since a number within the limits can leave them once it
    // is turned into points. Infinity is the marker that isValid rejects.
    if (!isTypedValueAcceptable(v) || !isTypedValueAcceptable(points))
        return std::numeric_limits<float>::infinity();
    return points;
}

bool SizeLocInspector::isValid(float points) { return std::isfinite(points); }

// The step is 1 point unless Extra_Precise is on; only then does Alternate matter, halving 0.5 to
// 0.25.
float SizeLocInspector::nudgeStep(bool alternate) {
    if (!TBGetDefaultBoolValue("Extra_Precise")) return 1;
    return alternate ? 0.25f : 0.5f;
}

// Up is positive, as in page coordinates. The same vector serves both matrices: for a size, right
// widens and up heightens. An unknown tag gives no movement.
kit::Point SizeLocInspector::nudgeVector(int tag, float step) {
    switch (tag) {
        case 0:
            return {-step, 0};
        case 1:
            return {step, 0};
        case 2:
            return {0, step};
        case 3:
            return {0, -step};
        default:
            return {0, 0};
    }
}

void SizeLocInspector::nudgeSize(int tag) {
    GraphicView* v = graphicView();
    if (!v) return;
    // The modifier is read at each click, so pressing or releasing Alternate during a repeat
    // changes the step from then on.
    kit::Point d = nudgeVector(tag, nudgeStep(QApplication::keyboardModifiers() & Qt::AltModifier));
    auto change = kit::make<SizeByGraphicsChange>(v, d);
    recordEdit(change.get(), [d](Graphic& g) { g.changeSizeBy(&d); });
    // Reloaded from the graphic rather than computed from the step, so the fields show the size it
    // really took.
    loadBoundsOfIn(v->selectedGraphic(), v);
}

void SizeLocInspector::nudgeLoc(int tag) {
    GraphicView* v = graphicView();
    if (!v) return;
    kit::Point d = nudgeVector(tag, nudgeStep(QApplication::keyboardModifiers() & Qt::AltModifier));
    v->moveGraphicsByAndDraw(d, true);
    v->lastChanceInNudge();
    v->flushWindow();
    loadBoundsOfIn(v->selectedGraphic(), v);
}

void SizeLocInspector::setDimension() {
    GraphicView* v = graphicView();
    float h = floatForString(sizeH_->text());
    float w = floatForString(sizeW_->text());
    // Both sizes must be valid and above zero, or neither is applied.
    if (!v || !isValid(h) || !isValid(w) || w <= 0 || h <= 0) return;
    kit::Size s{w, h};
    auto change = kit::make<SizeToGraphicsChange>(v, s);
    recordEdit(change.get(), [s](Graphic& g) { g.sizeToSize(&s); });
}

void SizeLocInspector::setWidthDimension() {
    GraphicView* v = graphicView();
    float w = floatForString(sizeW_->text());
    if (!v || !isValid(w)) return;
    auto change = kit::make<SizeWidthGraphicsChange>(v, w);
    recordEdit(change.get(), [w](Graphic& g) { g.setWidthTo(w); });
}

// Return in H also takes a width that was typed but not yet applied. After typing W, Tab, H and
// Return, the width differs from what the first selected graphic would show, so setDimension
// applies both as one change; otherwise only the height is changed.
void SizeLocInspector::setHeightDimension() {
    GraphicView* v = graphicView();
    Graphic* first = firstSelected();
    if (!v || !first) return;
    float h = floatForString(sizeH_->text());
    float w = floatForString(sizeW_->text());
    if (isValid(w) && differsFromShown(sizeW_, first->bounds().size.width)) {
        setDimension();
        return;
    }
    if (!isValid(h)) return;
    auto change = kit::make<SizeHeightGraphicsChange>(v, h);
    recordEdit(change.get(), [h](Graphic& g) { g.setHeightTo(h); });
}

void SizeLocInspector::setXOrigin() {
    GraphicView* v = graphicView();
    float x = floatForString(originX_->text());
    if (!v || !isValid(x)) return;
    auto change = kit::make<MoveXGraphicsChange>(v, x);
    recordEdit(change.get(), [x](Graphic& g) { g.setXTo(x); });
}

// Works as setHeightDimension does: an x typed but not yet applied goes along through setOrigin as
// one change.
void SizeLocInspector::setYOrigin() {
    GraphicView* v = graphicView();
    Graphic* first = firstSelected();
    if (!v || !first) return;
    float y = floatForString(originY_->text());
    float x = floatForString(originX_->text());
    if (isValid(x) && differsFromShown(originX_, first->bounds().origin.x)) {
        setOrigin();
        return;
    }
    if (!isValid(y)) return;
    // The field's distance from the top becomes a page coordinate: y = 72 on a page 792 high puts
    // the upper edge at 720.
    float top = pageHeight() - y;
    auto change = kit::make<MoveYGraphicsChange>(v, top);
    recordEdit(change.get(), [top](Graphic& g) { g.setUpperYTo(top); });
}

void SizeLocInspector::setOrigin() {
    GraphicView* v = graphicView();
    if (!v) return;
    float y = floatForString(originY_->text());
    if (!isValid(y)) return;
    float h = pageHeight();
    float t = h - y;
    float x = floatForString(originX_->text());
    if (!isValid(x)) return;
    float w = v->bounds().size.width;
    // An x past the right edge is brought back to 20 points inside it: 700 on a page 612 wide
    // becomes 592. The upper edge is treated alike, so y = -10 on a page 792 high gives 802, then
    // 772.
    if (x > w) x = w - 20;
    if (t > h) t = h - 20;
    kit::Point p{x, t};
    auto change = kit::make<MoveToGraphicsChange>(v, p);
    recordEdit(change.get(), [p](Graphic& g) { g.moveUpperLeftTo(&p); });
}

}  // namespace pellum
