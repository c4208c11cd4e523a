#include "canvas/GraphicViewVellix.h"

namespace pellum {

KIT_DEFINE_ARCHIVABLE_CLASS(GraphicViewVellix, GraphicViewTamberDesign, 0)

}  // namespace pellum
