/*
 * Ties the vertical move to MoveToYChangeDetail, which applies one float through
 * Graphic::setUpperYTo.
 */
#include "canvas/changes/MoveYGraphicsChange.h"

namespace pellum {

KIT_DEFINE_CLASS(MoveYGraphicsChange, SimpleGraphicsChange, 0)
KIT_DEFINE_CLASS(MoveToYChangeDetail, ChangeDetail, 0)

const kit::Class* MoveYGraphicsChange::changeDetailClass() const { return &MoveToYChangeDetail::classObject(); }

}  // namespace pellum
