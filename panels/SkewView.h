// SkewView: the skew pad of the skew pane. The slanted box stands at the skew's matrix
// terms, 30 points a unit from the centre; dragging sets them, Ctrl-click puts back (0, 1).
#pragma once

#include "panels/EffectPad.h"

namespace pellum {

class SkewInspector;

class SkewView : public EffectPad {
public:
    using EffectPad::EffectPad;
    void setController(SkewInspector* c) { controller_ = c; }
    void finalInit() { setShear(0, 1); }
    // Shows the pair; no one is told.
    void setShear(float x, float y);
    float xShear() const { return xShear_; }
    float yShear() const { return yShear_; }

protected:
    kit::Point valueAt(float px, float py) const override;
    void store(kit::Point v) override { xShear_ = v.x, yShear_ = v.y; }
    bool resetOnCommand() override;
    void tellMoving(kit::Point v) override;
    void tellDone(kit::Point v) override;
    void drawPicture(kit::PSContext& ctx) override;
    void drawLive(kit::PSContext& ctx, float px, float py) override;

private:
    float xShear_ = 0, yShear_ = 1;
    SkewInspector* controller_ = nullptr;
};

}  // namespace pellum
