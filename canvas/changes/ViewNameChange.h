// ViewNameChange: the page title of a page before and after an edit.
#pragma once

#include <optional>
#include <string>

#include "canvas/changes/ViewStateChange.h"

namespace pellum {

class ViewNameChange : public ViewStateChange<std::optional<std::string>> {
    KIT_CLASS(ViewNameChange)
public:
    using ViewStateChange::ViewStateChange;
    std::string changeName() const override { return operationTitle("Page Name"); }

protected:
    std::optional<std::string> viewValue() const override;
    void setViewValue(const std::optional<std::string>& title) override;
};

}  // namespace pellum
