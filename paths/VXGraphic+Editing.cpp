// VXGraphic: creation by a click of the tool and by the text-effects panel's command.
#include "model/CanvasServices.h"
#include "paths/VXGraphic.h"
#include "platform/appkit/Event.h"
#include "platform/appkit/View.h"
#include "platform/appkit/Window.h"

namespace pellum {

bool VXGraphic::createIn(const kit::Event& event, GraphicCanvas* view) {
    kit::Event up = event;
    kit::View* cv = view ? view->canvasView() : nullptr;
    if (kit::Window* w = cv ? cv->window() : nullptr) {
        while (std::optional<kit::Event> next = w->nextEvent(kit::LeftMouseUpMask)) {
            if (next->type == kit::EventType::LeftMouseUp) {
                up = *next;
                break;
            }
        }
    }
    return createAt(cv ? cv->convertPointFromView(up.location, nullptr) : up.location, view);
}

bool VXGraphic::createAt(kit::Point p, GraphicCanvas* view) {
    if (view) p = view->gridOrGuide(p);
    bounds_ = {p.x, p.y, 0, 0};
    outerBounds_ = bounds_;
    deselect();
    return view && kit::pointInRect(p, view->bounds());
}

bool VXGraphic::autoCreateIn(GraphicCanvas* view) {
    if (!view) return false;
    const kit::Rect v = view->visibleRect();
    getCopyRect();
    bounds_.size = copyRect_.size;
    bounds_.origin = view->grid(v.origin);
    if (kit::containsRect(v, bounds_))
        bounds_.origin = {v.origin.x + (v.size.width - bounds_.size.width) / 2,
                          v.origin.y + (v.size.height - bounds_.size.height) / 2};
    drawRect_ = bounds_;
    outerBounds_ = bounds_;
    select();
    activate();
    view->insertGraphicOnCanvas(this);
    view->scrollPointToVisible(bounds_.origin);
    return true;
}

}  // namespace pellum
