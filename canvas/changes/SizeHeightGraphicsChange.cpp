/*
 * Registers the height change and its detail; SimpleGraphicsChange is named as parent because the
 * template between has no runtime class.
 */
#include "canvas/changes/SizeHeightGraphicsChange.h"

namespace pellum {

KIT_DEFINE_CLASS(SizeHeightGraphicsChange, SimpleGraphicsChange, 0)
KIT_DEFINE_CLASS(SizeHeightChangeDetail, ChangeDetail, 0)

const kit::Class* SizeHeightGraphicsChange::changeDetailClass() const { return &SizeHeightChangeDetail::classObject(); }

}  // namespace pellum
