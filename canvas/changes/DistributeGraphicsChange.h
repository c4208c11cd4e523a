// DistributeGraphicsChange: Distributes the selection. Each graphic's bounds are saved before and after.
#pragma once

#include "canvas/changes/DimensionsChangeDetail.h"
#include "canvas/changes/SimpleGraphicsChange.h"

namespace pellum {

class DistributeGraphicsChange : public SimpleGraphicsChange {
    KIT_CLASS(DistributeGraphicsChange)
public:
    DistributeGraphicsChange() = default;
    explicit DistributeGraphicsChange(GraphicView* view) : SimpleGraphicsChange(view) {}
    std::string changeName() const override { return operationTitle("Distribute"); }
    const kit::Class* changeDetailClass() const override { return &DimensionsChangeDetail::classObject(); }
};

}  // namespace pellum
