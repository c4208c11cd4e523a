// SizeToGraphicsChange: Sizes the selection. Undo puts every graphic back at its saved bounds.
#pragma once

#include "canvas/changes/BoundsChangeDetail.h"

namespace pellum {

class SizeToGraphicsChange : public ValueGraphicsChange<kit::Size> {
    KIT_CLASS(SizeToGraphicsChange)
public:
    using ValueGraphicsChange::ValueGraphicsChange;
    std::string changeName() const override { return operationTitle("Resize"); }
    const kit::Class* changeDetailClass() const override;
    kit::Size size() const { return value_; }
};

class SizeToChangeDetail : public BoundsChangeDetail<kit::Size, &Graphic::sizeTo> {
    KIT_CLASS(SizeToChangeDetail)
};

}  // namespace pellum
