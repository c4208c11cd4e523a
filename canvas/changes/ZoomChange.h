// ZoomChange: the zoom factor of a page before and after an edit.
#pragma once

#include "canvas/changes/ViewStateChange.h"

namespace pellum {

class ZoomChange : public ViewStateChange<float> {
    KIT_CLASS(ZoomChange)
public:
    using ViewStateChange::ViewStateChange;
    std::string changeName() const override { return operationTitle("Zoom"); }
    void saveAfterChange() override;
    void undoChange() override;
    bool changesDocument() const override { return false; }

protected:
    float viewValue() const override { return graphicView_->zoom(); }
    void setViewValue(const float& zoom) override { graphicView_->setZoom(zoom); }
};

}  // namespace pellum
