/*
 * Registers the size change and ties it to SizeToChangeDetail, the detail class it answers for its
 * graphics.
 */
#include "canvas/changes/SizeToGraphicsChange.h"

namespace pellum {

KIT_DEFINE_CLASS(SizeToGraphicsChange, SimpleGraphicsChange, 0)
KIT_DEFINE_CLASS(SizeToChangeDetail, ChangeDetail, 0)

const kit::Class* SizeToGraphicsChange::changeDetailClass() const { return &SizeToChangeDetail::classObject(); }

}  // namespace pellum
