// SkewView: the skew pad of the skew pane. The slanted box stands at the skew's matrix
// terms, 30 points a unit from the centre; dragging sets them, Ctrl-click puts back (0, 1).
#pragma once

#include "panels/ShearPad.h"

namespace pellum {

class SkewView : public ShearPad {
public:
    explicit SkewView(QWidget* parent = nullptr) : ShearPad({0, 1}, parent) {}

protected:
    kit::Point valueAt(float px, float py) const override;
    void drawPicture(kit::PSContext& ctx) override;
    void drawLive(kit::PSContext& ctx, float px, float py) override;
};

}  // namespace pellum
