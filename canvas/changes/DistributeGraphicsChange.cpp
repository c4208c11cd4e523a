/*
 * Registers a selection change whose details save and restore bounds.
 */
#include "canvas/changes/DistributeGraphicsChange.h"

namespace pellum {

KIT_DEFINE_CLASS(DistributeGraphicsChange, SimpleGraphicsChange, 0)

}  // namespace pellum
