/*
 * Answers hit tests inside the cover's frame with the view set as realUIObject_.
 */
#include "panels/HelpCoverView.h"

namespace pellum {

KIT_DEFINE_CLASS(HelpCoverView, kit::View, 0)
KIT_DEFINE_CLASS(AcceptingView, kit::View, 0)

kit::View* HelpCoverView::hitTest(kit::Point p) {
    return kit::pointInRect(p, frame()) ? realUIObject_ : nullptr;
}

}  // namespace pellum
