// ReversePathChange: the points change of the reverse-path command.
#pragma once

#include "canvas/changes/PointsChange.h"

namespace pellum {

class ReversePathChange : public PointsChange {
    KIT_CLASS(ReversePathChange)
public:
    ReversePathChange() = default;
    explicit ReversePathChange(GraphicView* view) : PointsChange(view) {}
    ReversePathChange(GraphicView* view, Graphic* graphic) : PointsChange(view, graphic) {}
    std::string changeName() const override { return operationTitle("Reverse Path"); }
};

}  // namespace pellum
