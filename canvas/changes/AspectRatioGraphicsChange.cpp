/*
 * Registers AspectRatioGraphicsChange with SimpleGraphicsChange as its runtime parent.
 */
#include "canvas/changes/AspectRatioGraphicsChange.h"

namespace pellum {

KIT_DEFINE_CLASS(AspectRatioGraphicsChange, SimpleGraphicsChange, 0)

}  // namespace pellum
