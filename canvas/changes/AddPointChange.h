// AddPointChange: the points change of the add-point command.
#pragma once

#include "canvas/changes/PointsChange.h"

namespace pellum {

class AddPointChange : public PointsChange {
    KIT_CLASS(AddPointChange)
public:
    AddPointChange() = default;
    explicit AddPointChange(GraphicView* view) : PointsChange(view) {}
    AddPointChange(GraphicView* view, Graphic* graphic) : PointsChange(view, graphic) {}
    std::string changeName() const override { return operationTitle("Add Point"); }
};

}  // namespace pellum
