// JointDragChange: the record of a knob drag on a joined path. A joint moves the ends of
// two members, so it keeps every member's points (one PointsDetail each) and the path's
// frame, which only grows while joints are dragged.
#pragma once

#include "canvas/changes/GraphicsChange.h"

namespace pellum {

class JointDragChange : public GraphicsChange {
    KIT_CLASS(JointDragChange)
public:
    JointDragChange() = default;
    JointDragChange(GraphicView* view, Graphic* path) : GraphicsChange(view, path), path_(path) {}

    std::string changeName() const override;
    const kit::Class* changeDetailClass() const override;
    void saveBeforeChange() override;
    void undoDetails() override;
    void redoDetails() override;

private:
    Graphic* path_ = nullptr;  // kept alive by the inherited list
    kit::Rect oldBounds_, newBounds_;
};

}  // namespace pellum
