/*
 * Scrolls a document by moving its frame inside a clip view whose own bounds stay at zero, and
 * arranges scrollers, rulers, corner button and zoom accessory around it. Changes of size, rulers
 * or accessory end in tile, which notes the scroll position, lays everything out and scrolls back
 * to it. Moves of the page pass through clampDocument, which keeps it within range and then brings
 * scrollers and rulers into line. The y axis runs upwards, so the top of the page is its highest y
 * and scrolling down raises the frame. Drags are handed on to the document view.
 */
#include "canvas/TiledScrollView.h"

#include <QImage>
#include <QPainter>
#include <QtCore/qnamespace.h>
#include <algorithm>
#include <cmath>
#include <utility>

#include "canvas/GraphicViewTamberDesign.h"
#include "canvas/RulerView.h"
#include "canvas/WidgetView.h"
#include "canvas/ZoomScrollerAccessory.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/Resources.h"
#include "platform/graphics/Bitmap.h"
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
    // Comes last because tile uses the clip and both scrollers.
    tile();
}

TiledScrollView::~TiledScrollView() {
    // The accessory was made for this view, so it is told while the view's members still exist.
    if (zoomAccessory_) zoomAccessory_->freeThings();
}

void TiledScrollView::setDocumentView(kit::View* view) {
    if (document_) document_->removeFromSuperview();
    document_ = kit::Ref<kit::View>(view);
    if (view) {
        clip_->addSubview(view);
        // A page 300 high in a clip 100 high gets the origin y -200, which puts its upper edge at
        // 100.
        kit::Rect f = view->frame();
        // The page's top at the top of the clip view.
        view->setFrameOrigin({0, clip_->frame().size.height - f.size.height});
    }
    tile();
}

void TiledScrollView::setFrame(const kit::Rect& frame) {
    // The base class goes first, since tile reads the new size from frame().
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
    // The accessory may make the bottom strip higher than a scroller.
    kit::View* a = zoomAccessory_ ? zoomAccessory_->accessoryView() : nullptr;
    const float bottom = a ? std::max(sw, a->frame().size.height) : sw;
    // At least 1 each way, so that a tiny window never gives the clip an empty or negative size.
    const float cw = std::max(1.0f, s.width - sw), ch = std::max(1.0f, s.height - bottom);
    // Read before any frame changes; scrollToPoint below brings the same page corner back to the
    // clip's top left.
    kit::Point top = document_ ? scrollPosition() : kit::Point{};
    // The vertical scroller along the right edge, the horizontal one along the bottom; the
    // accessory takes the horizontal scroller's right end.
    float hw = cw;
    if (a) {
        // An accessory 120 wide in a view 400 wide leaves 280 for the horizontal scroller.
        const float aw = std::min(a->frame().size.width, s.width);
        hw = std::max(0.0f, s.width - aw);
        a->setFrame(kit::Rect(hw, 0, aw, bottom));
    }
    hScroller_->setFrame(kit::Rect(0, 0, hw, bottom));
    vScroller_->setFrame(kit::Rect(cw, bottom, sw, ch));
    // The rulers take strips along the top and the left of the content area.
    kit::Rect c(0, bottom, cw, ch);
    kit::Size page = document_ ? document_->frame().size : kit::Size{};
    if (horizontalRulerIsVisible_ && hClip_) {
        // The horizontal ruler's strip comes off first, so the vertical ruler below already gets
        // the reduced height.
        const float h = std::min(horizontalRulerWidth_, c.size.height);
        c.size.height -= h;
        // Beside the corner when both show: the ruler's lead-in lies under it, cut off.
        const float lead = verticalRulerIsVisible_ ? std::min(verticalRulerWidth_, c.size.width) : 0;
        hClip_->setFrame(kit::Rect(c.minX() + lead, c.maxY(), c.size.width - lead, h));
        hClip_->setBounds(kit::Rect(0, 0, c.size.width - lead, h));
        // Longer than the page by the lead-in that lies before the zero mark.
        hRuler_->setFrameSize({page.width + verticalRulerWidth_, h});
    }
    if (verticalRulerIsVisible_ && vClip_) {
        const float w = std::min(verticalRulerWidth_, c.size.width);
        vClip_->setFrame(kit::Rect(c.minX(), c.minY(), w, c.size.height));
        vClip_->setBounds(kit::Rect(0, 0, w, c.size.height));
        vRuler_->setFrameSize({w, page.height});
        // The content moves right of the vertical ruler. Its left edge then matches that of the
        // horizontal ruler's clip, which was inset by the same amount.
        c.origin.x += w;
        c.size.width -= w;
    }
    if (bothRulersAreVisible() && corner_) {
        corner_->setFrame(kit::Rect(0, c.maxY() + 1, verticalRulerWidth_, verticalRulerWidth_ - 1));
        // In front of the rulers' clips.
        corner_->removeFromSuperview();
        addSubview(corner_.get());
    }
    clip_->setFrame(c);
    clip_->setBounds(kit::Rect(0, 0, c.size.width, c.size.height));
    if (document_) scrollToPoint(top);
    // With a document, scrollToPoint has already led here through clampDocument; without one, this
    // call sets both knobs to full length.
    reflectScrolledClipView();
    alignRulers();
}

