// Rectangle: the plain rectangle that fills the graphic's bounds.
#pragma once

#include "model/Graphic.h"

namespace pellum {

class Rectangle : public Graphic {
    KIT_CLASS(Rectangle)
public:
    using Graphic::draw;
    float naturalAspectRatio() const override { return 1; }
    bool draw() override;
    bool drawsOnAnyThread() const override { return true; }
};

// The gray level in which a filled and framed shape strokes its outline: the white
// component of the line colour in the calibrated white space.
float outlineGrayOf(const kit::Color* lineColor);

}  // namespace pellum
