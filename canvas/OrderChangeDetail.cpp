/*
 * Finds the detail's graphic in a list by pointer identity and keeps its index; if absent, the
 * earlier index stays.
 */
#include "canvas/OrderChangeDetail.h"

namespace pellum {

KIT_DEFINE_CLASS(OrderChangeDetail, ChangeDetail, 0)

void OrderChangeDetail::recordGraphicPositionIn(const GraphicList& list) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == graphic_.get()) {
            graphicPosition_ = static_cast<std::uint32_t>(i);
            return;
        }
    }
}

}  // namespace pellum
