// MoveDifferentChange: every graphic of a page moved by an offset of its own (Align to
// Table). It notes each graphic's origin before and after; undo and redo put each back
// or forward by its own distance. The selection plays no part.
#pragma once

#include "canvas/changes/SimpleGraphicsChange.h"

namespace pellum {

class MoveDifferentChange : public SimpleGraphicsChange {
    KIT_CLASS(MoveDifferentChange)
public:
    MoveDifferentChange() = default;
    // The graphics to change are all of the canvas's graphics.
    explicit MoveDifferentChange(GraphicView* view);
    MoveDifferentChange* initGraphicView(GraphicView* view);

    std::string changeName() const override;
    const kit::Class* changeDetailClass() const override;
    void saveAfterChange() override;
    // No graphic moved: nothing to record.
    bool changedNothing() const override;
};

class MoveDifferentDetail : public ChangeDetail {
    KIT_CLASS(MoveDifferentDetail)
public:
    bool useNestedDetails() const override { return false; }
    void recordIt() override;
    void recordNewOrigin();
    void undoIt() override;
    void redoIt() override;
    kit::Point oldOrigin() const { return oldOrigin_; }
    kit::Point newOrigin() const { return newOrigin_; }

private:
    kit::Point oldOrigin_;
    kit::Point newOrigin_;
};

}  // namespace pellum
