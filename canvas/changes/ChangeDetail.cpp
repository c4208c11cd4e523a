/*
 * Keeps the undo state of one graphic, or passes each step on to one detail per member when the
 * graphic is a group. initGraphicChange settles which of the two it is, and recordDetail,
 * undoDetail and redoDetail then follow hasNestedDetails_. Recording has to come before the edit,
 * and undo before redo. The static restore helpers put geometry back exactly, despite float error
 * and pixel rounding.
 */
#include "canvas/changes/ChangeDetail.h"

#include "canvas/changes/GraphicsChange.h"
#include "model/Graphic.h"

namespace pellum {

KIT_DEFINE_CLASS(ChangeDetail, kit::Object, 0)

ChangeDetail::ChangeDetail() = default;
ChangeDetail::~ChangeDetail() = default;

void ChangeDetail::initGraphicChange(Graphic* graphic, GraphicsChange* change) {
    // Both fields must be set first, because personalChangeExpected overrides may read the graphic
    // and the change.
    graphic_ = graphic;
    change_ = change;
    const kit::Class* group = kit::Class::named("Group");
    if (graphic && group && graphic->isKindOfClass(*group) && useNestedDetails()) {
        hasNestedDetails_ = true;
        // A group expects a change only if some member does, so an empty group expects none.
        // Groups inside groups recurse through newDetail.
        changeExpected_ = false;
        for (auto& member : graphic->subGraphics()) {
            kit::Ref<ChangeDetail> d = change->newDetail(member.get());
            if (!d) continue;
            if (d->changeExpected()) changeExpected_ = true;
            detailsDetails_.push_back(d);
        }
    } else {
        changeExpected_ = personalChangeExpected();
    }
}

void ChangeDetail::recordDetail() {
    if (hasNestedDetails_) {
        for (auto& d : detailsDetails_) d->recordDetail();
    } else {
        recordIt();
    }
}

void ChangeDetail::undoDetail() {
    if (hasNestedDetails_) {
        for (auto& d : detailsDetails_) d->undoDetail();
    } else {
        undoIt();
    }
}

void ChangeDetail::redoDetail() {
    if (hasNestedDetails_) {
        for (auto& d : detailsDetails_) d->redoDetail();
    } else {
        redoIt();
    }
}

void ChangeDetail::restoreOrigin(Graphic* graphic, kit::Point origin) {
    kit::Point now = graphic->bounds().origin;
    if (now == origin) return;
    {
        // Through the graphic's own move, which keeps what moves with it in step; a second
        // step takes up what float arithmetic left over.
        Graphic::ExactMoves exact;
        // With the origin at x 12 and the target at 10, the first pass moves by -2; the second
        // runs only if a remainder is left.
        for (int i = 0; i < 2 && graphic->bounds().origin != origin; ++i) {
            now = graphic->bounds().origin;
            kit::Point d{origin.x - now.x, origin.y - now.y};
            graphic->moveBy(&d);
        }
    }
    if (graphic->bounds().origin != origin) {
        // The graphic rounds moves to device pixels; put it back where it was.
        graphic->setBounds({origin.x, origin.y, graphic->bounds().size.width, graphic->bounds().size.height});
    }
}

void ChangeDetail::restoreBounds(Graphic* graphic, const kit::Rect& bounds) {
    // The size goes first, so that any shift of the origin it causes is taken up by restoreOrigin.
    if (graphic->bounds().size != bounds.size) graphic->sizeTo(bounds.size);
    restoreOrigin(graphic, bounds.origin);
    if (graphic->bounds() != bounds) graphic->setBounds(bounds);
}

}  // namespace pellum
