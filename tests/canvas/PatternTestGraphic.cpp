#include "PatternTestGraphic.h"

namespace pellum {

KIT_DEFINE_ARCHIVABLE_CLASS(PatternTestGraphic, Graphic, 0)

}  // namespace pellum
