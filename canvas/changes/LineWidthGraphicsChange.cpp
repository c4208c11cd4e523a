/*
 * Defines the line width change and its detail, and merges repeated widths.
 */
#include "canvas/changes/LineWidthGraphicsChange.h"

namespace pellum {

KIT_DEFINE_CLASS(LineWidthGraphicsChange, SimpleGraphicsChange, 0)
KIT_DEFINE_CLASS(LineWidthChangeDetail, ChangeDetail, 0)

const kit::Class* LineWidthGraphicsChange::changeDetailClass() const { return &LineWidthChangeDetail::classObject(); }

// The argument must be a LineWidthGraphicsChange, as the cast is unchecked.
bool LineWidthGraphicsChange::subsumeIdenticalChange(Change* change) {
    value_ = static_cast<LineWidthGraphicsChange*>(change)->value_;
    return true;
}

}  // namespace pellum
