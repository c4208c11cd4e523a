/*
 * Saves and restores a page's background colour; the saved value is a copy, and null stands for no
 * colour.
 */
#include "canvas/changes/ViewColorChange.h"

namespace pellum {

KIT_DEFINE_CLASS(ViewColorChange, Change, 0)

kit::Ref<kit::Color> ViewColorChange::viewValue() const {
    const kit::Color* c = graphicView_->bgColor();
    return c ? c->copy() : nullptr;
}

void ViewColorChange::setViewValue(const kit::Ref<kit::Color>& color) { graphicView_->setBgColor(color.get()); }

}  // namespace pellum
