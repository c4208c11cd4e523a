/*
 * Keeps a move both as vectors, which add up when moves merge, and as one saved origin per
 * graphic, which undo and redo use.
 */
#include "canvas/changes/MoveGraphicsChange.h"

#include "model/Graphic.h"

namespace pellum {

KIT_DEFINE_CLASS(MoveGraphicsChange, SimpleGraphicsChange, 0)
KIT_DEFINE_CLASS(MoveChangeDetail, ChangeDetail, 0)

const kit::Class* MoveGraphicsChange::changeDetailClass() const { return &MoveChangeDetail::classObject(); }

bool MoveGraphicsChange::subsumeIdenticalChange(Change* change) {
    auto* move = static_cast<MoveGraphicsChange*>(change);
    // Moves of (5, 0) and (3, 2) merge to a redo vector of (8, 2) and an undo vector of (-8, -2).
    undoVector_.x += move->undoVector_.x;
    undoVector_.y += move->undoVector_.y;
    redoVector_.x += move->redoVector_.x;
    redoVector_.y += move->redoVector_.y;
    return true;
}

void MoveChangeDetail::recordIt() { oldOrigin_ = graphic_->bounds().origin; }

void MoveChangeDetail::undoIt() {
    // Read at undo time, so it is the end point of all merged moves.
    newOrigin_ = graphic_->bounds().origin;
    restoreOrigin(graphic_.get(), oldOrigin_);
}

void MoveChangeDetail::redoIt() { restoreOrigin(graphic_.get(), newOrigin_); }

}  // namespace pellum
