// HelpCoverView: a view laid over a control that passes the control the clicks it covers.
// AcceptingView: a view that takes the click that activates its window.
#pragma once

#include "platform/appkit/View.h"

namespace pellum {

class HelpCoverView : public kit::View {
    KIT_CLASS(HelpCoverView)
public:
    explicit HelpCoverView(const kit::Rect& frame = {}) : kit::View(frame) {}
    kit::View* realUIObject() const { return realUIObject_; }
    void setRealUIObject(kit::View* view) { realUIObject_ = view; }
    // The covered control for a point inside the frame, else nothing.
    kit::View* hitTest(kit::Point pointInSuperview) override;

private:
    kit::View* realUIObject_ = nullptr;
};

class AcceptingView : public kit::View {
    KIT_CLASS(AcceptingView)
public:
    explicit AcceptingView(const kit::Rect& frame = {}) : kit::View(frame) {}
    static bool acceptsFirstMouse() { return true; }
    bool isFlipped() const override { return true; }
};

}  // namespace pellum
