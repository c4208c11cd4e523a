// LineJoinGraphicsChange: sets the lineJoin of the selection.
#pragma once

#include "canvas/SimpleGraphicsChange.h"

namespace pellum {

// Carries the requested join for the operation, with LineJoinChangeDetail as its per-graphic
// record. The details cast their change to this class without a check, so they cannot serve
// another kind of change.
class LineJoinGraphicsChange : public SimpleGraphicsChange {
    KIT_CLASS(LineJoinGraphicsChange)
public:
    LineJoinGraphicsChange() = default;
    LineJoinGraphicsChange(GraphicView* view, int lineJoin) : SimpleGraphicsChange(view), lineJoin_(lineJoin) {}
    std::string changeName() const override { return operationTitle("Line Join"); }
    const kit::Class* changeDetailClass() const override;
    int lineJoin() const { return lineJoin_; }

private:
    int lineJoin_ = 0;
};

class LineJoinChangeDetail : public ChangeDetail {
    KIT_CLASS(LineJoinChangeDetail)
public:
    bool personalChangeExpected() const override;
    void recordIt() override;
    void undoIt() override;
    void redoIt() override;

private:
    // The graphic's own join before the change, since selected graphics may differ.
    int oldLineJoin_ = 0;
};

}  // namespace pellum
