/*
 * Registers the width change and ties it to SizeWidthChangeDetail, the detail class it answers for
 * its graphics.
 */
#include "canvas/changes/SizeWidthGraphicsChange.h"

namespace pellum {

KIT_DEFINE_CLASS(SizeWidthGraphicsChange, SimpleGraphicsChange, 0)
KIT_DEFINE_CLASS(SizeWidthChangeDetail, ChangeDetail, 0)

const kit::Class* SizeWidthGraphicsChange::changeDetailClass() const { return &SizeWidthChangeDetail::classObject(); }

}  // namespace pellum
