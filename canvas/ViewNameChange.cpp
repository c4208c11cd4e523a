/*
 * Records a page's title before and after an edit and writes the matching one back on undo or
 * redo. Both saves go through titleOf, so an empty title is stored, and later restored, as no
 * title.
 */
#include "canvas/ViewNameChange.h"

#include "canvas/GridChange.h"

namespace pellum {

KIT_DEFINE_CLASS(ViewNameChange, Change, 0)

namespace {
// No title, or an empty one, counts as no title.
std::optional<std::string> titleOf(const GraphicView* view) {
    const auto& t = view->pageTitle();
    if (t && !t->empty()) return t;
    return std::nullopt;
}
}  // namespace

void ViewNameChange::saveBeforeChange() { oldTitle_ = titleOf(graphicView_); }
void ViewNameChange::saveAfterChange() { newTitle_ = titleOf(graphicView_); }

void ViewNameChange::undoChange() {
    {
        // The inner block ends the RecordingOff before the base class's undoChange runs; only the
        // title setter is covered.
        RecordingOff off(this);
        graphicView_->setPageTitle(oldTitle_);
    }
    Change::undoChange();
}

void ViewNameChange::redoChange() {
    {
        RecordingOff off(this);
        graphicView_->setPageTitle(newTitle_);
    }
    Change::redoChange();
}

}  // namespace pellum
