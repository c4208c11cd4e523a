// ToolStripWindowView: the content view of a document window that carries a tool strip.
// The strip's container sits on the window's widget along the top, the scroll view fills
// the rest below it; both follow the window's size.
#pragma once

#include "panels/ToolBar.h"
#include "platform/appkit/View.h"

namespace kit {
class Window;
}

namespace pellum {

class TiledScrollView;

class ToolStripWindowView : public kit::View {
    KIT_CLASS(ToolStripWindowView)
public:
    ToolStripWindowView() = default;

    // Puts a new strip into the window above the scroll view, which leaves the content
    // view for this one; the window's content grows by the strip's height.
    static ToolStripWindowView* addToolsInWindowScrollView(kit::Window* window, TiledScrollView* scrollView);
    // The strip view of the window; null when the window has no strip.
    static ToolStripWindowView* inWindow(kit::Window* window);

    ToolBar* toolBar() const { return toolBar_.get(); }
    TiledScrollView* scrollView() const { return scrollView_; }
    float barHeight() const { return barHeight_; }

    void setFrame(const kit::Rect& frame) override;

private:
    void layOut();

    kit::Ref<ToolBar> toolBar_;
    TiledScrollView* scrollView_ = nullptr;  // a subview
    float barHeight_ = 0;
};

}  // namespace pellum
