// LineWidthGraphicsChange: the line width set on the selection; consecutive widths merge,
// the merged record taking the latest width.
#pragma once

#include "canvas/changes/AttributeChangeDetail.h"

namespace pellum {

class LineWidthGraphicsChange : public ValueGraphicsChange<float> {
    KIT_CLASS(LineWidthGraphicsChange)
public:
    using ValueGraphicsChange::ValueGraphicsChange;
    std::string changeName() const override { return operationTitle("Line Width"); }
    const kit::Class* changeDetailClass() const override;
    bool subsumeIdenticalChange(Change* change) override;
    float lineWidth() const { return value_; }
};

class LineWidthChangeDetail : public AttributeChangeDetail<float, &Graphic::lineWidth, &Graphic::setLineWidth> {
    KIT_CLASS(LineWidthChangeDetail)
};

}  // namespace pellum
