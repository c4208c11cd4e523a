// LineWidthGraphicsChange: the line width set on the selection; consecutive widths merge,
// the merged record taking the latest width.
#pragma once

#include "canvas/SimpleGraphicsChange.h"

namespace pellum {

class LineWidthGraphicsChange : public SimpleGraphicsChange {
    KIT_CLASS(LineWidthGraphicsChange)
public:
    LineWidthGraphicsChange() = default;
    LineWidthGraphicsChange(GraphicView* view, float lineWidth) : SimpleGraphicsChange(view), lineWidth_(lineWidth) {}
    std::string changeName() const override { return operationTitle("Line Width"); }
    const kit::Class* changeDetailClass() const override;
    bool subsumeIdenticalChange(Change* change) override;
    float lineWidth() const { return lineWidth_; }

private:
    float lineWidth_ = 0;
};

class LineWidthChangeDetail : public ChangeDetail {
    KIT_CLASS(LineWidthChangeDetail)
public:
    bool personalChangeExpected() const override;
    void recordIt() override;
    void undoIt() override;
    void redoIt() override;

private:
    float oldLineWidth_ = 0;
};

}  // namespace pellum
