#include "canvas/changes/PointsDetail.h"

#include "model/Graphic.h"

namespace pellum {

KIT_DEFINE_CLASS(PointsDetail, ChangeDetail, 0)

void PointsDetail::recordIt() { graphic_->copyLengthPointsOps(oldLength_, oldPoints_, oldOps_); }

void PointsDetail::undoIt() {
    // Each Undo takes a fresh after-state in place of the last one.
    graphic_->copyLengthPointsOps(newLength_, newPoints_, newOps_);
    graphic_->setLengthPointsOps(oldLength_, oldPoints_, oldOps_);
}

void PointsDetail::redoIt() { graphic_->setLengthPointsOps(newLength_, newPoints_, newOps_); }

}  // namespace pellum
