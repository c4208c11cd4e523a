// Reset100Change: scale, rotation and flips of the selection reset; groups record each
// member.
#pragma once

#include "canvas/changes/SimpleGraphicsChange.h"

namespace pellum {

class Reset100Change : public SimpleGraphicsChange {
    KIT_CLASS(Reset100Change)
public:
    Reset100Change() = default;
    explicit Reset100Change(GraphicView* view) : SimpleGraphicsChange(view) {}
    std::string changeName() const override { return operationTitle("Reset All"); }
    // Makes the inherited code keep the state in Reset100Detail records.
    const kit::Class* changeDetailClass() const override;
};

class Reset100Detail : public ChangeDetail {
    KIT_CLASS(Reset100Detail)
public:
    void recordIt() override;
    void undoIt() override;
    void redoIt() override;

private:
    // The old values are filled by recordIt, the new ones by undoIt.
    int oldHFlip_ = 0, oldVFlip_ = 0, newHFlip_ = 0, newVFlip_ = 0;
    // The starting values stand for a plain graphic: scale 1 both ways, no rotation and no flips.
    float oldSX_ = 1, newSX_ = 1, oldSY_ = 1, newSY_ = 1, oldRot_ = 0, newRot_ = 0;
};

}  // namespace pellum
