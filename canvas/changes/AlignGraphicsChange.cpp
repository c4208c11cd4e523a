/*
 * Registers AlignGraphicsChange with SimpleGraphicsChange as its runtime parent.
 */
#include "canvas/changes/AlignGraphicsChange.h"

namespace pellum {

KIT_DEFINE_CLASS(AlignGraphicsChange, SimpleGraphicsChange, 0)

}  // namespace pellum
