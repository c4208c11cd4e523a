// FillOffsetView: the highlight pad of the fill pane: the centre of the oval step fill as
// fractions of the pad's width and height, dragged freely (past the edges too).
#pragma once

#include <functional>

#include "panels/EffectPad.h"

namespace pellum {

class FillOffsetView : public EffectPad {
public:
    explicit FillOffsetView(QWidget* parent = nullptr);
    void setTarget(void* target) { target_ = target; }
    void setAction(std::function<void(FillOffsetView*)> action) { action_ = std::move(action); }
    // Shows the point; no one is told.
    void setPoint(const kit::Point& p);
    const kit::Point& point() const { return point_; }
    QSize sizeHint() const override { return {120, 90}; }

protected:
    kit::Point valueAt(float px, float py) const override;
    void store(kit::Point v) override { point_ = v; }
    void tellDone(kit::Point v) override;
    void drawPicture(kit::PSContext& ctx) override;
    float trackingGray() const override { return 1; }

private:
    void* target_ = nullptr;
    kit::Point point_{0.3f, 0.2f};
    std::function<void(FillOffsetView*)> action_;
};

}  // namespace pellum
