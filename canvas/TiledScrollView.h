// TiledScrollView: the scroll view of a document window. It shows its document view (the
// page canvas) through a clip view with a horizontal and a vertical scroller, and scrolls
// it by the scrollers, the wheel (Shift: sideways) and Page Up / Page Down. Two rulers
// along the top and left edges scroll with the page, a corner button cycles their units,
// and a zoom accessory sits at the right end of the horizontal scroller. Drags over its
// border (scrollers, rulers, the clip view around the page) go to the document view.
#pragma once

#include "platform/appkit/Dragging.h"
#include "platform/appkit/Scroller.h"
#include "platform/appkit/View.h"

namespace pellum {

class RulerView;
class ZoomScrollerAccessory;

class TiledScrollView : public kit::View, public kit::DraggingDestination {
    KIT_CLASS(TiledScrollView)
public:
    TiledScrollView();
    explicit TiledScrollView(const kit::Rect& frame);

    kit::View* contentView() const { return clip_.get(); }
    kit::View* documentView() const { return document_.get(); }
    void setDocumentView(kit::View* view);

    void setFrame(const kit::Rect& frame) override;
    void setFrameSize(kit::Size size) override;
    // Lays out the clip view (the rulers' strips and the accessory come later).
    void tile();
    // Scrolls the document view so that the rectangle (its coordinates) shows.
    void scrollRectToVisible(const kit::Rect& r);
    // Scrolls so that the point of the document view is at the clip view's top left.
    void scrollToPoint(kit::Point p);
    // The top-left point of the document view shown (document coordinates).
    kit::Point scrollPosition() const;
    // Moves the shown part by points of the clip view: right and down positive.
    void scrollBy(float right, float down);
    // The scrollers show where the document stands in the clip view.
    void reflectScrolledClipView();
    kit::Scroller* horizontalScroller() const { return hScroller_.get(); }
    kit::Scroller* verticalScroller() const { return vScroller_.get(); }

    void scrollWheel(const kit::Event& event) override;
    void keyDown(const kit::Event& event) override;

    // ---- Rulers ------------------------------------------------------------------------------
    // Makes the rulers of the class: null makes none.
    using RulerFactory = kit::Ref<RulerView> (*)(const kit::Rect& frame, float zoom, int units);
    void setRulerClass(RulerFactory factory) { rulerClass_ = factory; }
    void setRulerWidths(float horizontal, float vertical) { horizontalRulerWidth_ = horizontal; verticalRulerWidth_ = vertical; }
    // 0 none, 1 horizontal, 2 vertical, 3 both count from their far end; others refused.
    void setRulerOrigin(int code);
    int rulerOrigin() const { return rulerOrigin_; }
    bool bothRulersAreVisible() const { return horizontalRulerIsVisible_ && verticalRulerIsVisible_; }
    bool eitherRulerIsVisible() const { return horizontalRulerIsVisible_ || verticalRulerIsVisible_; }
    bool verticalRulerIsVisible() const { return verticalRulerIsVisible_; }
    bool horizontalRulerIsVisible() const { return horizontalRulerIsVisible_; }
    bool rulersMade() const { return rulersMade_; }
    RulerView* horizontalRuler() const { return hRuler_.get(); }
    RulerView* verticalRuler() const { return vRuler_.get(); }
    kit::View* horizontalRulerClip() const { return hClip_.get(); }
    kit::View* verticalRulerClip() const { return vClip_.get(); }
    kit::View* cornerView() const { return corner_.get(); }
    bool makeRulers();
    // Answers whether anything changed.
    bool showRulerIsHorizontal(bool show, bool horizontal);
    void showHorizontalRuler(bool flag);
    void showVerticalRuler(bool flag);
    void showHideRulers(kit::Object* sender = nullptr);
    void adjustSizes() { adjustSizesAndResize(true); }
    void adjustSizesAndResize(bool resize);
    void synchRulers(float zoom);
    void synchToZoom(float zoom);
    void synchPopupToZoom(float zoom);
    void setMetricUnits(float unused, int units);
    void resizeRulersUnits(float unused, int units);
    // Marks the rectangle's extent in the visible rulers; null hides the marks.
    void updateRulers(const kit::Rect* r);
    // The corner button: the next units, in the rulers and the canvas.
    void cornerViewAction(kit::Object* sender = nullptr);
    // The shown rulers take the length of the canvas.
    void viewFrameChanged(kit::Object* sender = nullptr);

    // ---- The zoom accessory ------------------------------------------------------------------
    using AccessoryFactory = kit::Ref<ZoomScrollerAccessory> (*)(TiledScrollView* view);
    void addZoomAccessory();
    void addZoomAccessoryOfClass(AccessoryFactory factory);
    ZoomScrollerAccessory* zoomAccessory() const { return zoomAccessory_.get(); }

    // The frame size that shows a content size with both scrollers.
    static kit::Size frameSizeForContentSize(kit::Size content) {
        return {content.width + kit::Scroller::Width, content.height + kit::Scroller::Width};
    }
    // The same with the shown rulers.
    kit::Size frameSizeForContentSizeWithRulers(kit::Size content) const;

    // ---- Drags, passed on to a document view that takes them -------------------------------------
    std::vector<std::string> registeredDraggedTypes() const override;
    int draggingEntered(kit::DraggingInfo& info) override;
    int draggingUpdated(kit::DraggingInfo& info) override;
    void draggingExited(kit::DraggingInfo& info) override;
    bool performDragOperation(kit::DraggingInfo& info) override;
    void concludeDragOperation(kit::DraggingInfo& info) override;

    ~TiledScrollView() override;

    void drawRect(const kit::Rect& rect) override;
    bool isOpaque() const override { return true; }

protected:
    kit::DraggingDestination* documentDestination() const;

private:
    // Moves what the clip view shows by the document's move (points, y up) and marks only the
    // strips that came into view; NO when it must all be drawn again.
    bool moveShownPage(kit::Point by);
    // Keeps the document view inside the scroll limits.
    void clampDocument();

    void scrollerMoved(kit::Scroller* scroller);

    kit::Ref<kit::View> clip_;
    kit::Ref<kit::Scroller> hScroller_;
    kit::Ref<kit::Scroller> vScroller_;
    kit::Ref<kit::View> document_;
    // Places the rulers in their clips as the document stands in the content clip.
    void alignRulers();
    kit::Ref<ZoomScrollerAccessory> zoomAccessory_;
    kit::Ref<kit::View> hClip_, vClip_;
    kit::Ref<RulerView> hRuler_, vRuler_;
    kit::Ref<kit::View> corner_;
    RulerFactory rulerClass_ = nullptr;
    float horizontalRulerWidth_ = 0;
    float verticalRulerWidth_ = 0;
    int rulerOrigin_ = 0;
    bool verticalRulerIsVisible_ = false;
    bool horizontalRulerIsVisible_ = false;
    bool rulersMade_ = false;
};

}  // namespace pellum
