// ResizeGraphicsChange: the record of a knob drag that resized one graphic. The bounds
// before are taken at the start, the bounds after at the first Undo.
#pragma once

#include "canvas/changes/GraphicsChange.h"

namespace pellum {

class ResizeGraphicsChange : public GraphicsChange {
    KIT_CLASS(ResizeGraphicsChange)
public:
    ResizeGraphicsChange() = default;
    ResizeGraphicsChange(GraphicView* view, Graphic* graphic) : GraphicsChange(view, graphic), graphic_(graphic) {}

    std::string changeName() const override;
    const kit::Class* changeDetailClass() const override { return nullptr; }
    void saveBeforeChange() override;
    void undoDetails() override;
    void redoDetails() override;

    kit::Rect oldBounds() const { return oldBounds_; }
    kit::Rect newBounds() const { return newBounds_; }

private:
    Graphic* graphic_ = nullptr;  // kept alive by the inherited list
    kit::Rect oldBounds_;
    kit::Rect newBounds_;
};

}  // namespace pellum
