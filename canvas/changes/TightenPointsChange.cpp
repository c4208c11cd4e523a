/*
 * Registers the tighten change at run time as a kind of PointsChange.
 */
#include "canvas/changes/TightenPointsChange.h"

namespace pellum {

KIT_DEFINE_CLASS(TightenPointsChange, PointsChange, 0)

}  // namespace pellum
