/*
 * Undo puts back the full bounds saved by recordIt, so that has to run before redoIt moves the
 * graphic.
 */
#include "canvas/MoveXGraphicsChange.h"

#include "model/Graphic.h"

namespace pellum {

KIT_DEFINE_CLASS(MoveXGraphicsChange, SimpleGraphicsChange, 0)
KIT_DEFINE_CLASS(MoveToXChangeDetail, ChangeDetail, 0)

const kit::Class* MoveXGraphicsChange::changeDetailClass() const { return &MoveToXChangeDetail::classObject(); }

void MoveToXChangeDetail::recordIt() { oldBounds_ = graphic_->bounds(); }

void MoveToXChangeDetail::undoIt() { restoreBounds(graphic_.get(), oldBounds_); }

void MoveToXChangeDetail::redoIt() {
    // The unchecked cast relies on changeDetailClass pairing this detail with MoveXGraphicsChange.
    auto* c = static_cast<MoveXGraphicsChange*>(change_);
    Graphic* g = graphic_.get();
    g->setXTo(c->xOrigin_);
}

}  // namespace pellum
