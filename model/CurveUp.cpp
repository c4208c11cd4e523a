/*
 * Registers CurveUp for archiving directly under Line, not Curve2.
 */
#include "model/CurveUp.h"

namespace pellum {

KIT_DEFINE_ARCHIVABLE_CLASS(CurveUp, Line, 0)

}  // namespace pellum
