#include "canvas/TiledScrollView.h"

#include <QtCore/qnamespace.h>
#include <algorithm>
#include <utility>

#include "platform/graphics/PainterContext.h"

namespace pellum {

KIT_DEFINE_CLASS(TiledScrollView, kit::View, 0)

TiledScrollView::TiledScrollView() : TiledScrollView(kit::Rect(0, 0, 400, 300)) {}

TiledScrollView::TiledScrollView(const kit::Rect& frame) : kit::View(frame) {
    clip_ = kit::make<kit::View>(kit::Rect(0, 0, frame.size.width, frame.size.height));
    addSubview(clip_.get());
    hScroller_ = kit::make<kit::Scroller>(kit::Rect(0, 0, 100, kit::Scroller::Width));
    vScroller_ = kit::make<kit::Scroller>(kit::Rect(0, 0, kit::Scroller::Width, 100));
    for (auto* s : {hScroller_.get(), vScroller_.get()}) {
        addSubview(s);
        s->setAction([this](kit::Scroller* moved) { scrollerMoved(moved); });
    }
    tile();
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
    const float sw = kit::Scroller::Width;
    const float cw = std::max(1.0f, s.width - sw), ch = std::max(1.0f, s.height - sw);
    kit::Point top = document_ ? scrollPosition() : kit::Point{};
    // The vertical scroller along the right edge, the horizontal one along the bottom.
    clip_->setFrame(kit::Rect(0, sw, cw, ch));
    clip_->setBounds(kit::Rect(0, 0, cw, ch));
    hScroller_->setFrame(kit::Rect(0, 0, cw, sw));
    vScroller_->setFrame(kit::Rect(cw, sw, sw, ch));
    if (document_) scrollToPoint(top);
    reflectScrolledClipView();
}

void TiledScrollView::reflectScrolledClipView() {
    if (!document_) {
        hScroller_->setFloatValueKnobProportion(0, 1);
        vScroller_->setFloatValueKnobProportion(0, 1);
        return;
    }
    kit::Rect f = document_->frame();
    kit::Rect c = clip_->bounds();
    // Left: 0 shows the left edge; top: 0 shows the top edge.
    const float extraW = f.size.width - c.size.width, extraH = f.size.height - c.size.height;
    const float h = extraW > 0 ? -f.origin.x / extraW : 0;
    const float v = extraH > 0 ? (f.origin.y - (c.size.height - f.size.height)) / extraH : 0;
    hScroller_->setFloatValueKnobProportion(h, f.size.width > 0 ? c.size.width / f.size.width : 1);
    vScroller_->setFloatValueKnobProportion(v, f.size.height > 0 ? c.size.height / f.size.height : 1);
}

void TiledScrollView::scrollerMoved(kit::Scroller* scroller) {
    if (!document_) return;
    kit::Rect f = document_->frame();
    kit::Rect c = clip_->bounds();
    const bool horizontal = scroller == hScroller_.get();
    switch (scroller->hitPart()) {
        case kit::Scroller::Part::DecrementPage:
        case kit::Scroller::Part::IncrementPage: {
            const float sign = scroller->hitPart() == kit::Scroller::Part::IncrementPage ? 1 : -1;
            const float page = (horizontal ? c.size.width : c.size.height) * 0.9f;
            if (horizontal) scrollBy(sign * page, 0);
            else scrollBy(0, sign * page);
            return;
        }
        case kit::Scroller::Part::Knob: {
            const float v = scroller->floatValue();
            if (horizontal) f.origin.x = -v * std::max(0.0f, f.size.width - c.size.width);
            else f.origin.y = c.size.height - f.size.height + v * std::max(0.0f, f.size.height - c.size.height);
            document_->setFrameOrigin(f.origin);
            clampDocument();
            setNeedsDisplay(true);
            return;
        }
        default:
            return;
    }
}

void TiledScrollView::scrollBy(float right, float down) {
    if (!document_) return;
    kit::Rect f = document_->frame();
    document_->setFrameOrigin({f.origin.x - right, f.origin.y + down});
    clampDocument();
    reflectScrolledClipView();
    setNeedsDisplay(true);
}

void TiledScrollView::scrollWheel(const kit::Event& e) {
    float dx = e.deltaX, dy = e.deltaY;
    // Shift turns the wheel sideways.
    if (e.shift() && dx == 0) std::swap(dx, dy);
    scrollBy(-dx, -dy);
}

void TiledScrollView::keyDown(const kit::Event& e) {
    const float page = clip_->bounds().size.height * 0.9f;
    switch (e.keyCode) {
        case Qt::Key_PageDown: scrollBy(0, page); return;
        case Qt::Key_PageUp: scrollBy(0, -page); return;
        default: kit::View::keyDown(e);
    }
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
    reflectScrolledClipView();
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
