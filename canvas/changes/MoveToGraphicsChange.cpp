/*
 * Ties the move to MoveToChangeDetail, which applies a kit::Point to a graphic through
 * Graphic::moveUpperLeftTo.
 */
#include "canvas/changes/MoveToGraphicsChange.h"

namespace pellum {

KIT_DEFINE_CLASS(MoveToGraphicsChange, SimpleGraphicsChange, 0)
KIT_DEFINE_CLASS(MoveToChangeDetail, ChangeDetail, 0)

const kit::Class* MoveToGraphicsChange::changeDetailClass() const { return &MoveToChangeDetail::classObject(); }

}  // namespace pellum
