// BoundsChangeDetail: saves a graphic's bounds and gives it the change's value through
// SET. Undo puts the graphic back exactly at its saved bounds.
#pragma once

#include "canvas/changes/ValueGraphicsChange.h"

namespace pellum {

template <class Value, auto Set>
class BoundsChangeDetail : public ChangeDetail {
public:
    bool useNestedDetails() const override { return false; }
    void recordIt() override { oldBounds_ = graphic_->bounds(); }
    void undoIt() override { restoreBounds(graphic_.get(), oldBounds_); }
    void redoIt() override {
        auto* c = static_cast<ValueGraphicsChange<Value>*>(change_);
        ValueGraphicsChange<Value>::template setOn<Set>(graphic_.get(), c->value());
    }
    kit::Rect oldBounds() const { return oldBounds_; }

private:
    kit::Rect oldBounds_;
};

}  // namespace pellum