void TiledScrollView::alignRulers() {
    if (!document_) return;
    kit::Rect f = document_->frame();
    // The horizontal ruler's zero stands over the page's left edge, its lead-in before it.
    if (horizontalRulerIsVisible_ && hRuler_) hRuler_->setFrameOrigin({f.origin.x - hRuler_->startX(), 0});
    // The vertical ruler's clip has the height and position of the page's clip, so the page's y
    // can be used unchanged.
    if (verticalRulerIsVisible_ && vRuler_) vRuler_->setFrameOrigin({0, f.origin.y});
}

kit::Size TiledScrollView::frameSizeForContentSizeWithRulers(kit::Size content) const {
    kit::Size s = frameSizeForContentSize(content);
    // Counts just the rulers now showing, so the answer changes when one is shown or hidden.
    if (verticalRulerIsVisible_) s.width += verticalRulerWidth_;
    if (horizontalRulerIsVisible_) s.height += horizontalRulerWidth_;
    return s;
}

// ---- Rulers --------------------------------------------------------------------------------------

namespace {

// The units button in the corner where the rulers meet.
class CornerButton : public kit::View {
public:
    explicit CornerButton(const kit::Rect& frame, TiledScrollView* owner) : kit::View(frame), owner_(owner) {
        std::string error;
        // A picture that fails to load leaves image_ null, and drawRect then draws its own sign.
        if (kit::Ref<kit::Bitmap> b = kit::Bitmap::bitmapWithContentsOfFile(kit::resourcePath("images/corner.tiff"), &error))
            image_ = b->image();
    }
    bool isOpaque() const override { return true; }
    void drawRect(const kit::Rect& r) override {
        (void)r;
        kit::PSContext* ctx = kit::PSContext::current();
        if (!ctx) return;
        kit::Rect b = bounds();
        ctx->setgray(2.0f / 3);
        ctx->rectfill(b.origin.x, b.origin.y, b.size.width, b.size.height);
        auto* painterContext = dynamic_cast<kit::PainterContext*>(ctx);
        if (!image_.isNull() && painterContext && painterContext->painter()) {
            // The corners are turned into device pixels and sorted, and the painter's transform is
            // dropped, so the picture stands upright even where the matrix turns the y axis over.
            const kit::Matrix m = ctx->currentmatrix();
            const kit::Point a = m.transform(b.origin), c = m.transform({b.maxX(), b.maxY()});
            QPainter* p = painterContext->painter();
            p->save();
            p->resetTransform();
            p->drawImage(QRectF(QPointF(std::min(a.x, c.x), std::min(a.y, c.y)), QPointF(std::max(a.x, c.x), std::max(a.y, c.y))),
                         image_);
            p->restore();
        } else {
            // Without the picture: a small tick ruler sign.
            ctx->setgray(0);
            ctx->rectfill(4, 4, b.size.width - 8, 1);
            ctx->rectfill(4, 4, 1, b.size.height - 8);
        }
    }
    void mouseDown(const kit::Event& e) override {
        (void)e;
        if (owner_) owner_->cornerViewAction(nullptr);
    }

private:
    TiledScrollView* owner_;
    QImage image_;
};

}  // namespace

