// AspectRatioGraphicsChange: Gives the selection its natural aspect ratio. Each graphic's bounds are saved before and after.
#pragma once

#include "canvas/changes/DimensionsChangeDetail.h"
#include "canvas/changes/SimpleGraphicsChange.h"

namespace pellum {

class AspectRatioGraphicsChange : public SimpleGraphicsChange {
    KIT_CLASS(AspectRatioGraphicsChange)
public:
    AspectRatioGraphicsChange() = default;
    explicit AspectRatioGraphicsChange(GraphicView* view) : SimpleGraphicsChange(view) {}
    std::string changeName() const override { return operationTitle("Natural Size"); }
    const kit::Class* changeDetailClass() const override { return &DimensionsChangeDetail::classObject(); }
};

}  // namespace pellum
