// TightenPointsChange: the points change of the tighten command.
#pragma once

#include "canvas/changes/PointsChange.h"

namespace pellum {

class TightenPointsChange : public PointsChange {
    KIT_CLASS(TightenPointsChange)
public:
    TightenPointsChange() = default;
    explicit TightenPointsChange(GraphicView* view) : PointsChange(view) {}
    TightenPointsChange(GraphicView* view, Graphic* graphic) : PointsChange(view, graphic) {}
    std::string changeName() const override { return operationTitle("Tighten Points"); }
};

}  // namespace pellum
