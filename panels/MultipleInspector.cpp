/*
 * Edits how a MetaGraphic repeats itself: the number of copies, their offset, the start and end
 * colours, the way colours step between them, and the reduction. makeLayout builds the controls
 * and finalInit gives them limits and defaults, so both must run before values are shown.
 * takeValuesFromVXG fills the controls from a graphic and loadValuesIntoVXG writes them into one,
 * while a control's own action sends a small function that passes over graphics of other classes.
 * The offset lives in the two fields, in shown_ and in the drawing of multipleView_, which have to
 * be kept in step.
 */
#include "panels/MultipleInspector.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QPainter>
#include <QPolygonF>
#include <QVBoxLayout>
#include <cmath>

#include "panels/FieldFormat.h"
#include "panels/MultipleView.h"
#include "panels/PaneWidgets.h"
#include "panels/ScaleRotInspector.h"
#include "panels/SliderDualActing.h"
#include "paths/MetaGraphic.h"
#include "platform/appkit/ColorWell.h"

namespace pellum {

KIT_DEFINE_CLASS(MultipleInspector, EffectInspector, 0)

QButtonGroup* makeStepMethodMatrix(QWidget* owner, QBoxLayout* into) {
    // Each cell draws how its colours step from the start to the end colour.
    auto curve = [](int code, QPainter& p, const QRect& r) {
        // Maps progress from 0 to 1 onto the height of the curve. Halfway, linear gives 0.5,
        // exponential about 0.24 and logarithmic about 0.74; sine peaks at 1 there and returns to
        // 0, so its colours run to the end colour and back.
        auto f = [code](double t) {
            switch (code) {
                case 1: return std::sin(t * M_PI);
                case 2: return (std::pow(10.0, t) - 1) / 9;
                case 3: return std::log10(9 * t + 1);
                default: return t;
            }
        };
        const QRectF box = QRectF(r).adjusted(4, 4, -4, -4);
        QPolygonF line;
        for (int i = 0; i <= 20; ++i) {
            const double t = i / 20.0;
            // Qt's y grows downwards, so the height is taken off the bottom edge. The 21 points
            // are enough to look smooth in a small cell.
            line << QPointF(box.left() + t * box.width(), box.bottom() - f(t) * box.height());
        }
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::black, 1.5));
        p.drawPolyline(line);
    };
    // The tags must match the cases of the curve above and the order of the labels, because the
    // selected tag is what changeMultipleStepMethod receives.
    return makeMatrix(owner, into, {0, 1, 2, 3}, {"Linear", "Sine", "Exponential", "Logarithmic"}, curve);
}

QPushButton* makeSwapButton(QBoxLayout* into) {
    auto* b = new QPushButton(paneText("Swap Colors"));
    // In a QDialog an auto-default button can be pressed by Return, which the number fields use to
    // apply their values.
    b->setAutoDefault(false);
    into->addWidget(b);
    return b;
}

QWidget* MultipleInspector::makeLayout() {
    auto* view = new QWidget;
    view->setObjectName("MultipleInspector");
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(6, 4, 6, 4);
    auto* sides = new QHBoxLayout;
    column->addLayout(sides);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    sides->addLayout(left);
    sides->addLayout(right);
    left->setAlignment(Qt::AlignTop);
    right->setAlignment(Qt::AlignTop);
    QBoxLayout* copies = nullptr;
    makeGroup(left, "Multiple Copies", &copies);
    numberSlider_ = makeSliderRow(copies, "Copies", {});
    copies->parentWidget()->setMaximumWidth(220);
    QBoxLayout* offset = nullptr;
    makeGroup(left, "Multiple Offset", &offset);
    multipleView_ = new MultipleView;
    multipleView_->setAccessibleName(paneText("Multiple Offset"));
    multipleView_->setMultController(this);
    offset->addWidget(multipleView_, 0, Qt::AlignHCenter);
    auto* fields = new QHBoxLayout;
    offset->addLayout(fields);
    auto* xSide = new QVBoxLayout;
    auto* ySide = new QVBoxLayout;
    fields->addLayout(xSide);
    fields->addLayout(ySide);
    xOffsetText_ = makeNumberField(xSide, "X", paneText("pt"), 56);
    yOffsetText_ = makeNumberField(ySide, "Y", paneText("pt"), 56);
    QBoxLayout* colors = nullptr;
    makeGroup(right, "Colors", &colors);
    startColorWell_ = makeWell(colors, "Multiple Start Color", "Start");
    endColorWell_ = makeWell(colors, "Multiple End Color", "End");
    swapButton_ = makeSwapButton(colors);
    stepMethodMatrix_ = makeStepMethodMatrix(view, colors);
    reductionField_ = makeNumberField(right, "Reduction");
    column->addStretch(1);
    // The view is the context object of these connections, so Qt drops them when the view is
    // destroyed. The fields act on Return, not on each typed character.
    QObject::connect(xOffsetText_, &QLineEdit::returnPressed, view, [this] { setXOffset(); });
    QObject::connect(yOffsetText_, &QLineEdit::returnPressed, view, [this] { setYOffset(); });
    QObject::connect(reductionField_, &QLineEdit::returnPressed, view, [this] { loadValueOfControl(reductionField_); });
    QObject::connect(stepMethodMatrix_, &QButtonGroup::idClicked, view,
                     [this](int) { loadValueOfControl(stepMethodMatrix_); });
    startColorWell_->setAction([this](kit::ColorWell* w) { loadValueOfControl(w); });
    endColorWell_->setAction([this](kit::ColorWell* w) { loadValueOfControl(w); });
    QObject::connect(swapButton_, &QPushButton::clicked, view, [this] { flipColors(); });
    return view;
}

