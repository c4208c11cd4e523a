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

// The effect counts of the effect graphics in a list (groups searched too): an edit that
// makes a path longer may cut them back, and its undo and redo give them back.
class EffectCountsRecord {
public:
    EffectCountsRecord();
    EffectCountsRecord(const EffectCountsRecord&) = delete;
    EffectCountsRecord& operator=(const EffectCountsRecord&) = delete;
    ~EffectCountsRecord();
    void record(const GraphicList& graphics);
    void restore() const;
    bool empty() const { return counts_.empty(); }

private:
    struct Entry;
    std::vector<Entry> counts_;
};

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
    // The details undone or redone, then the effect counts put back as they were.
    void undoDetailsAndCounts();
    void redoDetailsAndCounts();

    GraphicView* graphicView_ = nullptr;
    std::vector<kit::Ref<ChangeDetail>> changeDetails_;
    std::optional<GraphicList> graphicsToChange_;
    GraphicList graphics_;
    EffectCountsRecord countsBefore_, countsAfter_;
    void showSelectionName();
};

}  // namespace pellum
