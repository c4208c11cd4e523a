/*
 * Registers a PointsChange that differs only in its title and constructors.
 */
#include "canvas/changes/DeletePointChange.h"

namespace pellum {

KIT_DEFINE_CLASS(DeletePointChange, PointsChange, 0)

}  // namespace pellum
