/*
 * Undoes and redoes an arc edit by swapping whole sets of angles, radius and bounds on one
 * graphic; without a graphic the steps do nothing.
 */
#include "canvas/changes/ArcMoveChange.h"

#include "model/Graphic.h"

namespace pellum {

KIT_DEFINE_CLASS(ArcMoveChange, GraphicsChange, 0)

std::string ArcMoveChange::changeName() const { return operationTitle("Change Arc"); }

void ArcMoveChange::saveBeforeChange() {
    GraphicsChange::saveBeforeChange();
    if (graphic_) graphic_->getStartAngleEndAngleRadiusRect(oldStartAngle_, oldEndAngle_, oldRadius_, oldBounds_);
}

void ArcMoveChange::undoDetails() {
    if (!graphic_) return;
    // Must precede the restore: redo sets these values, which the next line overwrites in the
    // graphic.
    graphic_->getStartAngleEndAngleRadiusRect(newStartAngle_, newEndAngle_, newRadius_, newBounds_);
    graphic_->setStartAngleEndAngleRadiusRect(oldStartAngle_, oldEndAngle_, oldRadius_, oldBounds_);
}

void ArcMoveChange::redoDetails() {
    if (graphic_) graphic_->setStartAngleEndAngleRadiusRect(newStartAngle_, newEndAngle_, newRadius_, newBounds_);
}

}  // namespace pellum
