/*
 * Carries one attribute change over the selection by passing save, undo and redo on to each
 * non-null detail, and decides whether a later change may merge into this one.
 */
#include "canvas/changes/SimpleGraphicsChange.h"

namespace pellum {

KIT_DEFINE_CLASS(SimpleGraphicsChange, GraphicsChange, 0)

void SimpleGraphicsChange::saveBeforeChange() {
    GraphicsChange::saveBeforeChange();
    for (auto& d : changeDetails_)
        if (d) d->recordDetail();
}

bool SimpleGraphicsChange::subsumeChange(Change* change) {
    if (!change || !change->isKindOfClass(*isa())) return false;
    if (!coversSelection() || !graphicView_) return false;
    const GraphicList& now = graphicView_->selectedGraphics();
    if (now.size() != graphics_.size()) return false;
    // Graphics are compared by identity and in order, so equal copies or another selection order
    // prevent the merge.
    for (std::size_t i = 0; i < now.size(); ++i)
        if (now[i].get() != graphics_[i].get()) return false;
    return subsumeIdenticalChange(change);
}

void SimpleGraphicsChange::undoDetails() {
    for (auto& d : changeDetails_)
        if (d) d->undoDetail();
}

void SimpleGraphicsChange::redoDetails() {
    for (auto& d : changeDetails_)
        if (d) d->redoDetail();
}

}  // namespace pellum
