/*
 * Records where the selected graphics lie in the page list, reinserts them there on undo and
 * removes them again on redo. GraphicsChange calls undoDetails and redoDetails while it redraws.
 */
#include "canvas/changes/DeleteGraphicsChange.h"

#include "canvas/changes/OrderChangeDetail.h"

namespace pellum {

KIT_DEFINE_CLASS(DeleteGraphicsChange, GraphicsChange, 0)

const kit::Class* DeleteGraphicsChange::changeDetailClass() const { return &OrderChangeDetail::classObject(); }

void DeleteGraphicsChange::saveBeforeChange() {
    // The base call comes first: it builds the details that recordPositions fills, or disables the
    // change when nothing is selected.
    GraphicsChange::saveBeforeChange();
    if (disabled() || !graphicView_) return;
    OrderChangeDetail::recordPositions(changeDetails_, graphicView_->glist());
}

void DeleteGraphicsChange::undoDetails() {
    OrderChangeDetail::insertInPageOrder(changeDetails_, graphicView_->mutableGlist());
    // Graphics are told only once the list is complete again.
    for (auto& d : changeDetails_) d->graphic()->wasAddedTo(graphicView_);
    graphicView_->getSelection();
}

void DeleteGraphicsChange::redoDetails() {
    GraphicList removed;
    for (auto& d : changeDetails_) removed.push_back(d->graphic());
    removeFromView(removed);
}

}  // namespace pellum
