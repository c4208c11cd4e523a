/*
 * Defines the class object that places LoosenPointsChange under PointsChange.
 */
#include "canvas/changes/LoosenPointsChange.h"

namespace pellum {

KIT_DEFINE_CLASS(LoosenPointsChange, PointsChange, 0)

}  // namespace pellum
