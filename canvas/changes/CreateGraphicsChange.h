// CreateGraphicsChange: one new graphic put on a canvas. It keeps the graphic alive
// while it stands undone, and takes in the Begin Editing change of a graphic that starts
// in-place editing at once.
#pragma once

#include "canvas/changes/Change.h"
#include "canvas/GraphicView.h"

namespace pellum {

class CreateGraphicsChange : public Change {
    KIT_CLASS(CreateGraphicsChange)
public:
    CreateGraphicsChange() = default;
    CreateGraphicsChange(GraphicView* view, Graphic* graphic);
    // The change for the graphic; null for a canvas that records no creations.
    static kit::Ref<CreateGraphicsChange> make(GraphicView* view, Graphic* graphic);

    GraphicView* editedView() const override { return graphicView_; }
    Graphic* graphic() const { return graphic_.get(); }
    Change* startEditingChange() const { return startEditingChange_.get(); }

    std::string changeName() const override;
    bool incorporateChange(Change* change) override;
    void undoChange() override;
    void redoChange() override;

private:
    GraphicView* graphicView_ = nullptr;
    kit::Ref<Graphic> graphic_;
    kit::Ref<Change> startEditingChange_;
};

}  // namespace pellum
