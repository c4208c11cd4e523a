// An object that carries one rectangle, for arrays, dictionaries and message arguments.
#pragma once

#include "platform/foundation/Geometry.h"
#include "platform/foundation/Object.h"

namespace pellum {

class TBRect : public kit::Object {
    KIT_CLASS(TBRect)
public:
    TBRect() = default;

    // Stores the rectangle; answers this object.
    TBRect* initRect(const kit::Rect& rect);
    // A new object holding the rectangle.
    static kit::Ref<TBRect> rect(const kit::Rect& rect);
    // The held rectangle.
    kit::Rect rect() const { return r; }

    kit::Rect r;
};

}  // namespace pellum
