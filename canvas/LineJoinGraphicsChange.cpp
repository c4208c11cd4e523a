/*
 * Applies and reverts a line join on single graphics: the old join is kept in each detail, the new
 * one is read from the change at redo time.
 */
#include "canvas/LineJoinGraphicsChange.h"

#include "model/Graphic.h"

namespace pellum {

KIT_DEFINE_CLASS(LineJoinGraphicsChange, SimpleGraphicsChange, 0)
KIT_DEFINE_CLASS(LineJoinChangeDetail, ChangeDetail, 0)

const kit::Class* LineJoinGraphicsChange::changeDetailClass() const { return &LineJoinChangeDetail::classObject(); }

// False for a graphic whose join already equals the requested one.
bool LineJoinChangeDetail::personalChangeExpected() const {
    return graphic_->lineJoin() != static_cast<LineJoinGraphicsChange*>(change_)->lineJoin();
}

void LineJoinChangeDetail::recordIt() { oldLineJoin_ = graphic_->lineJoin(); }
void LineJoinChangeDetail::undoIt() { graphic_->setLineJoin(oldLineJoin_); }
void LineJoinChangeDetail::redoIt() { graphic_->setLineJoin(static_cast<LineJoinGraphicsChange*>(change_)->lineJoin()); }

}  // namespace pellum
