#include "canvas/TiledScrollView.h"

#include <algorithm>

#include "platform/graphics/PainterContext.h"

namespace pellum {

KIT_DEFINE_CLASS(TiledScrollView, kit::View, 0)

TiledScrollView::TiledScrollView() : TiledScrollView(kit::Rect(0, 0, 400, 300)) {}

TiledScrollView::TiledScrollView(const kit::Rect& frame) : kit::View(frame) {
    clip_ = kit::make<kit::View>(kit::Rect(0, 0, frame.size.width, frame.size.height));
    addSubview(clip_.get());
}

void TiledScrollView::setDocumentView(kit::View* view) {
    if (document_) document_->removeFromSuperview();
    document_ = kit::Ref<kit::View>(view);
    if (view) {
        clip_->addSubview(view);
        kit::Rect f = view->frame();
        // The page's top at the top of the clip view.
        view->setFrameOrigin({0, clip_->frame().size.height - f.size.height});
    }
    tile();
}

void TiledScrollView::setFrame(const kit::Rect& frame) {
    kit::View::setFrame(frame);
    tile();
}

void TiledScrollView::setFrameSize(kit::Size size) {
    kit::View::setFrameSize(size);
    tile();
}

void TiledScrollView::tile() {
    kit::Size s = frame().size;
    kit::Point top = document_ ? scrollPosition() : kit::Point{};
    clip_->setFrame(kit::Rect(0, 0, s.width, s.height));
    clip_->setBounds(kit::Rect(0, 0, s.width, s.height));
    if (document_) scrollToPoint(top);
}

kit::Point TiledScrollView::scrollPosition() const {
    if (!document_) return {};
    kit::Rect f = document_->frame();
    kit::Rect c = clip_->bounds();
    // The clip's top-left corner in document coordinates.
    kit::Point topLeftInClip{c.minX(), c.maxY()};
    kit::Point inDoc = document_->convertPointFromView(topLeftInClip, clip_.get());
    (void)f;
    return inDoc;
}

void TiledScrollView::clampDocument() {
    if (!document_) return;
    kit::Rect f = document_->frame();
    kit::Rect c = clip_->bounds();
    float x = f.origin.x, y = f.origin.y;
    // Horizontally: no gap at the left, none at the right unless the page is narrower.
    if (f.size.width <= c.size.width) x = 0;
    else x = std::clamp(x, c.size.width - f.size.width, 0.0f);
    if (f.size.height <= c.size.height) y = c.size.height - f.size.height;
    else y = std::clamp(y, c.size.height - f.size.height, 0.0f);
    document_->setFrameOrigin({x, y});
}

void TiledScrollView::scrollToPoint(kit::Point p) {
    if (!document_) return;
    // p (document coordinates) goes to the clip's top-left corner.
    kit::Point inClip = document_->convertPointToView(p, clip_.get());
    kit::Rect f = document_->frame();
    kit::Rect c = clip_->bounds();
    document_->setFrameOrigin({f.origin.x - (inClip.x - c.minX()), f.origin.y + (c.maxY() - inClip.y)});
    clampDocument();
    setNeedsDisplay(true);
}

void TiledScrollView::scrollRectToVisible(const kit::Rect& r) {
    if (!document_) return;
    kit::Rect vis = document_->visibleRect();
    if (kit::containsRect(vis, r) || r.isEmpty()) return;
    kit::Point top = scrollPosition();
    float x = top.x, y = top.y;  // y is the top edge shown
    float w = vis.size.width, h = vis.size.height;
    if (r.minX() < vis.minX()) x = r.minX();
    else if (r.maxX() > vis.maxX()) x = std::min(r.minX(), r.maxX() - w);
    if (r.maxY() > vis.maxY()) y = r.maxY();
    else if (r.minY() < vis.minY()) y = std::max(r.maxY(), r.minY() + h);
    scrollToPoint({x, y});
}

void TiledScrollView::drawRect(const kit::Rect& rect) {
    kit::PainterContext* ctx = dynamic_cast<kit::PainterContext*>(kit::PSContext::current());
    if (!ctx) return;
    ctx->setgray(0.667f);
    ctx->rectfill(rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
}

}  // namespace pellum
