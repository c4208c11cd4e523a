// ValueGraphicsChange: a change that gives every selected graphic one value. Its details
// read the value back from here; each kind names its own title and accessor.
#pragma once

#include <type_traits>

#include "canvas/changes/SimpleGraphicsChange.h"

namespace pellum {

template <class Value>
class ValueGraphicsChange : public SimpleGraphicsChange {
public:
    ValueGraphicsChange() = default;
    ValueGraphicsChange(GraphicView* view, Value value) : SimpleGraphicsChange(view), value_(value) {}
    const Value& value() const { return value_; }

    // Gives the graphic the value through SET, which takes it as is or by pointer.
    template <auto Set>
    static void setOn(Graphic* graphic, Value value) {
        if constexpr (std::is_invocable_v<decltype(Set), Graphic*, const Value*>)
            (graphic->*Set)(&value);
        else
            (graphic->*Set)(value);
    }

protected:
    Value value_{};
};

}  // namespace pellum
