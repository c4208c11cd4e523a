// LineJoinGraphicsChange: sets the lineJoin of the selection.
#pragma once

#include "canvas/changes/AttributeChangeDetail.h"

namespace pellum {

// Holds one int join for the whole edit, while the detail class works on single graphics: its
// template arguments name the getter and setter through which a graphic's own join is read and
// written.
class LineJoinGraphicsChange : public ValueGraphicsChange<int> {
    KIT_CLASS(LineJoinGraphicsChange)
public:
    using ValueGraphicsChange::ValueGraphicsChange;
    std::string changeName() const override { return operationTitle("Line Join"); }
    const kit::Class* changeDetailClass() const override;
    int lineJoin() const { return value_; }
};

class LineJoinChangeDetail : public AttributeChangeDetail<int, &Graphic::lineJoin, &Graphic::setLineJoin> {
    KIT_CLASS(LineJoinChangeDetail)
};

}  // namespace pellum
