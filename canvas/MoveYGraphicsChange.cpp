/*
 * Undo puts back the full bounds saved by recordIt, so that has to run before redoIt moves the
 * graphic.
 */
#include "canvas/MoveYGraphicsChange.h"

#include "model/Graphic.h"

namespace pellum {

KIT_DEFINE_CLASS(MoveYGraphicsChange, SimpleGraphicsChange, 0)
KIT_DEFINE_CLASS(MoveToYChangeDetail, ChangeDetail, 0)

const kit::Class* MoveYGraphicsChange::changeDetailClass() const { return &MoveToYChangeDetail::classObject(); }

void MoveToYChangeDetail::recordIt() { oldBounds_ = graphic_->bounds(); }

void MoveToYChangeDetail::undoIt() { restoreBounds(graphic_.get(), oldBounds_); }

void MoveToYChangeDetail::redoIt() {
    // The unchecked cast relies on changeDetailClass pairing this detail with MoveYGraphicsChange.
    auto* c = static_cast<MoveYGraphicsChange*>(change_);
    Graphic* g = graphic_.get();
    g->setUpperYTo(c->yOrigin_);
}

}  // namespace pellum
