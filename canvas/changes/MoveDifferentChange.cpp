/*
 * Moves each graphic between two saved origins, one noted before the edit and one after it.
 * saveAfterChange must run once the graphics have moved, and before changedNothing is asked, since
 * that compares the two origins.
 */
#include "canvas/changes/MoveDifferentChange.h"

#include "model/Graphic.h"

namespace pellum {

KIT_DEFINE_CLASS(MoveDifferentChange, SimpleGraphicsChange, 0)
KIT_DEFINE_CLASS(MoveDifferentDetail, ChangeDetail, 0)

MoveDifferentChange::MoveDifferentChange(GraphicView* view) : SimpleGraphicsChange(view) { initGraphicView(view); }

MoveDifferentChange* MoveDifferentChange::initGraphicView(GraphicView* view) {
    graphicView_ = view;
    // Giving the list a value, even an empty one for a null view, makes coversSelection false.
    graphicsToChange_.emplace();
    if (view) *graphicsToChange_ = view->graphics();
    return this;
}

std::string MoveDifferentChange::changeName() const { return operationTitle("Align to Table"); }

const kit::Class* MoveDifferentChange::changeDetailClass() const { return &MoveDifferentDetail::classObject(); }

void MoveDifferentChange::saveAfterChange() {
    for (auto& d : changeDetails_)
        if (auto* m = dynamic_cast<MoveDifferentDetail*>(d.get())) m->recordNewOrigin();
}

bool MoveDifferentChange::changedNothing() const {
    for (const auto& d : changeDetails_) {
        auto* m = dynamic_cast<const MoveDifferentDetail*>(d.get());
        if (m && m->oldOrigin() != m->newOrigin()) return false;
    }
    return true;
}

void MoveDifferentDetail::recordIt() {
    oldOrigin_ = graphic_->bounds().origin;
    // Both origins start equal, so until recordNewOrigin runs the detail counts as unmoved and a
    // redo would leave the graphic at its old origin.
    newOrigin_ = oldOrigin_;
}

void MoveDifferentDetail::recordNewOrigin() { newOrigin_ = graphic_->bounds().origin; }

void MoveDifferentDetail::undoIt() { restoreOrigin(graphic_.get(), oldOrigin_); }

void MoveDifferentDetail::redoIt() { restoreOrigin(graphic_.get(), newOrigin_); }

}  // namespace pellum
