/*
 * Moves each graphic's upper-left corner to one shared point, saving its full bounds beforehand so
 * that undo does not depend on that point.
 */
#include "canvas/MoveToGraphicsChange.h"

#include "model/Graphic.h"

namespace pellum {

KIT_DEFINE_CLASS(MoveToGraphicsChange, SimpleGraphicsChange, 0)
KIT_DEFINE_CLASS(MoveToChangeDetail, ChangeDetail, 0)

const kit::Class* MoveToGraphicsChange::changeDetailClass() const { return &MoveToChangeDetail::classObject(); }

// Must run before redoIt, while the bounds are still the old ones.
void MoveToChangeDetail::recordIt() { oldBounds_ = graphic_->bounds(); }

void MoveToChangeDetail::undoIt() { restoreBounds(graphic_.get(), oldBounds_); }

void MoveToChangeDetail::redoIt() {
    auto* c = static_cast<MoveToGraphicsChange*>(change_);
    Graphic* g = graphic_.get();
    g->moveUpperLeftTo(&c->origin_);
}

}  // namespace pellum
