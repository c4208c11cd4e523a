/*
 * Paints a group through the path of its first member. drawCore makes that path the clip, paints
 * the other members inside it and, when the group is framed, strokes the path last so that the
 * outline lies on top.
 */
#include "model/ClipGroup.h"

#include "platform/foundation/Localized.h"
#include "platform/graphics/PSContext.h"
#include "platform/graphics/Wraps.h"

namespace pellum {

KIT_DEFINE_ARCHIVABLE_CLASS(ClipGroup, Group, 420)

Graphic* ClipGroup::init() {
    Group::init();
    setFramed(false);
    return this;
}

std::string ClipGroup::title() const { return kit::localized("tamberLib", "Mask Group"); }

void ClipGroup::changeUseOutline(bool flag) {
    Graphic::changeUseOutline(flag);
    freeGroupCache();
}

void ClipGroup::drawCore() {
    if (components_.empty()) return;
    Graphic* mask = components_.front().get();
    kit::PSContext& ctx = kit::currentContext();
    // The clip stays in force; the mask's own transformation does not.
    const kit::Matrix m = ctx.currentmatrix();
    mask->clipDraw();
    ctx.setmatrix(m);
    ctx.newpath();
    // Runs from the last member down to index 1, so earlier members paint over later ones; index 0
    // is the mask.
    for (std::size_t i = components_.size(); i-- > 1;) {
        components_[i]->setGraphicsState();
        components_[i]->draw();
        kit::PSgrestore();
    }
    if (isFramed()) {
        setLineColor();
        ctx.gsave();
        mask->strokeDraw();
        ctx.grestore();
    }
}

}  // namespace pellum
