/*
 * Records the ungrouping of the selected groups and replays it both ways. saveBeforeChange must
 * run first, as it fills the lists that ungroupAt, undo and redo read by a shared index: entry i
 * of each belongs to groups_[i]. ungroupAt then swaps a group for its released graphics and notes
 * them. Undo takes those off the page and puts the groups back, and redo repeats the swap with the
 * same graphics.
 */
#include "canvas/changes/UngroupGraphicsChange.h"

#include <algorithm>

#include "canvas/CanvasInspector.h"
#include "canvas/CommandGraphics.h"
#include "canvas/changes/OrderChangeDetail.h"
#include "platform/foundation/Localized.h"

namespace pellum {

KIT_DEFINE_CLASS(UngroupGraphicsChange, Change, 0)

UngroupGraphicsChange::~UngroupGraphicsChange() = default;

std::string UngroupGraphicsChange::changeName() const { return kit::localized("Operations", "Ungroup"); }

void UngroupGraphicsChange::saveBeforeChange() {
    groups_.clear();
    changeDetails_.clear();
    members_.clear();
    released_.clear();
    releasedCacheable_.clear();
    if (!graphicView_) {
        disable();
        return;
    }
    for (auto& g : graphicView_->selectedGraphics()) {
        if (!GraphicView::isGroupLike(g.get())) continue;
        groups_.push_back(g);
        auto d = kit::make<OrderChangeDetail>();
        d->initGraphicChange(g.get(), nullptr);
        changeDetails_.push_back(d);
        GraphicList members;
        for (auto& m : g->subGraphics()) members.push_back(m);
        members_.push_back(std::move(members));
        // Empty places keep the lists in step; ungroupAt fills them, so a group that was never
        // dissolved has nothing to take off on undo.
        released_.emplace_back();
        releasedCacheable_.emplace_back();
    }
    if (groups_.empty()) {
        disable();
        return;
    }
    OrderChangeDetail::recordPositions(changeDetails_, graphicView_->glist());
}

GraphicList UngroupGraphicsChange::ungroupAt(std::size_t index) {
    GraphicList& list = graphicView_->mutableGlist();
    if (index >= list.size()) return {};
    kit::Ref<Graphic> group = list[index];
    const CommandGraphics& ops = CommandGraphics::shared();
    // A value equal to groups_.size() means the group was not recorded: it is still dissolved, but
    // nothing is kept for undo.
    std::size_t recorded = groups_.size();
    for (std::size_t i = 0; i < groups_.size(); ++i)
        if (groups_[i].get() == group.get()) recorded = i;
    if (recorded < groups_.size() && ops.setSubGraphics) {
        // The group keeps its own members; copies of them go onto the page.
        GraphicList copies;
        for (auto& m : members_[recorded]) copies.push_back(m->deepCopy());
        ops.setSubGraphicsOf(group.get(), copies);
    }
    std::size_t before = list.size();
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
    ops.transferSubGraphicsToAt(group.get(), list, index);
    // The erase took one graphic away, so one is added back: a list of 5 that ends at 7 gained 7 +
    // 1 - 5 = 3 graphics.
    std::size_t count = list.size() + 1 - before;
    GraphicList released(list.begin() + static_cast<std::ptrdiff_t>(index),
                         list.begin() + static_cast<std::ptrdiff_t>(index + count));
    if (recorded < groups_.size()) {
        released_[recorded] = released;
        releasedCacheable_[recorded].clear();
        for (auto& g : released) releasedCacheable_[recorded].push_back(g->isCacheable());
        // The copies were only lent to the group for the transfer; it gets its own members back
        // for undo.
        if (ops.setSubGraphics) ops.setSubGraphicsOf(group.get(), members_[recorded]);
    }
    return released;
}

void UngroupGraphicsChange::finish(const kit::Rect& box) {
    graphicView_->cache(box);
    graphicView_->flushWindow();
    CanvasInspector::shared().loadGraphic(graphicView_->selectedGraphic());
}

void UngroupGraphicsChange::redoChange() {
    if (graphicView_) {
        // The box is measured while the groups are still in place, so finish redraws the area they
        // covered.
        kit::Rect box = graphicView_->getBBoxOfArray(groups_);
        GraphicList& list = graphicView_->mutableGlist();
        for (std::size_t i = 0; i < groups_.size(); ++i) {
            auto at = std::find_if(list.begin(), list.end(),
                                   [&](const kit::Ref<Graphic>& g) { return g.get() == groups_[i].get(); });
            if (at == list.end()) continue;
            GraphicView::removeFromList(graphicView_->mutableSlist(), {groups_[i]});
            // erase answers the position after the group, so the insert puts the released graphics
            // exactly where it stood.
            at = list.erase(at);
            for (std::size_t k = 0; k < released_[i].size(); ++k)
                released_[i][k]->setCacheable(k < releasedCacheable_[i].size() ? releasedCacheable_[i][k] : true);
            list.insert(at, released_[i].begin(), released_[i].end());
        }
        graphicView_->getSelection();
        graphicView_->resetGroupInSlist();
        finish(box);
    }
    Change::redoChange();
}

void UngroupGraphicsChange::undoChange() {
    if (graphicView_) {
        GraphicList& list = graphicView_->mutableGlist();
        for (std::size_t i = 0; i < groups_.size(); ++i) {
            // Redo sets these flags again from releasedCacheable_.
            for (auto& g : released_[i]) g->setCacheable(false);
            GraphicView::removeFromList(graphicView_->mutableSlist(), released_[i]);
            GraphicView::removeFromList(list, released_[i]);
            groups_[i]->select();
        }
        // The released graphics must be off the list by now, because the positions were recorded
        // on the page as it stood before the ungroup.
        OrderChangeDetail::insertInPageOrder(changeDetails_, list);
        graphicView_->getSelection();
        graphicView_->setGroupInSlist(true);
        finish(graphicView_->getBBoxOfArray(groups_));
    }
    Change::undoChange();
}

}  // namespace pellum
