/*
 * Builds the skew pane and keeps its pad, its fields and the selected graphic's pair of terms in
 * step. Typed and dragged pairs use the recording of the base class, for which pair and setPair
 * supply the access to the graphic. The reflect buttons record one term alone, while Reset and
 * Mirror record a whole fixed pair. makeLayout has to run before finalInit, which uses the pad and
 * the fields it creates.
 */
#include "panels/SkewInspector.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "panels/FieldFormat.h"
#include "panels/PaneWidgets.h"
#include "panels/SkewView.h"
#include "paths/MetaGraphic.h"

namespace pellum {

KIT_DEFINE_CLASS(SkewInspector, ShearInspector, 0)

QWidget* SkewInspector::makeLayout() {
    auto* view = new QWidget;
    view->setObjectName("SkewInspector");
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(6, 4, 6, 4);
    QBoxLayout* skew = nullptr;
    makeGroup(column, "Skew", &skew);
    skewView_ = new SkewView;
    skewView_->setAccessibleName(paneText("Skew"));
    skewView_->setController(this);
    skew->addWidget(skewView_, 0, Qt::AlignHCenter);
    makeFields(skew, "X", "Y");
    auto* buttons = new QHBoxLayout;
    skew->addLayout(buttons);
    struct Button {
        const char* title;
        void (SkewInspector::*action)();
    };
    for (const Button& b : {Button{"Reflect X", &SkewInspector::setXReflect},
                            Button{"Reflect Y", &SkewInspector::setYReflect}, Button{"Reset", &SkewInspector::reset},
                            Button{"Mirror", &SkewInspector::mirrorPlain}}) {
        auto* button = new QPushButton(paneText(b.title));
        // In a dialog an auto-default button would be pressed by Return, which here is meant to
        // enter a field's value.
        button->setAutoDefault(false);
        buttons->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, view, [this, a = b.action] { (this->*a)(); });
    }
    column->addStretch(1);
    return view;
}

void SkewInspector::finalInit() {
    setFieldFormat(xOffsetText_, false, 3, 1);
    setFieldFormat(yOffsetText_, false, 3, 1);
    skewView_->finalInit();
    // The order matters: updateView reads the fields, so setShear has to fill them first.
    setShear(0, 1);
    updateView();
}

void SkewInspector::padShows(float x, float y) {
    if (skewView_) skewView_->setShear(x, y);
}

SelectorFunctions SkewInspector::pair() const {
    return metaPoint([](const MetaGraphic& g) { return *g.xAndYShearPtr(); },
                     [](MetaGraphic& g, kit::Point p) { g.changeXShearAndY(&p); });
}

void SkewInspector::setPair(MetaGraphic& g, const kit::Point* p) const { g.changeXShearAndY(p); }

// Negates the value now in the field, even if it was typed and not yet entered: 0.5 becomes -0.5.
// A refused value ends the call with nothing recorded.
void SkewInspector::reflect(QLineEdit* field, bool x) {
    float old = 0;
    if (!takeField(field, x ? shown_.x : shown_.y, &old)) return;
    const float v = -old;
    auto follow = [this, field, x, v] {
        showFloat(field, v);
        (x ? shown_.x : shown_.y) = v;
        updateView();
    };
    // Each term has its own getter and setter names, so the other term of every edited graphic
    // stays as it is, even where the graphics differ.
    if (x)
        recordNamed("xShearPtr", "changeXShear:", 2, "Skew X",
                    [v](Graphic& g) {
                        if (auto* m = kit::cast<MetaGraphic>(&g)) m->changeXShear(&v);
                    },
                    follow);
    else
        recordNamed("yShearPtr", "changeYShear:", 2, "Skew Y",
                    [v](Graphic& g) {
                        if (auto* m = kit::cast<MetaGraphic>(&g)) m->changeYShear(&v);
                    },
                    follow);
}

void SkewInspector::setXReflect() { reflect(xOffsetText_, true); }
void SkewInspector::setYReflect() { reflect(yOffsetText_, false); }

void SkewInspector::reset() {
    // The pad is set separately because setShearAndDisplay refreshes only the fields.
    padShows(0, 1);
    setShearAndDisplay(0, 1);
}

void SkewInspector::mirrorPlain() {
    padShows(0, -1);
    setShearAndDisplay(0, -1);
}

// A graphic that is no MetaGraphic leaves the pane as it was. The pad is loaded from the fields,
// so it shows the pair as they display it.
void SkewInspector::takeValuesFromVXG(Graphic* graphic) {
    auto* g = kit::cast<MetaGraphic>(graphic);
    if (!g || !isViewLoaded()) return;
    setShear(g->xShear(), g->yShear());
    updateView();
}

// Writes the displayed pair straight into the graphic, without recording a change.
void SkewInspector::loadValuesIntoVXG(Graphic* graphic) {
    auto* g = kit::cast<MetaGraphic>(graphic);
    if (!g || !isViewLoaded()) return;
    const kit::Point p{fieldFloat(xOffsetText_), fieldFloat(yOffsetText_)};
    g->changeXShearAndY(&p);
}

EffectInspector* SkewInspector::displayChangesAfterBlit() {
    if (!isViewLoaded()) return this;
    xOffsetText_->update();
    yOffsetText_->update();
    skewView_->update();
    return this;
}

}  // namespace pellum
