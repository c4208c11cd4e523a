// EndEditingGraphicsChange: the end of an in-place text edit. It keeps the graphic alive,
// so that one the end of editing took off the canvas (an empty text) can come back.
#pragma once

#include "canvas/changes/Change.h"
#include "canvas/GraphicView.h"

namespace pellum {

class EndEditingGraphicsChange : public Change {
    KIT_CLASS(EndEditingGraphicsChange)
public:
    EndEditingGraphicsChange() = default;
    EndEditingGraphicsChange(GraphicView* view, Graphic* graphic, short type)
        : graphicView_(view), graphic_(graphic), typeOfGraphic_(type) {}

    GraphicView* editedView() const override { return graphicView_; }
    std::string changeName() const override { return operationTitle("End Editing"); }
    void undoChange() override;
    void redoChange() override;
    // The start of the edit, kept back until the end shows whether the edit changed anything.
    void setPendingStart(Change* start) { pendingStart_ = start; }
    Change* pendingStart() const { return pendingStart_.get(); }

private:
    GraphicView* graphicView_ = nullptr;
    kit::Ref<Graphic> graphic_;
    short typeOfGraphic_ = 0;
    kit::Ref<Change> pendingStart_;
};

}  // namespace pellum
