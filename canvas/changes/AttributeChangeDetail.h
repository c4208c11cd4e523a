// AttributeChangeDetail: saves one attribute of a graphic (read with GET) and gives it the
// change's value through SET; undo sets the saved one back. The graphic counts as changing
// only when its attribute differs from the change's value.
#pragma once

#include "canvas/changes/ValueGraphicsChange.h"

namespace pellum {

template <class Value, Value (Graphic::*Get)() const, auto Set>
class AttributeChangeDetail : public ChangeDetail {
public:
    bool personalChangeExpected() const override { return (graphic_.get()->*Get)() != newValue(); }
    void recordIt() override { oldValue_ = (graphic_.get()->*Get)(); }
    void undoIt() override { ValueGraphicsChange<Value>::template setOn<Set>(graphic_.get(), oldValue_); }
    void redoIt() override { ValueGraphicsChange<Value>::template setOn<Set>(graphic_.get(), newValue()); }

private:
    Value newValue() const { return static_cast<ValueGraphicsChange<Value>*>(change_)->value(); }
    Value oldValue_{};
};

}  // namespace pellum
