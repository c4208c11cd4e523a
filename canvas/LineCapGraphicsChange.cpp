/*
 * Supplies the per-graphic half of the line cap change: the detail saves the graphic's old cap for
 * undo, while redo reads the new one from the shared change.
 */
#include "canvas/LineCapGraphicsChange.h"

#include "model/Graphic.h"

namespace pellum {

KIT_DEFINE_CLASS(LineCapGraphicsChange, SimpleGraphicsChange, 0)
KIT_DEFINE_CLASS(LineCapChangeDetail, ChangeDetail, 0)

const kit::Class* LineCapGraphicsChange::changeDetailClass() const { return &LineCapChangeDetail::classObject(); }

// A graphic that already has the cap expects no change.
bool LineCapChangeDetail::personalChangeExpected() const {
    return graphic_->lineCap() != static_cast<LineCapGraphicsChange*>(change_)->lineCap();
}

void LineCapChangeDetail::recordIt() { oldLineCap_ = graphic_->lineCap(); }
void LineCapChangeDetail::undoIt() { graphic_->setLineCap(oldLineCap_); }
void LineCapChangeDetail::redoIt() { graphic_->setLineCap(static_cast<LineCapGraphicsChange*>(change_)->lineCap()); }

}  // namespace pellum
