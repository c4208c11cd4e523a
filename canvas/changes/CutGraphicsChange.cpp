/*
 * Registers a deletion that differs only in its title and constructor.
 */
#include "canvas/changes/CutGraphicsChange.h"

namespace pellum {

KIT_DEFINE_CLASS(CutGraphicsChange, DeleteGraphicsChange, 0)

}  // namespace pellum
