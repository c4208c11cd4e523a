/*
 * Records a joint drag as the points of each detail plus the bounds of the whole path. Undo notes
 * the bounds the drag reached before restoring anything, and redo uses them, so redo depends on an
 * earlier undo.
 */
#include "canvas/changes/JointDragChange.h"

#include "canvas/changes/PointsDetail.h"
#include "platform/foundation/Localized.h"

namespace pellum {

KIT_DEFINE_CLASS(JointDragChange, GraphicsChange, 0)

std::string JointDragChange::changeName() const { return kit::localized("tamberLibOperations", "Resize"); }

const kit::Class* JointDragChange::changeDetailClass() const { return &PointsDetail::classObject(); }

void JointDragChange::saveBeforeChange() {
    GraphicsChange::saveBeforeChange();
    for (auto& d : changeDetails_)
        if (d) d->recordDetail();
    if (path_) oldBounds_ = path_->bounds();
}

void JointDragChange::undoDetails() {
    if (!path_) return;
    newBounds_ = path_->bounds();
    for (auto& d : changeDetails_)
        if (d) d->undoDetail();
    // Set after the points, so the saved frame has the last word.
    path_->setBounds(oldBounds_);
}

void JointDragChange::redoDetails() {
    if (!path_) return;
    for (auto& d : changeDetails_)
        if (d) d->redoDetail();
    path_->setBounds(newBounds_);
}

}  // namespace pellum
