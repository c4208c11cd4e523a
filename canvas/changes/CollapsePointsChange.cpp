/*
 * Registers a PointsChange that differs only in its title and constructors.
 */
#include "canvas/changes/CollapsePointsChange.h"

namespace pellum {

KIT_DEFINE_CLASS(CollapsePointsChange, PointsChange, 0)

}  // namespace pellum
