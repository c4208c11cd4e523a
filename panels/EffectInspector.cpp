/*
 * Lets effect panes edit the selection as a single change: a record is opened on the graphic view,
 * the pane's follow-up runs inside it, the setter goes to the selection through the controller,
 * and the bracket ends the change on leaving scope. Without a controller or view no record is
 * made. The other helpers keep the pane's size in step with optional controls that come and go,
 * and turn down typed values and counts beyond what is accepted.
 */
#include "panels/EffectInspector.h"

#include <QBoxLayout>
#include <QLabel>
#include <QEvent>
#include <QVariant>
#include <QLineEdit>
#include <cmath>
#include <cstdio>

#include "panels/FieldFormat.h"
#include "panels/InspectorContGV.h"
#include "panels/PaneWidgets.h"
#include "paths/MetaGraphic.h"
#include "platform/appkit/ColorWell.h"

namespace pellum {

KIT_DEFINE_CLASS(EffectInspector, InspectorGV, 0)

namespace {
// The largest count a document reads back.
constexpr float kMaxCount = 100000;

// Keeps a pane's view at the size its layout asks for: the view sits in the bay without
// a layout of the bay's own, so it would keep its first size.
class FitToLayout : public QObject {
public:
    using QObject::QObject;
    // Answers false so that the widget still gets the layout request after it has been resized.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::LayoutRequest)
            if (auto* w = qobject_cast<QWidget*>(watched)) w->resize(w->sizeHint());
        return false;
    }
};
}  // namespace

void EffectInspector::fitToLayout() {
    QWidget* v = contentView_.get();
    if (!v) return;
    // The property marks a view that already has its filter, since this method runs each time a
    // control comes or goes. The filter is a child of the view and is deleted with it.
    if (!v->property("pellumFitsLayout").toBool()) {
        v->installEventFilter(new FitToLayout(v));
        v->setProperty("pellumFitsLayout", true);
    }
    v->resize(v->sizeHint());
}

void EffectInspector::recordNamed(std::string_view getter, std::string_view setter, int type, std::string_view title,
                                  const Op& op, const std::function<void()>& followUp) {
    // With no view to edit, the follow-up still runs so the pane keeps up with its controls, but
    // the operation is not performed.
    if (!controller_ || !controller_->graphicView()) {
        if (followUp) followUp();
        return;
    }
    auto change = kit::make<SelectorChange>(controller_->graphicView(), getter, setter, type, title);
    // Declared after the change, so it is destroyed first and ends the change while that is still
    // referenced.
    ChangeBracket bracket(change.get());
    if (followUp) followUp();
    controller_->graphicsPerform(op);
}

void EffectInspector::recordPair(SelectorFunctions pair, int type, std::string_view title, const Op& op,
                                 const std::function<void()>& followUp) {
    if (!controller_ || !controller_->graphicView()) {
        if (followUp) followUp();
        return;
    }
    auto change = kit::make<SelectorChange>(controller_->graphicView(), std::move(pair), type, title);
    ChangeBracket bracket(change.get());
    if (followUp) followUp();
    controller_->graphicsPerform(op);
}

void EffectInspector::performUnrecorded(const Op& op) {
    if (controller_) controller_->graphicsPerform(op);
}

void EffectInspector::flipColors(kit::ColorWell* wellA, kit::ColorWell* wellB, std::string_view getter1,
                                 std::string_view getter2, std::string_view setter1, std::string_view setter2,
                                 std::string_view title,
                                 const std::function<void(Graphic&, const kit::Color*)>& first, bool firstTakesA,
                                 const std::function<void(Graphic&, const kit::Color*)>& second) {
    if (!controller_ || !controller_->graphicView() || !wellA || !wellB) return;
    // Both colours are copied before either well is set; otherwise the second well would be given
    // back its own colour.
    kit::Ref<kit::Color> a = wellA->color()->copy(), b = wellB->color()->copy();
    auto change = kit::make<FlipSelChange>(controller_->graphicView(), getter1, getter2, setter1, setter2, 5, title);
    ChangeBracket bracket(change.get());
    wellA->setColor(b.get());
    wellB->setColor(a.get());
    // The first colour is set with the display off: the canvas draws once, after both.
    kit::Ref<kit::Color> c1 = firstTakesA ? a : b, c2 = firstTakesA ? b : a;
    auto* main = kit::cast<InspectorContGV>(controller_);
    // A controller that is not an InspectorContGV has no display switch here; the swap still
    // happens, without the display held back.
    if (main) main->setCanDisplay(false);
    controller_->graphicsPerform([&](Graphic& g) { first(g, c1.get()); });
    if (main) main->setCanDisplay(true);
    controller_->graphicsPerform([&](Graphic& g) { second(g, c2.get()); });
}