void MultipleInspector::finalInit() {
    numberSlider_->setUpAction([this](SliderDualActing*) { setNumberAndDisplay(); });
    numberSlider_->setMaxAllowHigherMinAllowLower(50, true, 1, false);
    numberSlider_->setAltStepWholeDefault(1, true, 4);
    numberSlider_->setFloatValue(4);
    // The selection is looked up whenever a count is tested, not once at setup. Without a graphic
    // view an empty list is tested.
    numberSlider_->setAcceptor([this](float n) {
        return countFitsSelection(graphicView() ? graphicView()->selectedGraphics() : GraphicList{}, 0, n);
    });
    setFieldFormat(xOffsetText_, true, 2, 3);
    setFieldFormat(yOffsetText_, true, 2, 3);
    // Fields and drawing start from the same offset; updateOffsets alone doesn't reach the
    // drawing.
    updateOffsets(2, 2);
    multipleView_->setOffset(2, 2);
    selectCellWithTagInMatrix(0, stepMethodMatrix_);
    showFloat(reductionField_, reduction_);
}

void MultipleInspector::setNumberAndDisplay() {
    // The count is read once and captured by value, so each selected MetaGraphic gets the same
    // number.
    const int n = numberSlider_->intValue();
    recordNamed("number", "changeNumber:", 1, "Multiple Copies", [n](Graphic& g) {
        if (auto* m = kit::cast<MetaGraphic>(&g)) m->changeNumber(n);
    });
}

void MultipleInspector::loadValueOf(kit::Object* control) {
    (void)control;
    noOneAnswered("multiple: no one answereed\n");
}

// Finds the changed property by comparing the sender with the known controls. The null test keeps
// a missing sender from matching a control that hasn't been built, and sends it to the last
// branch.
void MultipleInspector::loadValueOfControl(QObject* sender) {
    if (sender && sender == startColorWell_) {
        // The function keeps its own copy of the colour, so later changes in the well can't alter
        // what it applies.
        kit::Ref<kit::Color> c = startColorWell_->color()->copy();
        recordNamed("multipleStartColor", "changeMultipleStartColor:", 4, "Multiple Start Color", [c](Graphic& g) {
            if (auto* m = kit::cast<MetaGraphic>(&g)) m->changeMultipleStartColor(c.get());
        });
    } else if (sender && sender == endColorWell_) {
        kit::Ref<kit::Color> c = endColorWell_->color()->copy();
        recordNamed("multipleEndColor", "changeMultipleEndColor:", 4, "Multiple End Color", [c](Graphic& g) {
            if (auto* m = kit::cast<MetaGraphic>(&g)) m->changeMultipleEndColor(c.get());
        });
    } else if (sender && sender == stepMethodMatrix_) {
        const int t = selectedTag(stepMethodMatrix_);
        recordNamed("multipleStepMethod", "changeMultipleStepMethod:", 1, "Multiple Interpolation", [t](Graphic& g) {
            if (auto* m = kit::cast<MetaGraphic>(&g)) m->changeMultipleStepMethod(t);
        });
    } else if (sender && sender == reductionField_) {
        float v = 0;
        // When the field's text isn't accepted, both reduction_ and the selection stay as they
        // were.
        if (!takeField(reductionField_, reduction_, &v)) return;
        reduction_ = v;
        // The reduction keeps no undo record.
        performUnrecorded([v](Graphic& g) {
            if (auto* m = kit::cast<MetaGraphic>(&g)) m->changeMultipleReduction(&v);
        });
    } else {
        noOneAnswered("multiple: no one answereed\n");
    }
}

// Sets the remembered offset and the two fields but not the drawing and not the selection; callers
// add whichever they need.
void MultipleInspector::updateOffsets(float x, float y) {
    shown_ = {x, y};
    showFloat(xOffsetText_, x);
    showFloat(yOffsetText_, y);
}

