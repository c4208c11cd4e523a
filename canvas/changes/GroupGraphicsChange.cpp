/*
 * Swaps several graphics for the one graphic made from them, and back, by editing the canvas's
 * graphics and selection lists. saveBeforeChange notes page indexes, origins and cache flags while
 * the members still stand on the page; noteGroup reads the same origins and flags again once they
 * are in the group. The saved vectors run parallel to graphics_, so index i means the same member
 * in each. Without a noted group, undo and redo of the details do nothing.
 */
#include "canvas/changes/GroupGraphicsChange.h"

#include "canvas/CommandGraphics.h"
#include "canvas/changes/OrderChangeDetail.h"

namespace pellum {

KIT_DEFINE_CLASS(GroupGraphicsChange, GraphicsChange, 0)
KIT_DEFINE_CLASS(BoxGroupGraphicsChange, GroupGraphicsChange, 0)
KIT_DEFINE_CLASS(ClipGroupGraphicsChange, GroupGraphicsChange, 0)
KIT_DEFINE_CLASS(BindTextChange, GroupGraphicsChange, 0)
KIT_DEFINE_CLASS(ManyToOneChange, GroupGraphicsChange, 0)
KIT_DEFINE_CLASS(JoinPathsChange, ManyToOneChange, 0)

GroupGraphicsChange::~GroupGraphicsChange() {
    // Discarded while undone: the members belong to the page again, not to the group.
    if (group_ && undone_ && releasesMembers_)
        CommandGraphics::shared().setSubGraphicsOf(group_.get(), {});
}

const kit::Class* GroupGraphicsChange::changeDetailClass() const { return &OrderChangeDetail::classObject(); }

void GroupGraphicsChange::saveBeforeChange() {
    GraphicsChange::saveBeforeChange();
    if (disabled() || !graphicView_) return;
    OrderChangeDetail::recordPositions(changeDetails_, graphicView_->glist());
    pageOrigins_.clear();
    pageCacheable_.clear();
    for (auto& g : graphics_) {
        pageOrigins_.push_back(g->origin());
        pageCacheable_.push_back(g->isCacheable());
    }
}

// Call this after the members have been moved into the group: the origins read here are the ones
// redo puts back.
void GroupGraphicsChange::noteGroup(Graphic* group) {
    group_ = group;
    groupOrigins_.clear();
    groupCacheable_.clear();
    for (auto& g : graphics_) {
        groupOrigins_.push_back(g->origin());
        groupCacheable_.push_back(g->isCacheable());
    }
    if (group) groupOrigin_ = group->origin();
}

void GroupGraphicsChange::undoDetails() {
    if (!group_) return;
    undone_ = true;
    // The group's box and knobs lie outside its members: their area is drawn again too.
    const kit::Rect groupArea = graphicView_->getBBoxOfArray({group_});
    // How far the group has moved since noteGroup. If it was noted at (10, 20) and now stands at
    // (15, 20), moved is (5, 0), and a member saved at (12, 30) on the page returns to (17, 30).
    kit::Point moved{group_->origin().x - groupOrigin_.x, group_->origin().y - groupOrigin_.y};
    GraphicView::removeFromList(graphicView_->mutableSlist(), {group_});
    GraphicView::removeFromList(graphicView_->mutableGlist(), {group_});
    for (std::size_t i = 0; i < graphics_.size(); ++i) {
        Graphic* g = graphics_[i].get();
        // A member with no saved flag becomes cacheable on the page; redo falls back to not
        // cacheable.
        g->setCacheable(i < pageCacheable_.size() ? pageCacheable_[i] : true);
        g->select();
        if (shiftsMembers() && i < pageOrigins_.size())
            ChangeDetail::restoreOrigin(g, {pageOrigins_[i].x + moved.x, pageOrigins_[i].y + moved.y});
    }
    // The group has to be out of the list by now, because the saved indexes were taken from a list
    // without it.
    OrderChangeDetail::insertInPageOrder(changeDetails_, graphicView_->mutableGlist());
    graphicView_->getSelection();
    graphicView_->resetGroupInSlist();
    graphicView_->cache(groupArea);
}

void GroupGraphicsChange::redoDetails() {
    if (!group_) return;
    undone_ = false;
    for (std::size_t i = 0; i < graphics_.size(); ++i) {
        Graphic* g = graphics_[i].get();
        // Flags and origins are set while the members are still in the lists; only then are they
        // taken off the page.
        g->setCacheable(i < groupCacheable_.size() ? groupCacheable_[i] : false);
        if (shiftsMembers() && i < groupOrigins_.size()) ChangeDetail::restoreOrigin(g, groupOrigins_[i]);
    }
    GraphicView::removeFromList(graphicView_->mutableSlist(), graphics_);
    GraphicView::removeFromList(graphicView_->mutableGlist(), graphics_);
    group_->select();
    // The group returns at the front of the list, whatever indexes its members had.
    graphicView_->mutableGlist().push_front(group_);
    graphicView_->setGroupInSlist(true);
    graphicView_->getSelection();
    graphicView_->cache(graphicView_->getBBoxOfArray({group_}));
}

// Only list membership and selection are swapped here. Origins, cache flags and undone_ stay
// untouched, and noteGraphic clears releasesMembers_, so dropping the record does not empty the
// joined graphic.
void ManyToOneChange::undoDetails() {
    if (!group_) return;
    GraphicView::removeFromList(graphicView_->mutableSlist(), {group_});
    GraphicView::removeFromList(graphicView_->mutableGlist(), {group_});
    for (auto& g : graphics_) g->select();
    OrderChangeDetail::insertInPageOrder(changeDetails_, graphicView_->mutableGlist());
    graphicView_->getSelection();
}

void ManyToOneChange::redoDetails() {
    if (!group_) return;
    GraphicView::removeFromList(graphicView_->mutableSlist(), graphics_);
    GraphicView::removeFromList(graphicView_->mutableGlist(), graphics_);
    group_->select();
    graphicView_->mutableGlist().push_front(group_);
    graphicView_->getSelection();
}

}  // namespace pellum
