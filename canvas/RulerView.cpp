/*
 * Draws the ruler's ticks and numbers, and shows positions as lines inverted straight on the
 * window's pixels. An inverted line is removed by inverting it again at the same place, so the
 * last three positions are remembered, and any redraw of the ruler must forget them because it
 * paints over the lines. Positions arrive in page units and are multiplied by the zoom, while a
 * horizontal ruler also adds its lead-in. Mouse presses run their own event loop, which ends by
 * handing the page a guide position.
 */
#include "canvas/RulerView.h"

#include <QPainter>
#include <cmath>
#include <optional>
#include <string>

#include "canvas/GraphicViewTamberDesign.h"
#include "canvas/TiledScrollView.h"
#include "platform/appkit/Event.h"
#include "platform/appkit/Window.h"
#include "platform/graphics/PainterContext.h"

namespace pellum {

KIT_DEFINE_CLASS(RulerView, kit::View, 0)

namespace {

// Tick lengths over one numbered stretch, the numbered tick first. Each table needs exactly as
// many entries as the numTicks_ set with it, since drawing indexes it by tick number modulo
// numTicks_.
const float inches[] = {12, 3, 6, 3, 9, 3, 6, 3};
const float centimeters[] = {12, 3, 3, 3, 3, 9, 3, 3, 3, 3};
const float points[] = {12, 3, 3, 9, 3, 3};
const float picas[] = {12, 3, 6, 3, 6, 3, 6, 3, 6, 3};

constexpr float lightGray = 2.0f / 3, darkGray = 1.0f / 3;

}  // namespace

RulerView::RulerView(const kit::Rect& frame, float zoom, int units) : kit::View(frame) {
    zoom_ = zoom > 0 ? zoom : 1.0f;
    reallySetMetric(units);
    setFont(kit::Font::fontWithName("Helvetica", 8));
    // A horizontal ruler's zero lies one ruler thickness in from its left end, leaving room for
    // the corner.
    startX_ = width();
}

void RulerView::reallySetMetric(int units) {
    metric_ = units;
    // interval_ is the tick distance at zoom 1, and numbers rise by howManyInText_ every numTicks_
    // ticks. Unit 0 has a number every 9 * 8 = 72, and unit 2 every 4 * 6 = 24, counting 0, 2, 4.
    switch (units) {
        case 1: array_ = centimeters; interval_ = 72.0f / 25.4f; numTicks_ = 10; howManyInText_ = 1; break;
        case 2: array_ = points; interval_ = 4; numTicks_ = 6; howManyInText_ = 2; break;
        case 3: array_ = picas; interval_ = 5; numTicks_ = 10; howManyInText_ = 5; break;
        default: array_ = inches; interval_ = 9; numTicks_ = 8; howManyInText_ = 1; break;
    }
}

void RulerView::setMetric(int units) {
    reallySetMetric(units);
    redraw();
}

void RulerView::setFont(const kit::Ref<kit::Font>& font) {
    font_ = font;
    descender_ = font ? std::fabs(font->descender()) : 0;
}

void RulerView::synchToZoom(float zoom) {
    // Written as a negation so that NaN is turned away along with zero and negative zooms.
    if (!(zoom > 0)) return;
    kit::Size s = bounds().size;
    const float k = zoom / zoom_;
    // Only the part after the lead-in scales: a width of 119 going from zoom 1 to 2 becomes 19 +
    // 100 * 2 = 219.
    if (isHorizontal()) s.width = startX_ + (s.width - startX_) * k;
    else s.height *= k;
    setFrameSize(s);
    zoom_ = zoom;
    redraw();
}

void RulerView::redrawRect(const kit::Rect& r) {
    displayRect(r);
    if (window()) window()->flushWindow();
}

void RulerView::redraw() { redrawRect(visibleRect()); }

GraphicViewTamberDesign* RulerView::canvas() const {
    for (kit::View* v = superview(); v; v = v->superview())
        if (auto* s = dynamic_cast<TiledScrollView*>(v)) {
            auto* host = dynamic_cast<CanvasHostView*>(s->documentView());
            return host ? host->canvas() : nullptr;
        }
    return nullptr;
}

// ---- Drawing -------------------------------------------------------------------------------------

void RulerView::drawRect(const kit::Rect& rect) {
    (void)rect;
    auto* ctx = dynamic_cast<kit::PainterContext*>(kit::PSContext::current());
    if (!ctx) return;
    // Kept apart from the graphics state and set back by hand, because both drawing routines
    // switch it off for sharp ticks.
    const bool aa = ctx->antialiasing();
    ctx->gsave();
    if (font_) ctx->setfont(font_);
    if (isHorizontal()) drawHorizontal(ctx);
    else drawVertical(ctx);
    ctx->grestore();
    ctx->setAntialiasing(aa);
}

void RulerView::drawHorizontal(kit::PainterContext* ctx) {
    const kit::Rect b = bounds();
    ctx->setgray(lightGray);
    ctx->rectfill(b.origin.x, b.origin.y, b.size.width, b.size.height);
    // The fill erased the markers.
    lastlp_ = lasthp_ = lastmp_ = -1;
    ctx->setgray(darkGray);
    ctx->rectfill(b.origin.x, b.origin.y, b.size.width, 1);
    ctx->rectfill(startX_ - 1, b.origin.y, 1, b.size.height);
    ctx->setgray(0);
    ctx->rectfill(startX_, 16, b.size.width - startX_, 1);
    ctx->setlinewidth(0);
    ctx->setAntialiasing(false);
    const float step = interval_ * zoom_;
    // With a step of zero the loop below would stay at its first tick and never reach its break.
    if (!(step > 0)) return;
    const float top = b.size.height - 2;
    for (long i = 0;; ++i) {
        const float p = float(i) * step;
        // The half puts the thin line on the middle of a unit instead of on the border between
        // two.
        const float x = std::floor(startX_ + p) + 0.5f;
        if (startX_ + p > b.maxX()) break;
        const int index = int(i % numTicks_);
        ctx->newpath();
        ctx->moveto(x, top);
        ctx->lineto(x, top - array_[index]);
        ctx->stroke();
        if (index == 0) {
            // The zoom cancels out, so numbers stay in page units: in unit 2 tick 12 gives 12 / 6
            // * 2 = 4. Rounding removes the float error of the division.
            const long n = std::lrint(p / (step * float(numTicks_))) * howManyInText_;
            ctx->moveto(startX_ + p + 3, descender_ + 3);
            ctx->show(std::to_string(n));
        }
    }
}

void RulerView::drawVertical(kit::PainterContext* ctx) {
    const kit::Rect b = bounds();
    ctx->setgray(lightGray);
    ctx->rectfill(b.origin.x, b.origin.y, b.size.width, b.size.height);
    lastlp_ = lasthp_ = lastmp_ = -1;
    ctx->setgray(darkGray);
    ctx->rectfill(b.size.width - 1, b.origin.y, 1, b.size.height);
    ctx->setgray(0);
    ctx->rectfill(b.size.width - 17, b.origin.y, 1, b.size.height);
    ctx->setlinewidth(0);
    ctx->setAntialiasing(false);
    const float step = interval_ * zoom_;
    if (!(step > 0)) return;
    for (long i = 0;; ++i) {
        const float p = float(i) * step;
        if (p > b.size.height) break;
        // A flipped ruler starts at its top end; the number below is computed from the distance
        // back to that end.
        const float y = flipped_ ? b.size.height - p : p;
        const float yl = std::floor(y) + 0.5f;
        const int index = int(i % numTicks_);
        ctx->newpath();
        ctx->moveto(2, yl);
        ctx->lineto(2 + array_[index], yl);
        ctx->stroke();
        if (index == 0) {
            const float d = flipped_ ? b.size.height - y : y;
            const long n = std::lrint(d / (step * float(numTicks_))) * howManyInText_;
            ctx->moveto(9, flipped_ ? y - 10 : y + 2);
            ctx->show(std::to_string(n));
        }
    }
}

// ---- Position markers ------------------------------------------------------------------------------

void RulerView::toggleRect(kit::PainterContext* ctx, const kit::Rect& r) {
    QPainter* painter = ctx ? ctx->painter() : nullptr;
    if (!painter) return;
    const kit::Matrix m = ctx->currentmatrix();
    // The corners are taken to device pixels and sorted, as the matrix may turn the y axis over.
    // Whole pixel edges, at least one pixel apart, make a second call hit the same pixels.
    kit::Point a = m.transform(r.origin), c = m.transform({r.maxX(), r.maxY()});
    const double x0 = std::floor(std::min(a.x, c.x)), y0 = std::floor(std::min(a.y, c.y));
    const double x1 = std::max(x0 + 1, double(std::lround(std::max(a.x, c.x))));
    const double y1 = std::max(y0 + 1, double(std::lround(std::max(a.y, c.y))));
    painter->save();
    painter->resetTransform();
    // Exclusive-or with white flips every colour bit, so the line shows on any background and a
    // repeat restores it.
    painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter->fillRect(QRectF(x0, y0, x1 - x0, y1 - y0), QColor(255, 255, 255));
    painter->restore();
}

void RulerView::toggleMarker(kit::PainterContext* ctx, float position, bool absolute) {
    const kit::Rect b = bounds();
    if (isHorizontal()) {
        float x = position;
        if (!absolute) {
            // A negative position is not shifted by the lead-in: with a startX_ of 19, -5 stays -5
            // while 5 becomes 24.
            if (x < 0) x -= startX_;
            x += startX_;
        }
        toggleRect(ctx, kit::Rect(x, b.origin.y, 1, b.size.height));
    } else {
        const float y = absolute ? position : position - 1;
        toggleRect(ctx, kit::Rect(b.origin.x, y, b.size.width, 1));
    }
}

void RulerView::doShowPosition(float lo, float hi, bool absolute) {
    kit::PainterContext* ctx = lockFocus();
    // Gives the coordinate at which toggleMarker draws p. The two must agree, or the later removal
    // would invert other pixels and leave the old line standing.
    auto place = [&](float p) {
        if (absolute) return p;
        if (isHorizontal()) return (p < 0 ? p - startX_ : p) + startX_;
        return p - 1;
    };
    if (absolute) {
        // Markers the ruler's own drawing erased are not there to toggle.
        if (lo >= 0) toggleMarker(ctx, lo, true);
        if (hi >= 0) toggleMarker(ctx, hi, true);
        if (lastmp_ >= 0) toggleMarker(ctx, lastmp_, true);
        lastlp_ = lasthp_ = lastmp_ = -1;
    } else {
        // When lo equals hi all three lines fall on one place; three inversions leave it inverted,
        // and three more remove it.
        const float mid = (lo + hi) / 2;
        toggleMarker(ctx, lo, false);
        toggleMarker(ctx, hi, false);
        toggleMarker(ctx, mid, false);
        lastlp_ = place(lo);
        lasthp_ = place(hi);
        lastmp_ = place(mid);
    }
    unlockFocus();
    if (kit::Window* w = window()) {
        w->addFlushRect(convertRectToView(visibleRect(), nullptr));
        w->flushWindow();
    }
}

void RulerView::showPositionHigh(float lo, float hi) {
    // The old markers go before the new ones are drawn, since drawing overwrites the remembered
    // positions.
    if (notHidden_) doShowPosition(lastlp_, lasthp_, true);
    // Rounds to whole units after zooming: 10.3 at zoom 2 is 20.6 and becomes 21.
    lo = std::floor(lo * zoom_ + 0.5f);
    hi = std::floor(hi * zoom_ + 0.5f);
    doShowPosition(lo, hi, false);
    notHidden_ = true;
}

void RulerView::hidePosition() {
    if (!notHidden_) return;
    doShowPosition(lastlp_, lasthp_, true);
    notHidden_ = false;
}

void RulerView::updatePosition(float x, float y) {
    for (kit::View* v = superview(); v; v = v->superview())
        if (auto* s = dynamic_cast<TiledScrollView*>(v)) {
            // The empty rectangle makes low, high and middle coincide, so each visible ruler shows
            // a single line.
            kit::Rect r(x, y, 0, 0);
            s->updateRulers(&r);
            return;
        }
}

// ---- Dragging a guide out ----------------------------------------------------------------------------

void RulerView::mouseDown(const kit::Event& event) {
    GraphicViewTamberDesign* page = canvas();
    kit::Window* w = window();
    if (!page || !w || !page->hostView()) return;
    const bool vertical = !isHorizontal();
    const kit::Rect b = page->bounds();
    kit::View* host = page->hostView();
    auto lineRect = [&](kit::Point p) {
        // Two units to either side of the hairline, enough to cover it when it is erased and
        // flushed.
        return vertical ? kit::Rect(p.x - 2, 0, 4, b.size.height) : kit::Rect(0, p.y - 2, b.size.width, 4);
    };
    // The overlay: a red line drawn over the page, erased from the page cache.
    std::optional<kit::Rect> drawn;
    auto clear = [&] {
        if (drawn) page->displayRect(*drawn);
        drawn.reset();
    };
    std::optional<kit::Point> last;
    std::optional<kit::Event> e = event;
    const kit::EventMask mask = kit::LeftMouseUpMask | kit::LeftMouseDraggedMask;
    while (e && e->type != kit::EventType::LeftMouseUp) {
        kit::Point p = page->convertFromWindow(e->location);
        // A drag event that did not move the pointer redraws nothing, which avoids flicker.
        if (!last || !(p == *last)) {
            clear();
            updatePosition(p.x, p.y);
            if (kit::PainterContext* ctx = host->lockFocus()) {
                ctx->gsave();
                ctx->setrgbcolor(1, 0, 0);
                ctx->setlinewidth(0);
                ctx->newpath();
                if (vertical) {
                    ctx->moveto(p.x, 0);
                    ctx->lineto(p.x, b.size.height);
                } else {
                    ctx->moveto(0, p.y);
                    ctx->lineto(b.size.width, p.y);
                }
                ctx->stroke();
                ctx->grestore();
            }
            host->unlockFocus();
            drawn = lineRect(p);
            w->addFlushRect(host->convertRectToView(*drawn, nullptr));
            w->flushWindow();
            last = p;
        }
        e = w->nextEvent(mask);
    }
    clear();
    w->flushWindow();
    // If the loop ran out of events without a mouse-up, the place of the original press counts.
    const kit::Point up = page->convertFromWindow(e ? e->location : event.location);
    updatePosition(up.x, up.y);
    // Only the axis across the guide is tested. Letting go on or beyond the page's edge adds no
    // guide, which is how a drag is abandoned.
    const bool inside = vertical ? (up.x > 0 && up.x < b.size.width) : (up.y > 0 && up.y < b.size.height);
    if (inside) page->guideInsertedAtIsVertical(vertical ? up.x : up.y, vertical);
}

}  // namespace pellum