void TiledScrollView::setRulerOrigin(int code) {
    if (code < 0 || code > 3) return;
    // Kept even when no rulers exist yet, as makeRulers calls back here to apply it.
    rulerOrigin_ = code;
    if (!rulersMade_) return;
    // Codes 1 and 3 flip the horizontal ruler, 2 and 3 the vertical one; 0 flips neither.
    if (hRuler_) hRuler_->setFlipped(code == 1 || code == 3);
    if (vRuler_) vRuler_->setFlipped(code == 2 || code == 3);
}

bool TiledScrollView::makeRulers() {
    // Both rulers are made together on first use and then kept, so hiding one and showing it again
    // reuses the same object.
    if (rulersMade_) return true;
    auto* host = dynamic_cast<CanvasHostView*>(document_.get());
    GraphicViewTamberDesign* canvas = host ? host->canvas() : nullptr;
    // A refusal leaves rulersMade_ false, so a later call can succeed once a class and a width are
    // set.
    if (!rulerClass_ || (horizontalRulerWidth_ <= 0 && verticalRulerWidth_ <= 0)) return false;
    const int units = canvas ? canvas->units() : 0;
    const float zoom = canvas ? canvas->zoom() : 1.0f;
    // Without a document any size will do here, because tile gives the rulers their real lengths.
    kit::Size page = document_ ? document_->frame().size : kit::Size{100, 100};
    if (horizontalRulerWidth_ > 0) {
        hClip_ = kit::make<kit::View>(kit::Rect(0, 0, page.width, horizontalRulerWidth_));
        hRuler_ = rulerClass_(kit::Rect(0, 0, page.width + verticalRulerWidth_, horizontalRulerWidth_), zoom, units);
        hClip_->addSubview(hRuler_.get());
    }
    if (verticalRulerWidth_ > 0) {
        vClip_ = kit::make<kit::View>(kit::Rect(0, 0, verticalRulerWidth_, page.height));
        vRuler_ = rulerClass_(kit::Rect(0, 0, verticalRulerWidth_, page.height), zoom, units);
        vClip_->addSubview(vRuler_.get());
        // The corner button is made along with the vertical ruler and takes its size from that
        // ruler's width.
        corner_ = kit::Ref<kit::View>(
            kit::make<CornerButton>(kit::Rect(0, 0, verticalRulerWidth_, verticalRulerWidth_ - 1), this).get());
    }
    // Must be set before setRulerOrigin, which returns early while it is false and would leave the
    // rulers unflipped.
    rulersMade_ = true;
    setRulerOrigin(rulerOrigin_);
    return true;
}

bool TiledScrollView::showRulerIsHorizontal(bool show, bool horizontal) {
    // A reference, so the assignments below change the member itself. The result is true only when
    // visibility really changed, and callers lay out again only then.
    bool& visible = horizontal ? horizontalRulerIsVisible_ : verticalRulerIsVisible_;
    if (!show) {
        if (!visible) return false;
        kit::View* clip = horizontal ? hClip_.get() : vClip_.get();
        if (clip) clip->removeFromSuperview();
        visible = false;
        // The corner belongs to the pair, so it goes when either ruler does; tile puts it back
        // once both are visible.
        if (corner_) corner_->removeFromSuperview();
        return true;
    }
    if (visible) return false;
    if (!makeRulers()) return false;
    kit::View* clip = horizontal ? hClip_.get() : vClip_.get();
    // A ruler whose width is not positive was never made and cannot be shown.
    if (!clip) return false;
    addSubview(clip);
    visible = true;
    alignRulers();
    return true;
}

