/*
 * Saves a graphic's bounds, restores them on undo, and on redo applies the size kept in the owning
 * change.
 */
#include "canvas/SizeToGraphicsChange.h"

#include "model/Graphic.h"

namespace pellum {

KIT_DEFINE_CLASS(SizeToGraphicsChange, SimpleGraphicsChange, 0)
KIT_DEFINE_CLASS(SizeToChangeDetail, ChangeDetail, 0)

const kit::Class* SizeToGraphicsChange::changeDetailClass() const { return &SizeToChangeDetail::classObject(); }

void SizeToChangeDetail::recordIt() { oldBounds_ = graphic_->bounds(); }

void SizeToChangeDetail::undoIt() { restoreBounds(graphic_.get(), oldBounds_); }

void SizeToChangeDetail::redoIt() {
    // Valid only for a detail owned by a SizeToGraphicsChange, whose changeDetailClass names this
    // class.
    auto* c = static_cast<SizeToGraphicsChange*>(change_);
    Graphic* g = graphic_.get();
    g->sizeTo(c->size_);
}

}  // namespace pellum