bool EffectInspector::isShownIn(const QWidget* control, const QWidget* container) {
    return control && container && control->parentWidget() == container;
}

void EffectInspector::hideShowIn(QWidget* control, QWidget* container, bool show) {
    if (!control || !container || !container->layout()) return;
    // Acts only on a real change of state, so repeated calls neither add the control twice nor
    // resize the pane.
    if (show != isShownIn(control, container)) {
        if (show) {
            control->setParent(container);
            container->layout()->addWidget(control);
            // Changing a widget's parent hides it, so it has to be shown again explicitly.
            control->show();
        } else {
            container->layout()->removeWidget(control);
            control->hide();
            control->setParent(contentView_.get());  // kept for its return
        }
        fitToLayout();
    }
    container->update();
}

QWidget* EffectInspector::makeContainer(QBoxLayout* into) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    into->addWidget(box);
    return box;
}

void EffectInspector::noOneAnswered(const char* line) {
    std::printf("%s", line);
    std::fflush(stdout);
}

// The caller's value is written only when the typed one is accepted; after a refusal it keeps what
// it had.
bool EffectInspector::takeField(QLineEdit* field, float old, float* value) {
    const float v = fieldFloat(field);
    if (!isTypedValueAcceptable(v)) {
        showFloat(field, old);
        return false;
    }
    *value = v;
    return true;
}

kit::ColorWell* makeWell(QBoxLayout* into, const char* title, const char* label) {
    auto* row = new QHBoxLayout;
    auto* well = new kit::ColorWell;
    well->setAccessibleName(paneText(title));
    well->setFixedSize(44, 24);
    auto* text = new QLabel(paneText(label ? label : title));
    text->setBuddy(well);
    row->addWidget(text);
    row->addStretch(1);
    row->addWidget(well);
    into->addLayout(row);
    return well;
}

SelectorFunctions metaPoint(kit::Point (*get)(const MetaGraphic&), void (*set)(MetaGraphic&, kit::Point)) {
    return classPair<MetaGraphic, kit::Point>(get, set);
}

// Tries the new count on each effect graphic together with that graphic's own other three counts,
// so one heavy graphic is enough to refuse it. Other graphics are skipped, and a list without
// effect graphics accepts any count within the limit. The argument which indexes the four counts
// and must be 0 to 3.
bool countFitsSelection(const GraphicList& list, int which, float n) {
    // Has to come before the conversion, which is undefined for NaN or for a value too large for
    // int. The fraction is then cut off: 12.9 counts as 12.
    if (!std::isfinite(n) || std::fabs(n) > kMaxCount) return false;
    const int count = int(n);
    for (const kit::Ref<Graphic>& g : list) {
        auto* m = kit::cast<MetaGraphic>(g.get());
        if (!m) continue;
        int c[4] = {m->number(), m->numFillSteps(), m->outlineNeonNumber(), m->drawnRoseCopies()};
        c[which] = count;
        const std::int64_t work = MetaGraphic::effectWork(c[0], c[1], c[2], c[3]);
        if (work > MetaGraphic::kMaxEffectWork ||
            MetaGraphic::drawingCost(work, m->pathElementCount()) > MetaGraphic::kMaxDrawingCost)
            return false;
    }
    return true;
}

}  // namespace pellum
