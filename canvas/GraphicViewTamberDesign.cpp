/*
 * Shows an editable page through a host view that forwards events and menu actions to the canvas,
 * which does the work in page points. While zoom and size allow, drawing renders into an offscreen
 * page image first and then copies the dirty area to the window; above that limit the page is
 * drawn straight to the window. The flag cacheing_ tells drawRect which of the two cache steps is
 * running. A zoom change rebuilds host geometry, cache and scroll position in a fixed order,
 * inside one change record. Graphics lists run front to back, so painting walks them in reverse.
 */
#include "canvas/GraphicViewTamberDesign.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "canvas/BandedDrawing.h"
#include "canvas/changes/Change.h"
#include "canvas/TiledScrollView.h"
#include "canvas/changes/ZoomChange.h"
#include "model/AppServices.h"
#include "model/Image.h"
#include "model/DefaultsAccess.h"
#include "platform/appkit/MenuItem.h"
#include "platform/appkit/Window.h"
#include "platform/graphics/PainterContext.h"

namespace pellum {

KIT_DEFINE_ARCHIVABLE_CLASS(GraphicViewTamberDesign, GraphicView, 0)
KIT_DEFINE_CLASS(CanvasHostView, kit::View, 0)

namespace {

int unitsDefault() { return TBGetDefaultIntValue("RulerUnits"); }

}  // namespace

// ---- Host view -------------------------------------------------------------------------------

CanvasHostView::CanvasHostView(GraphicViewTamberDesign* canvas) : canvas_(canvas) {}

// The canvas clears canvas_ when it dies, so a host that is still referenced elsewhere draws
// nothing instead of reaching a dead object.
void CanvasHostView::drawRect(const kit::Rect& rect) {
    if (canvas_) canvas_->drawRect(rect);
}

void CanvasHostView::mouseDown(const kit::Event& e) {
    if (canvas_) canvas_->mouseDown(e);
}

void CanvasHostView::mouseMoved(const kit::Event& e) {
    if (canvas_) canvas_->mouseMoved(e);
}

// validateCommand gets copies of the title and tag and may alter them. If both come back
// unchanged, its own answer is returned; if either differs, the item takes the new values and the
// result is true whatever the command answered.
bool CanvasHostView::validateMenuItem(kit::MenuItem* item) {
    if (!canvas_ || !item) return false;
    std::string title = item->title();
    int tag = item->tag();
    bool enabled = canvas_->validateCommand(item->action(), title, tag);
    if (title == item->title() && tag == item->tag()) return enabled;
    // A retitled item shows its new title and ends enabled.
    item->setTitle(title);
    item->setTag(tag);
    item->setEnabled(false);
    return true;
}

void CanvasHostView::keyDown(const kit::Event& e) {
    // The canvas takes the nudge and delete keys; the rest (paging) go on to the scroll view.
    if (canvas_ && window() && window()->firstResponder() == this && GraphicViewTamberDesign::takesKey(e.keyCode))
        canvas_->keyDown(e);
    else
        kit::View::keyDown(e);
}

// ---- Life cycle --------------------------------------------------------------------------------

GraphicViewTamberDesign::GraphicViewTamberDesign() : GraphicViewTamberDesign(kit::Rect(0, 0, 612, 792)) {}

GraphicViewTamberDesign::GraphicViewTamberDesign(const kit::Rect& frame) : GraphicView(frame) { initDocumentCanvas(); }

// The back pointer is cleared before the host leaves its superview, so a callback during removal,
// or a later one on a host kept alive by another reference, finds no canvas.
GraphicViewTamberDesign::~GraphicViewTamberDesign() {
    if (host_) {
        host_->canvas_ = nullptr;
        host_->removeFromSuperview();
    }
}

// Order matters: zoom_ and host_ must be set before updateHostGeometry, which reads both, and the
// first rendering comes last, when colour, units and geometry are in place.
void GraphicViewTamberDesign::initDocumentCanvas() {
    bgColor_ = kit::Color::white();
    // The mask keeps the stored preference within 0 to 3; a value of 5 becomes 1.
    units_ = unitsDefault() & 3;
    zoom_ = 1.0f;
    host_ = kit::make<HostView>(this);
    updateHostGeometry();
    host_->registerAction("zoomIn:", [this](kit::Object* s) { zoomIn(s); });
    host_->registerAction("zoomOut:", [this](kit::Object* s) { zoomOut(s); });
    host_->registerAction("loadTemplateImage:", [this](kit::Object* s) { loadTemplateImage(s); });
    host_->registerAction("removeTemplateImage:", [this](kit::Object* s) { removeTemplateImage(s); });
    // A sender that is not a menu item has no tag to read, so the action does nothing.
    host_->registerAction("zoomFromTag:", [this](kit::Object* s) {
        if (auto* item = dynamic_cast<kit::MenuItem*>(s)) zoomFromTag(item->tag());
    });
    // From the menu: the sender is the item, so the window shows the knobs at once.
    host_->registerAction("selectAll:", [this](kit::Object* s) { selectAll(s); });
    // Whether anything was selected is noted before deselectAll changes the selection, so the
    // display step is skipped when there was nothing to clear.
    host_->registerAction("deselectAll:", [this](kit::Object* s) {
        const bool any = !slist_.empty();
        deselectAll(s);
        if (any) showSelectionCleared();
    });
    registerCommands();
    host_->registerAction("cut:", [this](kit::Object* s) { cut(s); });
    host_->registerAction("copy:", [this](kit::Object* s) { copy(s); });
    host_->registerAction("copyAll:", [this](kit::Object* s) { copyAll(s); });
    host_->registerAction("paste:", [this](kit::Object* s) { paste(s); });
    host_->registerAction("pasteAndLink:", [this](kit::Object* s) { pasteAndLink(s); });
    host_->registerAction("link:", [this](kit::Object* s) { link(s); });
    host_->registerAction("showLinks:", [this](kit::Object* s) { showLinks(s); });
    // Renders the whole page once so the canvas starts with a current cache; false leaves tracked
    // links alone.
    cacheAndUpdateLinks(bounds(), false);
}

// The frame carries the zoom while the bounds stay in page points, so drawing and mouse code need
// no scaling of their own. A 612 by 792 page at zoom 1.35 gets a frame of 826 by 1069, rounded
// from 826.2 and 1069.2. Must run after a change of zoom_ or page size; the frame's origin is
// kept.
void GraphicViewTamberDesign::updateHostGeometry() {
    if (!host_) return;
    kit::Size page = bounds().size;
    kit::Rect f = host_->frame();
    host_->setFrame(kit::Rect(f.origin.x, f.origin.y, std::rint(page.width * zoom_), std::rint(page.height * zoom_)));
    host_->setBounds(kit::Rect(0, 0, page.width, page.height));
}

kit::Window* GraphicViewTamberDesign::window() const { return host_ ? host_->window() : nullptr; }

kit::View* GraphicViewTamberDesign::canvasView() const { return host_.get(); }

// Without a window the whole page counts as visible, so canScroll answers false and redraws of the
// visible part cover the full page.
kit::Rect GraphicViewTamberDesign::visibleRect() const {
    if (!host_ || !host_->window()) return bounds();
    return host_->visibleRect();
}

// The search starts at the host's parent and climbs, so scroll views nested inside the host are
// not considered. Callers must handle null, which means the canvas is not in a scroll view.
static TiledScrollView* enclosingScrollView(const kit::View* host) {
    for (kit::View* v = host ? host->superview() : nullptr; v; v = v->superview())
        if (auto* s = dynamic_cast<TiledScrollView*>(v)) return s;
    return nullptr;
}

void GraphicViewTamberDesign::scrollRectToVisible(const kit::Rect& r) {
    if (TiledScrollView* s = enclosingScrollView(host_.get())) s->scrollRectToVisible(r);
}

void GraphicViewTamberDesign::scrollPointToVisible(kit::Point p) { scrollRectToVisible(kit::Rect(p.x, p.y, 1, 1)); }

// Asks for a rectangle of the visible size centred on p. With 400 by 300 visible and p at (500,
// 500), that is the area starting at (300, 350).
void GraphicViewTamberDesign::scrollPointToCenter(kit::Point p) {
    kit::Rect v = visibleRect();
    scrollRectToVisible(kit::Rect(p.x - v.size.width / 2, p.y - v.size.height / 2, v.size.width, v.size.height));
}

bool GraphicViewTamberDesign::canScroll() const {
    kit::Rect v = visibleRect();
    return !(v == bounds());
}

bool GraphicViewTamberDesign::canDraw() const { return host_ && host_->window(); }

// An edit in progress is recognised by a subview inside the host, so adding any other subview
// there would make the canvas report editing.
bool GraphicViewTamberDesign::isEditing() const { return host_ && !host_->subviews().empty(); }

// The focus goes to the host's first subview during an edit and to the host itself otherwise. A
// responder that already has the focus is not asked to take it again.
void GraphicViewTamberDesign::adjustFirstResponderIfNecessary() {
    kit::Window* w = window();
    if (!w) return;
    kit::Responder* wanted = isEditing() ? host_->subviews().front().get() : static_cast<kit::Responder*>(host_.get());
    if (w->firstResponder() != wanted) w->makeFirstResponder(wanted);
}

// One hook serves all canvases, which is why the canvas is passed as its argument. The local
// static is built on first use, so it can be set during start-up of other modules.
std::function<void(GraphicViewTamberDesign*)>& GraphicViewTamberDesign::editingChangedHook() {
    static std::function<void(GraphicViewTamberDesign*)> hook;
    return hook;
}

// The hook runs after the base class has handled the change, so it sees the state that results.
void GraphicViewTamberDesign::endChange(kit::Object* change) {
    GraphicView::endChange(change);  // the records of starting and ending an edit
    if (editingChangedHook()) editingChangedHook()(this);
}

void GraphicViewTamberDesign::flushWindow() {
    if (kit::Window* w = window()) w->flushWindow();
}

bool GraphicViewTamberDesign::commandKeyDown() const {
    kit::Window* w = window();
    const kit::Event* e = w ? w->currentEvent() : nullptr;
    return e && e->command();
}

// A null source view means window coordinates. Without a window the point is returned as it came.
kit::Point GraphicViewTamberDesign::convertFromWindow(kit::Point p) const {
    if (!host_ || !host_->window()) return p;
    return host_->convertPointFromView(p, nullptr);
}

// ---- Drawing -----------------------------------------------------------------------------------

bool GraphicViewTamberDesign::dontCache() const {
    // Two separate grounds: the zoom passes the preference, or the last zoom change found its
    // cache too large. The second is remembered in tooBigToCache_ because
    // setZoomAndScrollToSelectedNoCacheAbove can be given a limit other than the preference.
    return zoom_ > TBGetDefaultFloatValue("FastZoomAbove") || tooBigToCache_;
}

bool GraphicViewTamberDesign::printsBackground() { return TBGetDefaultBoolValue("PrintBackground"); }

// Paints background first, then graphics from the back of glist_ to its front, so the first entry
// ends on top. Focusing ctx matters because the background code draws into the current context,
// not into an argument. Off screen, grid and guides are left out and the background depends on the
// print preference.
void GraphicViewTamberDesign::drawPageInto(kit::PSContext* ctx, const kit::Rect& r, bool onScreen) {
    if (!ctx) return;
    kit::ScopedContext focus(ctx);
    if (onScreen) drawScreenBackground(ctx, r);
    ctx->gsave();
    if (!onScreen && printsBackground()) drawBackgroundGraphicsAndFill(r, true);
    constexpr std::ptrdiff_t kAhead = 8;  // graphics asked of memory ahead of drawing them
    // The test keeps it + kAhead short of the end. With ten graphics, the first two steps prefetch
    // the ninth and tenth, and the remaining steps prefetch nothing.
    for (auto it = glist_.rbegin(), end = glist_.rend(); it != end; ++it) {
        if (end - it > kAhead) prefetchGraphic((it + kAhead)->get());
        (*it)->draw(r);
    }
    ctx->grestore();
}

void GraphicViewTamberDesign::drawScreenBackground(kit::PSContext* ctx, const kit::Rect& r) {
    kit::ScopedContext focus(ctx);
    {
        ctx->gsave();
        ctx->rectclip(r.origin.x, r.origin.y, r.size.width, r.size.height);
        if (bgColor_) ctx->setColor(bgColor_.get());
        else ctx->setgray(1);
        ctx->rectfill(r.origin.x, r.origin.y, r.size.width, r.size.height);
        float spacing = gridSpacingRegardless();
        // Grid lines closer than 4 pixels on screen are left out: a spacing of 5 at zoom 0.5 gives
        // 2.5 and draws none. The test also keeps a zero spacing away from the divisions below.
        if (showGrid_ && spacing * zoom_ >= 4) {
            // Width 0 asks for the thinnest line the device can draw, so the grid does not thicken
            // with the zoom.
            ctx->setlinewidth(0);
            if (gridColor_) ctx->setColor(gridColor_.get());
            else ctx->setgray(0.8333f);
            kit::Rect b = bounds();
            ctx->newpath();
            // Lines counted, not stepped: a spacing small against the coordinates would not
            // advance them.
            const double x0 = std::ceil(r.minX() / spacing) * spacing, y0 = std::ceil(r.minY() / spacing) * spacing;
            // x0 is the first multiple of the spacing at or past the left edge: with an edge at 40
            // and a spacing of 18, it is 54. Starting from multiples keeps the lines of separately
            // redrawn areas in step.
            for (long i = 0, n = kit::PSContext::loopCount(x0, r.maxX(), spacing); i < n; ++i) {
                const float x = float(x0 + double(i) * spacing);
                ctx->moveto(x, std::max(r.minY(), 0.0f));
                ctx->lineto(x, std::min(r.maxY(), b.maxY()));
            }
            for (long i = 0, n = kit::PSContext::loopCount(y0, r.maxY(), spacing); i < n; ++i) {
                const float y = float(y0 + double(i) * spacing);
                ctx->moveto(std::max(r.minX(), 0.0f), y);
                ctx->lineto(std::min(r.maxX(), b.maxX()), y);
            }
            ctx->stroke();
        }
        // Comes after the fill and grid, so template image and guides lie over them, yet under the
        // graphics that drawPageInto paints next.
        drawPageBorder(r);
        ctx->grestore();
    }
}

namespace {

// Copies the area r (page points) of the cache, which holds the page in device pixels at
// the zoom, into the context.
void copyFromCache(kit::PSContext* ctx, const QImage& cache, const kit::Rect& r, float zoom, float pageHeight) {
    auto* painterCtx = dynamic_cast<kit::PainterContext*>(ctx);
    if (!painterCtx || !painterCtx->painter() || cache.isNull() || r.isEmpty()) return;
    QPainter* p = painterCtx->painter();
    // Both corners go through the current matrix and are then sorted, so dst is a proper device
    // rectangle even when the matrix flips the y axis.
    kit::Matrix m = ctx->currentmatrix();
    kit::Point a = m.transform(r.origin), b = m.transform({r.maxX(), r.maxY()});
    QRectF dst(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
    // Image rows count down from the top while page y counts up from the bottom. On a page 792
    // high at zoom 2, an area whose top edge is at y 150 starts at row (792 - 150) * 2 = 1284.
    QRectF src(r.origin.x * zoom, (pageHeight - r.maxY()) * zoom, r.size.width * zoom, r.size.height * zoom);
    if (std::fabs(dst.width() - src.width()) < 0.01 && std::fabs(dst.height() - src.height()) < 0.01) {
        // Pixel for pixel: whole pixels at a whole offset, so that any part copied alone
        // shows what the whole copied at once shows.
        const QPointF offset(std::round(src.x() - dst.x()), std::round(src.y() - dst.y()));
        // The target grows outward to whole pixels and the source moves with it by the same
        // rounded offset, which leaves nothing to interpolate.
        const QRect d = dst.toAlignedRect();
        dst = QRectF(d);
        src = QRectF(QPointF(d.topLeft()) + offset, QSizeF(d.size()));
    }
    p->save();
    // dst is already in device coordinates, so the painter's transform must be reset or it would
    // apply twice. Source mode replaces the old pixels instead of blending over them.
    p->setTransform(QTransform());
    p->setCompositionMode(QPainter::CompositionMode_Source);
    p->drawImage(dst, cache, src);
    p->restore();
}

}  // namespace

// Has three outcomes: draw the page directly when caching is off, render into the cache while
// cacheing_ is set, or otherwise copy from the cache. The last draws no graphics, so a changed
// area must have been rendered into the cache beforehand.
void GraphicViewTamberDesign::drawRect(const kit::Rect& r) {
    if (dontCache()) {
        // The view's matrix holds the zoom; the default matrix that outlines are stroked
        // in leaves it out, as the page cache's does.
        auto* window = dynamic_cast<kit::PainterContext*>(kit::PSContext::current());
        kit::Matrix saved;
        if (window && zoom_ > 0) {
            saved = window->defaultmatrix();
            window->setDefaultMatrix(kit::Matrix::scaling(1 / zoom_, 1 / zoom_).then(saved));
        }
        drawPageInto(kit::PSContext::current(), kit::intersectionRect(r, bounds()), true);
        if (window && zoom_ > 0) window->setDefaultMatrix(saved);
        return;
    }
    if (cacheing_) {
        // The image is created on demand here, so a canvas whose cache was dropped recovers at its
        // next rendering.
        if (cacheImage_.isNull()) cacheImage_ = createCacheWithSize(bounds().size);
        const kit::Rect area = kit::intersectionRect(r, bounds());
        if (drawPageInBands(area)) return;
        kit::PainterContext ctx(&cacheImage_, 1.0, true, zoom_);  // the page cache is screen output
        drawPageInto(&ctx, area, true);
        ctx.end();
        return;
    }
    kit::Rect area = kit::intersectionRect(r, visibleRect());
    if (area.isEmpty()) return;
    copyFromCache(kit::PSContext::current(), cacheImage_, area, zoom_, bounds().size.height);
}

// Paints at once between lockFocus and unlockFocus instead of waiting for a paint request. Parts
// outside the visible area are cut off first, and nothing happens without a window.
void GraphicViewTamberDesign::displayRect(const kit::Rect& r) {
    if (!canDraw()) return;
    kit::Rect area = kit::intersectionRect(r, visibleRect());
    if (area.isEmpty()) return;
    host_->lockFocus();
    drawRect(area);
    host_->unlockFocus();
}

// With caching on, drawRect runs twice: first with cacheing_ set to render r into the image, then
// through displayRect to copy it to the window. With caching off, r is drawn directly, or merely
// marked as needing display when there is no window. Links follow last, unless suspended.
void GraphicViewTamberDesign::cacheAndUpdateLinks(const kit::Rect& r, bool updateLinks) {
    if (!dontCache()) {
        // Headless canvases keep their cache current too.
        cacheing_ = true;
        drawRect(r);
        cacheing_ = false;
        if (canDraw()) displayRect(r);
    } else if (!canDraw()) {
        if (host_) host_->setNeedsDisplayInRect(r);
    } else {
        displayRect(r);
    }
    if (updateLinks && !suspendLinkUpdate_) updateTrackedLinks(r);
}

void GraphicViewTamberDesign::displayAnyway() {
    cache(bounds());
    flushWindow();
}

void GraphicViewTamberDesign::redrawVisibleRect() {
    cache(visibleRect());
    flushWindow();
}

// Turning the flag off redraws the whole page, which covers changes made anywhere while it was on;
// the flag must be cleared first so that this redraw already sees it cleared.
void GraphicViewTamberDesign::setDisplayDisabled(bool flag) {
    displayDisabled_ = flag;
    if (!flag) {
        cache(bounds());
        flushWindow();
    }
}

// Drops the caches of the selected graphics without drawing; the caller has to redraw.
void GraphicViewTamberDesign::tellGraphicsToRedisplay() {
    for (auto& g : slist_) g->freeCache();
}

void GraphicViewTamberDesign::tellAllGraphicsToRedisplay() {
    for (auto& g : glist_) g->freeCache();
}

// A visible template image takes the place of the colour fill. The fill is for printing, where
// white is skipped as the paper's own colour; screen drawing passes false because it has already
// filled the area.
void GraphicViewTamberDesign::drawBackgroundGraphicsAndFill(const kit::Rect& r, bool fill) {
    kit::PSContext* ctx = kit::PSContext::current();
    auto* image = kit::cast<Image>(templateImage_);
    if (!hasImage_ || !image || !imageVisible_) {
        if (fill && ctx && bgColor_ && !colorIsWhite(bgColor_.get())) {
            ctx->setColor(bgColor_.get());
            ctx->rectfill(r.origin.x, r.origin.y, r.size.width, r.size.height);
        }
        return;
    }
    // Tiles of the picture's natural size from the page's top-left corner.
    const float L = leftMargin(), T = topMargin();
    const float W = bounds().size.width, H = bounds().size.height;
    const float w = image->originalSize().width, h = image->originalSize().height;
    // The negated comparisons also reject a size that is not a number. Sizes below one point would
    // make the tile counts explode.
    if (!ctx || !(w >= 1) || !(h >= 1)) return;
    // Tiling starts one tile before the left margin, hence the extra w. With page width 612,
    // margin 36 and tile width 200, 776 / 200 rounds up to 4 columns, starting at -164 and
    // reaching 636.
    const int cols = int(std::ceil((w + W - L) / w)), rows = int(std::ceil((h + H - T) / h));
    ctx->gsave();
    ctx->rectclip(r.origin.x, r.origin.y, r.size.width, r.size.height);
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col) {
            // One image object is moved from tile to tile, so its position changes as a side
            // effect of drawing. Tiles outside r are moved to but not drawn.
            image->moveTo({L - w + col * w, H - T - row * h});
            if (kit::intersectsRect(image->bounds(), r)) image->draw();
        }
    ctx->grestore();
}

void GraphicViewTamberDesign::drawAdditionalGraphics(const kit::Rect& r) {
    drawBackgroundGraphicsAndFill(r, false);
    if (hasGuides() && eitherRulerIsVisible()) {
        kit::PSContext* ctx = kit::PSContext::current();
        if (ctx) ctx->gsave();
        for (auto& g : guideList_) g->drawInRect(r);
        if (ctx) ctx->grestore();
    }
}

void GraphicViewTamberDesign::drawPageBorder(const kit::Rect& r) { drawAdditionalGraphics(r); }

// ---- Page settings -------------------------------------------------------------------------------

void GraphicViewTamberDesign::setBgColor(const kit::Color* color) {
    // A null colour leaves the present one in place, and an equal colour avoids a redraw of the
    // whole page.
    if (!color) return;
    if (bgColor_ && bgColor_->isEqual(color)) return;
    bgColor_ = color->copy();
    cache(bounds());
    flushWindow();
}

// Alpha is ignored, so a transparent white counts as white; null does not.
bool GraphicViewTamberDesign::colorIsWhite(const kit::Color* color) {
    if (!color) return false;
    float r, g, b, a;
    color->getRGB(&r, &g, &b, &a);
    return r >= 1.0f && g >= 1.0f && b >= 1.0f;
}

void GraphicViewTamberDesign::clean() {}

// Starts from 0, so an empty page answers 0 and negative identifiers have no effect.
int GraphicViewTamberDesign::highestIdentifier() const {
    int n = 0;
    for (auto& g : glist_) n = std::max(n, g->identifier());
    return n;
}

// Puts the graphic at the front of both lists, selected and on top. Since later calls land above
// earlier ones, addOutlinePaths inserts its list backwards to keep the paths' order. The caller
// must redraw.
void GraphicViewTamberDesign::insertGraphicNoDraw(Graphic* graphic) {
    if (!graphic) return;
    graphic->select();
    slist_.push_front(kit::Ref<Graphic>(graphic));
    glist_.push_front(kit::Ref<Graphic>(graphic));
    if (isGroupLike(graphic)) groupInSlist_ = true;
}

// The graphic joins glist_ alone; slist_ is not touched, so it must not already be in the
// selection list.
void GraphicViewTamberDesign::insertGraphicAndDeselect(Graphic* graphic) {
    if (!graphic) return;
    glist_.push_front(kit::Ref<Graphic>(graphic));
    graphic->deselect();
}

// Unlike the front insertions, this keeps the graphic's own selection state: it enters slist_ only
// if already selected, at the back to match its place in glist_.
void GraphicViewTamberDesign::insertGraphicAtBottom(Graphic* graphic) {
    if (!graphic) return;
    if (graphic->isSelected()) slist_.push_back(kit::Ref<Graphic>(graphic));
    glist_.push_back(kit::Ref<Graphic>(graphic));
    cache(graphic->extendedBounds());
    if (isGroupLike(graphic)) groupInSlist_ = true;
    flushWindow();
}

bool GraphicViewTamberDesign::eitherRulerIsVisible() const {
    TiledScrollView* s = enclosingScrollView(host_.get());
    return s && s->eitherRulerIsVisible();
}

void GraphicViewTamberDesign::updateRulers(const kit::Rect* r) {
    if (TiledScrollView* s = enclosingScrollView(host_.get())) s->updateRulers(r);
}

void GraphicViewTamberDesign::tryToSynch() {
    if (TiledScrollView* s = enclosingScrollView(host_.get())) s->synchToZoom(zoom_);
}

// The base class goes first, because the guides and the host geometry take the new page size from
// bounds().
void GraphicViewTamberDesign::setFrameSize(kit::Size size) {
    GraphicView::setFrameSize(size);
    kit::Size page = bounds().size;
    for (auto& g : guideList_) g->updateSize(&page);
    updateHostGeometry();
}

// ---- Guides ----------------------------------------------------------------------------------------

void GraphicViewTamberDesign::insertGuide(Guide* guide) {
    if (!guide) return;
    kit::Size page = bounds().size;
    guide->updateSize(&page);
    guideList_.push_back(kit::Ref<Guide>(guide));
    setHasGuides(true);
}

// The has-guides flag is derived from the list after the removal, so it goes off with the last
// guide. A guide not in the list changes nothing there.
void GraphicViewTamberDesign::removeGuide(Guide* guide) {
    guideList_.erase(std::remove_if(guideList_.begin(), guideList_.end(),
                                    [guide](const kit::Ref<Guide>& g) { return g.get() == guide; }),
                     guideList_.end());
    setHasGuides(!guideList_.empty());
}

// Searches from the newest guide, so where two overlap the one added last is hit.
Guide* GraphicViewTamberDesign::guideHit(kit::Point p) const {
    for (auto it = guideList_.rbegin(); it != guideList_.rend(); ++it)
        if ((*it)->hitGuideInView(p)) return it->get();
    return nullptr;
}

// ---- Zoom ------------------------------------------------------------------------------------------

void GraphicViewTamberDesign::setZoom(float z) {
    setZoomAndScrollToSelectedNoCacheAbove(z, true, TBGetDefaultFloatValue("FastZoomAbove"));
}

// Changes the zoom as one recorded change. The steps depend on each other: the old centre is read
// before the geometry changes, zoom_ and tooBigToCache_ are set before the cache is rebuilt, and
// scrolling precedes the redraw because a page too big to cache has just its visible part drawn.
void GraphicViewTamberDesign::setZoomAndScrollToSelectedNoCacheAbove(float z, bool scroll, float limit) {
    float o = zoom_;
    // Written as a negation so that a value that is not a number is turned away along with zero
    // and negatives.
    if (!(z > 0)) return;
    z = boundedZoom(z);
    // A canvas that must cache keeps to the zoom its cache fits; others draw straight.
    if (alwaysCache()) z = zoomThatFits(bounds().size, z);
    // Tested after the bounds are applied, so asking for more zoom at the upper bound leaves no
    // change record and causes no redraw.
    if (z == o) return;
    bool tooBig = (z > limit || !cacheFits(bounds().size, z)) && !alwaysCache();
    kit::Ref<Change> change = kit::make<ZoomChange>(this);
    ChangeBracket bracket(change.get());
    tooBigToCache_ = tooBig;
    // The centre is kept in page points, which stay valid across the zoom.
    kit::Rect v = visibleRect();
    kit::Point c{v.origin.x + v.size.width / 2, v.origin.y + v.size.height / 2};
    isZooming_ = true;
    zoom_ = z;
    updateHostGeometry();
    isZooming_ = false;
    changeCacheFrom(o);
    // Each graphic gets both the new and the old zoom, after zoom_ and the cache already reflect
    // the new one.
    for (auto it = glist_.rbegin(); it != glist_.rend(); ++it) (*it)->zoomGraphicToFrom(&z, &o);
    if (templateImage_) templateImage_->zoomGraphicToFrom(&z, &o);
    tryToSynch();
    modifyWindowSizeForOldZoom(o);
    if (scroll) {
        if (!slist_.empty()) {
            scrollRectToVisible(getBBoxOfArray(slist_));
        } else {
            // The visible area is read again because it shrinks or grows with the zoom. If 600 by
            // 400 around (300, 200) becomes 300 by 200 at double zoom, the area starting at (150,
            // 100) keeps the same centre.
            kit::Rect nv = visibleRect();
            scrollRectToVisible(kit::Rect(std::floor(c.x - nv.size.width / 2), std::floor(c.y - nv.size.height / 2),
                                          nv.size.width, nv.size.height));
        }
    }
    resetGUP();
    if (tooBigToCache_) cache(visibleRect());
    else cache(bounds());
    if (TiledScrollView* s = enclosingScrollView(host_.get())) s->tile();
    flushWindow();
    bracket.end();
}

void GraphicViewTamberDesign::changeCacheFrom(float oldZoom) {
    (void)oldZoom;
    for (auto& g : glist_) g->freeCache();
    // The old image is released before the new one is requested, so the canvas does not hold both
    // at once. The page is not drawn here; the caller has to do that.
    cacheImage_ = QImage();
    if (!dontCache()) cacheImage_ = createCacheWithSize(bounds().size);
}

float GraphicViewTamberDesign::zoomInStep(float z) {
    double d = z;
    if (d >= 2) return z * 1.5f;
    if (d >= 1.5) return 2.0f;
    if (d >= double(1.35f)) return 1.5f;
    if (d >= 1.25) return 1.35f;
    if (d >= 1) return 1.25f;
    if (d >= 0.75) return 1.0f;
    if (d >= 0.5) return 0.75f;
    if (d >= 0.25) return 0.5f;
    return z * 1.5f;
}

// Not an exact inverse of zoomInStep: zooming in from 2 gives 3, but zooming out from 3 gives 1.5.
// Division by 1.5 applies from 4 upward and below 0.5.
float GraphicViewTamberDesign::zoomOutStep(float z) {
    double d = z;
    if (d >= 4) return z / 1.5f;
    if (d >= 2) return 1.5f;
    if (d >= 1.5) return 1.35f;
    if (d >= double(1.35f)) return 1.25f;
    if (d >= 1.25) return 1.0f;
    if (d >= 1) return 0.75f;
    if (d >= 0.75) return 0.5f;
    if (d >= 0.5) return 0.25f;
    return z / 1.5f;
}

void GraphicViewTamberDesign::zoomIn(kit::Object* sender) {
    (void)sender;
    setZoom(zoomInStep(zoom_));
}

void GraphicViewTamberDesign::zoomOut(kit::Object* sender) {
    (void)sender;
    setZoom(zoomOutStep(zoom_));
}

GraphicViewTamberDesign* GraphicViewTamberDesign::zoomToRect(const kit::Rect* r) {
    // A drag of 63 points or less in either direction is refused, and null tells the caller that
    // no zoom took place.
    if (!r || !(r->size.width > 63) || !(r->size.height > 63)) return nullptr;
    kit::Rect v = visibleRect();
    float sw = v.size.width / r->size.width, sh = v.size.height / r->size.height;
    // The smaller ratio lets the whole rectangle fit. With 600 by 400 visible and a 200 by 200
    // rectangle, the ratios are 3 and 2, so the zoom doubles. Scrolling to the selection is turned
    // off because the rectangle itself is scrolled to next.
    float s = sw < sh ? sw : sh;
    setZoomAndScrollToSelectedNoCacheAbove(s * zoom_, false, TBGetDefaultFloatValue("FastZoomAbove"));
    scrollRectToVisible(*r);
    return this;
}

GraphicViewTamberDesign* GraphicViewTamberDesign::zoomInWith(const kit::Event& event) {
    kit::Window* w = window();
    if (w) w->setAcceptsMouseMovedEvents(true);
    GraphicViewTamberDesign* answer = nullptr;
    // The lambda passes the outcome back to the drag tracking and keeps it in answer, which stays
    // null if no rectangle was large enough. mouseDown takes that null as a plain click.
    dragSelectSelector(event, [&](const kit::Rect* r) {
        answer = zoomToRect(r);
        return answer != nullptr;
    });
    if (w) w->setAcceptsMouseMovedEvents(false);
    return answer;
}

// ---- The document canvas's click ---------------------------------------------------------------------

void GraphicViewTamberDesign::mouseDown(const kit::Event& event) {
    if (event.control() && event.shift()) {
        // Converted before zooming, while the event's window location still matches the page; the
        // resulting page point can then be centred after the zoom.
        kit::Point p = convertFromWindow(event.location);
        if (event.alternate()) {
            zoomOut(nullptr);
        } else if (!zoomInWith(event)) {
            zoomIn(nullptr);
            scrollPointToCenter(p);
        }
        updateInspector();
        return;
    }
    // A visible guide under the mouse takes the click ahead of the graphics. Guides are drawn only
    // while a ruler shows, so hidden ones are not hit either.
    if (hasGuides() && eitherRulerIsVisible()) {
        if (Guide* guide = guideHit(convertFromWindow(event.location))) {
            moveGuide(event, guide);
            return;
        }
    }
    trackMouseDown(event);
    updateInspector();
}

void GraphicViewTamberDesign::mouseMoved(const kit::Event& event) {
    // The rulers' marks follow the mouse over the main window's page.
    kit::Window* w = window();
    // Returns early unless the window is the main one and a ruler is showing, which spares a
    // window flush for each mouse move.
    if (!w || !w->isMainWindow() || !eitherRulerIsVisible()) return;
    kit::Point p = convertFromWindow(event.location);
    kit::Rect r(p.x, p.y, 0, 0);
    updateRulers(&r);
    flushWindow();
}

// Answers null until a hook has been installed, so callers must allow for having no current
// graphic class.
const kit::Class* GraphicViewTamberDesign::currentGraphic() const { return currentGraphicHook() ? currentGraphicHook()() : nullptr; }

std::function<const kit::Class*()>& GraphicViewTamberDesign::currentGraphicHook() {
    static std::function<const kit::Class*()> hook;
    return hook;
}

}  // namespace pellum
