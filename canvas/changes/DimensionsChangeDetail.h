// DimensionsChangeDetail: saves a graphic's bounds before and after an edit.
#pragma once

#include "canvas/changes/ChangeDetail.h"

namespace pellum {

class DimensionsChangeDetail : public ChangeDetail {
    KIT_CLASS(DimensionsChangeDetail)
public:
    bool useNestedDetails() const override { return false; }
    void recordIt() override;
    void undoIt() override;
    void redoIt() override;

private:
    kit::Rect oldBounds_;
    kit::Rect newBounds_;
};

}  // namespace pellum
