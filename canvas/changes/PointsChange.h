// PointsChange: the record of a command that rewrote the points of every selected path;
// one PointsDetail per path. Untitled itself: the commands' subclasses name it.
#pragma once

#include "canvas/changes/GraphicsChange.h"

namespace pellum {

class PointsChange : public GraphicsChange {
    KIT_CLASS(PointsChange)
public:
    PointsChange() = default;
    explicit PointsChange(GraphicView* view) : GraphicsChange(view) {}
    // The graphic is not used: the change covers the selection at startChange.
    PointsChange(GraphicView* view, Graphic* /*graphic*/) : GraphicsChange(view) {}

    std::string changeName() const override { return std::string(); }
    const kit::Class* changeDetailClass() const override;
    void saveBeforeChange() override;
    void undoDetails() override;
    void redoDetails() override;
};

}  // namespace pellum
