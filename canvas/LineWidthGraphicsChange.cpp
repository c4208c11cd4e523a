/*
 * Sets and restores line widths per graphic, reading the new width from the change at redo time.
 */
#include "canvas/LineWidthGraphicsChange.h"

#include "model/Graphic.h"

namespace pellum {

KIT_DEFINE_CLASS(LineWidthGraphicsChange, SimpleGraphicsChange, 0)
KIT_DEFINE_CLASS(LineWidthChangeDetail, ChangeDetail, 0)

const kit::Class* LineWidthGraphicsChange::changeDetailClass() const {
    return &LineWidthChangeDetail::classObject();
}

bool LineWidthGraphicsChange::subsumeIdenticalChange(Change* change) {
    // Merging replaces only the new width; the details keep their old ones. Going from 1 to 2 and
    // then 3 leaves one change that undoes to 1.
    lineWidth_ = static_cast<LineWidthGraphicsChange*>(change)->lineWidth_;
    return true;
}

bool LineWidthChangeDetail::personalChangeExpected() const {
    return graphic_->lineWidth() != static_cast<LineWidthGraphicsChange*>(change_)->lineWidth();
}

void LineWidthChangeDetail::recordIt() { oldLineWidth_ = graphic_->lineWidth(); }
void LineWidthChangeDetail::undoIt() { graphic_->setLineWidth(&oldLineWidth_); }

void LineWidthChangeDetail::redoIt() {
    float w = static_cast<LineWidthGraphicsChange*>(change_)->lineWidth();
    // setLineWidth takes a pointer, hence the local copy.
    graphic_->setLineWidth(&w);
}

}  // namespace pellum
