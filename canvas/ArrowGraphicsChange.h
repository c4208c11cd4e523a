// ArrowGraphicsChange: sets the lineArrow of the selection.
#pragma once

#include "canvas/SimpleGraphicsChange.h"

namespace pellum {

// Carries the single new value for the whole selection; the details made from changeDetailClass
// apply it graphic by graphic.
class ArrowGraphicsChange : public SimpleGraphicsChange {
    KIT_CLASS(ArrowGraphicsChange)
public:
    ArrowGraphicsChange() = default;
    ArrowGraphicsChange(GraphicView* view, int lineArrow) : SimpleGraphicsChange(view), lineArrow_(lineArrow) {}
    std::string changeName() const override { return operationTitle("Arrows"); }
    const kit::Class* changeDetailClass() const override;
    int lineArrow() const { return lineArrow_; }

private:
    int lineArrow_ = 0;
};

// Casts its change to ArrowGraphicsChange unchecked, so it must not be attached to another kind of
// change.
class ArrowChangeDetail : public ChangeDetail {
    KIT_CLASS(ArrowChangeDetail)
public:
    bool personalChangeExpected() const override;
    void recordIt() override;
    void undoIt() override;
    void redoIt() override;

private:
    // Filled by recordIt, which must come before undoIt.
    int oldLineArrow_ = 0;
};

}  // namespace pellum
