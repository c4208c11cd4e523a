/*
 * Saves a graphic's bounds, restores them on undo, and on redo takes the width from the owning
 * change.
 */
#include "canvas/SizeWidthGraphicsChange.h"

#include "model/Graphic.h"

namespace pellum {

KIT_DEFINE_CLASS(SizeWidthGraphicsChange, SimpleGraphicsChange, 0)
KIT_DEFINE_CLASS(SizeWidthChangeDetail, ChangeDetail, 0)

const kit::Class* SizeWidthGraphicsChange::changeDetailClass() const { return &SizeWidthChangeDetail::classObject(); }

void SizeWidthChangeDetail::recordIt() { oldBounds_ = graphic_->bounds(); }

void SizeWidthChangeDetail::undoIt() { restoreBounds(graphic_.get(), oldBounds_); }

void SizeWidthChangeDetail::redoIt() {
    // The cast needs a SizeWidthGraphicsChange as owner, the class whose changeDetailClass names
    // this one.
    auto* c = static_cast<SizeWidthGraphicsChange*>(change_);
    Graphic* g = graphic_.get();
    g->setWidthTo(c->width_);
}

}  // namespace pellum
