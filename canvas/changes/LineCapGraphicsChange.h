// LineCapGraphicsChange: sets the lineCap of the selection.
#pragma once

#include "canvas/changes/AttributeChangeDetail.h"

namespace pellum {

// Holds one int cap for the whole edit, while the detail class works on single graphics: its
// template arguments name the getter and setter through which a graphic's own cap is read and
// written.
class LineCapGraphicsChange : public ValueGraphicsChange<int> {
    KIT_CLASS(LineCapGraphicsChange)
public:
    using ValueGraphicsChange::ValueGraphicsChange;
    std::string changeName() const override { return operationTitle("Line Cap"); }
    const kit::Class* changeDetailClass() const override;
    int lineCap() const { return value_; }
};

class LineCapChangeDetail : public AttributeChangeDetail<int, &Graphic::lineCap, &Graphic::setLineCap> {
    KIT_CLASS(LineCapChangeDetail)
};

}  // namespace pellum
