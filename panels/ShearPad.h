// ShearPad: a pad that shows and drags the pair of matrix terms of a shear pane (the
// shadow and the skew pads). Dragging tells the pane as it goes and records at the
// release; Ctrl-click puts back the pad's resting pair.
#pragma once

#include "panels/EffectPad.h"

namespace pellum {

class ShearInspector;

class ShearPad : public EffectPad {
public:
    ShearPad(kit::Point rest, QWidget* parent = nullptr);
    void setController(ShearInspector* c) { controller_ = c; }
    void finalInit() { setShear(rest_.x, rest_.y); }
    // Shows the pair; no one is told.
    void setShear(float x, float y);
    float xShear() const { return xShear_; }
    float yShear() const { return yShear_; }

protected:
    void store(kit::Point v) override { xShear_ = v.x, yShear_ = v.y; }
    bool resetOnCommand() override;
    void tellMoving(kit::Point v) override;
    void tellDone(kit::Point v) override;

    float xShear_, yShear_;

private:
    kit::Point rest_;
    ShearInspector* controller_ = nullptr;
};

}  // namespace pellum
