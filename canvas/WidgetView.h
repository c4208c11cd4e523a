// WidgetView: a view that shows a Qt widget over its frame in the window, so that controls
// take their place among views (the zoom pop-up beside the scroller).
#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/appkit/View.h"

namespace pellum {

class WidgetView : public kit::View {
    KIT_CLASS(WidgetView)
public:
    WidgetView() = default;
    explicit WidgetView(const kit::Rect& frame) : kit::View(frame) {}
    ~WidgetView() override;

    // The widget shown (owned by the view from now on).
    void setWidget(QWidget* widget);
    QWidget* widget() const { return widget_; }

    void setFrame(const kit::Rect& frame) override;
    void setFrameSize(kit::Size size) override;
    void viewDidMoveToWindow() override;
    // Places the widget over the frame again (after the superview moved).
    void placeWidget();

private:
    QPointer<QWidget> widget_;
};

}  // namespace pellum
