/*
 * Locks and unlocks the recorded graphics, keeping the selection list and the view's locked flag
 * in step. Undoing a lock and redoing an unlock both unlock before handing over to the base class;
 * the opposite directions share lockAndDeselect.
 */
#include "canvas/changes/LockGraphicsChange.h"

namespace pellum {

KIT_DEFINE_CLASS(LockGraphicsChange, GraphicsChange, 0)
KIT_DEFINE_CLASS(UnlockGraphicsChange, GraphicsChange, 0)

namespace {

// Locked graphics are never selected.
void lockAndDeselect(GraphicView* view, const GraphicList& graphics) {
    for (auto& g : graphics) {
        g->lockGraphic();
        g->deselect();
    }
    GraphicView::removeFromList(view->mutableSlist(), graphics);
    view->resetGroupInSlist();
    view->resetLockedFlag();
}

}  // namespace

void LockGraphicsChange::undoChange() {
    if (graphicView_) {
        for (auto& g : graphics_) {
            g->unlockGraphic();
            // Undoing a lock also selects the graphics again; redoing an unlock leaves the
            // selection alone.
            g->select();
        }
        graphicView_->resetLockedFlag();
        graphicView_->getSelection();
    }
    GraphicsChange::undoChange();
}

void LockGraphicsChange::redoDetails() { lockAndDeselect(graphicView_, graphics_); }

// Replaces the inherited snapshot: the graphics come from the page's locked ones, not from the
// selection, and the change disables itself if there are none.
void UnlockGraphicsChange::saveBeforeChange() {
    graphics_.clear();
    if (graphicView_)
        for (auto& g : graphicView_->glist())
            if (g->isLocked()) graphics_.push_back(g);
    if (graphics_.empty()) disable();
}

void UnlockGraphicsChange::undoDetails() { lockAndDeselect(graphicView_, graphics_); }

void UnlockGraphicsChange::redoChange() {
    if (graphicView_) {
        for (auto& g : graphics_) g->unlockGraphic();
        graphicView_->resetLockedFlag();
    }
    GraphicsChange::redoChange();
}

}  // namespace pellum
