#include "canvas/changes/DimensionsChangeDetail.h"

#include "model/Graphic.h"

namespace pellum {

KIT_DEFINE_CLASS(DimensionsChangeDetail, ChangeDetail, 0)

void DimensionsChangeDetail::recordIt() { oldBounds_ = graphic_->bounds(); }

void DimensionsChangeDetail::undoIt() {
    newBounds_ = graphic_->bounds();
    graphic_->setBounds(oldBounds_);
}

void DimensionsChangeDetail::redoIt() { graphic_->setBounds(newBounds_); }

}  // namespace pellum
