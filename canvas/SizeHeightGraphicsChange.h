// SizeHeightGraphicsChange: Sets the selection's height. Undo puts every graphic back at its saved bounds.
#pragma once

#include "canvas/SimpleGraphicsChange.h"

namespace pellum {

// Holds the single height given to the whole selection, while a SizeHeightChangeDetail keeps the
// earlier bounds of its own graphic.
class SizeHeightGraphicsChange : public SimpleGraphicsChange {
    KIT_CLASS(SizeHeightGraphicsChange)
public:
    SizeHeightGraphicsChange() = default;
    SizeHeightGraphicsChange(GraphicView* view, float height) : SimpleGraphicsChange(view), height_(height) {}
    std::string changeName() const override { return operationTitle("Change Height"); }
    const kit::Class* changeDetailClass() const override;
    float heightN() const { return height_; }

private:
    // Lets redoIt read height_ directly.
    friend class SizeHeightChangeDetail;
    float height_ = 0;
};

class SizeHeightChangeDetail : public ChangeDetail {
    KIT_CLASS(SizeHeightChangeDetail)
public:
    bool useNestedDetails() const override { return false; }
    void recordIt() override;
    void undoIt() override;
    void redoIt() override;
    kit::Rect oldBounds() const { return oldBounds_; }

private:
    // The full rectangle and not just the height, so that undo also brings back position and width
    // if setting the height altered them.
    kit::Rect oldBounds_;
};

}  // namespace pellum
