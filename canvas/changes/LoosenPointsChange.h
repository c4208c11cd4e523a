// LoosenPointsChange: the points change of the loosen command.
#pragma once

#include "canvas/changes/PointsChange.h"

namespace pellum {

class LoosenPointsChange : public PointsChange {
    KIT_CLASS(LoosenPointsChange)
public:
    LoosenPointsChange() = default;
    explicit LoosenPointsChange(GraphicView* view) : PointsChange(view) {}
    LoosenPointsChange(GraphicView* view, Graphic* graphic) : PointsChange(view, graphic) {}
    std::string changeName() const override { return operationTitle("Loosen Points"); }
};

}  // namespace pellum
