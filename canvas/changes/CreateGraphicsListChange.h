// CreateGraphicsListChange: graphics put on a canvas together (a trace's paths), one
// "Autotrace" step. It keeps the graphics alive while it stands undone.
#pragma once

#include "canvas/GraphicView.h"
#include "canvas/changes/Change.h"

namespace pellum {

class CreateGraphicsListChange : public Change {
    KIT_CLASS(CreateGraphicsListChange)
public:
    CreateGraphicsListChange() = default;
    // initGraphicView:graphics:
    CreateGraphicsListChange(GraphicView* view, GraphicList graphics);

    GraphicView* editedView() const override { return graphicView_; }
    const GraphicList& graphics() const { return graphics_; }

    std::string changeName() const override;
    void undoChange() override;
    void redoChange() override;

private:
    GraphicView* graphicView_ = nullptr;
    GraphicList graphics_;
};

}  // namespace pellum
