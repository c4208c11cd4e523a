// PatternSpitOutView: the off-screen canvas that turns a pattern's tile graphics into
// PostScript: their EPS carries no header comments, prologue, set-up or trailer of its
// own, only the drawing.
#pragma once

#include "canvas/GraphicViewTamberDesign.h"
#include "platform/foundation/Array.h"

namespace pellum {

class PatternSpitOutView : public GraphicViewTamberDesign {
    KIT_CLASS(PatternSpitOutView)
public:
    PatternSpitOutView();
    explicit PatternSpitOutView(const kit::Rect& frame);

    // The renderer kept for the process (500 x 500); a fresh one while it is busy (a tile
    // graphic filled with another pattern builds that pattern inside the first).
    static kit::Ref<PatternSpitOutView> renderer();
    bool busy() const { return busy_; }

    // The graphics of the array, in its order, become the canvas's list; null empties it.
    // The selection is emptied in both cases.
    void setGraphicsNoBoxGraphic(const kit::Array* graphics);

    kit::Bytes dataWithEPSInsideRect(const kit::Rect& r) override;

private:
    bool busy_ = false;
};

}  // namespace pellum
