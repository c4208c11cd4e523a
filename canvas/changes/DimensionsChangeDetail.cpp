#include "canvas/changes/DimensionsChangeDetail.h"

#include "model/Graphic.h"

namespace pellum {

KIT_DEFINE_CLASS(DimensionsChangeDetail, ChangeDetail, 0)

void DimensionsChangeDetail::recordIt() { oldBounds_ = graphic_->bounds(); }

void DimensionsChangeDetail::undoIt() {
    newBounds_ = graphic_->bounds();
    restoreBounds(graphic_.get(), oldBounds_);
}

// Through the graphic's own size and move: an effect graphic keeps its shape in its
// settings, which plain bounds leave where they were.
void DimensionsChangeDetail::redoIt() { restoreBounds(graphic_.get(), newBounds_); }

}  // namespace pellum
