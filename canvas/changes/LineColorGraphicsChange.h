// LineColorGraphicsChange: a line colour given to the selection; the records keep the
// outline flag. Consecutive line colours merge, the merged record taking the latest.
#pragma once

#include "canvas/changes/SimpleGraphicsChange.h"
#include "platform/graphics/Color.h"

namespace pellum {

class LineColorGraphicsChange : public SimpleGraphicsChange {
    KIT_CLASS(LineColorGraphicsChange)
public:
    LineColorGraphicsChange() = default;
    LineColorGraphicsChange(GraphicView* view, const kit::Color* color);
    std::string changeName() const override { return operationTitle("Line Color"); }
    const kit::Class* changeDetailClass() const override;
    bool subsumeIdenticalChange(Change* change) override;
    kit::Color* lineColor() const { return lineColor_.get(); }

private:
    kit::Ref<kit::Color> lineColor_;
};

class LineColorChangeDetail : public ChangeDetail {
    KIT_CLASS(LineColorChangeDetail)
public:
    bool personalChangeExpected() const override;
    void recordIt() override;
    void undoIt() override;
    void redoIt() override;

private:
    bool oldIsOutlined_ = false;
};

}  // namespace pellum
