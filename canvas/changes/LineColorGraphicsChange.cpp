/*
 * Holds a copy of the new line colour in the change and the earlier outline flag in each detail.
 * The details look back at the change for the colour when deciding whether their graphic would
 * differ.
 */
#include "canvas/changes/LineColorGraphicsChange.h"

#include "model/Graphic.h"

namespace pellum {

KIT_DEFINE_CLASS(LineColorGraphicsChange, SimpleGraphicsChange, 0)
KIT_DEFINE_CLASS(LineColorChangeDetail, ChangeDetail, 0)

LineColorGraphicsChange::LineColorGraphicsChange(GraphicView* view, const kit::Color* color)
    : SimpleGraphicsChange(view), lineColor_(color ? color->copy() : nullptr) {}

const kit::Class* LineColorGraphicsChange::changeDetailClass() const {
    return &LineColorChangeDetail::classObject();
}

// The cast is unchecked, so the argument must be a LineColorGraphicsChange. A null colour is taken
// over as null.
bool LineColorGraphicsChange::subsumeIdenticalChange(Change* change) {
    kit::Color* c = static_cast<LineColorGraphicsChange*>(change)->lineColor();
    lineColor_ = c ? c->copy() : nullptr;
    return true;
}

bool LineColorChangeDetail::personalChangeExpected() const {
    kit::Color* mine = graphic_->lineColor();
    kit::Color* theirs = static_cast<LineColorGraphicsChange*>(change_)->lineColor();
    // With a colour missing, a change is expected only if the other is present; two nulls count as
    // equal.
    if (!mine || !theirs) return mine != theirs;
    return !mine->isEqual(theirs);
}

void LineColorChangeDetail::recordIt() { oldIsOutlined_ = graphic_->useOutline(); }
void LineColorChangeDetail::undoIt() { graphic_->changeUseOutline(oldIsOutlined_); }
void LineColorChangeDetail::redoIt() { graphic_->changeUseOutline(true); }

}  // namespace pellum
