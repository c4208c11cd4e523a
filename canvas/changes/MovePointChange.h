// MovePointChange: the record of a knob drag that moved one point of a path. The point
// before is taken at the start, the point after at the first Undo.
#pragma once

#include "canvas/changes/GraphicsChange.h"

namespace pellum {

class MovePointChange : public GraphicsChange {
    KIT_CLASS(MovePointChange)
public:
    MovePointChange() = default;
    MovePointChange(GraphicView* view, Graphic* graphic) : GraphicsChange(view, graphic), graphic_(graphic) {}

    std::string changeName() const override;
    const kit::Class* changeDetailClass() const override { return nullptr; }
    void saveBeforeChange() override;
    void undoDetails() override;
    void redoDetails() override;

    kit::Point oldPoint() const { return oldPoint_; }
    kit::Point newPoint() const { return newPoint_; }
    int index() const { return index_; }

protected:
    Graphic* graphic_ = nullptr;  // kept alive by the inherited list
    kit::Point newPoint_;
    kit::Point oldPoint_;
    int index_ = -1;
};

}  // namespace pellum
