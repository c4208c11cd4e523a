// BackgroundOpacityChange: the opacity of a page's background image before and after an
// edit ("Change Opacity").
#pragma once

#include "canvas/changes/Change.h"
#include "canvas/GraphicView.h"

namespace pellum {

class BackgroundImageHost;

class BackgroundOpacityChange : public Change {
    KIT_CLASS(BackgroundOpacityChange)
public:
    BackgroundOpacityChange() = default;
    BackgroundOpacityChange(GraphicView* view, BackgroundImageHost* host)
        : graphicView_(view), host_(host) {}
    GraphicView* editedView() const override { return graphicView_; }
    std::string changeName() const override { return operationTitle("Change Opacity"); }
    void saveBeforeChange() override;
    void undoChange() override;
    void redoChange() override;

private:
    void apply(float opacity);

    GraphicView* graphicView_ = nullptr;
    BackgroundImageHost* host_ = nullptr;
    float old_ = 1, new_ = 1;
};

}  // namespace pellum
