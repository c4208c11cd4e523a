// ViewColorChange: the page colour of a page before and after an edit.
#pragma once

#include "canvas/changes/ViewStateChange.h"

namespace pellum {

class ViewColorChange : public ViewStateChange<kit::Ref<kit::Color>> {
    KIT_CLASS(ViewColorChange)
public:
    using ViewStateChange::ViewStateChange;
    std::string changeName() const override { return operationTitle("Page Color"); }

protected:
    kit::Ref<kit::Color> viewValue() const override;
    void setViewValue(const kit::Ref<kit::Color>& color) override;
};

}  // namespace pellum
