// ShadowView: the shadow pad of the shadow pane. The arrow runs from the centre to the
// shadow's matrix terms at 30 points a unit, the sun stands opposite; dragging the sun
// sets the terms, Ctrl-click puts back (0, -1).
#pragma once

#include "panels/ShearPad.h"

namespace pellum {

class ShadowView : public ShearPad {
public:
    explicit ShadowView(QWidget* parent = nullptr) : ShearPad({0, -1}, parent) {}

protected:
    kit::Point valueAt(float px, float py) const override;
    void drawPicture(kit::PSContext& ctx) override;
    void drawLive(kit::PSContext& ctx, float px, float py) override;
};

}  // namespace pellum
