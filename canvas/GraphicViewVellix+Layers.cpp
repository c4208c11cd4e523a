/*
 * Keeps pasted graphics on existing layers: an unknown layer number becomes 0, and pasting is
 * always allowed.
 */
#include "canvas/GraphicViewVellix.h"
#include "model/Layer.h"

namespace pellum {

bool GraphicViewVellix::allowPasteOf(Graphic* graphic) {
    if (graphic && graphic->layerNumber() != 0 && !layerForNum(graphic->layerNumber())) graphic->setLayerNumber(0);
    return true;
}

}  // namespace pellum
