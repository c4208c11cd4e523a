/*
 * Snapshots a view's page colour on both sides of an edit and sets the matching one again on undo
 * or redo. Each save reads the colour at that moment, so one must run before the edit and the
 * other after it.
 */
#include "canvas/ViewColorChange.h"

#include "canvas/GridChange.h"

namespace pellum {

KIT_DEFINE_CLASS(ViewColorChange, Change, 0)

namespace {
// Null stays null, so a page without a colour can be restored as such.
kit::Ref<kit::Color> copyOf(const kit::Color* c) { return c ? c->copy() : nullptr; }
}  // namespace

void ViewColorChange::saveBeforeChange() { oldGray_ = copyOf(graphicView_->bgColor()); }
void ViewColorChange::saveAfterChange() { newGray_ = copyOf(graphicView_->bgColor()); }

void ViewColorChange::undoChange() {
    {
        RecordingOff off(this);
        graphicView_->setBgColor(oldGray_.get());
    }
    Change::undoChange();
}

void ViewColorChange::redoChange() {
    {
        RecordingOff off(this);
        graphicView_->setBgColor(newGray_.get());
    }
    Change::redoChange();
}

}  // namespace pellum
