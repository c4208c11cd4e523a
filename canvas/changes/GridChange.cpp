/*
 * Saves the four grid settings before an edit and puts them back on undo. Undo reads the current
 * settings into the new fields first, so redo has values to apply only after an undo. Both
 * directions go through apply, which keeps recording off while it calls the grid setters, so a
 * restore is not recorded as another edit.
 */
#include "canvas/changes/GridChange.h"

#include "canvas/ChangeManager.h"

namespace pellum {

KIT_DEFINE_CLASS(GridChange, Change, 0)

RecordingOff::RecordingOff(Change* change) : manager_(change->changeManager()) {
    if (manager_) manager_->disableChanges();
}

RecordingOff::~RecordingOff() {
    if (manager_) manager_->enableChanges();
}

void GridChange::saveBeforeChange() {
    oldSpacing_ = graphicView_->gridSpacingRegardless();
    // The saved colour is a copy, not the view's own object; a grid without a colour is saved as
    // null.
    oldGray_ = graphicView_->gridColor() ? graphicView_->gridColor()->copy() : nullptr;
    oldVisible_ = graphicView_->gridIsVisible();
    oldEnabled_ = graphicView_->gridIsEnabled();
}

void GridChange::apply(float spacing, const kit::Color* color, bool visible, bool enabled) {
    RecordingOff off(this);
    graphicView_->setGridSpacingAndColor(spacing, color);
    graphicView_->setGridVisible(visible);
    graphicView_->setGridEnabled(enabled);
}

void GridChange::undoChange() {
    // Read before apply overwrites them.
    newSpacing_ = graphicView_->gridSpacingRegardless();
    newGray_ = graphicView_->gridColor() ? graphicView_->gridColor()->copy() : nullptr;
    newVisible_ = graphicView_->gridIsVisible();
    newEnabled_ = graphicView_->gridIsEnabled();
    apply(oldSpacing_, oldGray_.get(), oldVisible_, oldEnabled_);
    Change::undoChange();
}

void GridChange::redoChange() {
    apply(newSpacing_, newGray_.get(), newVisible_, newEnabled_);
    Change::redoChange();
}

bool GridChange::subsumeChange(Change* change) {
    if (!change || !change->isKindOfClass(GridChange::classObject())) return false;
    saveBeforeChange();
    return true;
}

}  // namespace pellum
