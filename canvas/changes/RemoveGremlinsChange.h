// RemoveGremlinsChange: the record of Remove Stray Graphics. It keeps each removed graphic
// with where it was: the page's list or the group that held it, and its index there, in
// the order of removal; undo puts them back from the last removed to the first.
#pragma once

#include <vector>

#include "canvas/changes/Change.h"
#include "canvas/GraphicView.h"

namespace pellum {

class Group;

class RemoveGremlinsChange : public Change {
    KIT_CLASS(RemoveGremlinsChange)
public:
    RemoveGremlinsChange() = default;
    explicit RemoveGremlinsChange(GraphicView* view) : graphicView_(view) {}
    GraphicView* editedView() const override { return graphicView_; }
    std::string changeName() const override { return operationTitle("Remove Stray Graphics"); }

    // A graphic taken out of the page (group null) or out of a group, at that index.
    void noteRemoval(Group* group, Graphic* graphic, std::size_t index);
    std::size_t count() const { return removals_.size(); }

    void undoChange() override;
    void redoChange() override;

    // Takes the graphic out of the page or the group, as the command does.
    static void removeFrom(GraphicView* view, Group* group, Graphic* graphic);

private:
    struct Removal {
        kit::Ref<Group> group;
        kit::Ref<Graphic> graphic;
        std::size_t index;
    };
    GraphicView* graphicView_ = nullptr;
    std::vector<Removal> removals_;
};

}  // namespace pellum
