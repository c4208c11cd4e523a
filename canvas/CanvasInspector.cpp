/*
 * Hands out one shared inspector through a registered pointer, falling back to a neutral object
 * whose hooks do nothing when none is registered.
 */
#include "canvas/CanvasInspector.h"

namespace pellum {

namespace {
CanvasInspector*& registered() {
    static CanvasInspector* inspector = nullptr;
    return inspector;
}
}  // namespace

CanvasInspector& CanvasInspector::shared() {
    static CanvasInspector neutral;
    return registered() ? *registered() : neutral;
}

void CanvasInspector::setShared(CanvasInspector* inspector) { registered() = inspector; }

}  // namespace pellum
