/*
 * Defines the class objects for the line cap change and its detail, and links the two.
 */
#include "canvas/changes/LineCapGraphicsChange.h"

namespace pellum {

KIT_DEFINE_CLASS(LineCapGraphicsChange, SimpleGraphicsChange, 0)
KIT_DEFINE_CLASS(LineCapChangeDetail, ChangeDetail, 0)

const kit::Class* LineCapGraphicsChange::changeDetailClass() const { return &LineCapChangeDetail::classObject(); }

}  // namespace pellum
