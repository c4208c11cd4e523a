#include "canvas/changes/ResizeGraphicsChange.h"

#include "platform/foundation/Localized.h"

namespace pellum {

KIT_DEFINE_CLASS(ResizeGraphicsChange, GraphicsChange, 0)

std::string ResizeGraphicsChange::changeName() const { return kit::localized("tamberLibOperations", "Resize"); }

void ResizeGraphicsChange::saveBeforeChange() {
    GraphicsChange::saveBeforeChange();
    if (!graphic_) return;
    oldBounds_ = graphic_->bounds();
    old_ = graphic_->sizingSnapshot();
}

void ResizeGraphicsChange::putBack(const kit::Rect& bounds, const Graphic::SizingSnapshot& s) {
    // Sizing lays out what the graphic holds (a group's members); the snapshot then gives
    // the exact rectangles and scale.
    graphic_->sizeTo(bounds.size);
    graphic_->moveTo(bounds.origin);
    graphic_->restoreSizing(s);
    graphic_->getReadyToDisplay();
}

void ResizeGraphicsChange::undoDetails() {
    if (!graphic_) return;
    newBounds_ = graphic_->bounds();
    new_ = graphic_->sizingSnapshot();
    putBack(oldBounds_, old_);
}

void ResizeGraphicsChange::redoDetails() {
    if (!graphic_) return;
    putBack(newBounds_, new_);
}

}  // namespace pellum
