#include "canvas/WidgetView.h"

#include <QApplication>
#include <cmath>

#include "platform/appkit/Window.h"

namespace pellum {

KIT_DEFINE_CLASS(WidgetView, kit::View, 0)

WidgetView::~WidgetView() {
    // Once the window system is gone its widgets are too.
    if (widget_ && QApplication::instance()) delete widget_.data();
}

void WidgetView::setWidget(QWidget* widget) {
    if (widget_ && widget_ != widget) delete widget_.data();
    widget_ = widget;
    placeWidget();
}

void WidgetView::setFrame(const kit::Rect& frame) {
    kit::View::setFrame(frame);
    placeWidget();
}

void WidgetView::setFrameSize(kit::Size size) {
    kit::View::setFrameSize(size);
    placeWidget();
}

void WidgetView::viewDidMoveToWindow() { placeWidget(); }

void WidgetView::placeWidget() {
    if (!widget_) return;
    kit::Window* w = window();
    if (!w || !w->widget()) {
        if (QApplication::instance() && widget_->parentWidget()) widget_->hide();
        return;
    }
    if (widget_->parentWidget() != w->widget()) widget_->setParent(w->widget());
    // Window coordinates are y up from the content's bottom; the widget's are y down below
    // the menu bar.
    kit::Rect r = convertRectToView(bounds(), nullptr);
    const double top = w->contentSize().height - r.maxY() + w->menuBarHeight();
    widget_->setGeometry(int(std::lround(r.minX())), int(std::lround(top)), int(std::lround(r.size.width)),
                         int(std::lround(r.size.height)));
    widget_->show();
}

}  // namespace pellum
