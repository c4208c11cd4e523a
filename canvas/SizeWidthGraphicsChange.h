// SizeWidthGraphicsChange: Sets the selection's width. Undo puts every graphic back at its saved bounds.
#pragma once

#include "canvas/SimpleGraphicsChange.h"

namespace pellum {

// Holds the single width given to the whole selection, while a SizeWidthChangeDetail keeps the
// earlier bounds of its own graphic.
class SizeWidthGraphicsChange : public SimpleGraphicsChange {
    KIT_CLASS(SizeWidthGraphicsChange)
public:
    SizeWidthGraphicsChange() = default;
    SizeWidthGraphicsChange(GraphicView* view, float width) : SimpleGraphicsChange(view), width_(width) {}
    std::string changeName() const override { return operationTitle("Change Width"); }
    const kit::Class* changeDetailClass() const override;
    float widthN() const { return width_; }

private:
    // Lets redoIt read width_ directly.
    friend class SizeWidthChangeDetail;
    float width_ = 0;
};

class SizeWidthChangeDetail : public ChangeDetail {
    KIT_CLASS(SizeWidthChangeDetail)
public:
    bool useNestedDetails() const override { return false; }
    void recordIt() override;
    void undoIt() override;
    void redoIt() override;
    kit::Rect oldBounds() const { return oldBounds_; }

private:
    // The full rectangle and not just the width, so that undo also brings back position and height
    // if setting the width altered them.
    kit::Rect oldBounds_;
};

}  // namespace pellum
