/*
 * Treats the pattern name, the pattern switch and the fill switch of a graphic as one state, since
 * setting a pattern can alter all three. Recording saves the old state.
 */
#include "canvas/changes/PatternChange.h"

#include "model/Graphic.h"

namespace pellum {

KIT_DEFINE_CLASS(PatternChange, SimpleGraphicsChange, 0)
KIT_DEFINE_CLASS(PatternDetail, ChangeDetail, 0)

const kit::Class* PatternChange::changeDetailClass() const { return &PatternDetail::classObject(); }

void PatternDetail::recordIt() {
    oldUsePattern_ = graphic_->usePattern();
    oldUseFill_ = graphic_->useFill();
    oldPattern_ = graphic_->patternName();
}

void PatternDetail::undoIt() {
    // The current state is read before anything is put back; redo has no other source for it.
    newUsePattern_ = graphic_->usePattern();
    newUseFill_ = graphic_->useFill();
    newPattern_ = graphic_->patternName();
    graphic_->setPatternNameOnly(oldPattern_);
    graphic_->changeUsePattern(oldUsePattern_);
    graphic_->changeUseFill(oldUseFill_);
}

void PatternDetail::redoIt() {
    graphic_->setPatternNameOnly(newPattern_);
    graphic_->changeUsePattern(newUsePattern_);
    graphic_->changeUseFill(newUseFill_);
}

}  // namespace pellum
