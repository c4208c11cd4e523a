/*
 * Wraps a rectangle in an object; rect() makes one and fills it through initRect().
 */
#include "model/TBRect.h"

namespace pellum {

KIT_DEFINE_CLASS(TBRect, kit::Object, 0)

TBRect* TBRect::initRect(const kit::Rect& rect) {
    r = rect;
    return this;
}

kit::Ref<TBRect> TBRect::rect(const kit::Rect& rect) {
    kit::Ref<TBRect> o = kit::make<TBRect>();
    o->initRect(rect);
    return o;
}

}  // namespace pellum
