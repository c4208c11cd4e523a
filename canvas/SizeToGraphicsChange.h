// SizeToGraphicsChange: Sizes the selection. Undo puts every graphic back at its saved bounds.
#pragma once

#include "canvas/SimpleGraphicsChange.h"

namespace pellum {

// Holds the one size applied to the whole selection, while a SizeToChangeDetail keeps the earlier
// bounds of its own graphic.
class SizeToGraphicsChange : public SimpleGraphicsChange {
    KIT_CLASS(SizeToGraphicsChange)
public:
    SizeToGraphicsChange() = default;
    SizeToGraphicsChange(GraphicView* view, kit::Size size) : SimpleGraphicsChange(view), size_(size) {}
    std::string changeName() const override { return operationTitle("Resize"); }
    const kit::Class* changeDetailClass() const override;
    kit::Size size() const { return size_; }

private:
    // Lets redoIt read size_ directly.
    friend class SizeToChangeDetail;
    kit::Size size_;
};

class SizeToChangeDetail : public ChangeDetail {
    KIT_CLASS(SizeToChangeDetail)
public:
    bool useNestedDetails() const override { return false; }
    void recordIt() override;
    void undoIt() override;
    void redoIt() override;
    kit::Rect oldBounds() const { return oldBounds_; }

private:
    // Origin as well as size, so that undo also returns a graphic that moved while it was being
    // resized.
    kit::Rect oldBounds_;
};

}  // namespace pellum
