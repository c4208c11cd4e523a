// ZoomChange: the zoom factor of a page before and after an edit.
#pragma once

#include <optional>
#include <string>

#include "canvas/Change.h"
#include "canvas/GraphicView.h"

namespace pellum {

class ZoomChange : public Change {
    KIT_CLASS(ZoomChange)
public:
    ZoomChange() = default;
    explicit ZoomChange(GraphicView* view) : graphicView_(view) {}
    GraphicView* editedView() const override { return graphicView_; }
    std::string changeName() const override { return operationTitle("Zoom"); }
    void saveBeforeChange() override;
    void saveAfterChange() override;
    void undoChange() override;
    void redoChange() override;

private:
    GraphicView* graphicView_ = nullptr;
    float oldZoom_{};
    float newZoom_{};
};

}  // namespace pellum
