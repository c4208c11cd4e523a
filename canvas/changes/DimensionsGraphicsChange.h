// DimensionsGraphicsChange: Changes the selection's dimensions. Each graphic's bounds are saved before and after.
#pragma once

#include "canvas/changes/DimensionsChangeDetail.h"
#include "canvas/changes/SimpleGraphicsChange.h"

namespace pellum {

class DimensionsGraphicsChange : public SimpleGraphicsChange {
    KIT_CLASS(DimensionsGraphicsChange)
public:
    DimensionsGraphicsChange() = default;
    explicit DimensionsGraphicsChange(GraphicView* view) : SimpleGraphicsChange(view) {}
    std::string changeName() const override { return operationTitle("Dimensions"); }
    const kit::Class* changeDetailClass() const override { return &DimensionsChangeDetail::classObject(); }
};

}  // namespace pellum
