/*
 * Undo puts the graphics back at the indexes saved before the edit, while redo saves nothing and
 * runs the same move again on graphics_. Redo therefore counts on undo having restored the earlier
 * order.
 */
#include "canvas/changes/ReorderGraphicsChange.h"

#include "canvas/changes/OrderChangeDetail.h"

namespace pellum {

KIT_DEFINE_CLASS(ReorderGraphicsChange, GraphicsChange, 0)
KIT_DEFINE_CLASS(BringToFrontGraphicsChange, ReorderGraphicsChange, 0)
KIT_DEFINE_CLASS(SendToBackGraphicsChange, ReorderGraphicsChange, 0)
KIT_DEFINE_CLASS(BringCloserGraphicsChange, ReorderGraphicsChange, 0)
KIT_DEFINE_CLASS(SendFurtherGraphicsChange, ReorderGraphicsChange, 0)

const kit::Class* ReorderGraphicsChange::changeDetailClass() const { return &OrderChangeDetail::classObject(); }

void ReorderGraphicsChange::saveBeforeChange() {
    GraphicsChange::saveBeforeChange();
    if (!disabled() && graphicView_) OrderChangeDetail::recordPositions(changeDetails_, graphicView_->glist());
}

void ReorderGraphicsChange::undoDetails() {
    GraphicList& list = graphicView_->mutableGlist();
    // The moved graphics come out first because the saved indexes count the old list. With A B C D
    // and 1 saved for B, 3 for D, removal leaves A C; B goes in at 1, then D at 3.
    GraphicView::removeFromList(list, graphics_);
    OrderChangeDetail::insertInPageOrder(changeDetails_, list);
}

void BringToFrontGraphicsChange::redoDetails() { graphicView_->bringGraphicsToFront(graphics_); }

void SendToBackGraphicsChange::redoDetails() { graphicView_->sendGraphicsToBack(graphics_); }

void BringCloserGraphicsChange::redoDetails() { graphicView_->stepGraphics(graphics_, true); }

void SendFurtherGraphicsChange::redoDetails() { graphicView_->stepGraphics(graphics_, false); }

}  // namespace pellum
