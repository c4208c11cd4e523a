/*
 * Each detail keeps its own graphic's former arrows, so undo gives a mixed selection back its
 * differing values, while redo reads the one new value from the shared change.
 */
#include "canvas/ArrowGraphicsChange.h"

#include "model/Graphic.h"

namespace pellum {

KIT_DEFINE_CLASS(ArrowGraphicsChange, SimpleGraphicsChange, 0)
KIT_DEFINE_CLASS(ArrowChangeDetail, ChangeDetail, 0)

const kit::Class* ArrowGraphicsChange::changeDetailClass() const { return &ArrowChangeDetail::classObject(); }

// With a new value of 2, a graphic already at 2 answers false.
bool ArrowChangeDetail::personalChangeExpected() const {
    return graphic_->lineArrow() != static_cast<ArrowGraphicsChange*>(change_)->lineArrow();
}

void ArrowChangeDetail::recordIt() { oldLineArrow_ = graphic_->lineArrow(); }
void ArrowChangeDetail::undoIt() { graphic_->setLineArrow(oldLineArrow_); }
void ArrowChangeDetail::redoIt() { graphic_->setLineArrow(static_cast<ArrowGraphicsChange*>(change_)->lineArrow()); }

}  // namespace pellum
