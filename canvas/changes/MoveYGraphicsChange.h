// MoveYGraphicsChange: Sets the selection's upper y. Undo puts every graphic back at its saved bounds.
#pragma once

#include "canvas/changes/BoundsChangeDetail.h"

namespace pellum {

class MoveYGraphicsChange : public ValueGraphicsChange<float> {
    KIT_CLASS(MoveYGraphicsChange)
public:
    using ValueGraphicsChange::ValueGraphicsChange;
    std::string changeName() const override { return operationTitle("Vertical Move"); }
    const kit::Class* changeDetailClass() const override;
    float yOriginN() const { return value_; }
};

class MoveToYChangeDetail : public BoundsChangeDetail<float, &Graphic::setUpperYTo> {
    KIT_CLASS(MoveToYChangeDetail)
};

}  // namespace pellum
