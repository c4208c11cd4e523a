// OrderChangeDetail: the detail of the changes that remove, group or reorder graphics:
// the graphic's index in the canvas's graphics list (0 front-most). A group is recorded
// as one object.
#pragma once

#include <cstdint>

#include "canvas/changes/ChangeDetail.h"
#include "canvas/GraphicView.h"

namespace pellum {

class OrderChangeDetail : public ChangeDetail {
    KIT_CLASS(OrderChangeDetail)
public:
    bool useNestedDetails() const override { return false; }
    void recordGraphicPositionIn(const GraphicList& list);
    void setGraphicPosition(std::uint32_t position) { graphicPosition_ = position; }
    std::uint32_t graphicPosition() const { return graphicPosition_; }

    // Records every detail's index in the list in one pass.
    static void recordPositions(const std::vector<kit::Ref<ChangeDetail>>& details, const GraphicList& list);
    // Puts the details' graphics back into the list at their recorded indexes, in page
    // order whatever the order of the details; the graphics already in the list keep
    // their relative order.
    static void insertInPageOrder(const std::vector<kit::Ref<ChangeDetail>>& details, GraphicList& list);

private:
    std::uint32_t graphicPosition_ = 0;
};

}  // namespace pellum
