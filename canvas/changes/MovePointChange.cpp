/*
 * Takes one point of a path back and forth by its index. Undo reads where the point lies now
 * before moving it, so redo has a target only once an undo has run.
 */
#include "canvas/changes/MovePointChange.h"

#include "model/Graphic.h"

namespace pellum {

KIT_DEFINE_CLASS(MovePointChange, GraphicsChange, 0)

std::string MovePointChange::changeName() const { return operationTitle("Move Point"); }

void MovePointChange::saveBeforeChange() {
    GraphicsChange::saveBeforeChange();
    if (graphic_) graphic_->getHotPointAndIndex(oldPoint_, index_);
}

void MovePointChange::undoDetails() {
    if (!graphic_) return;
    graphic_->getHotPointOfIndex(newPoint_, index_);
    graphic_->movePointIndex(oldPoint_, index_);
}

void MovePointChange::redoDetails() {
    if (graphic_) graphic_->movePointIndex(newPoint_, index_);
}

}  // namespace pellum
