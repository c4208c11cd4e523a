/*
 * Registers both arrow classes and links the change to its per-graphic detail class.
 */
#include "canvas/changes/ArrowGraphicsChange.h"

namespace pellum {

KIT_DEFINE_CLASS(ArrowGraphicsChange, SimpleGraphicsChange, 0)
KIT_DEFINE_CLASS(ArrowChangeDetail, ChangeDetail, 0)

const kit::Class* ArrowGraphicsChange::changeDetailClass() const { return &ArrowChangeDetail::classObject(); }

}  // namespace pellum
