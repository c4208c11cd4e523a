/*
 * Saves and restores the fill of each graphic. The change's own fill value only serves to tell
 * whether a graphic would change; it is not applied here.
 */
#include "canvas/changes/FillGraphicsChange.h"

#include "model/Graphic.h"

namespace pellum {

KIT_DEFINE_CLASS(FillGraphicsChange, SimpleGraphicsChange, 0)
KIT_DEFINE_CLASS(FillChangeDetail, ChangeDetail, 0)

const kit::Class* FillGraphicsChange::changeDetailClass() const { return &FillChangeDetail::classObject(); }

bool FillChangeDetail::personalChangeExpected() const {
    // The cast relies on newDetail, which passes the very change that chose this detail class.
    return graphic_->fill() != static_cast<FillGraphicsChange*>(change_)->fill();
}

void FillChangeDetail::recordIt() { oldFillMode_ = graphic_->fill(); }

void FillChangeDetail::undoIt() {
    // The new fill is read at undo time, so redoIt needs an earlier undoIt.
    newFillMode_ = graphic_->fill();
    graphic_->setFill(oldFillMode_);
}

void FillChangeDetail::redoIt() { graphic_->setFill(newFillMode_); }

}  // namespace pellum
