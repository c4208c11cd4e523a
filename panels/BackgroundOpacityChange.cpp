/*
 * Undoes and redoes an edit of a background image's dissolve value; saveBeforeChange must run
 * before the edit, and without a host or image nothing is touched.
 */
#include "panels/BackgroundOpacityChange.h"

#include "model/BackgroundImageAttributes.h"

namespace pellum {

KIT_DEFINE_CLASS(BackgroundOpacityChange, Change, 0)

void BackgroundOpacityChange::saveBeforeChange() {
    if (DissolveAttributes* image = host_ ? host_->backgroundImage() : nullptr)
        old_ = image->dissolve();
}

void BackgroundOpacityChange::apply(float opacity) {
    if (DissolveAttributes* image = host_ ? host_->backgroundImage() : nullptr)
        image->setDissolve(opacity);
    if (graphicView_) graphicView_->cleanUpDirt();
}

void BackgroundOpacityChange::undoChange() {
    // Read before apply overwrites it: this is where redo gets its value.
    if (DissolveAttributes* image = host_ ? host_->backgroundImage() : nullptr)
        new_ = image->dissolve();
    apply(old_);
    Change::undoChange();
}

void BackgroundOpacityChange::redoChange() {
    apply(new_);
    Change::redoChange();
}

}  // namespace pellum
