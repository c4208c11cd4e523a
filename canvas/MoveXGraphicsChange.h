// MoveXGraphicsChange: Sets the selection's x. Undo puts every graphic back at its saved bounds.
#pragma once

#include "canvas/SimpleGraphicsChange.h"

namespace pellum {

// Holds one target x for the whole selection; each detail reads it back through its change_
// pointer, so redo stores nothing per graphic.
class MoveXGraphicsChange : public SimpleGraphicsChange {
    KIT_CLASS(MoveXGraphicsChange)
public:
    MoveXGraphicsChange() = default;
    MoveXGraphicsChange(GraphicView* view, float xOrigin) : SimpleGraphicsChange(view), xOrigin_(xOrigin) {}
    std::string changeName() const override { return operationTitle("Horizontal Move"); }
    const kit::Class* changeDetailClass() const override;
    float xOriginN() const { return xOrigin_; }

private:
    friend class MoveToXChangeDetail;
    float xOrigin_ = 0;
};

// Handles one graphic of the change.
class MoveToXChangeDetail : public ChangeDetail {
    KIT_CLASS(MoveToXChangeDetail)
public:
    bool useNestedDetails() const override { return false; }
    void recordIt() override;
    void undoIt() override;
    void redoIt() override;
    kit::Rect oldBounds() const { return oldBounds_; }

private:
    // Filled by recordIt and read by undoIt; until recordIt has run there is no position to go
    // back to.
    kit::Rect oldBounds_;
};

}  // namespace pellum
