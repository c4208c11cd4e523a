/*
 * Undoes a deletion by putting each graphic back at the index it had in the view's list, and
 * redoes it by removing the same graphics again. saveBeforeChange() must run while they are still
 * listed, because undoDetails() relies on the indices recorded there.
 */
#include "canvas/DeleteGraphicsChange.h"

#include <algorithm>
#include <unordered_map>

#include "canvas/OrderChangeDetail.h"

namespace pellum {

KIT_DEFINE_CLASS(DeleteGraphicsChange, GraphicsChange, 0)

const kit::Class* DeleteGraphicsChange::changeDetailClass() const { return &OrderChangeDetail::classObject(); }

void DeleteGraphicsChange::saveBeforeChange() {
    GraphicsChange::saveBeforeChange();
    if (disabled() || !graphicView_) return;
    std::unordered_map<const Graphic*, std::uint32_t> index;
    const GraphicList& list = graphicView_->glist();
    // One pass builds the lookup, so many deleted graphics don't each need a scan of the list.
    for (std::size_t i = 0; i < list.size(); ++i) index.emplace(list[i].get(), static_cast<std::uint32_t>(i));
    for (auto& d : changeDetails_) {
        auto* order = static_cast<OrderChangeDetail*>(d.get());
        auto it = index.find(order->graphic());
        if (it != index.end()) order->setGraphicPosition(it->second);
    }
}

void DeleteGraphicsChange::undoDetails() {
    // Back in page order, whatever order the selection had: each graphic goes to its
    // recorded index among the graphics that stayed.
    std::vector<OrderChangeDetail*> details;
    for (auto& d : changeDetails_) details.push_back(static_cast<OrderChangeDetail*>(d.get()));
    std::stable_sort(details.begin(), details.end(),
                     [](auto* a, auto* b) { return a->graphicPosition() < b->graphicPosition(); });
    GraphicList& glist = graphicView_->mutableGlist();
    GraphicList merged;
    std::size_t kept = 0;
    // Ascending order makes each index count the graphics already restored. For A B C D with B (1)
    // and D (3) deleted, A goes before B and C before D, giving A B C D again.
    for (auto* d : details) {
        while (merged.size() < d->graphicPosition() && kept < glist.size()) merged.push_back(glist[kept++]);
        merged.push_back(kit::Ref<Graphic>(d->graphic()));
    }
    while (kept < glist.size()) merged.push_back(glist[kept++]);
    glist.swap(merged);
    for (auto* d : details) d->graphic()->wasAddedTo(graphicView_);
    graphicView_->getSelection();
}

void DeleteGraphicsChange::redoDetails() {
    GraphicList removed;
    for (auto& d : changeDetails_) removed.push_back(d->graphic());
    removeFromView(removed);
}

}  // namespace pellum