void MultipleInspector::changeBoth(float x, float y) {
    const kit::Point p{x, y};
    // The first two functions read and write the offset as one point, so x and y form a single
    // change. The last one brings the drawing to the new offset.
    recordPair(metaPoint([](const MetaGraphic& g) { return *g.deltaXAndY(); },
                         [](MetaGraphic& g, kit::Point q) { g.changeDeltaXandY(&q); }),
               7, "Multiple Offset",
               [p](Graphic& g) {
                   if (auto* m = kit::cast<MetaGraphic>(&g)) m->changeDeltaXandY(&p);
               },
               [this, x, y] {
                   if (multipleView_) multipleView_->setOffset(x, y);
               });
}

// For an offset that is already known as numbers: the fields and shown_ follow first, then the
// selection and the drawing.
void MultipleInspector::changeOffsets(float x, float y) {
    updateOffsets(x, y);
    changeBoth(x, y);
}

void MultipleInspector::setXOffset() {
    float x = 0, y = 0;
    // Both fields are read before either result is tested, and one bad field stops the whole
    // change. Return in X therefore also applies a Y that was typed but not confirmed: with 3 and
    // 5 in the fields, (3, 5) is sent.
    const bool okX = takeField(xOffsetText_, shown_.x, &x);
    const bool okY = takeField(yOffsetText_, shown_.y, &y);
    if (!okX || !okY) return;
    shown_ = {x, y};
    changeBoth(x, y);
}

// Reads the fields as they stand, including text not yet confirmed, and not shown_. Either pointer
// may be null when only one value is wanted.
bool MultipleInspector::offset(float* x, float* y) const {
    if (x) *x = fieldFloat(xOffsetText_);
    if (y) *y = fieldFloat(yOffsetText_);
    return true;
}

// Changes only what the pane shows; the selection isn't touched. A null point leaves the pane as
// it is.
void MultipleInspector::setOffset(const kit::Point* p) {
    if (!p) return;
    updateOffsets(p->x, p->y);
    if (multipleView_) multipleView_->setOffset(p->x, p->y);
}

void MultipleInspector::flipColors() {
    // The end colour takes the former start colour first, with the display off.
    EffectInspector::flipColors(
        startColorWell_, endColorWell_, "multipleStartColor", "multipleEndColor", "changeMultipleStartColor:",
        "changeMultipleEndColor:", "Flip Multiple Colors",
        [](Graphic& g, const kit::Color* c) {
            if (auto* m = kit::cast<MetaGraphic>(&g)) m->changeMultipleEndColor(c);
        },
        true,
        [](Graphic& g, const kit::Color* c) {
            if (auto* m = kit::cast<MetaGraphic>(&g)) m->changeMultipleStartColor(c);
        });
}

void MultipleInspector::takeValuesFromVXG(Graphic* graphic) {
    auto* g = kit::cast<MetaGraphic>(graphic);
    // For a graphic of another class, or before the view is built, the controls keep their values.
    if (!g || !isViewLoaded()) return;
    updateOffsets(g->deltaX(), g->deltaY());
    multipleView_->setOffset(g->deltaX(), g->deltaY());
    numberSlider_->setFloatValue(float(g->number()));
    // A graphic may lack either colour; the well then keeps the colour it had.
    if (g->multipleEndColor()) endColorWell_->setColor(g->multipleEndColor().get());
    if (g->multipleStartColor()) startColorWell_->setColor(g->multipleStartColor().get());
    selectCellWithTagInMatrix(g->multipleStepMethod(), stepMethodMatrix_);
    // Remembered as well as shown, because takeField is given this value when the field is next
    // read.
    reduction_ = g->multipleReduction();
    showFloat(reductionField_, reduction_);
}

void MultipleInspector::loadValuesIntoVXG(Graphic* graphic) {
    auto* g = kit::cast<MetaGraphic>(graphic);
    if (!g || !isViewLoaded()) return;
    // Writes straight into the one graphic, without the record calls that the controls' actions
    // use.
    g->changeNumber(numberSlider_->intValue());
    const float x = fieldFloat(xOffsetText_), y = fieldFloat(yOffsetText_), r = fieldFloat(reductionField_);
    g->changeDeltaX(&x);
    g->changeDeltaY(&y);
    g->changeMultipleStartColor(startColorWell_->color());
    g->changeMultipleEndColor(endColorWell_->color());
    // A negative tag, as when no cell is selected, becomes 0, the linear method.
    g->changeMultipleStepMethod(std::max(0, selectedTag(stepMethodMatrix_)));
    g->changeMultipleReduction(&r);
}

EffectInspector* MultipleInspector::displayChangesAfterBlit() {
    if (!isViewLoaded()) return this;
    for (QWidget* w : std::initializer_list<QWidget*>{numberSlider_, numberSlider_->textPal(), xOffsetText_,
                                                      yOffsetText_, multipleView_})
        if (w) w->update();
    // A QButtonGroup is no widget and can't be repainted itself, so its buttons are updated one by
    // one.
    for (QAbstractButton* b : stepMethodMatrix_->buttons()) b->update();
    return this;
}

}  // namespace pellum
