// AlignGraphicsChange: Aligns the selection. Each graphic's bounds are saved before and after.
#pragma once

#include "canvas/changes/DimensionsChangeDetail.h"
#include "canvas/changes/SimpleGraphicsChange.h"

namespace pellum {

class AlignGraphicsChange : public SimpleGraphicsChange {
    KIT_CLASS(AlignGraphicsChange)
public:
    AlignGraphicsChange() = default;
    explicit AlignGraphicsChange(GraphicView* view) : SimpleGraphicsChange(view) {}
    std::string changeName() const override { return operationTitle("Align"); }
    const kit::Class* changeDetailClass() const override { return &DimensionsChangeDetail::classObject(); }
};

}  // namespace pellum
