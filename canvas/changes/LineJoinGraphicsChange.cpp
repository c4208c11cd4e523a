/*
 * Defines the class objects for the line join change and its detail, and links the two.
 */
#include "canvas/changes/LineJoinGraphicsChange.h"

namespace pellum {

KIT_DEFINE_CLASS(LineJoinGraphicsChange, SimpleGraphicsChange, 0)
KIT_DEFINE_CLASS(LineJoinChangeDetail, ChangeDetail, 0)

const kit::Class* LineJoinGraphicsChange::changeDetailClass() const { return &LineJoinChangeDetail::classObject(); }

}  // namespace pellum
