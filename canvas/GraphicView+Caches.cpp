// GraphicView: the page and selection caches, bounding boxes, the grid and page settings.
#include <algorithm>
#include <cmath>

#include "canvas/changes/Change.h"
#include "canvas/GraphicView.h"
#include "canvas/changes/GridChange.h"
#include "canvas/changes/ZoomChange.h"
#include "model/DefaultsAccess.h"
#include "platform/graphics/PainterContext.h"

namespace pellum {

namespace {

QImage preparedImage(int w, int h) {
    // No image beyond what a cache may hold: the callers bound zoom and page size first.
    w = std::max(w, 1);
    // A page that rounds to zero still gets an image of one pixel.
    h = std::max(h, 1);
    // The area is worked out in double, as the product of two int sides could overflow. Beyond the
    // limits the result is a null image, which cacheGraphic tests for before it draws.
    if (w > GraphicView::kMaxCacheSide || h > GraphicView::kMaxCacheSide ||
        double(w) * h > GraphicView::kMaxCachePixels)
        return QImage();
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

bool isKindNamed(const Graphic* g, const char* name) {
    const kit::Class* c = kit::Class::named(name);
    return g && c && g->isKindOfClass(*c);
}

}  // namespace

// ---- Images -----------------------------------------------------------------------------------

float GraphicView::boundedZoom(float zoom) {
    // NaN needs its own test because std::clamp would hand it back unchanged. Infinity is clamped
    // like other large values.
    if (std::isnan(zoom)) return 1;
    return std::clamp(zoom, kMinZoom, kMaxZoom);
}

bool GraphicView::cacheFits(kit::Size page, float zoom) {
    // Sides are rounded up here because createCacheImage and setFrameSize round up too; an
    // estimate rounded down could pass a page whose image is then refused.
    const double w = std::ceil(double(page.width) * zoom), h = std::ceil(double(page.height) * zoom);
    return w <= kMaxCacheSide && h <= kMaxCacheSide && w * h <= kMaxCachePixels;
}

float GraphicView::zoomThatFits(kit::Size page, float zoom) {
    zoom = boundedZoom(zoom);
    // Sides below 1 count as 1, so the divisions below can't be by zero.
    const double w = std::max(double(page.width), 1.0), h = std::max(double(page.height), 1.0);
    if (!std::isfinite(w) || !std::isfinite(h)) return kMinZoom;
    if (cacheFits(page, zoom)) return zoom;
    // The smallest of three zooms: what the width, the height and the area allow. The -1 and the
    // 0.999 leave room for rounding up. For a limit of, say, 100000000 pixels and a page 20000 on
    // each side, the area term is 0.5 * 0.999 = 0.4995, which makes 9990 pixels a side.
    double z = std::min({double(kMaxCacheSide - 1) / w, double(kMaxCacheSide - 1) / h,
                         std::sqrt(kMaxCachePixels / (w * h)) * 0.999});
    // The zoom doesn't go below kMinZoom. A page too large even then gets a null image from
    // preparedImage.
    return std::max(kMinZoom, float(z));
}

QImage GraphicView::createCacheWithSize(kit::Size size) const {
    return preparedImage(static_cast<int>(std::floor(zoom_ * size.width)),
                         static_cast<int>(std::floor(zoom_ * size.height)));
}

QImage GraphicView::createCacheImage(QImage* image) const {
    kit::Size s = bounds().size;
    // Without caching the image has the page's own size, whatever the zoom.
    if (!dontCache()) {
        s.width = std::ceil(zoom_ * s.width);
        s.height = std::ceil(zoom_ * s.height);
    }
    int w = static_cast<int>(s.width), h = static_cast<int>(s.height);
    // An image of the right size is handed back with its old pixels in it, so the caller has to
    // paint over them. A null pointer or a null image means a new, transparent one.
    if (!image || image->isNull()) return preparedImage(w, h);
    if (image->width() != w || image->height() != h) return preparedImage(w, h);
    return *image;
}

QImage& GraphicView::selectionCache() {
    // One image serves all views and takes the size the asking view needs. Its contents hold until
    // another view, or another zoom, asks for it.
    static QImage shared;
    shared = createCacheImage(&shared);
    return shared;
}

void GraphicView::cacheSelection() {
    isCacheingSelection_ = true;
    cacheListIntoWithTransparentBackground(slist_, selectionCache(), true);
    isCacheingSelection_ = false;
}

void GraphicView::cacheListIntoWithTransparentBackgroundTight(const GraphicList& list, QImage& image,
                                                              bool transparent, bool tight) {
    const kit::Rect b = tight ? getOutputBBoxOfArray(list) : getBBoxOfArray(list);
    if (image.width() * zoom_ < b.size.width || image.height() * zoom_ < b.size.height) {
        int w = static_cast<int>(std::max(std::ceil(image.width() * zoom_), b.size.width));
        int h = static_cast<int>(std::max(std::ceil(image.height() * zoom_), b.size.height));
        image = preparedImage(w, h);
    }
    // A picture background overrides the request for transparency: the box is then filled with
    // that colour.
    const kit::Ref<kit::Color> background = pictureBackground(transparent);
    if (background) transparent = false;
    if (transparent) image.fill(Qt::transparent);
    kit::PainterContext ctx(&image, 1.0, false, zoom_);
    {
        // The inner block makes the focus end before ctx.end() closes the context it points to.
        kit::ScopedContext focus(&ctx);
        ctx.setgray(1);
        if (background) ctx.setColor(background.get());
        ctx.setalpha(transparent ? 0 : 1);
        // Moves the box's corner to the image's origin, so that the fill and the graphics can use
        // page coordinates.
        ctx.translate(-b.origin.x, -b.origin.y);
        if (!transparent) ctx.rectfill(b.origin.x, b.origin.y, b.size.width + 1, b.size.height + 1);
        ctx.setalpha(1);
        // The front of the list is the front of the page, so drawing runs from the last to the
        // first and the front graphic lands on top.
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            Graphic* g = it->get();
            bool selected = g->isSelected();
            // Selection is taken off for the drawing and put back after it, so the picture doesn't
            // depend on what is selected.
            if (selected) g->deselect();
            g->draw(kit::Rect());
            if (selected) g->select();
        }
        ctx.translate(b.origin.x, b.origin.y);
    }
    ctx.end();
}

void GraphicView::cacheGraphic(Graphic* graphic) {
    if (!graphic) return;
    // The graphic is painted over what the cache holds, with nothing else redrawn, so graphics in
    // front of it would be covered. Without a cache the call just displays its area.
    if (!cacheImage_.isNull()) {
        kit::PainterContext ctx(&cacheImage_, 1.0, true, zoom_);  // the page cache is screen output
        {
            kit::ScopedContext focus(&ctx);
            graphic->draw(kit::Rect());
        }
        ctx.end();
    }
    displayRect(graphic->extendedBounds());
}

void GraphicView::recacheSelection(bool updateLinks) {
    if (slist_.empty()) return;
    kit::Rect b = getBBoxOfArray(slist_);
    // The flag is up for drawRect alone and must be down again before displayRect runs on the same
    // box.
    cacheing_ = true;
    drawRect(b);
    cacheing_ = false;
    displayRect(b);
    if (updateLinks && !suspendLinkUpdate_) updateTrackedLinks(b);
}

void GraphicView::setFrameSize(kit::Size size) {
    // A page stays within the side limit; its cache within the pixel limit.
    auto side = [](float v) { return std::isfinite(v) ? std::clamp(v, 1.0f, kMaxPageSide) : 1.0f; };
    size = kit::Size{side(size.width), side(size.height)};
    // Compared after clamping, so asking again for a page beyond the limit does nothing.
    if (size == bounds().size) return;
    frame_.size = size;
    // During a zoom just the frame changes here; the zoom, the cache and the grid lines are left
    // to the code that is zooming.
    if (isZooming_) return;
    zoom_ = zoomThatFits(size, zoom_);
    cacheImage_ = preparedImage(static_cast<int>(std::ceil(zoom_ * size.width)),
                                static_cast<int>(std::ceil(zoom_ * size.height)));
    resetGUP();
    cacheAndUpdateLinks({bounds().origin.x, bounds().origin.y, zoom_ * size.width, zoom_ * size.height}, false);
}

// ---- Bounding boxes ---------------------------------------------------------------------------

kit::Rect GraphicView::getBBoxOfArrayExtended(const GraphicList& list, bool extended) const {
    // Whole coordinates are the rule for the box; the Extra_Precise default keeps the fractions.
    kit::Rect box;
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        box = kit::unionRect(box, extended ? (*it)->extendedBounds() : (*it)->bounds());
    return TBGetDefaultBoolValue("Extra_Precise") ? box : kit::integralRect(box);
}

bool GraphicView::needsExtendedBounds(const Graphic* g) {
    // Tested ahead of the arrows, so these kinds use their extended bounds with or without one.
    if (isKindNamed(g, "MLine") || isKindNamed(g, "Arc") || isKindNamed(g, "PaintBrush")) return true;
    if (isKindNamed(g, "TextGraphic") && g->isFramed()) return true;
    if (g->lineArrow() > 0) {
        // For these kinds an arrow setting makes no difference. A Group with lineArrow() of 1
        // gives false, while a kind not named here gives true.
        for (const char* plain : {"Group", "TextGraphic", "MRectangle", "VXGraphic", "Image", "BoxGraphic"})
            if (isKindNamed(g, plain)) return false;
        return true;
    }
    return false;
}

kit::Rect GraphicView::getBestBBoxOfArray(const GraphicList& list) const {
    kit::Rect box;
    // Extended and plain bounds are mixed, graphic by graphic. The group command hands this box to
    // the group maker.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        box = kit::unionRect(box, needsExtendedBounds(it->get()) ? (*it)->extendedBounds() : (*it)->bounds());
    return TBGetDefaultBoolValue("Extra_Precise") ? box : kit::integralRect(box);
}

kit::Rect GraphicView::getOutputBBoxOfArray(const GraphicList& list) const {
    kit::Rect box;
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        box = kit::unionRect(box, (*it)->outputBounds(needsExtendedBounds(it->get())));
    return TBGetDefaultBoolValue("Extra_Precise") ? box : kit::integralRect(box);
}

kit::Rect GraphicView::classGetBBoxOfArray(const GraphicList& list) {
    // Needs no view, so graphicFromList can use it on graphics that are on no page yet. It extends
    // every graphic and rounds nothing.
    kit::Rect box;
    for (auto it = list.rbegin(); it != list.rend(); ++it) box = kit::unionRect(box, (*it)->extendedBounds());
    return box;
}

// ---- Grid ---------------------------------------------------------------------------------------

float GraphicView::gridSpacing() const {
    // The spacing in effect, not the stored one: a stored 8 counts as 1 while the grid is off or
    // the command key is down.
    if (gridDisabled_ || gridSpacing_ < 1 || commandKeyDown()) return 1.0f;
    return gridSpacing_;
}

void GraphicView::setGridSpacing(float spacing) {
    // Also turns away NaN, for which spacing > 0 is false.
    if (spacing == gridSpacing_ || !(spacing > 0)) return;
    // The bracket opens before the field is set and ends after the redraw, so the change spans the
    // whole edit. The other grid setters keep this order.
    kit::Ref<Change> change = kit::make<GridChange>(this);
    ChangeBracket bracket(change.get());
    gridSpacing_ = spacing;
    // A hidden grid keeps its old lines for now; setGridVisible computes them again when it is
    // shown.
    if (showGrid_) {
        resetGUP();
        cacheAndUpdateLinks(bounds(), false);
        flushWindow();
    }
    bracket.end();
}

void GraphicView::setGridVisible(bool flag) {
    if (flag == showGrid_) return;
    kit::Ref<Change> change = kit::make<GridChange>(this);
    ChangeBracket bracket(change.get());
    showGrid_ = flag;
    if (flag) resetGUP();
    cacheAndUpdateLinks(bounds(), false);
    flushWindow();
    bracket.end();
}

void GraphicView::setGridEnabled(bool flag) {
    kit::Ref<Change> change = kit::make<GridChange>(this);
    ChangeBracket bracket(change.get());
    // Stored the other way round: enabled means that gridDisabled_ is false.
    gridDisabled_ = !flag;
    bracket.end();
}

void GraphicView::setGridColor(const kit::Color* color) {
    if (!color || (gridColor_ && gridColor_->isEqual(color))) return;
    kit::Ref<Change> change = kit::make<GridChange>(this);
    ChangeBracket bracket(change.get());
    // A copy, so the grid doesn't share the caller's object.
    gridColor_ = color->copy();
    if (showGrid_) {
        cacheAndUpdateLinks(bounds(), false);
        flushWindow();
    }
    bracket.end();
}

void GraphicView::setGridSpacingAndColor(float spacing, const kit::Color* color) {
    bool sameColor = color && gridColor_ && gridColor_->isEqual(color);
    bool spacingChanges = spacing != gridSpacing_ && spacing > 0;
    if (sameColor && !spacingChanges) return;
    // One change covers both values, where the two separate setters would record two.
    kit::Ref<Change> change = kit::make<GridChange>(this);
    ChangeBracket bracket(change.get());
    if (color) gridColor_ = color->copy();
    if (spacingChanges) {
        gridSpacing_ = spacing;
        if (showGrid_) resetGUP();
    }
    if (showGrid_) {
        cacheAndUpdateLinks(bounds(), false);
        flushWindow();
    }
    bracket.end();
}

void GraphicView::resetGUP() {
    // Lines closer than 4 pixels are not computed, and the old arrays stay. Spacing 8 at zoom 0.25
    // is 2 pixels and returns; at 0.5 it is 4 and goes on. The hideGrid: validation uses the same
    // limit.
    if (gridSpacing_ * zoom_ < 4) return;
    const float w = bounds().size.width, h = bounds().size.height;
    const int nv = static_cast<int>(std::floor(w / gridSpacing_));
    const int nh = static_cast<int>(std::floor(h / gridSpacing_));
    // A line has two ends, so it takes four coordinates and two operators. A page of 100 x 50 with
    // spacing 8 has 12 + 6 = 18 lines: 72 coordinates and 36 operators.
    gupCoords_.assign(static_cast<std::size_t>((nv + nh) * 4), 0);
    gupOps_.assign(gupCoords_.size() / 2, 0);
    std::size_t c = 0, o = 0;
    auto add = [&](float x, float y, std::uint8_t op) {
        gupCoords_[c++] = x;
        gupCoords_[c++] = y;
        gupOps_[o++] = op;
    };
    // Counting from 1 leaves out the lines on the edges at 0. The loops must add exactly nh and nv
    // lines, because add writes without checking the arrays' ends.
    for (int i = 1; i <= nh; ++i) {
        add(0, i * gridSpacing_, 1);
        add(w, i * gridSpacing_, 3);
    }
    for (int i = 1; i <= nv; ++i) {
        add(i * gridSpacing_, 0, 1);
        add(i * gridSpacing_, h, 3);
    }
    // One more than the page, since the last line can lie on its edge: width 96 with spacing 8
    // puts one at 96.
    gupBBox_ = {0, 0, w + 1, h + 1};
}

kit::Point GraphicView::grid(kit::Point p) const {
    if (commandKeyDown()) return p;
    if (!gridDisabled_ && gridSpacing_ > 0) {
        const float s = gridSpacing_;
        // Rounds to the nearest grid line, with halves going up. For spacing 8, 11 becomes 8 and
        // 12 becomes 16.
        return {std::floor(p.x / s + 0.5f) * s, std::floor(p.y / s + 0.5f) * s};
    }
    // With the grid off, points still go to whole coordinates; just the command key leaves them
    // untouched.
    return {std::floor(p.x + 0.5f), std::floor(p.y + 0.5f)};
}

// ---- Page settings ------------------------------------------------------------------------------

void GraphicView::setBgColor(const kit::Color* color) {
    if (!color) return;
    bgColor_ = color->copy();
    cacheAndUpdateLinks(bounds(), false);
    flushWindow();
}

void GraphicView::setZoom(float zoom) {
    if (!(zoom > 0)) return;
    // Fitted before the comparison, so asking for more than the page allows does nothing when the
    // zoom is already at that limit.
    zoom = zoomThatFits(bounds().size, zoom);
    if (zoom == zoom_) return;
    kit::Ref<Change> change = kit::make<ZoomChange>(this);
    ChangeBracket bracket(change.get());
    zoom_ = zoom;
    // zoom_ has to be set by now, as the cache size and the grid lines are both computed from it,
    // and both must be ready for the redraw.
    cacheImage_ = createCacheImage(&cacheImage_);
    resetGUP();
    cacheAndUpdateLinks(bounds(), false);
    flushWindow();
    bracket.end();
}

}  // namespace pellum
