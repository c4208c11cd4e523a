// MultipleView: the offset pad of the multiple copies pane. The cross stands at the
// offset from copy to copy, 3 pad points to a point of offset; dragging sets whole points.
#pragma once

#include "panels/EffectPad.h"

namespace pellum {

class MultipleInspector;

class MultipleView : public EffectPad {
public:
    using EffectPad::EffectPad;
    void setMultController(MultipleInspector* c) { multController_ = c; }
    // Shows the offset; no one is told.
    void setOffset(float x, float y);
    float deltaX() const { return deltaX_; }
    float deltaY() const { return deltaY_; }

protected:
    kit::Point valueAt(float px, float py) const override;
    void store(kit::Point v) override { deltaX_ = v.x, deltaY_ = v.y; }
    void tellMoving(kit::Point v) override;
    void tellDone(kit::Point v) override;
    void drawPicture(kit::PSContext& ctx) override;
    void drawLive(kit::PSContext& ctx, float px, float py) override;

private:
    float deltaX_ = 0, deltaY_ = 0;
    MultipleInspector* multController_ = nullptr;
};

}  // namespace pellum
