// CollapsePointsChange: the points change of the collapse command.
#pragma once

#include "canvas/changes/PointsChange.h"

namespace pellum {

class CollapsePointsChange : public PointsChange {
    KIT_CLASS(CollapsePointsChange)
public:
    CollapsePointsChange() = default;
    explicit CollapsePointsChange(GraphicView* view) : PointsChange(view) {}
    CollapsePointsChange(GraphicView* view, Graphic* graphic) : PointsChange(view, graphic) {}
    std::string changeName() const override { return operationTitle("Collapse Points"); }
};

}  // namespace pellum
