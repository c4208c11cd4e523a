/*
 * Defines NullInspector as a kit class under InspectorGV, adding no behaviour.
 */
#include "panels/NullInspector.h"

namespace pellum {

KIT_DEFINE_CLASS(NullInspector, InspectorGV, 0)

}  // namespace pellum
