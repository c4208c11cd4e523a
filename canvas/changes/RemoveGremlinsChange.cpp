/*
 * Removes graphics from groups or from the canvas and can put them back where they were. Each
 * removal is noted with its group, graphic and index; a null group means the canvas's own list.
 * Redo runs through the notes in order and undo in reverse.
 */
#include "canvas/changes/RemoveGremlinsChange.h"

#include <algorithm>

#include "model/Group.h"

namespace pellum {

KIT_DEFINE_CLASS(RemoveGremlinsChange, Change, 0)

void RemoveGremlinsChange::noteRemoval(Group* group, Graphic* graphic, std::size_t index) {
    // The index must be the one the graphic has just before its own removal. Removing A and then B
    // from A, B, C notes 0 twice; undo inserts B at 0, then A at 0, giving A, B, C.
    removals_.push_back({kit::Ref<Group>(group), kit::Ref<Graphic>(graphic), index});
}

void RemoveGremlinsChange::removeFrom(GraphicView* view, Group* group, Graphic* graphic) {
    // This reference keeps the graphic alive until wasRemovedFrom, even when the list held the
    // last other one.
    kit::Ref<Graphic> keep(graphic);
    graphic->deselect();
    if (group) {
        std::vector<kit::Ref<Graphic>> members = group->subGraphics();
        members.erase(std::remove_if(members.begin(), members.end(),
                                     [graphic](const kit::Ref<Graphic>& m) { return m.get() == graphic; }),
                      members.end());
        group->setSubGraphics(std::move(members));
        group->freeCache();
    } else {
        GraphicView::removeFromList(view->mutableGlist(), GraphicList{keep});
        view->removeFromSelection(graphic);
    }
    graphic->wasRemovedFrom(view);
}

void RemoveGremlinsChange::undoChange() {
    for (auto it = removals_.rbegin(); it != removals_.rend(); ++it) {
        if (it->group) {
            std::vector<kit::Ref<Graphic>> members = it->group->subGraphics();
            // Capping the index keeps the insertion within the vector if the group now has fewer
            // members.
            members.insert(members.begin() + std::min(it->index, members.size()), it->graphic);
            it->group->setSubGraphics(std::move(members));
            it->group->freeCache();
        } else {
            GraphicList& list = graphicView_->mutableGlist();
            list.insert(list.begin() + std::min(it->index, list.size()), it->graphic);
        }
        it->graphic->wasAddedTo(graphicView_);
    }
    graphicView_->getSelection();
    graphicView_->cleanUpDirt();
    Change::undoChange();
}

void RemoveGremlinsChange::redoChange() {
    for (const Removal& r : removals_) removeFrom(graphicView_, r.group.get(), r.graphic.get());
    graphicView_->getSelection();
    graphicView_->cleanUpDirt();
    Change::redoChange();
}

}  // namespace pellum
