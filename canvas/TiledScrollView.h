// TiledScrollView: the scroll view of a document window. It shows its document view (the
// page canvas) through a clip view with a horizontal and a vertical scroller, and scrolls
// it by the scrollers, the wheel (Shift: sideways) and Page Up / Page Down; the places of
// the rulers and of the zoom accessory stay empty until those views exist.
#pragma once

#include "platform/appkit/Scroller.h"
#include "platform/appkit/View.h"

namespace pellum {

class TiledScrollView : public kit::View {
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

    void setRulerWidths(float horizontal, float vertical) { horizontalRulerWidth_ = horizontal; verticalRulerWidth_ = vertical; }
    void setRulerOrigin(int code) { if (code >= 0 && code <= 3) rulerOrigin_ = code; }
    int rulerOrigin() const { return rulerOrigin_; }
    bool bothRulersAreVisible() const { return false; }
    bool eitherRulerIsVisible() const { return false; }
    bool verticalRulerIsVisible() const { return false; }
    bool horizontalRulerIsVisible() const { return false; }
    void synchToZoom(float zoom) { (void)zoom; }
    void synchPopupToZoom(float zoom) { (void)zoom; }

    // The frame size that shows a content size with both scrollers.
    static kit::Size frameSizeForContentSize(kit::Size content) {
        return {content.width + kit::Scroller::Width, content.height + kit::Scroller::Width};
    }

    void drawRect(const kit::Rect& rect) override;
    bool isOpaque() const override { return true; }

private:
    // Keeps the document view inside the scroll limits.
    void clampDocument();

    void scrollerMoved(kit::Scroller* scroller);

    kit::Ref<kit::View> clip_;
    kit::Ref<kit::Scroller> hScroller_;
    kit::Ref<kit::Scroller> vScroller_;
    kit::Ref<kit::View> document_;
    float horizontalRulerWidth_ = 0;
    float verticalRulerWidth_ = 0;
    int rulerOrigin_ = 0;
};

}  // namespace pellum
