/*
 * Registers AddPointChange with PointsChange as its runtime parent.
 */
#include "canvas/changes/AddPointChange.h"

namespace pellum {

KIT_DEFINE_CLASS(AddPointChange, PointsChange, 0)

}  // namespace pellum
