/*
 * Replaces a window's content view with one that divides the space between a tool strip and a
 * scroll view. addToolsInWindowScrollView builds the strip, takes over the scroll view and
 * enlarges the window; later calls of setFrame lay both out again through layOut. The strip is a
 * Qt child of the window's widget, not a subview, so it has to be placed by hand.
 */
#include "panels/ToolStripWindowView.h"

#include <QWidget>
#include <algorithm>

#include "canvas/TiledScrollView.h"
#include "platform/appkit/Window.h"

namespace pellum {

KIT_DEFINE_CLASS(ToolStripWindowView, kit::View, 0)

ToolStripWindowView* ToolStripWindowView::inWindow(kit::Window* window) {
    return window ? dynamic_cast<ToolStripWindowView*>(window->contentView()) : nullptr;
}

ToolStripWindowView* ToolStripWindowView::addToolsInWindowScrollView(kit::Window* window, TiledScrollView* scrollView) {
    if (!window || !scrollView) return nullptr;
    if (ToolStripWindowView* existing = inWindow(window)) return existing;
    // Holds the scroll view while setContentView replaces the content view, before it is added as
    // a subview.
    kit::Ref<TiledScrollView> keep(scrollView);
    kit::Ref<ToolStripWindowView> view = kit::make<ToolStripWindowView>();
    view->toolBar_ = kit::make<ToolBar>();
    view->barHeight_ = ToolBar::height();
    view->scrollView_ = scrollView;
    if (QWidget* container = view->toolBar_->toolsContainer()) {
        container->setParent(window->widget());
        container->setAutoFillBackground(true);
        container->show();
    }
    kit::Size content = window->contentSize();
    window->setContentView(view.get());
    view->addSubview(scrollView);
    window->setContentSize({content.width, content.height + view->barHeight_});
    view->layOut();
    return view.get();
}

void ToolStripWindowView::setFrame(const kit::Rect& frame) {
    kit::View::setFrame(frame);
    layOut();
}

void ToolStripWindowView::layOut() {
    kit::Size s = frame().size;
    // With a bar of 60, a height of 560 leaves 500 for the scroll view and 60 for the strip; a
    // height of 40 leaves 0 and 40, so neither becomes negative.
    float below = std::max(0.0f, s.height - barHeight_);
    if (scrollView_) scrollView_->setFrame(kit::Rect(0, 0, s.width, below));
    if (QWidget* container = toolBar_ ? toolBar_->toolsContainer() : nullptr)
        container->setGeometry(0, window() ? window()->menuBarHeight() : 0, static_cast<int>(s.width),
                               static_cast<int>(s.height - below));
}

}  // namespace pellum
