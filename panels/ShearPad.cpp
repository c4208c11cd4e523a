/*
 * Holds the pair a pad shows and passes it to the pane: setShear while a drag runs, which records
 * nothing, and setShearAndDisplay at its end, which records the change.
 */
#include "panels/ShearPad.h"

#include "panels/ShearInspector.h"

namespace pellum {

ShearPad::ShearPad(kit::Point rest, QWidget* parent)
    : EffectPad(parent), xShear_(rest.x), yShear_(rest.y), rest_(rest) {}

void ShearPad::setShear(float x, float y) {
    xShear_ = x;
    yShear_ = y;
    update();
}

bool ShearPad::resetOnCommand() {
    // The pad is set directly, since setShearAndDisplay brings only the fields up to date.
    setShear(rest_.x, rest_.y);
    if (controller_) controller_->setShearAndDisplay(rest_.x, rest_.y);
    return true;
}

void ShearPad::tellMoving(kit::Point v) {
    if (controller_) controller_->setShear(v.x, v.y);
}

void ShearPad::tellDone(kit::Point v) {
    if (controller_) controller_->setShearAndDisplay(v.x, v.y);
}

}  // namespace pellum
