/*
 * Saves a graphic's bounds, restores them on undo, and on redo takes the height from the owning
 * change.
 */
#include "canvas/SizeHeightGraphicsChange.h"

#include "model/Graphic.h"

namespace pellum {

KIT_DEFINE_CLASS(SizeHeightGraphicsChange, SimpleGraphicsChange, 0)
KIT_DEFINE_CLASS(SizeHeightChangeDetail, ChangeDetail, 0)

const kit::Class* SizeHeightGraphicsChange::changeDetailClass() const { return &SizeHeightChangeDetail::classObject(); }

void SizeHeightChangeDetail::recordIt() { oldBounds_ = graphic_->bounds(); }

void SizeHeightChangeDetail::undoIt() { restoreBounds(graphic_.get(), oldBounds_); }

void SizeHeightChangeDetail::redoIt() {
    // The cast relies on this detail belonging to a SizeHeightGraphicsChange, which names the
    // class in changeDetailClass.
    auto* c = static_cast<SizeHeightGraphicsChange*>(change_);
    Graphic* g = graphic_.get();
    g->setHeightTo(c->height_);
}

}  // namespace pellum