void TiledScrollView::showHorizontalRuler(bool flag) {
    if (showRulerIsHorizontal(flag, true)) adjustSizes();
}

void TiledScrollView::showVerticalRuler(bool flag) {
    if (showRulerIsHorizontal(flag, false)) adjustSizes();
}

void TiledScrollView::showHideRulers(kit::Object* sender) {
    (void)sender;
    bool changed = false;
    kit::Window* w = window();
    // With only one ruler showing, this branch adds the other; hiding happens only when both are
    // up.
    if (!bothRulersAreVisible()) {
        if (w) w->setAcceptsMouseMovedEvents(true);
        // The compound assignment always makes the call, so a change to the first ruler does not
        // skip the second.
        changed |= showRulerIsHorizontal(true, true);
        changed |= showRulerIsHorizontal(true, false);
    } else {
        if (w) w->setAcceptsMouseMovedEvents(false);
        changed |= showRulerIsHorizontal(false, true);
        changed |= showRulerIsHorizontal(false, false);
    }
    if (changed) adjustSizes();
}

void TiledScrollView::adjustSizesAndResize(bool resize) {
    kit::Window* w = window();
    if (w && w->delegate()) {
        // The delegate is asked what it would make of the present size, so a limit that depends on
        // the rulers can take effect. No answer leaves the window as it is.
        if (auto size = w->delegate()->windowWillResizeToSize(w, w->contentSize())) w->setContentSize(*size);
    }
    if (resize) tile();
    setNeedsDisplay(true);
}

void TiledScrollView::synchRulers(float zoom) {
    // Hidden rulers are scaled too, so they have the right zoom when shown later. tile then refits
    // the visible ones to the page.
    if (hRuler_) hRuler_->synchToZoom(zoom);
    if (vRuler_) vRuler_->synchToZoom(zoom);
    if (eitherRulerIsVisible()) tile();
}

void TiledScrollView::synchToZoom(float zoom) {
    synchRulers(zoom);
    synchPopupToZoom(zoom);
}

void TiledScrollView::synchPopupToZoom(float zoom) {
    if (zoomAccessory_) zoomAccessory_->synchToZoom(zoom);
}

void TiledScrollView::setMetricUnits(float unused, int units) {
    (void)unused;
    // Hidden rulers also take the new unit, which keeps both in step.
    if (hRuler_) hRuler_->setMetric(units);
    if (vRuler_) vRuler_->setMetric(units);
}

void TiledScrollView::resizeRulersUnits(float unused, int units) {
    setMetricUnits(unused, units);
    adjustSizes();
}

void TiledScrollView::updateRulers(const kit::Rect* r) {
    if (r) {
        // The rectangle is in canvas coordinates: its y range goes to the vertical ruler and its x
        // range to the horizontal one.
        if (verticalRulerIsVisible_ && vRuler_) vRuler_->showPositionHigh(r->minY(), r->maxY());
        if (horizontalRulerIsVisible_ && hRuler_) hRuler_->showPositionHigh(r->minX(), r->maxX());
    } else {
        if (verticalRulerIsVisible_ && vRuler_) vRuler_->hidePosition();
        if (horizontalRulerIsVisible_ && hRuler_) hRuler_->hidePosition();
    }
}

void TiledScrollView::cornerViewAction(kit::Object* sender) {
    (void)sender;
    auto* host = dynamic_cast<CanvasHostView*>(document_.get());
    GraphicViewTamberDesign* canvas = host ? host->canvas() : nullptr;
    if (!canvas) return;
    // Each click moves on one unit: 0, 1, 2, 3 and back to 0.
    int units = canvas->units() + 1;
    if (units > 3) units = 0;
    setMetricUnits(canvas->zoom(), units);
    // The canvas keeps the current unit, from which the next click counts and new rulers start.
    canvas->setUnits(units);
    if (kit::Window* w = window())
        if (kit::Responder* r = w->targetInWindowOrDelegate("updateInspector:")) r->tryToPerform("updateInspector:", this);
}

