// GraphicViewVellix: the page canvas that documents make; its own operations come with
// the text-effects canvas.
#pragma once

#include "canvas/GraphicViewTamberDesign.h"

namespace pellum {

class GraphicViewVellix : public GraphicViewTamberDesign {
    KIT_CLASS(GraphicViewVellix)
public:
    GraphicViewVellix() = default;
    explicit GraphicViewVellix(const kit::Rect& frame) : GraphicViewTamberDesign(frame) {}

    float savedZoom() const { return savedZoom_; }

private:
    float savedZoom_ = 1.0f;
};

}  // namespace pellum
