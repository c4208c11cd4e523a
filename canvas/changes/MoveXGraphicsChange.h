// MoveXGraphicsChange: Sets the selection's x. Undo puts every graphic back at its saved bounds.
#pragma once

#include "canvas/changes/BoundsChangeDetail.h"

namespace pellum {

class MoveXGraphicsChange : public ValueGraphicsChange<float> {
    KIT_CLASS(MoveXGraphicsChange)
public:
    using ValueGraphicsChange::ValueGraphicsChange;
    std::string changeName() const override { return operationTitle("Horizontal Move"); }
    const kit::Class* changeDetailClass() const override;
    float xOriginN() const { return value_; }
};

class MoveToXChangeDetail : public BoundsChangeDetail<float, &Graphic::setXTo> {
    KIT_CLASS(MoveToXChangeDetail)
};

}  // namespace pellum
