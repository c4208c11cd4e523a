// MoveToGraphicsChange: Moves the selection's upper-left corners to a point. Undo puts every graphic back at its saved bounds.
#pragma once

#include "canvas/changes/BoundsChangeDetail.h"

namespace pellum {

class MoveToGraphicsChange : public ValueGraphicsChange<kit::Point> {
    KIT_CLASS(MoveToGraphicsChange)
public:
    using ValueGraphicsChange::ValueGraphicsChange;
    std::string changeName() const override { return operationTitle("Move"); }
    const kit::Class* changeDetailClass() const override;
    kit::Point origin() const { return value_; }
};

class MoveToChangeDetail : public BoundsChangeDetail<kit::Point, &Graphic::moveUpperLeftTo> {
    KIT_CLASS(MoveToChangeDetail)
};

}  // namespace pellum
