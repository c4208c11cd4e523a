/*
 * Defines the class; saving, undo and redo are inherited from PointsChange.
 */
#include "canvas/changes/ReversePathChange.h"

namespace pellum {

KIT_DEFINE_CLASS(ReversePathChange, PointsChange, 0)

}  // namespace pellum
