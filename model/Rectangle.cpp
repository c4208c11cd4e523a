/*
 * Draws the bounds as a filled, framed or combined rectangle through PostScript wraps, and
 * supplies the outline gray that rounded boxes use too.
 */
#include "model/Rectangle.h"

#include "platform/graphics/Wraps.h"

namespace pellum {

KIT_DEFINE_ARCHIVABLE_CLASS(Rectangle, Graphic, 0)

float outlineGrayOf(const kit::Color* lineColor) {
    // No colour means black.
    if (!lineColor) return 0;
    if (lineColor->space() == kit::Color::Space::CalibratedWhite) return lineColor->component(0);
    float r, g, b;
    lineColor->getRGB(&r, &g, &b);
    // Weights the channels by perceived brightness: pure green gives 0.59, pure blue 0.11.
    return 0.3f * r + 0.59f * g + 0.11f * b;
}

bool Rectangle::draw() {
    const float x = bounds_.origin.x, y = bounds_.origin.y, w = bounds_.size.width, h = bounds_.size.height;
    if (w < 1 || h < 1) return false;
    const bool turned = rotated();
    // Testing the fill first means a shape with neither fill nor frame is still drawn as an
    // outline.
    if (!isFilled()) {
        turned ? kit::PSrFramedRectangle(rotation_, x, y, w, h) : kit::PSFramedRectangle(x, y, w, h);
    } else if (!isFramed()) {
        turned ? kit::PSrFilledRectangle(rotation_, x, y, w, h) : kit::PSFilledRectangle(x, y, w, h);
    } else {
        const float g = outlineGrayOf(borderColor_.get());
        turned ? kit::PSrRectangle(g, rotation_, x, y, w, h) : kit::PSRectangle2(g, x, y, w, h);
    }
    return true;
}

}  // namespace pellum
