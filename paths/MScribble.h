// MScribble: the free-hand line. It records the mouse path while the button is held and
// is then replaced by its fitted curve, unless Command was held.
#pragma once

#include "paths/MPolyLine.h"

namespace pellum {

class MScribble : public MPolyLine {
    KIT_CLASS(MScribble)
public:
    MScribble();
    static void initialize();
    const kit::Class& plainGraphic() const override;
    std::string title() const override;
    std::string cursor() const override { return "pencilCursor"; }
    float naturalAspectRatio() const override;
    bool isValid() override;
    int moveCornerToConstrain(int code, kit::Point p, bool constrain) override;
    bool createIn(const kit::Event& event, GraphicCanvas* view) override;
    // The fitted curve that takes the scribble's place; the scribble itself when no curve
    // can be fitted.
    kit::Ref<Graphic> smoothAndReplace() override;

private:
    // The last kept point while creating (path coordinates).
    kit::Point lastKept_;
};

}  // namespace pellum
