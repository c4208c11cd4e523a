/*
 * Registers Curve for archiving under Curve2, whose coding methods it inherits.
 */
#include "model/Curve.h"

namespace pellum {

KIT_DEFINE_ARCHIVABLE_CLASS(Curve, Curve2, 0)

}  // namespace pellum
