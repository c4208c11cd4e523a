// ArrowGraphicsChange: sets the lineArrow of the selection.
#pragma once

#include "canvas/changes/AttributeChangeDetail.h"

namespace pellum {

// The value carried is the arrow setting, which each detail reads back through value().
class ArrowGraphicsChange : public ValueGraphicsChange<int> {
    KIT_CLASS(ArrowGraphicsChange)
public:
    using ValueGraphicsChange::ValueGraphicsChange;
    std::string changeName() const override { return operationTitle("Arrows"); }
    const kit::Class* changeDetailClass() const override;
    int lineArrow() const { return value_; }
};

// Graphics already at the new setting count as unchanged. The inherited code casts change_ to
// ValueGraphicsChange<int>, so the owning change must be one.
class ArrowChangeDetail : public AttributeChangeDetail<int, &Graphic::lineArrow, &Graphic::setLineArrow> {
    KIT_CLASS(ArrowChangeDetail)
};

}  // namespace pellum
