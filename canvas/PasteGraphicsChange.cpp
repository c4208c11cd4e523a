/*
 * Undoes and redoes the insertion of a set of graphics: undo filters them out of the view's two
 * lists by identity, and redo puts the same objects back at the front. The change holds references
 * to them, so they outlive their time in the view.
 */
#include "canvas/PasteGraphicsChange.h"

#include <algorithm>
#include <unordered_set>

namespace pellum {

KIT_DEFINE_CLASS(PasteGraphicsChange, GraphicsChange, 0)

PasteGraphicsChange::PasteGraphicsChange(GraphicView* view, const GraphicList& graphics) : GraphicsChange(view) {
    graphics_ = graphics;
}

void PasteGraphicsChange::undoDetails() {
    std::unordered_set<const Graphic*> gone;
    for (auto& g : graphics_) gone.insert(g.get());
    auto drop = [&](GraphicList& list) {
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const kit::Ref<Graphic>& g) { return gone.count(g.get()) > 0; }),
                   list.end());
    };
    drop(graphicView_->mutableSlist());
    drop(graphicView_->mutableGlist());
    for (auto& g : graphics_) g->wasRemovedFrom(graphicView_);
    graphicView_->resetGroupInSlist();
}

void PasteGraphicsChange::redoDetails() {
    const kit::Class* group = kit::Class::named("Group");
    // Walked backwards because push_front reverses the order: for A, B, C the pushes are C, B, A
    // and both lists start with A, B, C again.
    for (auto it = graphics_.rbegin(); it != graphics_.rend(); ++it) {
        graphicView_->mutableSlist().push_front(*it);
        graphicView_->mutableGlist().push_front(*it);
        (*it)->wasAddedTo(graphicView_);
        if (group && (*it)->isKindOfClass(*group)) graphicView_->setGroupInSlist(true);
    }
}

}  // namespace pellum
