#include "canvas/changes/ResizeGraphicsChange.h"

#include "platform/foundation/Localized.h"

namespace pellum {

KIT_DEFINE_CLASS(ResizeGraphicsChange, GraphicsChange, 0)

std::string ResizeGraphicsChange::changeName() const { return kit::localized("tamberLibOperations", "Resize"); }

void ResizeGraphicsChange::saveBeforeChange() {
    GraphicsChange::saveBeforeChange();
    if (graphic_) oldBounds_ = graphic_->bounds();
}

void ResizeGraphicsChange::undoDetails() {
    if (!graphic_) return;
    newBounds_ = graphic_->bounds();
    graphic_->sizeTo(oldBounds_.size);
    graphic_->moveTo(oldBounds_.origin);
}

void ResizeGraphicsChange::redoDetails() {
    if (!graphic_) return;
    graphic_->sizeTo(newBounds_.size);
    graphic_->moveTo(newBounds_.origin);
}

}  // namespace pellum
