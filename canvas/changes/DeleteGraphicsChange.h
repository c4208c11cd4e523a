// DeleteGraphicsChange: the deletion of the selection. Each detail keeps a deleted
// graphic and its index in the graphics list; undo puts every graphic back at its index.
#pragma once

#include "canvas/changes/GraphicsChange.h"

namespace pellum {

class DeleteGraphicsChange : public GraphicsChange {
    KIT_CLASS(DeleteGraphicsChange)
public:
    DeleteGraphicsChange() = default;
    explicit DeleteGraphicsChange(GraphicView* view) : GraphicsChange(view) {}
    std::string changeName() const override { return operationTitle("Delete"); }
    const kit::Class* changeDetailClass() const override;
    void saveBeforeChange() override;
    void undoDetails() override;
    void redoDetails() override;
};

}  // namespace pellum
