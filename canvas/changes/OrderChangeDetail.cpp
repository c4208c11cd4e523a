/*
 * Remembers the index each graphic had in a list and later merges the graphics back in at those
 * places. Positions must be recorded while the graphics are still in the list, because the merge
 * reads them as indexes into the complete list.
 */
#include "canvas/changes/OrderChangeDetail.h"

#include <algorithm>
#include <unordered_map>

namespace pellum {

KIT_DEFINE_CLASS(OrderChangeDetail, ChangeDetail, 0)

void OrderChangeDetail::recordGraphicPositionIn(const GraphicList& list) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == graphic_.get()) {
            graphicPosition_ = static_cast<std::uint32_t>(i);
            return;
        }
    }
}

void OrderChangeDetail::recordPositions(const std::vector<kit::Ref<ChangeDetail>>& details, const GraphicList& list) {
    std::unordered_map<const Graphic*, std::uint32_t> index;
    index.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) index.emplace(list[i].get(), static_cast<std::uint32_t>(i));
    for (auto& d : details) {
        auto* order = static_cast<OrderChangeDetail*>(d.get());
        auto it = index.find(order->graphic());
        // A graphic that is not in the list keeps the position its detail already had.
        if (it != index.end()) order->setGraphicPosition(it->second);
    }
}

void OrderChangeDetail::insertInPageOrder(const std::vector<kit::Ref<ChangeDetail>>& details, GraphicList& list) {
    std::vector<OrderChangeDetail*> sorted;
    sorted.reserve(details.size());
    for (auto& d : details) sorted.push_back(static_cast<OrderChangeDetail*>(d.get()));
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](auto* a, auto* b) { return a->graphicPosition() < b->graphicPosition(); });
    GraphicList merged;
    std::size_t kept = 0;
    // Kept graphics fill the gap up to each recorded index. For list A, C with B at 1 and D at 3,
    // the result grows as A, B, C, D. If the kept ones run out, the graphic simply comes next.
    for (auto* d : sorted) {
        while (merged.size() < d->graphicPosition() && kept < list.size()) merged.push_back(list[kept++]);
        merged.push_back(kit::Ref<Graphic>(d->graphic()));
    }
    while (kept < list.size()) merged.push_back(list[kept++]);
    list.swap(merged);
}

}  // namespace pellum
