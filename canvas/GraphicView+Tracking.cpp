// The document canvas's mouse: which object gets a click, creation with the current tool,
// selection, knob resizing, moving the selection as a cached picture and the rubber band.
// Each runs in a modal loop over the window's events (window->nextEvent).
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "canvas/changes/ArcMoveChange.h"
#include "canvas/ChangeManager.h"
#include "canvas/changes/CreateGraphicsChange.h"
#include "model/TextGraphic.h"
#include "canvas/GraphicViewTamberDesign.h"
#include "canvas/changes/JointDragChange.h"
#include "canvas/changes/MoveBezierPoints.h"
#include "canvas/changes/MovePointChange.h"
#include "canvas/changes/ResizeGraphicsChange.h"
#include "model/AppServices.h"
#include "model/DefaultsAccess.h"
#include "model/InspectorServices.h"
#include "model/TBRect.h"
#include "paths/MetaGraphic.h"
#include "platform/appkit/Window.h"
#include "platform/graphics/PainterContext.h"

namespace pellum {

namespace {

// Turns one mouse press into one action. trackMouseDown offers it in turn to a double-click, the
// graphics' own handlers, a command click, the creation tool, the knobs, the selected graphics,
// the unselected ones and at last the rubber band, and the first taker ends the search. move and
// dragSelectSelector then read further events themselves until the button goes up. While a move
// runs, only a picture of the selection travels; the graphics are changed once, at the end.
constexpr kit::EventMask periodicMask = kit::TrackingMask | kit::PeriodicMask;

// The corners may come in either order: (5, 9) and (2, 4) give origin (2, 4) and size 3 by 5.
kit::Rect cornersRect(kit::Point a, kit::Point b) {
    return kit::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

// The loops put the last known mouse location into a periodic event, so that autoscrolling goes on
// while the mouse is held still.
kit::Event periodicEventWithLocationSetToPoint(const kit::Event& e, kit::Point p) {
    kit::Event copy = kit::Event::otherEvent(e.type, p, e.modifierFlags, e.timestamp, e.window, e.subtype, e.data1, e.data2);
    return copy;
}

}  // namespace

// ---- Creation and resizing through the graphics ------------------------------------------------

bool GraphicViewTamberDesign::createGraphicIn(Graphic* graphic, const kit::Event& event) {
    return graphic->createIn(event, this);
}

void GraphicViewTamberDesign::resizeGraphicBy(Graphic* graphic, const kit::Event& event, int knob) {
    graphic->resizeByIn(event, knob, this);
}

namespace {

// The path classes live in a lower module that is looked up by name.
bool isKindOfClassNamed(const Graphic* graphic, std::string_view name) {
    // A name that is not registered answers false, as does a null graphic.
    const kit::Class* c = kit::Class::named(name);
    return graphic && c && graphic->isKindOfClass(*c);
}

}  // namespace

// Picks the undo record that fits the graphic's class. isKindOfClass accepts subclasses too, so
// the order of the tests decides for a graphic that matches more than one.
kit::Ref<Change> GraphicViewTamberDesign::resizeChangeFor(Graphic* graphic) {
    if (isKindOfClassNamed(graphic, "MBezier")) return kit::make<MoveBezierPoints>(this, graphic);
    if (isKindOfClassNamed(graphic, "MPoly")) return kit::make<MovePointChange>(this, graphic);
    if (isKindOfClassNamed(graphic, "Arc")) return kit::make<ArcMoveChange>(this, graphic);
    // A joint drag moves member points: a resize record would not bring them back.
    if (isKindOfClassNamed(graphic, "Path")) return kit::make<JointDragChange>(this, graphic);
    return kit::make<ResizeGraphicsChange>(this, graphic);
}

// ---- The click ----------------------------------------------------------------------------------

void GraphicViewTamberDesign::trackMouseDown(const kit::Event& event) {
    kit::Window* w = window();
    if (w) {
        if (w->firstResponder() == host_.get()) {
            if (event.clickCount == 2 && handleDoubleClick(event)) return;
        } else {
            // Another responder has the focus, so the later clicks of a series belong to it and
            // are not tracked here. A single click takes the focus back to the page and carries
            // on.
            if (event.clickCount > 1) {
                if (kit::Responder* r = w->firstResponder(); r && r != host_.get()) r->mouseDown(event);
                return;
            }
            w->makeFirstResponder(host_.get());
        }
    }
    const bool shift = event.shift(), control = event.control(), command = event.command();
    kit::Point p = convertFromWindow(event.location);

    // Walks a copy, because a handler may change glist_ while it runs.
    for (auto& g : GraphicList(glist_))
        if (g->handleEventAtInView(event, p, this)) return;
    kit::Point cp = p;
    if (command && handleCommandClickAtPoint(event, &cp)) return;

    if (w) w->setAcceptsMouseMovedEvents(true);
    const kit::Class* tool = currentGraphic();
    bool rubberBandWithoutShift = false;

    // Each exit from here on has to call this, or the window goes on delivering mouse-moved
    // events. dragRect_ survives only a rubber band drawn without shift.
    auto finish = [&]() {
        if (!rubberBandWithoutShift) dragRect_.reset();
        selectAll_ = false;
        flushWindow();
        if (w) w->setAcceptsMouseMovedEvents(false);
    };

    // Holding control passes the tool by, so the press selects and moves even while a tool is set.
    if (!control && tool) {
        // The text tool on a text edits it.
        if (const kit::Class* text = kit::Class::named("TextGraphic");
            text && tool->isSubclassOf(*text) && tryToEditTextWith(&p, event)) {
            finish();
            return;
        }
        // Create a graphic of the tool's class.
        kit::Ref<kit::Object> made = tool->create();
        auto* probe = kit::cast<Graphic>(made);
        if (!probe) {
            finish();
            return;
        }
        kit::Ref<Graphic> graphic(probe);
        // Command asks for the plain class of the graphic in place of the tool's, and further down
        // it also skips the smoothing.
        if (command) {
            const kit::Class& plain = graphic->plainGraphic();
            if (&plain != tool) {
                kit::Ref<kit::Object> plainMade = plain.create();
                if (auto* pg = kit::cast<Graphic>(plainMade)) graphic = kit::Ref<Graphic>(pg);
            }
        }
        graphic->init();
        if (InspectorServices* inspector = AppServices::shared().inspector()) inspector->initializeGraphic(graphic.get());
        if (!createGraphicIn(graphic.get(), event)) {
            // Refused: nothing is recorded.
            finish();
            return;
        }
        // What a creation drag made stands for the graphic: a free-hand line its curve.
        if (!command) {
            // The replacement has to be settled before the change is made below, since the change
            // is given the graphic it records.
            if (kit::Ref<Graphic> kept = graphic->smoothAndReplace()) graphic = kept;
        }
        // The counts it was given, within the drawing cost of the path it was drawn with.
        if (auto* effects = dynamic_cast<MetaGraphic*>(graphic.get())) effects->keepDrawingCost();
        kit::Ref<CreateGraphicsChange> change = CreateGraphicsChange::make(this, graphic.get());
        {
            ChangeBracket bracket(change.get());
            if (!shift) deselectAll(this);
            // Selected before it is inserted, because insertGraphic adds only a selected graphic
            // to slist_.
            graphic->select();
            insertGraphic(graphic.get());
            if (InspectorServices* inspector = AppServices::shared().inspector()) inspector->graphicComplete(graphic.get());
            if (graphic->isEditable()) graphic->editIn(this);
            bracket.end();
        }
        finish();
        return;
    }

    // Knobs first.
    for (auto& g : GraphicList(glist_)) {
        // A positive answer is a knob and starts a resize, 0 ends the search through the graphics,
        // and a negative one goes on to the next.
        int k = g->knobHit(p);
        if (k > 0) {
            kit::Ref<Change> change = resizeChangeFor(g.get());
            ChangeBracket bracket(change.get());
            const kit::Rect before = g->bounds();
            beforeResize();
            resizeGraphicBy(g.get(), event, k);
            afterResize();
            // A press that moved nothing records nothing.
            const kit::Event* last = w ? w->currentEvent() : nullptr;
            // Equal bounds alone do not prove that nothing happened, since an inner point can move
            // without changing them. The record is dropped only if the mouse also ended where it
            // was pressed, or no last event is known.
            if (g->bounds() == before && (!last || last->location == event.location))
                bracket.abandon();
            else
                bracket.end();
            finish();
            return;
        }
        if (k == 0) break;
    }

    // handled means the press is used up. stop means a selected graphic that is not opaque was
    // clicked without being moved: one underneath may still be selected, but no second move and no
    // rubber band may start, as a plain click's mouse-up has already been read by move.
    bool handled = false, stop = false;
    for (auto& g : GraphicList(glist_)) {
        if (handled || stop) break;
        if (!g->isSelected() || !g->hit(p)) continue;
        if (!shift) {
            handled = move(event);
            if (!handled) {
                if (g->isOpaque()) handled = true;
                else stop = true;
            }
        } else {
            // Shift on a selected graphic takes it out of the selection. The group flag is worked
            // out again only if the graphic was group-like, as otherwise it cannot change.
            handled = true;
            bool groupLike = isGroupLike(g.get());
            g->deselect();
            cacheAndUpdateLinks(g->extendedBounds(), false);
            slist_.erase(std::remove_if(slist_.begin(), slist_.end(),
                                        [&](const kit::Ref<Graphic>& s) { return s.get() == g.get(); }),
                         slist_.end());
            if (groupLike) resetGroupInSlist();
        }
    }
    if (!handled) {
        for (auto& g : GraphicList(glist_)) {
            if (g->isSelected() || !g->hit(p)) continue;
            // This leaves the loop with handled still false, so the press can go on to the rubber
            // band.
            if (graphicIsUBXAt(g.get(), p)) break;
            handled = true;
            if (!shift) {
                deselectAll(this);
                slist_.clear();
                slist_.push_back(g);
                groupInSlist_ = isGroupLike(g.get());
                g->select();
            } else {
                g->select();
                const kit::Class* mpoly = kit::Class::named("MPoly");
                // A path added to a single selected path goes to the front of slist_, which keeps
                // the order of clicking. Other selections are rebuilt by getSelection in page
                // order.
                bool paths = mpoly && slist_.size() == 1 && slist_.front()->isKindOfClass(*mpoly) &&
                             g->isKindOfClass(*mpoly);
                if (paths) {
                    slist_.push_front(g);
                    groupInSlist_ = groupInSlist_ || isGroupLike(g.get());
                } else {
                    getSelection();
                }
            }
            if (stop) {
                cacheAndUpdateLinks(g->extendedBounds(), false);
            } else if (!move(event)) {
                cacheAndUpdateLinks(g->extendedBounds(), false);
            }
            break;
        }
    }
    if (!handled && !stop) {
        if (!shift) deselectAll(this);
        dragSelect(event);
        rubberBandWithoutShift = !shift;
    }
    finish();
}

// ---- Moving the selection --------------------------------------------------------------------------

void GraphicViewTamberDesign::moveDrawing(const kit::Rect& r) {
    if (!canDraw()) return;
    kit::PainterContext* ctx = host_->lockFocus();
    QImage& picture = selectionCache();
    if (ctx && ctx->painter() && !picture.isNull()) {
        kit::Matrix m = ctx->currentmatrix();
        // The matrix may turn the y axis over, so both corners are transformed and the smaller
        // values taken as the origin.
        kit::Point a = m.transform(r.origin), b = m.transform({r.maxX(), r.maxY()});
        QRectF dst(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
        // The selection occupies the bottom left of the picture, which may be larger. With a
        // picture 200 high, r 50 high and zoom 2, the rows from 200 - 100 = 100 down are used.
        QRectF src(0, picture.height() - r.size.height * zoom_, r.size.width * zoom_, r.size.height * zoom_);
        QPainter* p = ctx->painter();
        p->save();
        // dst is already in device coordinates; the painter's own transform would apply the zoom
        // and scroll a second time.
        p->setTransform(QTransform());
        p->drawImage(dst, picture, src);
        p->restore();
    }
    host_->unlockFocus();
    flushWindow();
}

// Drags the selection. False means no drag took place: there is no window, the button came up at
// once, or firstChanceInMove refused. True means the loop ran, even if the graphics end where they
// began, and tells trackMouseDown that the press is used up.
bool GraphicViewTamberDesign::move(const kit::Event& event) {
    kit::Window* w = window();
    if (!w) return false;
    InspectorServices* inspector = AppServices::shared().inspector();
    InspectorPane* nudger = inspector ? inspector->nudger() : nullptr;
    const double ticks = 60.0;  // time stamps count sixtieths of a second here
    const double t0 = std::floor(event.timestamp * ticks);
    auto first = w->nextEvent(kit::TrackingMask);
    if (!first || first->type == kit::EventType::LeftMouseUp) return false;

    kit::Point p = grid(convertFromWindow(event.location));
    kit::Rect r = getBBoxOfArray(slist_);
    if (!firstChanceInMove()) {
        cache(r);
        flushWindow();
        return false;
    }
    graphicsPerformAndDraw([](Graphic& g) { g.graphicWillMove(); }, false);
    // The picture is taken before the graphics are deactivated. Deactivating then redraws their
    // area, and the loop paints the picture over that.
    cacheSelection();
    suspendLinkUpdate_ = true;
    graphicsPerformAndDraw([](Graphic& g) { g.deactivate(); }, true);

    r = getBBoxOfArray(slist_);
    const kit::Rect r0 = r;
    kit::Rect plain = getBBoxOfArrayExtended(slist_, false);
    // r is the box that is drawn, plain the one shown in the nudger. With r at (96, 96) and plain
    // at (100, 100), o is (4, 4) and keeps them together as r moves.
    kit::Point o{plain.origin.x - r.origin.x, plain.origin.y - r.origin.y};
    moveDrawing(r);
    if (nudger) nudger->loadBounds(plain);

    kit::Rect v = visibleRect();
    // Scrolling makes sense only if part of the page is out of view and the selection is smaller
    // than the view; a larger one could never lie inside v, and the scrolling would not end.
    const bool canAutoscroll = !(v == bounds()) && r.size.height < v.size.height && r.size.width < v.size.width;
    kit::EventSource* source = w->eventSource();
    int axis = 0;  // 0 free, 1 horizontal, 2 vertical
    double lastTime = first->timestamp;
    std::optional<kit::Event> e = first;
    while (e) {
        lastTime = e->timestamp;
        // Both ends of a step are snapped by grid, so the selection moves by the difference of two
        // snapped points.
        kit::Point q = grid(convertFromWindow(e->location));
        float dx = q.x - p.x, dy = q.y - p.y;
        if (dx != 0 || dy != 0) {
            displayRect(r);
            if (e->alternate()) {
                // The first step with alternate held fixes the axis: (3, 1) goes horizontal, equal
                // amounts go vertical. Releasing the key frees it again.
                if (axis == 0) axis = std::fabs(dy) < std::fabs(dx) ? 1 : 2;
                if (axis == 1) dy = 0;
                else dx = 0;
            } else {
                axis = 0;
            }
            // Gets the step together with the distance covered so far, and may change the step
            // before it is applied.
            validateOffset(&dx, &dy, r.origin.x - r0.origin.x, r.origin.y - r0.origin.y);
            r.origin.x += dx;
            r.origin.y += dy;
            plain.origin = {r.origin.x + o.x, r.origin.y + o.y};
            if (nudger) nudger->loadBounds(plain);
            p = q;
            // A picture that reaches out of the view is drawn by the scrolling branch below
            // instead. Once it is back inside, the periodic events are no longer needed.
            if (!canAutoscroll || kit::containsRect(v, r)) {
                moveDrawing(r);
                if (source && source->periodicEventsRunning()) w->stopPeriodicEvents();
            }
        }
        // Tested after the step, so the place where the button is released still counts.
        if (e->type == kit::EventType::LeftMouseUp) break;
        if (canAutoscroll && !kit::containsRect(v, r)) {
            // Flushing is held back so that the scrolled page and the picture appear together.
            w->disableFlushWindow();
            scrollPointToVisible(q);
            v = visibleRect();
            moveDrawing(r);
            w->enableFlushWindow();
            flushWindow();
            if (source && !source->periodicEventsRunning()) w->startPeriodicEvents(0.1, 0.1);
        }
        kit::Point l = e->location;
        // Looks without removing anything: a waiting mouse event is taken ahead of periodic ones,
        // and only an empty queue waits for either.
        if (w->nextEvent(kit::TrackingMask, 0, false)) e = w->nextEvent(kit::TrackingMask);
        else e = w->nextEvent(source && source->periodicEventsRunning() ? periodicMask : kit::TrackingMask);
        // The same window location gives a new page point once the page has scrolled, so the
        // selection keeps travelling under a resting mouse.
        if (e && e->type == kit::EventType::Periodic) e = periodicEventWithLocationSetToPoint(*e, l);
    }
    if (source && source->periodicEventsRunning()) w->stopPeriodicEvents();

    kit::Point d{r.origin.x - r0.origin.x, r.origin.y - r0.origin.y};
    double elapsed = std::floor(lastTime * ticks) - t0;
    // Guards against a shaky click. A press at 10.0 s and a last event at 10.25 s are floor(615) -
    // 600 = 15 ticks apart; if MoveDebounceTime is 15 or more, an offset of (2, 1) is ignored,
    // while one of 3 counts.
    bool debounced = elapsed <= TBGetDefaultIntValue("MoveDebounceTime") && std::fabs(d.x) < 3 && std::fabs(d.y) < 3;
    // Here the graphics themselves move, in one step with one undo record, however many events the
    // drag had.
    if (!debounced && (d.x != 0 || d.y != 0)) moveGraphicsByAndDraw(d, false);

    suspendLinkUpdate_ = true;
    graphicsPerformAndDraw([](Graphic& g) { g.activate(); }, false);
    lastChanceInMove();
    graphicsPerformAndDraw([](Graphic& g) { g.activate(); }, false);
    suspendLinkUpdate_ = false;

    // Covers both the place that was left and the one that was reached.
    kit::Rect u = kit::unionRect(r, r0);
    graphicsPerformAndDraw([](Graphic& g) { g.graphicDidMove(); }, false);
    cache(u);
    flushWindow();
    return true;
}

// ---- Rubber band -------------------------------------------------------------------------------------

void GraphicViewTamberDesign::dragSelect(const kit::Event& event) {
    dragSelectSelector(event, [this](const kit::Rect* r) {
        dragSelectThisRect(r);
        return true;
    });
}

// Runs the band and calls the selector once, after the button is up, with the final rectangle.
// Without a window it gets the empty rectangle at the press point.
bool GraphicViewTamberDesign::dragSelectSelector(const kit::Event& event, const RectSelector& selector) {
    kit::Window* w = window();
    kit::Point a = convertFromWindow(event.location);
    kit::Rect s = cornersRect(a, a);
    if (!w) return selector(&s);
    kit::EventSource* source = w->eventSource();
    const bool autoscroll = !(visibleRect() == bounds());
    if (autoscroll) w->startPeriodicEvents(0.1, 0.1);
    std::optional<kit::Rect> drawn;
    kit::Point lastQ = a;
    kit::Point lastLocation = event.location;
    while (auto e = w->nextEvent(periodicMask)) {
        kit::Event ev = *e;
        if (ev.type == kit::EventType::Periodic) ev = periodicEventWithLocationSetToPoint(ev, lastLocation);
        lastLocation = ev.location;
        kit::Point q = convertFromWindow(ev.location);
        if (!(q == lastQ)) {
            lastQ = q;
            // The anchor a is a page point, so it stays put when the page scrolls under the mouse.
            s = cornersRect(q, a);
            w->disableFlushWindow();
            // Grown by one unit on each side, because the stroke straddles the edge and would
            // leave traces outside the bare rectangle.
            if (drawn) displayRect(kit::insetRect(*drawn, -1, -1));
            if (autoscroll) {
                scrollRectToVisible(s);
                scrollPointToVisible(q);
            }
            if (canDraw()) {
                kit::PainterContext* ctx = host_->lockFocus();
                ctx->gsave();
                ctx->setgray(0);
                // In PostScript terms a width of 0 is the thinnest line the device can draw, so
                // the band does not thicken with the zoom.
                ctx->setlinewidth(0);
                const float dash[] = {2};
                ctx->setdash(dash, 1, 0);
                ctx->rectstroke(s.origin.x, s.origin.y, s.size.width, s.size.height);
                ctx->grestore();
                host_->unlockFocus();
            }
            drawn = s;
            w->enableFlushWindow();
            flushWindow();
        }
        if (ev.type == kit::EventType::LeftMouseUp) break;
    }
    if (source && source->periodicEventsRunning()) w->stopPeriodicEvents();
    bool answer = selector(&s);
    dragRect_ = s;
    displayRect(kit::insetRect(s, -1, -1));
    recacheSelection(false);
    flushWindow();
    return answer;
}

// Adds to the selection what the rectangle catches and then rebuilds slist_; graphics already
// selected stay so.
GraphicViewTamberDesign* GraphicViewTamberDesign::dragSelectThisRect(const kit::Rect* r) {
    if (!r) return this;
    kit::Window* w = window();
    const kit::Event* current = w ? w->currentEvent() : nullptr;
    // Read from the latest event, so the key counts as it is when the band ends.
    const bool alternate = current && current->alternate();
    for (auto it = glist_.rbegin(); it != glist_.rend(); ++it) {
        Graphic* g = it->get();
        if (g->isLocked() || g->isSelected() || !isDragSelectable(g)) continue;
        kit::Rect b = g->bounds();
        // For a band from 0 to 100, a graphic from 90 to 110 is caught by touching it, but not
        // with alternate held, which asks for the whole of it.
        bool caught = alternate ? kit::containsRect(*r, b) : kit::intersectsRect(*r, b);
        if (caught) g->select();
    }
    getSelection();
    return this;
}

// ---- Double-click ----------------------------------------------------------------------------------

bool GraphicViewTamberDesign::handleDoubleClick(const kit::Event& event) {
    kit::Point p = convertFromWindow(event.location);
    if (slist_.size() == 1) {
        kit::Ref<Graphic> lone = slist_.front();
        if (lone->hit(p) && lone->handleDoubleClick(event)) return true;
    }
    if (tryToEditTextWith(&p, event)) return true;
    return false;
}

bool GraphicViewTamberDesign::tryToEditTextWith(const kit::Point* p, const kit::Event& event) {
    const kit::Class* text = kit::Class::named("TextGraphic");
    const kit::Class* vx = kit::Class::named("VXGraphic");
    for (auto it = glist_.rbegin(); it != glist_.rend(); ++it) {
        Graphic* g = it->get();
        bool isText = (text && g->isKindOfClass(*text)) || (vx && g->isKindOfClass(*vx));
        if (!isText || !g->hit(*p)) continue;
        // Holds the graphic through the edit, whatever happens to the lists meanwhile.
        kit::Ref<Graphic> keep(g);
        if (g->isSelected()) {
            // A graphic leaves the selection before its text is edited, and its area is drawn
            // again without the selection marks.
            g->deselect();
            cache(g->extendedBounds());
            slist_.erase(std::remove_if(slist_.begin(), slist_.end(),
                                        [g](const kit::Ref<Graphic>& s) { return s.get() == g; }),
                         slist_.end());
        }
        // A text takes the click too: it places the insertion point.
        if (auto* t = kit::cast<TextGraphic>(g)) t->editIn(&event, this);
        else g->editIn(this);
        return true;
    }
    return false;
}

}  // namespace pellum
