#include "canvas/changes/ViewNameChange.h"

namespace pellum {

KIT_DEFINE_CLASS(ViewNameChange, Change, 0)

// No title, or an empty one, counts as no title.
std::optional<std::string> ViewNameChange::viewValue() const {
    const auto& t = graphicView_->pageTitle();
    if (t && !t->empty()) return t;
    return std::nullopt;
}

void ViewNameChange::setViewValue(const std::optional<std::string>& title) { graphicView_->setPageTitle(title); }

}  // namespace pellum