void TiledScrollView::viewFrameChanged(kit::Object* sender) {
    (void)sender;
    if (!eitherRulerIsVisible() || !document_) return;
    kit::Size page = document_->frame().size;
    // Only the length follows the page; each ruler keeps the thickness it has.
    if (horizontalRulerIsVisible_ && hRuler_) hRuler_->setFrameSize({page.width + verticalRulerWidth_, hRuler_->frame().size.height});
    if (verticalRulerIsVisible_ && vRuler_) vRuler_->setFrameSize({vRuler_->frame().size.width, page.height});
}

// ---- The zoom accessory --------------------------------------------------------------------------

void TiledScrollView::addZoomAccessory() { addZoomAccessoryOfClass(&ZoomScrollerAccessory::newForView); }

void TiledScrollView::addZoomAccessoryOfClass(AccessoryFactory factory) {
    if (!factory) return;
    // The old accessory's view leaves before the new one replaces it, or it would stay among the
    // subviews.
    if (zoomAccessory_ && zoomAccessory_->accessoryView()) zoomAccessory_->accessoryView()->removeFromSuperview();
    zoomAccessory_ = factory(this);
    if (zoomAccessory_ && zoomAccessory_->accessoryView()) addSubview(zoomAccessory_->accessoryView());
    // The accessory decides the horizontal scroller's length and the height of the bottom strip.
    tile();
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
    // For the same sizes vertically, y runs from -600 at the top, giving 0, to 0 at the bottom,
    // giving 1.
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
            // A page step leaves a tenth of the old view in sight for orientation.
            const float page = (horizontal ? c.size.width : c.size.height) * 0.9f;
            if (horizontal) scrollBy(sign * page, 0);
            else scrollBy(0, sign * page);
            return;
        }
        case kit::Scroller::Part::Knob: {
            const float v = scroller->floatValue();
            // The inverse of reflectScrolledClipView: a value of 0.25 with 600 to spare puts the
            // origin back at -150.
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
    // Moving the view right shifts the page left, and moving it down shifts the page up.
    document_->setFrameOrigin({f.origin.x - right, f.origin.y + down});
    clampDocument();
    reflectScrolledClipView();
    // The distance actually moved after clamping, which near an edge is less than asked. The
    // pixels must move by this amount and no other.
    const kit::Point now = document_->frame().origin;
    if (!moveShownPage({now.x - f.origin.x, now.y - f.origin.y})) setNeedsDisplay(true);
}

bool TiledScrollView::moveShownPage(kit::Point by) {
    kit::Window* w = window();
    // Pixels waiting to be drawn where they stand would be moved stale.
    if (!w || needsDisplay() || clip_->needsDisplay()) return false;
    const kit::Rect c = clip_->bounds();
    // After a move as large as the clip no old pixel stays in view, so there is nothing to reuse.
    if (!(std::fabs(by.x) < c.size.width && std::fabs(by.y) < c.size.height)) return false;
    // Converting two points and subtracting turns the distance into window coordinates, with the
    // views' offsets cancelled out.
    const kit::Point o = clip_->convertPointToView({0, 0}, nullptr), p = clip_->convertPointToView(by, nullptr);
    if (!w->moveShownPixels(clip_->convertRectToView(c, nullptr), {p.x - o.x, p.y - o.y})) return false;
    // Only the strips that came into view are drawn.
    if (by.y > 0) clip_->setNeedsDisplayInRect({c.origin.x, c.origin.y, c.size.width, by.y});
    if (by.y < 0) clip_->setNeedsDisplayInRect({c.origin.x, c.maxY() + by.y, c.size.width, -by.y});
    if (by.x > 0) clip_->setNeedsDisplayInRect({c.origin.x, c.origin.y, by.x, c.size.height});
    if (by.x < 0) clip_->setNeedsDisplayInRect({c.maxX() + by.x, c.origin.y, -by.x, c.size.height});
    // Scrollers and rulers lie outside the moved pixels but show the new position, so they are
    // redrawn whole.
    for (const auto& v : subviews())
        if (v.get() != clip_.get()) v->setNeedsDisplay(true);
    return true;
}

