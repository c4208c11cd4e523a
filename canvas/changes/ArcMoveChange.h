// ArcMoveChange: the record of an arc's angles, radius and bounds changed by a knob drag
// or by the arc pane's radius. The state after is taken at the first Undo.
#pragma once

#include "canvas/changes/GraphicsChange.h"

namespace pellum {

class ArcMoveChange : public GraphicsChange {
    KIT_CLASS(ArcMoveChange)
public:
    ArcMoveChange() = default;
    ArcMoveChange(GraphicView* view, Graphic* graphic) : GraphicsChange(view, graphic), graphic_(graphic) {}

    std::string changeName() const override;
    const kit::Class* changeDetailClass() const override { return nullptr; }
    void saveBeforeChange() override;
    void undoDetails() override;
    void redoDetails() override;

private:
    Graphic* graphic_ = nullptr;  // kept alive by the inherited list
    kit::Rect newBounds_, oldBounds_;
    float newRadius_ = 0, oldRadius_ = 0;
    float newStartAngle_ = 0, oldStartAngle_ = 0;
    float newEndAngle_ = 0, oldEndAngle_ = 0;
};

}  // namespace pellum
