#include "canvas/changes/ZoomChange.h"

namespace pellum {

KIT_DEFINE_CLASS(ZoomChange, Change, 0)

// The after-state is taken at the first Undo.
void ZoomChange::saveAfterChange() {}

void ZoomChange::undoChange() {
    newValue_ = viewValue();
    ViewStateChange::undoChange();
}

}  // namespace pellum
