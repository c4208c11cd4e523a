// Circle: the plain oval that fills the graphic's bounds.
#pragma once

#include "model/Graphic.h"

namespace pellum {

class Circle : public Graphic {
    KIT_CLASS(Circle)
public:
    using Graphic::draw;
    std::uint32_t cornerMask() const override { return 0xFFFFFFFFu; }
    float naturalAspectRatio() const override { return 1; }
    bool draw() override;
    bool drawsOnAnyThread() const override { return true; }
    // Within the bounds (the outer bounds when turned) of an active, unlocked, visible oval.
    bool outerhit(const kit::Point* p) const;
    // Inside the oval.
    bool hit(kit::Point p) const override;
};

}  // namespace pellum
