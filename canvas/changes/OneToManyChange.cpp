/*
 * Swaps graphics for what was made of them, and back, in the canvas's graphics list and selection
 * list. The originals' indexes are recorded before the edit, the made graphics are noted as the
 * edit produces them, and undo and redo then work from these two sets. The base class handles one
 * original through detail 0, while MakeSplineChange overrides both directions to handle many.
 */
#include "canvas/changes/OneToManyChange.h"

#include <algorithm>
#include <unordered_set>

#include "canvas/changes/OrderChangeDetail.h"

namespace pellum {

KIT_DEFINE_CLASS(OneToManyChange, GraphicsChange, 0)
KIT_DEFINE_CLASS(SplitPathChange, OneToManyChange, 0)
KIT_DEFINE_CLASS(MakeOutlineChange, OneToManyChange, 0)
KIT_DEFINE_CLASS(MakeSplineChange, OneToManyChange, 0)

const kit::Class* OneToManyChange::changeDetailClass() const { return &OrderChangeDetail::classObject(); }

void OneToManyChange::saveBeforeChange() {
    GraphicsChange::saveBeforeChange();
    // The indexes have to be taken while the originals are still in the list, since undo puts them
    // back by these numbers.
    if (!disabled() && graphicView_) OrderChangeDetail::recordPositions(changeDetails_, graphicView_->glist());
}

void OneToManyChange::noteComponents(const GraphicList& made) {
    madeGraphics_.insert(madeGraphics_.end(), made.begin(), made.end());
}

void OneToManyChange::undoDetails() {
    if (changeDetails_.empty()) return;
    // The made graphics leave first, so that the recorded index fits the list again. With B at 1
    // in A, B, C split into B1 and B2, removal leaves A, C and the insertion gives A, B, C.
    GraphicView::removeFromList(graphicView_->mutableSlist(), madeGraphics_);
    GraphicView::removeFromList(graphicView_->mutableGlist(), madeGraphics_);
    changeDetails_[0]->graphic()->select();
    OrderChangeDetail::insertInPageOrder({changeDetails_[0]}, graphicView_->mutableGlist());
    graphicView_->getSelection();
}

void OneToManyChange::redoDetails() {
    if (changeDetails_.empty()) return;
    auto* first = static_cast<OrderChangeDetail*>(changeDetails_[0].get());
    kit::Ref<Graphic> replaced(first->graphic());
    GraphicView::removeFromList(graphicView_->mutableSlist(), {replaced});
    GraphicList& list = graphicView_->mutableGlist();
    GraphicView::removeFromList(list, {replaced});
    // The index is capped at the list's size, so a shorter list takes the made graphics at its
    // end.
    std::size_t at = std::min<std::size_t>(first->graphicPosition(), list.size());
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), madeGraphics_.begin(), madeGraphics_.end());
    graphicView_->getSelection();
}

void MakeSplineChange::noteComponentsReplacing(Graphic* replaced, const GraphicList& made) {
    replaced_.push_back(kit::Ref<Graphic>(replaced));
    noteComponents(made);
}

void MakeSplineChange::keepOnlyReplaced() {
    std::unordered_set<const Graphic*> kept;
    for (auto& g : replaced_) kept.insert(g.get());
    auto gone = [&](const Graphic* g) { return kept.count(g) == 0; };
    // Details and graphics are filtered by the same set, because undo reinserts from the details
    // but selects from graphics_.
    changeDetails_.erase(std::remove_if(changeDetails_.begin(), changeDetails_.end(),
                                        [&](const kit::Ref<ChangeDetail>& d) { return gone(d->graphic()); }),
                         changeDetails_.end());
    graphics_.erase(std::remove_if(graphics_.begin(), graphics_.end(),
                                   [&](const kit::Ref<Graphic>& g) { return gone(g.get()); }),
                    graphics_.end());
    if (changeDetails_.empty()) disable();
}

void MakeSplineChange::undoDetails() {
    GraphicView::removeFromList(graphicView_->mutableSlist(), madeGraphics_);
    GraphicView::removeFromList(graphicView_->mutableGlist(), madeGraphics_);
    for (auto& g : graphics_) g->select();
    OrderChangeDetail::insertInPageOrder(changeDetails_, graphicView_->mutableGlist());
    graphicView_->getSelection();
}

void MakeSplineChange::redoDetails() {
    GraphicView::removeFromList(graphicView_->mutableSlist(), graphics_);
    GraphicList& list = graphicView_->mutableGlist();
    GraphicView::removeFromList(list, graphics_);
    // The made graphics go to the front of the list as a block, not to the indexes of the graphics
    // they replace.
    list.insert(list.begin(), madeGraphics_.begin(), madeGraphics_.end());
    graphicView_->getSelection();
}

}  // namespace pellum
