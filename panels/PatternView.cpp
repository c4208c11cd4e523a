/*
 * Edits the tile of a pattern as graphics around a box, bbox_, that marks the tile's extent.
 * Graphics are kept in view coordinates: copies are shifted by the box's origin on the way in and
 * back on the way out, so outside the view they are relative to the box's corner. A press on an
 * edge of the box moves that edge, and other presses go to the base class. Changes are reported
 * through the controller callback, and dropped patterns or pattern files go to editPattern.
 */
#include "panels/PatternView.h"

#include <cmath>

#include <QFileInfo>

#include "canvas/ChangeManager.h"
#include "canvas/PasteboardTypes.h"
#include "model/DefaultsAccess.h"
#include "model/Group.h"
#include "model/Image.h"
#include "panels/Pattern.h"
#include "paths/VXGraphic.h"
#include "platform/appkit/Dragging.h"
#include "platform/appkit/Pasteboard.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/Localized.h"
#include "platform/graphics/PainterContext.h"
#include "platform/graphics/Wraps.h"

namespace pellum {

KIT_DEFINE_CLASS(PatternView, GraphicViewTamberDesign, 0)

namespace {

// Goes down through the sub-graphics, so a picture nested at any depth is found.
bool holdsPicture(const Graphic* g) {
    if (dynamic_cast<const Image*>(g)) return true;
    for (const auto& m : g->subGraphics())
        if (holdsPicture(m.get())) return true;
    return false;
}

}  // namespace

PatternView::PatternView() : PatternView(kit::Rect(0, 0, 120, 120)) {}

PatternView::PatternView(const kit::Rect& frame) : GraphicViewTamberDesign(frame) {
    setGridSpacing(4);
    setGridVisible(true);
    const kit::Size s = bounds().size;
    // Roughly centres a box of 24 by 24. Bounds of 120 by 120 put its origin at (49, 50).
    bbox_ = kit::Rect(std::floor(s.width - 24) / 2 + 1, std::floor((s.height - 24) / 2 + 2), 24, 24);
}

void PatternView::setShowPattern(bool flag) {
    showPattern_ = flag;
    cleanUpDirt();
}

// The view's own graphics do not move; each copy is shifted by the negated origin. With the box at
// (49, 50), a graphic at (53, 58) comes out at (4, 8).
kit::Ref<kit::Array> PatternView::allGraphicsCopied() const {
    auto out = kit::Array::array();
    const kit::Point back{-bbox_.origin.x, -bbox_.origin.y};
    for (const auto& g : glist_) {
        kit::Ref<Graphic> copy = g->deepCopy();
        copy->disposeOfPointers();
        copy->moveBy(&back);
        out->addObject(copy);
    }
    return out;
}

// Null empties the view, and objects that are not graphics are passed over. The shift uses the box
// as it is now, so a box changed later does not take the graphics along.
void PatternView::setGraphics(const kit::Array* graphics) {
    if (ChangeManager* m = changeManager()) m->reset();
    glist_.clear();
    slist_.clear();
    const kit::Point to = bbox_.origin;
    if (graphics)
        for (const auto& o : graphics->objects())
            if (auto* g = kit::cast<Graphic>(o.get())) {
                kit::Ref<Graphic> copy = g->deepCopy();
                copy->disposeOfPointers();
                copy->moveBy(&to);
                glist_.push_back(copy);
            }
    getSelection();
}

void PatternView::updateInspector() {
    GraphicViewTamberDesign::updateInspector();
    // The controller is left out while the view is editing or while insertGraphic has set
    // dontUpdate_.
    if (!dontUpdate_ && !isEditing() && controller) controller();
}

void PatternView::insertGraphic(Graphic* graphic) {
    // Keeps the controller from being called by an updateInspector that runs inside the base
    // class's insertion of a VXGraphic.
    if (dynamic_cast<VXGraphic*>(graphic)) dontUpdate_ = true;
    GraphicViewTamberDesign::insertGraphic(graphic);
    dontUpdate_ = false;
}

// Returns a bit for each edge: 1 and 2 for the low and high x, 4 and 8 for the low and high y, so
// 5 is a corner. The tolerance shrinks as the zoom grows, from 2 at zoom 1 to 0.5 at zoom 4. Each
// test looks at one coordinate only, so a press anywhere along the line through an edge counts,
// even beyond the box.
int PatternView::edgesHitAt(kit::Point p) const {
    const float tol = 2 / (zoom() > 0 ? zoom() : 1);
    int edges = 0;
    if (withinTolLine(tol, p.x, bbox_.origin.x)) edges |= 1;
    if (withinTolLine(tol, p.x, bbox_.origin.x + bbox_.size.width)) edges |= 2;
    if (withinTolLine(tol, p.y, bbox_.origin.y)) edges |= 4;
    if (withinTolLine(tol, p.y, bbox_.origin.y + bbox_.size.height)) edges |= 8;
    return edges;
}

// For a box from x 49 to 73, the high edge dragged to 40 gives 40 to 49, and the low edge dragged
// to 80 gives 73 to 80. An edge dropped exactly on the other one leaves no extent in that
// direction.
kit::Rect PatternView::draggedBox(const kit::Rect& box, int edges, kit::Point p, bool extraPrecise) {
    float x0 = box.origin.x, x1 = box.origin.x + box.size.width;
    float y0 = box.origin.y, y1 = box.origin.y + box.size.height;
    // An edge dragged past the other one flips the box: the other edge stays.
    auto drag = [](float& low, float& high, float at, bool lowEdge) {
        if (lowEdge) {
            if (at >= high) {
                low = high;
                high = at;
            } else {
                low = at;
            }
        } else {
            if (at > low) {
                high = at;
            } else {
                high = low;
                low = at;
            }
        }
    };
    // When both edges of a direction were hit, as can happen with a very narrow box, the low one
    // is moved.
    if (edges & 1) drag(x0, x1, p.x, true);
    else if (edges & 2) drag(x0, x1, p.x, false);
    if (edges & 4) drag(y0, y1, p.y, true);
    else if (edges & 8) drag(y0, y1, p.y, false);
    // Rounds outwards, so the box never loses part of what was marked: 49.3 to 73.2 becomes 49 to
    // 74.
    if (!extraPrecise) {
        x0 = std::floor(x0), y0 = std::floor(y0);
        x1 = std::ceil(x1), y1 = std::ceil(y1);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

void PatternView::mouseDown(const kit::Event& event) {
    dontUpdate_ = false;
    const kit::Point p = convertFromWindow(event.location);
    const int edges = edgesHitAt(p);
    // Holding Control lets a press near an edge reach the graphics there.
    if (!edges || event.control()) {
        GraphicViewTamberDesign::mouseDown(event);
        return;
    }
    trackEdges(event, edges);
}

// Runs its own event loop until the button comes up or no event arrives. Only guide lines are
// drawn on the way; bbox_ keeps its old value until the end and is then computed once from the
// last point.
void PatternView::trackEdges(const kit::Event& event, int edges) {
    kit::Window* w = window();
    kit::Point last = convertFromWindow(event.location);
    // The x edges (bits 1 and 2) are shown by a vertical line, the y edges (4 and 8) by a
    // horizontal one; a corner drag has both.
    const bool vertical = edges & 3, horizontal = edges & 12;
    const kit::Rect b = bounds();
    std::optional<kit::Rect> drawn;
    auto erase = [&] {
        // The recorded area of a single line has no thickness, so it is widened by 2 on each side:
        // a line at x 60 is restored from 58 to 62.
        if (drawn) displayRect(kit::insetRect(*drawn, -2, -2));
        drawn.reset();
    };
    kit::Point p = last;
    while (w) {
        std::optional<kit::Event> e = w->nextEvent(kit::TrackingMask);
        if (!e) break;
        p = convertFromWindow(e->location);
        if (e->type == kit::EventType::LeftMouseUp) break;
        if (p == last) continue;
        last = p;
        // Flushing is held back until the old lines are gone and the new ones drawn, so both
        // appear as one step.
        w->disableFlushWindow();
        erase();
        if (canDraw()) {
            // Lines over the page cache, taken away by copying the cache back.
            kit::PainterContext* ctx = hostView()->lockFocus();
            ctx->gsave();
            ctx->setgray(1.0f / 3);
            // In PostScript terms, width 0 is the thinnest line the device can draw, whatever the
            // zoom.
            ctx->setlinewidth(0);
            ctx->newpath();
            kit::Rect area{p.x, p.y, 0, 0};
            if (vertical) ctx->moveto(p.x, 0), ctx->lineto(p.x, b.size.height), area = kit::Rect(p.x, 0, 0, b.size.height);
            if (horizontal) {
                ctx->moveto(0, p.y), ctx->lineto(b.size.width, p.y);
                // Two crossing lines reach across the whole view, so all of it has to be restored.
                area = vertical ? b : kit::Rect(0, p.y, b.size.width, 0);
            }
            ctx->stroke();
            ctx->grestore();
            hostView()->unlockFocus();
            drawn = area;
        }
        w->enableFlushWindow();
        flushWindow();
    }
    erase();
    bbox_ = draggedBox(bbox_, edges, p, TBGetDefaultBoolValue("Extra_Precise"));
    cache(bounds());
    flushWindow();
    updateInspector();
}

void PatternView::drawPageBorder(const kit::Rect& r) { drawAdditionalGraphics(r); }

void PatternView::drawAdditionalGraphics(const kit::Rect& r) {
    (void)r;
    const kit::Rect b = bounds();
    kit::PSContext* ctx = kit::PSContext::current();
    // There may be no current PostScript context, so the state is saved and restored only when
    // there is one.
    if (ctx) ctx->gsave();
    kit::PSbboxrect(bbox_.origin.x, bbox_.origin.y, bbox_.origin.x + bbox_.size.width, bbox_.origin.y + bbox_.size.height,
                    b.size.width, b.size.height);
    if (ctx) ctx->grestore();
}

namespace {

void refusePicture() {
    kit::runAlert(kit::localized("tamberLib", "Paste Image"),
                  kit::localized("tamberLib",
                                 "Patterns cannot be made up of EPS or TIFF files - it endangers the windowserver."),
                  kit::localized("tamberLib", "OK"));
}

}  // namespace

// A null graphic is let through, as is one without pictures. A refusal also shows the alert, so
// callers need not tell the user.
bool PatternView::allowPasteOf(Graphic* graphic) {
    if (!graphic || !holdsPicture(graphic)) return true;
    refusePicture();
    return false;
}

bool PatternView::pasteForeignDataFromPasteboardAndLinkAt(kit::Pasteboard* pasteboard, int linkMode, kit::Point p) {
    // Tested before the base class gets the pasteboard, so a paste that offers any image type is
    // refused even if it offers other types too.
    if (pasteboard && !MatchTypes(pasteboard->types(), imagePasteboardTypes()).empty()) {
        refusePicture();
        return false;
    }
    return GraphicViewTamberDesign::pasteForeignDataFromPasteboardAndLinkAt(pasteboard, linkMode, p);
}

void PatternView::setZoom(float z) { setZoomAndScrollToSelectedNoCacheAbove(z, true, 8.0f); }

namespace {

bool isPatternPath(const std::string& path) { return Pattern::isPatternFile(QFileInfo(QString::fromStdString(path)).suffix().toStdString()); }

// Judges by suffix only, so a file offered here can still fail to read when it is dropped.
bool offersPatternFile(kit::DraggingInfo& info) {
    for (const std::string& f : info.filenames())
        if (isPatternPath(f)) return true;
    return false;
}

}  // namespace

// The result says whether the file could be read; it is true even when no editPattern callback is
// set.
bool PatternView::loadPatternFile(const std::string& path) {
    kit::Ref<Pattern> p = Pattern::readPatternFromFile(path);
    if (!p) return false;
    if (editPattern) editPattern(p.get());
    return true;
}

int PatternView::draggingEntered(kit::DraggingInfo& info) {
    const auto types = info.draggingPasteboard()->types();
    // Colour is tested first, then a pattern, then files. performDragOperation uses the same
    // order, and the two must agree, or a drag offering several types would be announced as one
    // thing and dropped as another.
    if (IncludesType(types, kit::ColorPboardType)) return GraphicViewTamberDesign::draggingEntered(info);
    if (IncludesType(types, NEW_PATTERN_DRAG_PBTYPE)) return info.draggingSourceOperationMask();
    if (IncludesType(types, kit::FilenamesPboardType) && offersPatternFile(info)) return kit::DragOperationCopy;
    return kit::DragOperationNone;
}

int PatternView::draggingUpdated(kit::DraggingInfo& info) { return draggingEntered(info); }

bool PatternView::performDragOperation(kit::DraggingInfo& info) {
    kit::Pasteboard* pb = info.draggingPasteboard();
    if (IncludesType(pb->types(), kit::ColorPboardType)) return GraphicViewTamberDesign::performDragOperation(info);
    if (IncludesType(pb->types(), NEW_PATTERN_DRAG_PBTYPE)) {
        kit::Ref<Pattern> p = Pattern::readPatternFromPasteboard(*pb);
        if (p && editPattern) editPattern(p.get());
        return p != nullptr;
    }
    return concludeDragOperationAt(info);
}

bool PatternView::concludeDragOperationAt(kit::DraggingInfo& info) {
    // The first pattern file that reads is shown; other files are not taken here.
    for (const std::string& f : info.filenames())
        if (isPatternPath(f) && loadPatternFile(f)) return true;
    return false;
}

}  // namespace pellum
