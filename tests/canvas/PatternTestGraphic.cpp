/*
 * Paints the graphic's bounds as one rectangle, after setting either its named pattern through
 * PatternServices or, without a name, plain red.
 */
#include "PatternTestGraphic.h"

#include "model/PatternServices.h"
#include "platform/graphics/Wraps.h"

namespace pellum {

KIT_DEFINE_ARCHIVABLE_CLASS(PatternTestGraphic, Graphic, 0)

bool PatternTestGraphic::draw() {
    if (usePattern()) PatternServices::setPatternNamed(pattern_);
    else kit::PSsetrgbcolor(1, 0, 0);
    kit::PSrectfill(bounds_.origin.x, bounds_.origin.y, bounds_.size.width, bounds_.size.height);
    return true;
}

}  // namespace pellum
