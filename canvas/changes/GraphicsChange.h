// GraphicsChange: the change over a set of graphics of one canvas. It takes a snapshot of
// the graphics the edit touches (the selection, or one given graphic), gives each a
// ChangeDetail, disables itself when no graphic would change, and after undo and redo
// redraws the area touched and reloads the inspector.
#pragma once

#include <optional>
#include <vector>

#include "canvas/changes/Change.h"
#include "canvas/changes/ChangeDetail.h"
#include "canvas/GraphicView.h"

namespace pellum {

class GraphicsChange : public Change {
    KIT_CLASS(GraphicsChange)
public:
    GraphicsChange();
    explicit GraphicsChange(GraphicView* view);
    // Covers that graphic, selected or not.
    GraphicsChange(GraphicView* view, Graphic* graphic);
    ~GraphicsChange() override;

    GraphicView* editedView() const override { return graphicView_; }
    GraphicView* graphicView() const { return graphicView_; }
    const GraphicList& graphics() const { return graphics_; }
    const std::vector<kit::Ref<ChangeDetail>>& changeDetails() const { return changeDetails_; }
    bool coversSelection() const { return !graphicsToChange_.has_value(); }

    void saveBeforeChange() override;
    void undoChange() override;
    void redoChange() override;
    // The class of the per-graphic records; null for none.
    virtual const kit::Class* changeDetailClass() const;
    virtual void undoDetails() {}
    virtual void redoDetails() {}

    // A detail of this change's detail class for the graphic; null without a class.
    kit::Ref<ChangeDetail> newDetail(Graphic* graphic);

protected:
    // Takes the graphics out of the canvas's lists, selection included, without redrawing.
    void removeFromView(const GraphicList& graphics);

    GraphicView* graphicView_ = nullptr;
    std::vector<kit::Ref<ChangeDetail>> changeDetails_;
    std::optional<GraphicList> graphicsToChange_;
    GraphicList graphics_;
    void showSelectionName();
};

}  // namespace pellum
