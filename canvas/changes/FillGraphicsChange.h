// FillGraphicsChange: the fill mode set on the selection; consecutive fills merge.
#pragma once

#include "canvas/changes/SimpleGraphicsChange.h"

namespace pellum {

class FillGraphicsChange : public SimpleGraphicsChange {
    KIT_CLASS(FillGraphicsChange)
public:
    FillGraphicsChange() = default;
    // The fill about to be set must be given before saveBeforeChange, which compares it with each
    // graphic's own.
    explicit FillGraphicsChange(GraphicView* view, int fill = -1) : SimpleGraphicsChange(view), fill_(fill) {}
    std::string changeName() const override { return operationTitle("Fill"); }
    const kit::Class* changeDetailClass() const override;
    // Nothing is copied from the later change. After fills 0, 1 and 2, the first detail still
    // holds 0, and undo reads 2 for redo.
    bool subsumeIdenticalChange(Change* change) override { (void)change; return true; }
    int fill() const { return fill_; }

private:
    int fill_ = -1;
};

// Groups get nested details, so members with different fills each get their own back.
class FillChangeDetail : public ChangeDetail {
    KIT_CLASS(FillChangeDetail)
public:
    bool personalChangeExpected() const override;
    void recordIt() override;
    void undoIt() override;
    void redoIt() override;

private:
    int oldFillMode_ = 0;
    int newFillMode_ = 0;
};

}  // namespace pellum
