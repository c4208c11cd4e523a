/*
 * Registers PointOp as a kit class; its code is all inline.
 */
#include "paths/PointOp.h"

namespace pellum {

KIT_DEFINE_CLASS(PointOp, kit::Object, 0)

}  // namespace pellum