void TiledScrollView::scrollWheel(const kit::Event& e) {
    float dx = e.deltaX, dy = e.deltaY;
    // Shift turns the wheel sideways.
    if (e.shift() && dx == 0) std::swap(dx, dy);
    // The signs turn round: a positive deltaY moves the view towards the page's top.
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
    // Converted through the views and not computed from the frame, so a document with scaled
    // bounds gives its own coordinates.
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
    // A page shorter than the clip sits at its top: 300 in 400 gives y 100. A taller one may range
    // from its top in view to its bottom in view, for 1000 in 400 from -600 to 0.
    if (f.size.height <= c.size.height) y = c.size.height - f.size.height;
    else y = std::clamp(y, c.size.height - f.size.height, 0.0f);
    document_->setFrameOrigin({x, y});
    reflectScrolledClipView();
    // Every clamped move ends here, which keeps the rulers' zero marks on the page's edges.
    alignRulers();
}

void TiledScrollView::scrollToPoint(kit::Point p) {
    if (!document_) return;
    // p (document coordinates) goes to the clip's top-left corner.
    kit::Point inClip = document_->convertPointToView(p, clip_.get());
    kit::Rect f = document_->frame();
    kit::Rect c = clip_->bounds();
    // If p now lies at x 30, y 350 in a clip 400 high, the page moves 30 left and 50 up. Targets
    // beyond the page's ends are cut back by clampDocument.
    document_->setFrameOrigin({f.origin.x - (inClip.x - c.minX()), f.origin.y + (c.maxY() - inClip.y)});
    clampDocument();
    setNeedsDisplay(true);
}

void TiledScrollView::scrollRectToVisible(const kit::Rect& r) {
    if (!document_) return;
    kit::Rect vis = document_->visibleRect();
    // An empty rectangle, or one already in full view, causes no scrolling.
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
    // The grey that shows wherever the page does not fill the view.
    ctx->setgray(0.667f);
    ctx->rectfill(rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
}

// ---- Drags -------------------------------------------------------------------------------------

kit::DraggingDestination* TiledScrollView::documentDestination() const {
    // Null without a document, or when the document takes no drags; the methods below then offer
    // no types and refuse the drop.
    return dynamic_cast<kit::DraggingDestination*>(document_.get());
}

std::vector<std::string> TiledScrollView::registeredDraggedTypes() const {
    kit::DraggingDestination* d = documentDestination();
    return d ? d->registeredDraggedTypes() : std::vector<std::string>();
}

int TiledScrollView::draggingEntered(kit::DraggingInfo& info) {
    kit::DraggingDestination* d = documentDestination();
    return d ? d->draggingEntered(info) : kit::DragOperationNone;
}

int TiledScrollView::draggingUpdated(kit::DraggingInfo& info) {
    kit::DraggingDestination* d = documentDestination();
    return d ? d->draggingUpdated(info) : kit::DragOperationNone;
}

void TiledScrollView::draggingExited(kit::DraggingInfo& info) {
    if (kit::DraggingDestination* d = documentDestination()) d->draggingExited(info);
}

bool TiledScrollView::performDragOperation(kit::DraggingInfo& info) {
    kit::DraggingDestination* d = documentDestination();
    return d && d->performDragOperation(info);
}

void TiledScrollView::concludeDragOperation(kit::DraggingInfo& info) {
    if (kit::DraggingDestination* d = documentDestination()) d->concludeDragOperation(info);
}

}  // namespace pellum
