/*
 * Answers the title from the held window, or an empty string while none is set.
 */
#include "panels/SwappableView.h"

namespace pellum {

KIT_DEFINE_CLASS(SwappableView, kit::Object, 0)

SwappableView::~SwappableView() = default;

std::string SwappableView::title() const { return window_ ? window_->title() : std::string(); }

}  // namespace pellum
