// SizeWidthGraphicsChange: Sets the selection's width. Undo puts every graphic back at its saved bounds.
#pragma once

#include "canvas/changes/BoundsChangeDetail.h"

namespace pellum {

class SizeWidthGraphicsChange : public ValueGraphicsChange<float> {
    KIT_CLASS(SizeWidthGraphicsChange)
public:
    using ValueGraphicsChange::ValueGraphicsChange;
    std::string changeName() const override { return operationTitle("Change Width"); }
    const kit::Class* changeDetailClass() const override;
    float widthN() const { return value_; }
};

class SizeWidthChangeDetail : public BoundsChangeDetail<float, &Graphic::setWidthTo> {
    KIT_CLASS(SizeWidthChangeDetail)
};

}  // namespace pellum
