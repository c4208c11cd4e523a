/*
 * Takes pasted graphics off the canvas and puts them back, using the list handed to the
 * constructor, as nothing is saved beforehand.
 */
#include "canvas/changes/PasteGraphicsChange.h"

namespace pellum {

KIT_DEFINE_CLASS(PasteGraphicsChange, GraphicsChange, 0)

PasteGraphicsChange::PasteGraphicsChange(GraphicView* view, const GraphicList& graphics) : GraphicsChange(view) {
    graphics_ = graphics;
}

void PasteGraphicsChange::undoDetails() {
    removeFromView(graphics_);
}

void PasteGraphicsChange::redoDetails() {
    const kit::Class* group = kit::Class::named("Group");
    // Pushing to the front from last to first keeps the order: B, then A, gives A, B.
    for (auto it = graphics_.rbegin(); it != graphics_.rend(); ++it) {
        graphicView_->mutableSlist().push_front(*it);
        graphicView_->mutableGlist().push_front(*it);
        (*it)->wasAddedTo(graphicView_);
        if (group && (*it)->isKindOfClass(*group)) graphicView_->setGroupInSlist(true);
    }
}

}  // namespace pellum
