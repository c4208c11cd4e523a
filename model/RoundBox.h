// RoundBox: the plain rounded box. Its corner radius is a percentage of the shorter side.
#pragma once

#include "model/Graphic.h"

namespace pellum {

class RoundBox : public Graphic {
    KIT_CLASS(RoundBox)
public:
    using Graphic::draw;
    Graphic* init() override;
    // Stores the percentage as given.
    void setRadius(const float* r) override;
    float radius() const override { return radius_; }
    float naturalAspectRatio() const override { return 1; }
    bool draw() override;
    bool drawsOnAnyThread() const override { return true; }
    // The corner radius drawn: the percentage of the shorter side, at most half of it.
    float cornerRadius() const;
    void encodeWithCoder(kit::Archiver& coder) const override;
    void initWithCoder(kit::Unarchiver& coder) override;

private:
    float radius_ = 50;
};

}  // namespace pellum
