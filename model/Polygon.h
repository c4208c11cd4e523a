// Polygon: a free-hand line built click by click; each click and drag adds a vertex. It
// closes itself unless Alternate is held at the first press.
#pragma once

#include "model/Scribble.h"

namespace pellum {

class Polygon : public Scribble {
    KIT_CLASS(Polygon)
public:
    bool createIn(const kit::Event& event, GraphicCanvas* view) override;
};

}  // namespace pellum
