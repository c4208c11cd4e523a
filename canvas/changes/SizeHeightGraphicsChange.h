// SizeHeightGraphicsChange: Sets the selection's height. Undo puts every graphic back at its saved bounds.
#pragma once

#include "canvas/changes/BoundsChangeDetail.h"

namespace pellum {

class SizeHeightGraphicsChange : public ValueGraphicsChange<float> {
    KIT_CLASS(SizeHeightGraphicsChange)
public:
    using ValueGraphicsChange::ValueGraphicsChange;
    std::string changeName() const override { return operationTitle("Change Height"); }
    const kit::Class* changeDetailClass() const override;
    float heightN() const { return value_; }
};

class SizeHeightChangeDetail : public BoundsChangeDetail<float, &Graphic::setHeightTo> {
    KIT_CLASS(SizeHeightChangeDetail)
};

}  // namespace pellum
