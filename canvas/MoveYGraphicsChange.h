// MoveYGraphicsChange: Sets the selection's upper y. Undo puts every graphic back at its saved bounds.
#pragma once

#include "canvas/SimpleGraphicsChange.h"

namespace pellum {

// Holds one target upper y for the whole selection; each detail reads it back through its change_
// pointer, so redo stores nothing per graphic.
class MoveYGraphicsChange : public SimpleGraphicsChange {
    KIT_CLASS(MoveYGraphicsChange)
public:
    MoveYGraphicsChange() = default;
    MoveYGraphicsChange(GraphicView* view, float yOrigin) : SimpleGraphicsChange(view), yOrigin_(yOrigin) {}
    std::string changeName() const override { return operationTitle("Vertical Move"); }
    const kit::Class* changeDetailClass() const override;
    float yOriginN() const { return yOrigin_; }

private:
    friend class MoveToYChangeDetail;
    float yOrigin_ = 0;
};

// Handles one graphic of the change.
class MoveToYChangeDetail : public ChangeDetail {
    KIT_CLASS(MoveToYChangeDetail)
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
