// MoveToGraphicsChange: Moves the selection's upper-left corners to a point. Undo puts every graphic back at its saved bounds.
#pragma once

#include "canvas/SimpleGraphicsChange.h"

namespace pellum {

class MoveToGraphicsChange : public SimpleGraphicsChange {
    KIT_CLASS(MoveToGraphicsChange)
public:
    MoveToGraphicsChange() = default;
    MoveToGraphicsChange(GraphicView* view, kit::Point origin) : SimpleGraphicsChange(view), origin_(origin) {}
    std::string changeName() const override { return operationTitle("Move"); }
    const kit::Class* changeDetailClass() const override;
    kit::Point origin() const { return origin_; }

private:
    friend class MoveToChangeDetail;
    kit::Point origin_;
};

class MoveToChangeDetail : public ChangeDetail {
    KIT_CLASS(MoveToChangeDetail)
public:
    bool useNestedDetails() const override { return false; }
    void recordIt() override;
    void undoIt() override;
    void redoIt() override;
    kit::Rect oldBounds() const { return oldBounds_; }

private:
    kit::Rect oldBounds_;
};

}  // namespace pellum
