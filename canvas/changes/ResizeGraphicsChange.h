// ResizeGraphicsChange: the record of a knob drag that resized one graphic. What sizing
// changes (bounds, drawing rectangle, scale) is taken at the start and at the first Undo,
// and put back whole: sizing to an old size need not give the old graphic back.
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
    void putBack(const kit::Rect& bounds, const Graphic::SizingSnapshot& s);

    Graphic* graphic_ = nullptr;  // kept alive by the inherited list
    kit::Rect oldBounds_;
    kit::Rect newBounds_;
    Graphic::SizingSnapshot old_, new_;
};

}  // namespace pellum
