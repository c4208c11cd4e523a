/*
 * Undo reads the reset state before it writes the saved one, so redo has values to give back and
 * must follow an undo.
 */
#include "canvas/changes/Reset100Change.h"

#include "model/Graphic.h"

namespace pellum {

KIT_DEFINE_CLASS(Reset100Change, SimpleGraphicsChange, 0)
KIT_DEFINE_CLASS(Reset100Detail, ChangeDetail, 0)

const kit::Class* Reset100Change::changeDetailClass() const { return &Reset100Detail::classObject(); }

void Reset100Detail::recordIt() {
    graphic_->getXScaleYScaleRotationHFlipVFlip(&oldSX_, &oldSY_, &oldRot_, &oldHFlip_, &oldVFlip_);
}

void Reset100Detail::undoIt() {
    // These reads must come before the set, which overwrites the values redo needs.
    graphic_->getXScaleYScaleRotationHFlipVFlip(&newSX_, &newSY_, &newRot_, &newHFlip_, &newVFlip_);
    graphic_->setXScaleYScaleRotationHFlipVFlip(oldSX_, oldSY_, oldRot_, oldHFlip_, oldVFlip_);
}

void Reset100Detail::redoIt() {
    graphic_->setXScaleYScaleRotationHFlipVFlip(newSX_, newSY_, newRot_, newHFlip_, newVFlip_);
}

}  // namespace pellum
