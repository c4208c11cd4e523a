// MoveBezierPoints: the record of a knob drag on a curve: either one curve point (moving
// its handles with it) or the pair of control handles of one point.
#pragma once

#include "canvas/changes/MovePointChange.h"

namespace pellum {

class MoveBezierPoints : public MovePointChange {
    KIT_CLASS(MoveBezierPoints)
public:
    MoveBezierPoints() = default;
    MoveBezierPoints(GraphicView* view, Graphic* graphic) : MovePointChange(view, graphic) {}

    void saveBeforeChange() override;
    void undoDetails() override;
    void redoDetails() override;

    bool handleMoved() const { return handleMoved_; }
    kit::Rect oldPoints() const { return oldPoints_; }
    kit::Rect newPoints() const { return newPoints_; }

private:
    // The handle before the point in the origin, the handle after it in the size.
    kit::Rect newPoints_;
    kit::Rect oldPoints_;
    bool handleMoved_ = false;
};

}  // namespace pellum
