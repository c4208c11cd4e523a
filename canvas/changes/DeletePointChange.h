// DeletePointChange: the points change of the delete-point command.
#pragma once

#include "canvas/changes/PointsChange.h"

namespace pellum {

class DeletePointChange : public PointsChange {
    KIT_CLASS(DeletePointChange)
public:
    DeletePointChange() = default;
    explicit DeletePointChange(GraphicView* view) : PointsChange(view) {}
    DeletePointChange(GraphicView* view, Graphic* graphic) : PointsChange(view, graphic) {}
    std::string changeName() const override { return operationTitle("Delete Point"); }
};

}  // namespace pellum
