/*
 * Keeps two number fields, the pad and the recorded change of one pair of terms in step. Edits go
 * through recordShear, whose follow-up refreshes the side the edit did not come from: the fields
 * after the pad, the pad after the fields. The pair in shown_ is what a refused field falls back
 * to.
 */
#include "panels/ShearInspector.h"

#include <QHBoxLayout>
#include <QLineEdit>

#include "panels/FieldFormat.h"
#include "panels/PaneWidgets.h"
#include "paths/MetaGraphic.h"

namespace pellum {

KIT_DEFINE_CLASS(ShearInspector, EffectInspector, 0)

void ShearInspector::makeFields(QBoxLayout* into, const char* xTitle, const char* yTitle) {
    auto* row = new QHBoxLayout;
    into->addLayout(row);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    row->addLayout(left);
    row->addLayout(right);
    xOffsetText_ = makeNumberField(left, xTitle, {}, 56);
    yOffsetText_ = makeNumberField(right, yTitle, {}, 56);
    QObject::connect(xOffsetText_, &QLineEdit::returnPressed, xOffsetText_, [this] { setXShear(); });
    QObject::connect(yOffsetText_, &QLineEdit::returnPressed, yOffsetText_, [this] { setYShear(); });
}

void ShearInspector::setShear(float x, float y) {
    shown_ = {x, y};
    showFloat(xOffsetText_, x);
    showFloat(yOffsetText_, y);
}

void ShearInspector::recordShear(float x, float y, const std::function<void()>& followUp) {
    const kit::Point p{x, y};
    recordPair(pair(), 7, pairTitle(),
               [this, p](Graphic& g) {
                   if (auto* m = kit::cast<MetaGraphic>(&g)) setPair(*m, &p);
               },
               followUp);
}

void ShearInspector::setShearAndDisplay(float x, float y) {
    recordShear(x, y, [this, x, y] { setShear(x, y); });
}

void ShearInspector::setShearAndView(float x, float y) {
    // Set here because the follow-up moves only the pad; the fields already hold the typed text.
    shown_ = {x, y};
    recordShear(x, y, [this, x, y] { padShows(x, y); });
}

void ShearInspector::setXShear() {
    float x = 0, y = 0;
    // Both fields are read before either result is tested, so two bad entries are dealt with in
    // one go and nothing is recorded.
    const bool okX = takeField(xOffsetText_, shown_.x, &x);
    const bool okY = takeField(yOffsetText_, shown_.y, &y);
    if (!okX || !okY) return;
    setShearAndView(x, y);
}

void ShearInspector::updateView() { padShows(fieldFloat(xOffsetText_), fieldFloat(yOffsetText_)); }

}  // namespace pellum
