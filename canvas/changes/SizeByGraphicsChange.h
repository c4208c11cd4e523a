// SizeByGraphicsChange: the selection's sizes changed by a delta (the nudge buttons of
// the size-and-location pane). It keeps no details: undo applies the negated delta.
#pragma once

#include "canvas/changes/GraphicsChange.h"

namespace pellum {

class SizeByGraphicsChange : public GraphicsChange {
    KIT_CLASS(SizeByGraphicsChange)
public:
    SizeByGraphicsChange() = default;
    SizeByGraphicsChange(GraphicView* view, kit::Point sizeBy) : GraphicsChange(view), sizeBy_(sizeBy) {}
    std::string changeName() const override { return operationTitle("Resize"); }
    const kit::Class* changeDetailClass() const override { return nullptr; }
    void undoDetails() override;
    void redoDetails() override;

private:
    kit::Point sizeBy_;
};

}  // namespace pellum
