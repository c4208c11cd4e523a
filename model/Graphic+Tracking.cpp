// Graphic: creation and resizing with the mouse. One modal loop reads the drag straight
// from the window, snaps each point, moves the dragged corner and repaints only what
// changed.
#include <algorithm>
#include <cmath>

#include "model/AppServices.h"
#include "model/CanvasServices.h"
#include "model/Graphic.h"
#include "model/InspectorServices.h"
#include "platform/appkit/View.h"
#include "platform/appkit/Window.h"

namespace pellum {

namespace {

// Turns a mouse drag into a new or resized frame. createIn sets a starting frame and hands over to
// resizeByIn, which readies the canvas, runs trackKnobDrag and repaints when the button is up. The
// loop passes snapped points to moveCornerToConstrain and on to reallyMoveCornerToConstrain, which
// change bounds_. A knob pulled across the opposite edge becomes another knob, so the returned
// code must be carried into the next step. The selected and active flags are switched along the
// way, and resizeByIn does nothing unless both are set at the start.
constexpr kit::EventMask kTrackMask = kit::LeftMouseUpMask | kit::LeftMouseDraggedMask | kit::PeriodicMask;

kit::Window* windowOf(GraphicCanvas* view) {
    kit::View* v = view ? view->canvasView() : nullptr;
    return v ? v->window() : nullptr;
}

// A null source view stands for window coordinates. Without a canvas view the point is passed back
// unconverted.
kit::Point pointInCanvas(GraphicCanvas* view, kit::Point windowPoint) {
    kit::View* v = view ? view->canvasView() : nullptr;
    return v ? v->convertPointFromView(windowPoint, nullptr) : windowPoint;
}

// Holds focus on the canvas's view for the length of a loop.
class CanvasFocus {
public:
    explicit CanvasFocus(GraphicCanvas* view) : view_(view ? view->canvasView() : nullptr) {
        if (view_) view_->lockFocus();
    }
    ~CanvasFocus() {
        if (view_) view_->unlockFocus();
    }
    // A copy would unlock the focus a second time for a single lock.
    CanvasFocus(const CanvasFocus&) = delete;
    CanvasFocus& operator=(const CanvasFocus&) = delete;

private:
    kit::View* view_;
};

void flush(kit::Window* window) {
    if (window) window->flushWindow();
}

}  // namespace

bool Graphic::createIn(const kit::Event& event, GraphicCanvas* view) {
    kit::Point origin = pointInCanvas(view, event.location);
    if (view) origin = view->gridOrGuide(origin);
    const float spacing = view ? view->gridSpacing() : 1;
    // This size carries the proportions into resizeByIn, which reads the ratio from it before
    // shrinking the frame: ratio 1.5 with spacing 8 gives 12 by 8.
    bounds_ = {origin.x, origin.y, naturalAspectRatio() * spacing, spacing};
    recalcOuterBounds();
    resizeByIn(event, KnobCreate, view);
    // isValid also reports a finished graphic to the inspector, so it is asked once, after the
    // drag, and its answer kept.
    const bool valid = isValid();
    if (valid) {
        select();
        activate();
    } else {
        deselect();
        deactivate();
        if (view) view->cacheAndUpdateLinks(extendedBounds(), false);
    }
    return valid;
}

void Graphic::resizeByIn(const kit::Event& event, int code, GraphicCanvas* view) {
    kit::Window* window = windowOf(view);
    if (!isVisible() || !isSelected() || !isActive() || code == 0) return;

    float w = bounds_.size.width, h = bounds_.size.height;
    // Outside creation, a frame with a zero side has no ratio to keep, so Alternate is ignored
    // there.
    bool constrain = event.alternate() && ((w != 0 && h != 0) || code == KnobCreate);
    // For graphics that keep their ratio by default, Alternate works the other way round and frees
    // it.
    if (constrainByDefault()) constrain = !constrain;
    const float ratio = (constrain && h != 0) ? w / h : 0;

    // Creation is a drag of the upper right knob from a 1 by 1 frame. It must come after the ratio
    // is read, which would otherwise be 1.
    if (code == KnobCreate) {
        bounds_.size = {1, 1};
        recalcOuterBounds();
        code = KnobUpperRight;
    }

    deselect();
    const kit::Rect e0 = extendedBounds();
    CanvasFocus focus(view);
    // The area is cached with the graphic inactive, then the graphic is drawn by itself on top.
    // The loop keeps to that split: the view repaints the old area and the graphic is drawn over
    // it.
    deactivate();
    if (view) view->cacheAndUpdateLinks(e0, false);
    activate();
    draw(kit::Rect());
    flush(window);

    kit::Rect e = e0;
    trackKnobDrag(event, code, constrain, constrain, ratio, view, e);
    afterResize();

    if (rotated()) {
        // The extended bounds are added before and after the outer bounds are recomputed, so the
        // repaint covers both places.
        e = kit::unionRect(e, extendedBounds());
        recalcOuterBounds();
        e = kit::unionRect(e, extendedBounds());
    }
    freeCache();
    e = kit::insetRect(e, -2, -2);
    if (view) {
        view->cacheAndUpdateLinks(e, false);
        // e now holds the last area, so the starting one is added for links that touch either.
        view->updateTrackedLinks(kit::unionRect(e, e0));
        view->updateRulers(nullptr);
    }
    flush(window);
}

int Graphic::trackKnobDrag(const kit::Event& event, int code, bool constrain, bool keepRatio, float ratio,
                           GraphicCanvas* view, kit::Rect& e) {
    kit::Window* window = windowOf(view);
    InspectorServices* inspector = AppServices::shared().inspector();
    InspectorPane* nudger = inspector ? inspector->nudger() : nullptr;
    ScopedDrawStatus status(1);
    const bool scrolling = view && view->canScroll();
    if (scrolling && window) window->startPeriodicEvents(0.1, 0.1);

    kit::Point last{-1, -1};
    kit::Event current = event;
    while (window && current.type != kit::EventType::LeftMouseUp) {
        // Periodic events reuse this window position. After a scroll the same position converts to
        // a new canvas point, which is how the corner keeps moving under a resting mouse.
        const kit::Point remembered = current.location;
        std::optional<kit::Event> next = window->nextEvent(kTrackMask);
        if (!next) break;  // the source has nothing more to give
        current = *next;
        // A periodic event stands for the mouse where it last was, so that a mouse
        // resting outside the visible area keeps the canvas scrolling.
        if (current.type == kit::EventType::Periodic) current.location = remembered;

        kit::Point p = pointInCanvas(view, current.location);
        p = extraPointConvertInResize(p);
        if (view) p = view->gridOrGuide(p);
        // A corner dragged past the largest extent stops at it.
        p = {std::clamp(p.x, -kLargestExtent, kLargestExtent), std::clamp(p.y, -kLargestExtent, kLargestExtent)};
        // Snapping often maps several mouse moves to one point; skipping repeats saves a full
        // repaint.
        if (p.x == last.x && p.y == last.y) continue;

        // The code may change here, and the ratio step below must work on the new knob.
        code = moveCornerToConstrain(code, p, constrain);
        if (keepRatio) constrainCornerToAspectRatio(code, ratio);
        afterConstrainInResize();
        const kit::Rect eOld = e;
        e = extendedBounds();
        // Holds back the window while the old area is repainted and the graphic drawn, so that no
        // half-finished step shows. It must be paired with enableFlushWindow below.
        window->disableFlushWindow();
        if (view) view->drawRect(eOld);
        if (scrolling) {
            view->updateRulers(nullptr);
            view->scrollPointToVisible(p);
        }
        draw(kit::Rect());
        if (view) view->updateRulers(&bounds_);
        if (nudger) nudger->loadBounds(bounds_);
        // Focus stays on the canvas for the whole loop: each step names what it changed.
        if (kit::View* v = view ? view->canvasView() : nullptr) {
            // A scroll can shift everything in view, so the whole visible part is flushed;
            // otherwise the old and new areas with a margin of 2 are enough.
            kit::Rect changed = scrolling ? v->visibleRect() : kit::insetRect(kit::unionRect(eOld, e), -2, -2);
            window->addFlushRect(v->convertRectToView(changed, nullptr));
        }
        window->enableFlushWindow();
        window->flushWindow();
        last = p;
    }
    if (scrolling && window) window->stopPeriodicEvents();
    // Undoes the deselect in resizeByIn, and runs even when there was no window to track in.
    select();
    return code;
}

int Graphic::moveCornerToConstrain(int code, kit::Point p, bool constrain) {
    if (rotated()) p = convertPointFromView(p);
    code = reallyMoveCornerToConstrain(code, p, constrain);
    recalcOuterBounds();
    return code;
}

// Bits 4 and 8 tell the horizontal side (12 right, 4 middle, 0 left) and bits 1 and 2 the vertical
// one (3 top, 1 middle, 0 bottom). A middle leaves its axis alone, so KnobTopMiddle, 7, changes
// height only.
int Graphic::reallyMoveCornerToConstrain(int code, kit::Point p, bool constrain) {
    (void)constrain;
    float x = bounds_.origin.x, y = bounds_.origin.y, w = bounds_.size.width, h = bounds_.size.height;
    const float r = static_cast<float>(rotation_ / 180.0 * M_PI);
    const float s = std::sin(r), c = std::cos(r);

    if ((code & 12) == 12) {  // right edge
        const float d = p.x - (x + w);
        w += d;
        if (r != 0) {
            // The frame turns about its centre, which growth shifts. This correction keeps the
            // opposite edge in place on the page: at 90 degrees with d 10, y gains 5 and x loses
            // 5.
            y += s * d / 2;
            x += (c * d - d) / 2;
        }
        // The edge crossed the opposite one, so the knob changes sides and the width is made
        // positive. With x 10, width 30 and the point at 4, width becomes -6, then x is 4, width 6
        // and code 15 turns into 3.
        if (w <= 0) {
            code &= ~12;
            x += w;
            w = -w;
        }
    } else if ((code & 4) == 0) {  // left edge (16 included)
        const float d = x - p.x;
        w += d;
        x = p.x;
        if (r != 0) {
            y -= s * d / 2;
            x -= (c * d - d) / 2;
        }
        if (w <= 0) {
            code |= 12;
            x += w;
            w = -w;
        }
    }

    bool flipped = false;
    if ((code & 3) == 3) {  // top edge
        const float d = p.y - (y + h);
        h += d;
        if (r != 0) {
            x -= s * d / 2;
            y += (c * d - d) / 2;
        }
        if (h <= 0) {
            code &= ~3;
            flipped = true;
        }
    } else if ((code & 1) == 0) {  // bottom edge (16 included)
        const float d = y - p.y;
        h += d;
        y = p.y;
        if (r != 0) {
            x += s * d / 2;
            y -= (c * d - d) / 2;
        }
        if (h <= 0) {
            code |= 3;
            flipped = true;
        }
    }
    if (flipped) {
        y += h;
        h = -h;
    }
    // The lower left would be 0 by its bits, but 0 means KnobInside, so it has the code 16. A flip
    // can leave 28, which becomes 12, or 0, which becomes 16.
    if (code != KnobLowerLeft) {
        code &= 15;
        if (code == 0) code = KnobLowerLeft;
    }
    bounds_ = {x, y, w, h};
    return code;
}

bool Graphic::isValid() {
    float z = AppServices::shared().zoom();
    if (!(z > 0)) z = 1;
    // Both sides must measure at least 4 units on screen, which is 2 page units at zoom 2. For
    // smaller frames the application services decide.
    if (bounds_.size.width >= 4 / z && bounds_.size.height >= 4 / z) {
        if (InspectorServices* inspector = AppServices::shared().inspector()) inspector->graphicComplete(this);
        return true;
    }
    return AppServices::shared().graphicNotValid();
}

void Graphic::showRulerPointIn(kit::Point p, GraphicCanvas* view) const {
    if (!view) return;
    // An empty rectangle at the point makes the rulers mark a position instead of a span.
    const kit::Rect r{p.x, p.y, 0, 0};
    view->updateRulers(&r);
}

}  // namespace pellum
