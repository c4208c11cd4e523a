// LineCapGraphicsChange: sets the lineCap of the selection.
#pragma once

#include "canvas/SimpleGraphicsChange.h"

namespace pellum {

// Holds the one new cap value for the whole operation and names LineCapChangeDetail as the class
// of its per-graphic records. Those cast their change back to this type, so the two classes must
// stay paired.
class LineCapGraphicsChange : public SimpleGraphicsChange {
    KIT_CLASS(LineCapGraphicsChange)
public:
    LineCapGraphicsChange() = default;
    LineCapGraphicsChange(GraphicView* view, int lineCap) : SimpleGraphicsChange(view), lineCap_(lineCap) {}
    std::string changeName() const override { return operationTitle("Line Cap"); }
    const kit::Class* changeDetailClass() const override;
    int lineCap() const { return lineCap_; }

private:
    int lineCap_ = 0;
};

class LineCapChangeDetail : public ChangeDetail {
    KIT_CLASS(LineCapChangeDetail)
public:
    bool personalChangeExpected() const override;
    void recordIt() override;
    void undoIt() override;
    void redoIt() override;

private:
    // Meaningful only after recordIt, which must therefore run before undoIt.
    int oldLineCap_ = 0;
};

}  // namespace pellum
