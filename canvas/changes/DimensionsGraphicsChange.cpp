/*
 * Registers a selection change whose details save and restore bounds.
 */
#include "canvas/changes/DimensionsGraphicsChange.h"

namespace pellum {

KIT_DEFINE_CLASS(DimensionsGraphicsChange, SimpleGraphicsChange, 0)

}  // namespace pellum
