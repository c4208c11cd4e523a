// ReorderGraphicsChange: the record of the commands that move the selection to the front
// or to the back of the graphics list, or one place closer or further. One detail per selected graphic keeps its index
// before the edit; undo puts every graphic back at its index, the selection untouched.
#pragma once

#include "canvas/changes/GraphicsChange.h"

namespace pellum {

class ReorderGraphicsChange : public GraphicsChange {
    KIT_CLASS(ReorderGraphicsChange)
public:
    ReorderGraphicsChange() = default;
    explicit ReorderGraphicsChange(GraphicView* view) : GraphicsChange(view) {}
    const kit::Class* changeDetailClass() const override;
    void saveBeforeChange() override;
    void undoDetails() override;
};

class BringToFrontGraphicsChange : public ReorderGraphicsChange {
    KIT_CLASS(BringToFrontGraphicsChange)
public:
    using ReorderGraphicsChange::ReorderGraphicsChange;
    std::string changeName() const override { return operationTitle("Bring to Front"); }
    void redoDetails() override;
};

class SendToBackGraphicsChange : public ReorderGraphicsChange {
    KIT_CLASS(SendToBackGraphicsChange)
public:
    using ReorderGraphicsChange::ReorderGraphicsChange;
    std::string changeName() const override { return operationTitle("Send To Back"); }
    void redoDetails() override;
};

// One place towards the front (back) for each graphic, as the command moved them.
class BringCloserGraphicsChange : public ReorderGraphicsChange {
    KIT_CLASS(BringCloserGraphicsChange)
public:
    using ReorderGraphicsChange::ReorderGraphicsChange;
    std::string changeName() const override { return operationTitle("Bring Closer"); }
    void redoDetails() override;
};

class SendFurtherGraphicsChange : public ReorderGraphicsChange {
    KIT_CLASS(SendFurtherGraphicsChange)
public:
    using ReorderGraphicsChange::ReorderGraphicsChange;
    std::string changeName() const override { return operationTitle("Send Further"); }
    void redoDetails() override;
};

}  // namespace pellum
