/*
 * Ties the horizontal move to MoveToXChangeDetail, which applies one float through
 * Graphic::setXTo.
 */
#include "canvas/changes/MoveXGraphicsChange.h"

namespace pellum {

KIT_DEFINE_CLASS(MoveXGraphicsChange, SimpleGraphicsChange, 0)
KIT_DEFINE_CLASS(MoveToXChangeDetail, ChangeDetail, 0)

const kit::Class* MoveXGraphicsChange::changeDetailClass() const { return &MoveToXChangeDetail::classObject(); }

}  // namespace pellum
