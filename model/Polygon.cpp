/*
 * Builds a polygon in a modal mouse loop that alternates between two states: following a drag that
 * stretches a line from the last vertex, and waiting for the next press. Each release adds a
 * grid-snapped vertex unless it lands near the start, which ends the shape. After the loop the
 * outline is closed if wanted, the temporary line is painted over, and a shape with too few points
 * is thrown away with a false answer.
 */
#include "model/Polygon.h"

#include <cmath>
#include <optional>

#include "model/CanvasServices.h"
#include "platform/appkit/View.h"
#include "platform/appkit/Window.h"
#include "platform/graphics/Wraps.h"

namespace pellum {

KIT_DEFINE_ARCHIVABLE_CLASS(Polygon, Scribble, 0)

bool Polygon::createIn(const kit::Event& event, GraphicCanvas* view) {
    // view may be null, as may its canvas view or window. Without a window the loop below does not
    // run, and without a view points are not snapped.
    kit::View* cv = view ? view->canvasView() : nullptr;
    kit::Window* window = cv ? cv->window() : nullptr;
    auto toCanvas = [cv](kit::Point p) { return cv ? cv->convertPointFromView(p, nullptr) : p; };
    auto snapped = [&](kit::Point windowPoint) {
        kit::Point p = toCanvas(windowPoint);
        return view ? view->grid(p) : p;
    };

    gFlags_ |= GFlags::initialized;
    // While it is drawn the polygon shows no head at its moving end.
    const int savedArrow = lineArrow();
    // Values 2 and 3 are lowered to 0 and 1 for the duration of the loop; the saved value is put
    // back before either return.
    if (savedArrow == 2 || savedArrow == 3) setLineArrow(savedArrow == 3 ? 1 : 0);

    const float spacing = view ? view->gridSpacing() : 1;
    const kit::Rect visible = view ? view->visibleRect() : kit::Rect();
    bool closed = !event.alternate();

    const kit::Point start = snapped(event.location);
    startAt(start);

    if (cv) cv->lockFocus();
    std::optional<kit::Event> postBack;
    kit::Point segmentStart = start;
    kit::Rect rubber;
    bool ended = false;
    bool tracking = true;  // the drag that follows the first press
    while (window && !ended) {
        if (tracking) {
            kit::Point p = segmentStart;
            while (true) {
                std::optional<kit::Event> e = window->nextEvent(kit::LeftMouseUpMask | kit::LeftMouseDraggedMask);
                if (!e) {
                    ended = true;
                    break;
                }
                p = snapped(e->location);
                // Repainting the previous rubber area wipes the old line before the new one is
                // drawn. The rectangle is grown by 2 on each side to leave a margin around the
                // line.
                if (view) view->drawRect(rubber);
                rubber = kit::insetRect(NSRectFromBBox(segmentStart.x, segmentStart.y, p.x, p.y), -2, -2);
                if (view) view->scrollPointToVisible(p);
                draw(kit::Rect());
                kit::PSgsave();
                kit::PSsetgray(0);
                kit::PSsetlinewidth(linewidth_);
                kit::PSnewpath();
                kit::PSmoveto(segmentStart.x, segmentStart.y);
                kit::PSlineto(p.x, p.y);
                kit::PSstroke();
                kit::PSgrestore();
                window->flushWindow();
                if (e->type == kit::EventType::LeftMouseUp) break;
            }
            // A release within one grid step of the start on both axes finishes the polygon and
            // closes it, even when Alternate asked for an open one. With a spacing of 8, a release
            // 8 across and 5 up still counts.
            if (std::fabs(p.x - start.x) <= spacing && std::fabs(p.y - start.y) <= spacing) {
                ended = true;
                closed = true;
            }
            if (!ended) {
                // The next segment starts at this vertex, so a later press continues from here
                // wherever it lands.
                appendPoint(p);
                segmentStart = p;
            }
            tracking = false;
            continue;
        }
        // Wait for the next press.
        std::optional<kit::Event> e = window->nextEvent(kit::LeftMouseDownMask | kit::KitDefinedMask |
                                                        kit::SystemDefinedMask | kit::AppDefinedMask);
        if (!e) break;
        switch (e->type) {
        case kit::EventType::LeftMouseDown:
            if (e->clickCount >= 2) {
                // The first click of the pair has already added its vertex. Taking this release
                // out of the queue keeps it from reaching other code as a stray event.
                window->nextEvent(kit::LeftMouseUpMask);  // the release of the double click
                ended = true;
            } else if (e->window == window && kit::mouseInRect(toCanvas(e->location), visible, false)) {
                tracking = true;
            } else {
                // A press elsewhere ends the polygon but belongs to someone else, so it is posted
                // back once the focus is released.
                postBack = *e;
                ended = true;
            }
            break;
        case kit::EventType::KitDefined:
        case kit::EventType::SystemDefined:
            postBack = *e;
            ended = true;
            break;
        default:
            break;  // an application-defined event: keep waiting
        }
    }
    // Closing repeats the start as the last point, so a start and one vertex make three points,
    // which passes the test for more than two below. An open shape needs two.
    if (closed && length_ > 1) appendPoint(start);
    if (view) view->drawRect(rubber);
    if (cv) cv->unlockFocus();
    if (postBack && window) window->postEvent(*postBack, true);
    setLineArrow(savedArrow);

    if (length_ > (closed ? 2 : 1)) {
        shrinkArrays();
        return true;
    }
    freeArrays();
    // The arrays are already freed, but the area drawn during tracking still has to be refreshed.
    if (view) view->cacheAndUpdateLinks(extendedBounds(), false);
    return false;
}

}  // namespace pellum
