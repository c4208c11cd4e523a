#include "canvas/changes/PatternChange.h"

#include "model/Graphic.h"

namespace pellum {

KIT_DEFINE_CLASS(PatternChange, SimpleGraphicsChange, 0)
KIT_DEFINE_CLASS(PatternDetail, ChangeDetail, 0)

const kit::Class* PatternChange::changeDetailClass() const { return &PatternDetail::classObject(); }

void PatternDetail::recordIt() {
    oldUsePattern_ = graphic_->usePattern();
    oldPattern_ = graphic_->patternName();
}

void PatternDetail::undoIt() {
    newUsePattern_ = graphic_->usePattern();
    newPattern_ = graphic_->patternName();
    graphic_->setPatternNameOnly(oldPattern_);
    graphic_->changeUsePattern(oldUsePattern_);
}

void PatternDetail::redoIt() {
    graphic_->setPatternNameOnly(newPattern_);
    graphic_->changeUsePattern(newUsePattern_);
}

}  // namespace pellum
