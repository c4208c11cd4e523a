// PasteGraphicsChange: graphics put on the canvas by a paste, front-most first. While
// the change stands undone it alone holds them.
#pragma once

#include "canvas/changes/GraphicsChange.h"

namespace pellum {

class PasteGraphicsChange : public GraphicsChange {
    KIT_CLASS(PasteGraphicsChange)
public:
    PasteGraphicsChange() = default;
    PasteGraphicsChange(GraphicView* view, const GraphicList& graphics);
    std::string changeName() const override { return operationTitle("Paste"); }
    const kit::Class* changeDetailClass() const override { return nullptr; }
    void saveBeforeChange() override {}
    void undoDetails() override;
    void redoDetails() override;
};

}  // namespace pellum
