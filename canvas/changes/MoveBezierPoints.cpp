/*
 * Records a curve drag in one of two forms, a handle pair or a single point. The choice is made
 * once, when saving, and the stored flag and index then steer both undo and redo.
 */
#include "canvas/changes/MoveBezierPoints.h"

#include "model/Graphic.h"

namespace pellum {

KIT_DEFINE_CLASS(MoveBezierPoints, MovePointChange, 0)

void MoveBezierPoints::saveBeforeChange() {
    GraphicsChange::saveBeforeChange();
    if (!graphic_) return;
    handleMoved_ = graphic_->handleMoved();
    if (handleMoved_) graphic_->getHotPointsAndIndex(oldPoints_, index_);
    else graphic_->getHotPointAndIndex(oldPoint_, index_);
}

void MoveBezierPoints::undoDetails() {
    if (!graphic_) return;
    if (!handleMoved_) {
        MovePointChange::undoDetails();
        return;
    }
    // The dragged handles are read before the old ones overwrite them, as redo needs them.
    graphic_->getHotPointsOfIndex(newPoints_, index_);
    graphic_->movePointsIndex(oldPoints_, index_);
}

void MoveBezierPoints::redoDetails() {
    if (!graphic_) return;
    if (handleMoved_) graphic_->movePointsIndex(newPoints_, index_);
    else graphic_->movePointIndex(newPoint_, index_);
}

}  // namespace pellum
