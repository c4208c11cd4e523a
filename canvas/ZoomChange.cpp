/*
 * Records a page's zoom around an edit: the old factor is read before it, the new one when undo
 * runs. Redo relies on that reading, so an undo must come first.
 */
#include "canvas/ZoomChange.h"

#include "canvas/GridChange.h"

namespace pellum {

KIT_DEFINE_CLASS(ZoomChange, Change, 0)

void ZoomChange::saveBeforeChange() { oldZoom_ = graphicView_->zoom(); }
// The after-state is taken at the first Undo.
void ZoomChange::saveAfterChange() {}

void ZoomChange::undoChange() {
    newZoom_ = graphicView_->zoom();
    {
        // The inner block ends RecordingOff before the base class's undo runs.
        RecordingOff off(this);
        graphicView_->setZoom(oldZoom_);
    }
    Change::undoChange();
}

void ZoomChange::redoChange() {
    {
        RecordingOff off(this);
        graphicView_->setZoom(newZoom_);
    }
    Change::redoChange();
}

}  // namespace pellum
