/*
 * Passes record, undo and redo on to the detail of each path, skipping null entries. The base
 * class must save first, as the loop relies on the details it leaves in changeDetails_.
 */
#include "canvas/changes/PointsChange.h"

#include "canvas/changes/PointsDetail.h"

namespace pellum {

KIT_DEFINE_CLASS(PointsChange, GraphicsChange, 0)

const kit::Class* PointsChange::changeDetailClass() const { return &PointsDetail::classObject(); }

void PointsChange::saveBeforeChange() {
    GraphicsChange::saveBeforeChange();
    for (auto& d : changeDetails_)
        if (d) d->recordDetail();
}

void PointsChange::undoDetails() {
    for (auto& d : changeDetails_)
        if (d) d->undoDetail();
}

void PointsChange::redoDetails() {
    for (auto& d : changeDetails_)
        if (d) d->redoDetail();
}

}  // namespace pellum
