// MoveGraphicsChange: the record of every drag and nudge of the selection. Consecutive
// moves of the same selection merge into one Undo step. Each graphic's origin is saved,
// so undo and redo put the graphics back exactly, whatever pixel rounding the moves had.
#pragma once

#include "canvas/changes/SimpleGraphicsChange.h"

namespace pellum {

class MoveGraphicsChange : public SimpleGraphicsChange {
    KIT_CLASS(MoveGraphicsChange)
public:
    MoveGraphicsChange() = default;
    MoveGraphicsChange(GraphicView* view, kit::Point vector)
        : SimpleGraphicsChange(view), undoVector_{-vector.x, -vector.y}, redoVector_(vector) {}
    std::string changeName() const override { return operationTitle("Move"); }
    const kit::Class* changeDetailClass() const override;
    bool subsumeIdenticalChange(Change* change) override;
    kit::Point undoVector() const { return undoVector_; }
    kit::Point redoVector() const { return redoVector_; }

private:
    kit::Point undoVector_;
    kit::Point redoVector_;
};

class MoveChangeDetail : public ChangeDetail {
    KIT_CLASS(MoveChangeDetail)
public:
    bool useNestedDetails() const override { return false; }
    void recordIt() override;
    void undoIt() override;
    void redoIt() override;

private:
    kit::Point oldOrigin_;
    kit::Point newOrigin_;
};

}  // namespace pellum
