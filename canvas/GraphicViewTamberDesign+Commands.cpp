// The document canvas's keyboard nudge, guides, align and distribute, selection stepping,
// and its group, path and text commands with their menu validation.
#include <QGuiApplication>
#include <QtCore/qnamespace.h>
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <unordered_map>

#include "canvas/CanvasInspector.h"
#include "canvas/changes/AddPointChange.h"
#include "canvas/changes/AlignGraphicsChange.h"
#include "canvas/CommandGraphics.h"
#include "canvas/changes/DeletePointChange.h"
#include "canvas/changes/DistributeGraphicsChange.h"
#include "canvas/GraphicViewTamberDesign.h"
#include "canvas/changes/LoosenPointsChange.h"
#include "canvas/changes/ReversePathChange.h"
#include "canvas/changes/SelectorChange.h"
#include "canvas/changes/GroupGraphicsChange.h"
#include "canvas/changes/OneToManyChange.h"
#include "model/TBRect.h"
#include "platform/foundation/Archiver.h"
#include "platform/appkit/Beep.h"
#include "platform/appkit/MenuItem.h"
#include "platform/appkit/TextView.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/Localized.h"
#include "platform/graphics/PainterContext.h"

namespace pellum {

namespace {

bool kindOf(const Graphic* g, const char* name) { return GraphicView::graphicIsKindNamed(g, name); }

bool oneSelectedOf(const GraphicList& slist, const char* name) { return slist.size() == 1 && kindOf(slist[0].get(), name); }

// The selection is one text-effects graphic and one Bezier path, in either order.
bool isTextAndPathPair(const GraphicList& slist) {
    if (slist.size() != 2) return false;
    const Graphic *a = slist[0].get(), *b = slist[1].get();
    return (kindOf(a, "VXGraphic") && kindOf(b, "MBezier")) || (kindOf(a, "MBezier") && kindOf(b, "VXGraphic"));
}

// A graphic that is not in the list gives list.size(). Callers compare with that value to learn
// whether a graphic has left the page, so it must not be used as an index unchecked.
std::size_t indexIn(const GraphicList& list, const Graphic* g) {
    auto it = std::find_if(list.begin(), list.end(), [g](const kit::Ref<Graphic>& x) { return x.get() == g; });
    return static_cast<std::size_t>(it - list.begin());
}

}  // namespace

// ---- Keyboard --------------------------------------------------------------------------------

kit::Point& GraphicViewTamberDesign::pendingNudge() {
    // One static point is shared by all canvases. It is valid only within a single keyDown, which
    // zeroes it before running the arrow commands and reads the sum afterwards.
    static kit::Point nudge;
    return nudge;
}

// These are the same six keys that keyDown acts on; a key added to one switch needs adding to the
// other.
bool GraphicViewTamberDesign::takesKey(int keyCode) {
    switch (keyCode) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Delete:
    case Qt::Key_Backspace: return true;
    default: return false;
    }
}

void GraphicViewTamberDesign::keyDown(const kit::Event& event) {
    kit::Window* w = window();
    std::vector<kit::Event> batch{event};
    // The key repeats already queued move the selection once.
    for (int i = 0; w && i < 19; ++i) {
        // The first call only looks at the queue, and the event is taken out once its type is
        // known. Key releases are dropped, presses join the batch, and any other event stays
        // queued and ends the gathering, so a click is not overtaken by keys typed after it.
        std::optional<kit::Event> next = w->nextEvent(kit::AnyEventMask, 0, false);
        if (!next) break;
        if (next->type == kit::EventType::KeyUp) {
            w->nextEvent(kit::KeyUpMask, 0, true);
        } else if (next->type == kit::EventType::KeyDown) {
            batch.push_back(*w->nextEvent(kit::KeyDownMask, 0, true));
        } else {
            break;
        }
    }
    pendingNudge() = {0, 0};
    bool alternate = false;
    for (const kit::Event& e : batch) {
        if (e.type != kit::EventType::KeyDown) continue;
        // The last press in the batch decides the step size for the whole move, since the sum
        // keeps no record of which press had the modifier.
        alternate = e.alternate();
        switch (e.keyCode) {
        case Qt::Key_Left: moveLeft(); break;
        case Qt::Key_Right: moveRight(); break;
        case Qt::Key_Up: moveUp(); break;
        case Qt::Key_Down: moveDown(); break;
        case Qt::Key_Delete:
        case Qt::Key_Backspace: delete_(this); break;
        default: break;
        }
    }
    kit::Point nudge = pendingNudge();
    // A batch of deletions alone, or of arrows that cancel each other, ends here without a move.
    if (nudge.x == 0 && nudge.y == 0) return;
    // When the nudge is refused the canvas is still redrawn, but nothing moves and
    // lastChanceInNudge is not called.
    if (!firstChanceInNudge()) {
        cache(bounds());
        flushWindow();
        return;
    }
    // The summed direction is scaled once: a nudge of {3, 0} with a step of 2 moves the selection
    // by 6 in a single draw.
    float s = nudgeStep(alternate);
    moveGraphicsByAndDraw({nudge.x * s, nudge.y * s}, true);
    lastChanceInNudge();
    flushWindow();
}

void GraphicViewTamberDesign::animate(const void* sender) {
    (void)sender;
    // One change brackets the entire run, so however many passes the loop makes they are recorded
    // together.
    kit::Ref<Change> change = kit::make<LoosenPointsChange>(this);
    ChangeBracket bracket(change.get());
    kit::Window* w = window();
    // The body runs before the test, so the selection is loosened at least once, and exactly once
    // without a window. The wait is zero, so the loop keeps running until a click or key press
    // arrives; that event is taken off the queue and does not go on to act as a command.
    do {
        graphicsPerformAndDraw([](Graphic& g) { g.loosen(); }, true);
        flushWindow();
    } while (w && !w->nextEvent(kit::LeftMouseDownMask | kit::KeyDownMask, 0, true));
    flushWindow();
}

// ---- Guides ----------------------------------------------------------------------------------

void GraphicViewTamberDesign::guideInsertedAtIsVertical(float location, bool isVertical) {
    // A guide's length is the page's extent along it: the height for a vertical guide, the width
    // for a horizontal one.
    kit::Size page = bounds().size;
    insertGuide(kit::make<Guide>(location, isVertical ? page.height : page.width, isVertical).get());
    cleanUpDirt();
}

Guide* GraphicViewTamberDesign::verticalGuideNear(kit::Point p) const {
    // The search runs from the end of the list, so where several guides lie close to the point the
    // last one in the list wins. horizontalGuideNear keeps the same order.
    for (auto it = guideList_.rbegin(); it != guideList_.rend(); ++it)
        if ((*it)->isVertical() && (*it)->graphicIsNear(p)) return it->get();
    return nullptr;
}

Guide* GraphicViewTamberDesign::horizontalGuideNear(kit::Point p) const {
    for (auto it = guideList_.rbegin(); it != guideList_.rend(); ++it)
        if (!(*it)->isVertical() && (*it)->graphicIsNear(p)) return it->get();
    return nullptr;
}

kit::Point GraphicViewTamberDesign::gridOrGuide(kit::Point p) const {
    // Guides count only while a ruler is showing, and holding Command turns them off; the grid
    // then decides alone.
    if (!hasGuides() || !eitherRulerIsVisible() || commandKeyDown()) return grid(p);
    kit::Point out = p;
    Guide* v = verticalGuideNear(p);
    if (v) out.x = v->location();
    // The horizontal search starts from the point already moved onto the vertical guide. If just
    // one guide is found, the other coordinate stays as given and is not gridded: {101.4, 57.2}
    // near a vertical guide at 100 becomes {100, 57.2}.
    Guide* h = horizontalGuideNear(out);
    if (h) out.y = h->location();
    return v || h ? out : grid(p);
}

void GraphicViewTamberDesign::validateOffset(float* dx, float* dy, float ox, float oy) {
    // The offsets are adjusted in place, so each early return leaves the caller's values as they
    // came.
    if (!hasGuides() || !eitherRulerIsVisible() || slist_.empty()) return;
    kit::Window* w = window();
    const kit::Event* e = w ? w->currentEvent() : nullptr;
    if (!e || e->type == kit::EventType::Periodic || e->command()) return;
    // Only the first selected graphic is matched against the guides; the rest of the selection
    // follows its offset.
    kit::Rect b = slist_.front()->bounds();
    float x1 = ox + b.origin.x + *dx, y1 = oy + b.origin.y + *dy;
    kit::Point ll{x1, y1}, ur{x1 + b.size.width, y1 + b.size.height},
        mid{x1 + b.size.width / 2, y1 + b.size.height / 2};
    // The left edge is tried first, then the right edge, then the middle, and the first match
    // wins. With ox 0, a left edge at 10, width 40 and dx 8, the left edge would land on 18; a
    // guide at 20 that is near makes dx 10.
    if (Guide* g = verticalGuideNear(ll)) *dx = g->location() - (ox + b.origin.x);
    else if (Guide* g2 = verticalGuideNear(ur)) *dx = g2->location() - (b.origin.x + b.size.width + ox);
    else if (Guide* g3 = verticalGuideNear(mid)) *dx = g3->location() - (std::floor(b.origin.x + b.size.width / 2) + ox);
    // The same order applies upwards from the bottom edge. The test points were computed from the
    // incoming offsets, so a change to dx just above does not affect which horizontal guide is
    // found.
    if (Guide* g = horizontalGuideNear(ll)) *dy = g->location() - (oy + b.origin.y);
    else if (Guide* g2 = horizontalGuideNear(ur)) *dy = g2->location() - (b.origin.y + b.size.height + oy);
    else if (Guide* g3 = horizontalGuideNear(mid)) *dy = g3->location() - ((b.origin.y + b.size.height / 2) + oy);
}

void GraphicViewTamberDesign::moveGuide(const kit::Event& event, Guide* guide) {
    kit::Window* w = window();
    if (!w || !guide) return;
    // Holds the guide through the drag, because removeGuide may drop the list's reference to it.
    kit::Ref<Guide> keep(guide);
    bool vertical = guide->isVertical();
    // Without a Qt application object there is no cursor to override, and the restore below is
    // skipped by the same flag so that the two calls stay paired.
    bool cursor = QGuiApplication::instance() != nullptr;
    if (cursor) QGuiApplication::setOverrideCursor(vertical ? Qt::SplitHCursor : Qt::SplitVCursor);
    w->setAcceptsMouseMovedEvents(true);
    kit::Size page = bounds().size;
    // A strip four units wide centred on the line covers the thin stroke, so repainting it is
    // enough to remove the line without redrawing the page.
    auto lineRect = [&](kit::Point p) {
        return vertical ? kit::Rect(p.x - 2, 0, 4, page.height) : kit::Rect(0, p.y - 2, page.width, 4);
    };
    std::optional<kit::Rect> drawn;
    auto erase = [&] {
        if (drawn) displayRect(*drawn);
        drawn.reset();
    };
    std::optional<kit::Point> last;
    std::optional<kit::Event> e = event;
    // The loop follows the mouse until the button is released, and also ends if the window has no
    // further event to give.
    while (e && e->type != kit::EventType::LeftMouseUp) {
        kit::Point p = grid(convertFromWindow(e->location));
        // Positions are compared after gridding, so mouse movement within one grid step causes no
        // redraw.
        if (!last || !(p == *last)) {
            erase();
            // The rulers take a rectangle; an empty one at the point marks a position with no
            // extent.
            kit::Rect marker(p.x, p.y, 0, 0);
            updateRulers(&marker);
            if (kit::PainterContext* ctx = host_->lockFocus()) {
                ctx->setgray(1.0f / 3);
                ctx->setlinewidth(0);
                ctx->newpath();
                if (vertical) {
                    ctx->moveto(p.x, 0);
                    ctx->lineto(p.x, page.height);
                } else {
                    ctx->moveto(0, p.y);
                    ctx->lineto(page.width, p.y);
                }
                ctx->stroke();
            }
            host_->unlockFocus();
            drawn = lineRect(p);
            flushWindow();
        }
        last = p;
        e = w->nextEvent(kit::TrackingMask);
    }
    if (cursor) QGuiApplication::restoreOverrideCursor();
    erase();
    // The final place is taken from the release event itself. If the loop ended without one, the
    // event that began the drag is used.
    kit::Point p = grid(convertFromWindow(e ? e->location : event.location));
    bool offPage = vertical ? (p.x < 0 || p.x > page.width || p.y < 0 || p.y > page.height)
                            : (p.y < 0 || p.y > page.height);
    // A guide dropped off the page is deleted; otherwise it moves to the gridded point. Up to here
    // the guide itself has not changed, only the line drawn for it.
    if (offPage) removeGuide(guide);
    else guide->moveGuideTo(p);
    cleanUpDirt();
    w->setAcceptsMouseMovedEvents(false);
}

// ---- Align and distribute ------------------------------------------------------------------------

namespace {

// Code 1 is the top, 2 the middle and 3 the bottom, with y rising. For y 10 and height 20 they
// give 30, 20 and 10. Code 0 means the axis is not aligned, and callers test for it before using
// the result as a position.
float verticalReference(const kit::Rect& b, int code) {
    switch (code) {
    case 1: return b.origin.y + b.size.height;
    case 2: return b.origin.y + b.size.height / 2;
    case 3: return b.origin.y;
    default: return 0;
    }
}

// Here 1 is the left edge, 2 the centre and 3 the right edge, so the codes run with rising x while
// the vertical ones run with falling y.
float horizontalReference(const kit::Rect& b, int code) {
    switch (code) {
    case 1: return b.origin.x;
    case 2: return b.origin.x + b.size.width / 2;
    case 3: return b.origin.x + b.size.width;
    default: return 0;
    }
}

}  // namespace

void GraphicViewTamberDesign::gridAlignVertHorz(int topBottom, int leftRight) {
    if (slist_.empty()) return;
    Graphic* g = slist_.front().get();
    kit::Rect b = g->bounds();
    // An axis with code 0 has the reference 0, which snaps to 0, so the graphic does not move
    // along it.
    float v = verticalReference(b, topBottom), h = horizontalReference(b, leftRight);
    float spacing = gridDisabled_ ? 1.0f : gridSpacing_;
    // Rounds to the nearest grid line: with spacing 8 a coordinate of 21 gives floor(3.125) * 8 =
    // 24, and the graphic moves by 3. The offset is taken from the chosen edge or centre, not from
    // the origin.
    auto snap = [spacing](float c) { return std::floor(c / spacing + 0.5f) * spacing; };
    kit::Point d{snap(h) - h, snap(v) - v};
    g->moveByIfCan(&d);
}

void GraphicViewTamberDesign::align(const void* sender) {
    (void)sender;
    std::size_t n = slist_.size();
    if (n == 0) return;
    kit::Ref<Change> change = kit::make<AlignGraphicsChange>(this);
    ChangeBracket bracket(change.get());
    // The area before the move is kept and joined with the area after it, so the places the
    // graphics leave are repainted too.
    kit::Rect area = getBBoxOfArray(slist_);
    bool gridStep = alignToWhat_ == 1 && !gridDisabled_;
    if (gridStep) {
        // The grid step must come before r is read below, because the first graphic is the
        // reference for the others and has to be on the grid already.
        gridAlignVertHorz(alignTopBottom_, alignLeftRight_);
        area = kit::unionRect(area, slist_.front()->bounds());
    }
    kit::Rect r = slist_.front()->bounds();
    if (n > 1) {
        // Each axis has its own pass with freshly read bounds. The first graphic is left out of
        // both, since it is what the others line up with.
        if (alignTopBottom_ != 0)
            for (std::size_t i = 1; i < n; ++i) {
                kit::Rect b = slist_[i]->bounds();
                kit::Point d{0, verticalReference(r, alignTopBottom_) - verticalReference(b, alignTopBottom_)};
                slist_[i]->moveByIfCan(&d);
            }
        if (alignLeftRight_ != 0)
            for (std::size_t i = 1; i < n; ++i) {
                kit::Rect b = slist_[i]->bounds();
                kit::Point d{horizontalReference(r, alignLeftRight_) - horizontalReference(b, alignLeftRight_), 0};
                slist_[i]->moveByIfCan(&d);
            }
    }
    // The change is closed before the redraw, so the drawing is not part of what it brackets.
    bracket.end();
    if (gridStep || alignTopBottom_ != 0 || alignLeftRight_ != 0) {
        cache(kit::unionRect(area, getBBoxOfArray(slist_)));
        flushWindow();
    }
}

// Stable by the reference coordinate, over the selection taken from its end, so that of
// equal graphics the one nearer the end of the selection comes first.
static void sortByReference(const GraphicList& slist, GraphicList& list, float (*ref)(const kit::Rect&, int), int code) {
    // With code 0 this reversed copy is the result, so an unaligned axis still yields a complete
    // list that distribute can index.
    list.assign(slist.rbegin(), slist.rend());
    if (code == 0) return;
    std::stable_sort(list.begin(), list.end(), [ref, code](const kit::Ref<Graphic>& a, const kit::Ref<Graphic>& b) {
        return ref(a->bounds(), code) < ref(b->bounds(), code);
    });
}

void GraphicViewTamberDesign::sortXList(GraphicList& list) const {
    sortByReference(slist_, list, horizontalReference, alignLeftRight_);
}

void GraphicViewTamberDesign::sortYList(GraphicList& list) const {
    // The vertical codes name top (1), middle (2) and bottom (3); sorting rises with y.
    sortByReference(slist_, list, verticalReference, alignTopBottom_);
}

void GraphicViewTamberDesign::getDxDyOfLeftRightBottomTopCount(float* dx, float* dy, const kit::Rect* left,
                                                                const kit::Rect* right, const kit::Rect* bottom,
                                                                const kit::Rect* top, int n) const {
    // n graphics have n - 1 gaps, so n must be at least 2; distribute asks for 3. References at 10
    // and 100 with four graphics give a step of 30, and an axis with code 0 gets a step of 0.
    float steps = static_cast<float>(n - 1);
    *dx = alignLeftRight_ == 0 ? 0
                               : (horizontalReference(*right, alignLeftRight_) - horizontalReference(*left, alignLeftRight_)) /
                                     steps;
    *dy = alignTopBottom_ == 0 ? 0
                               : (verticalReference(*top, alignTopBottom_) - verticalReference(*bottom, alignTopBottom_)) /
                                     steps;
}

void GraphicViewTamberDesign::distribute(const void* sender) {
    (void)sender;
    int n = static_cast<int>(slist_.size());
    // The outermost graphics define the span, so with fewer than three there is nothing between
    // them to space out.
    if (n < 3) return;
    GraphicList xs, ys;
    sortXList(xs);
    sortYList(ys);
    // The ends and the two rankings are read before anything moves. Reading them in the loop would
    // measure graphics already shifted.
    kit::Rect left = xs.front()->bounds(), right = xs.back()->bounds();
    kit::Rect bottom = ys.front()->bounds(), top = ys.back()->bounds();
    float dx = 0, dy = 0;
    getDxDyOfLeftRightBottomTopCount(&dx, &dy, &left, &right, &bottom, &top, n);
    float sx = horizontalReference(left, alignLeftRight_), sy = verticalReference(bottom, alignTopBottom_);
    // A graphic's rank along x usually differs from its rank along y. The loop walks the y order
    // and looks up the x rank here, so each graphic gets one move for both axes.
    std::unordered_map<const Graphic*, int> xIndex;
    xIndex.reserve(xs.size());
    for (int j = 0; j < n; ++j) xIndex.emplace(xs[j].get(), j);
    kit::Ref<Change> change = kit::make<DistributeGraphicsChange>(this);
    ChangeBracket bracket(change.get());
    kit::Rect area = getBBoxOfArray(slist_);
    for (int i = 0; i < n; ++i) {
        Graphic* g = ys[i].get();
        int j = xIndex[g];
        kit::Rect b = g->bounds();
        // The move is rounded up to a whole unit. Four graphics from 0 to 100 have a step of
        // 33.33; the one of rank 1 standing at 20 needs 13.33, moves by 14 and ends at 34.
        kit::Point d{alignLeftRight_ ? std::ceil(sx + j * dx - horizontalReference(b, alignLeftRight_)) : 0.0f,
                     alignTopBottom_ ? std::ceil(sy + i * dy - verticalReference(b, alignTopBottom_)) : 0.0f};
        g->moveBy(&d);
    }
    cache(kit::unionRect(area, getBBoxOfArray(slist_)));
    flushWindow();
}

// ---- Selection stepping ------------------------------------------------------------------------

Graphic* GraphicViewTamberDesign::nextGraphicFromNext(int index, bool forward) const {
    int n = static_cast<int>(glist_.size());
    // An index outside the page order gives no graphic, which also keeps the modulo below from
    // dividing by zero.
    if (n == 0 || index < 0 || index >= n) return nullptr;
    for (int step = 0; step < n; ++step) {
        // Each graphic is visited once, beginning with the one at index itself and wrapping round.
        // Adding n keeps the backward case from going negative: n 5, index 1 and step 3 give (1 -
        // 3 + 5) % 5 = 3.
        int i = forward ? (index + step) % n : (index - step + n) % n;
        Graphic* g = glist_[i].get();
        if (!g->isLocked() && g->isVisible()) return g;
    }
    return nullptr;
}

void GraphicViewTamberDesign::selectGraphicAtNext(int index, bool forward) {
    if (glist_.empty() || index < 0 || index >= static_cast<int>(glist_.size())) return;
    Graphic* g = nextGraphicFromNext(index, forward);
    // Everything on the page is locked or hidden, so the selection stays as it was.
    if (!g) {
        kit::beep();
        return;
    }
    selectGraphic(g);
    updateInspector();
}

void GraphicViewTamberDesign::selectNext(const void* sender) {
    (void)sender;
    int k = 0;
    if (!slist_.empty()) {
        // Stepping starts just after the first selected graphic and wraps to 0 past the end. With
        // nothing selected it starts at 0. The index passed on is where the search begins, so a
        // locked or hidden graphic there is skipped.
        int i = static_cast<int>(indexIn(glist_, slist_.front().get()));
        k = i + 1 >= static_cast<int>(glist_.size()) ? 0 : i + 1;
    }
    selectGraphicAtNext(k, true);
}

void GraphicViewTamberDesign::selectPrev(const void* sender) {
    (void)sender;
    int n = static_cast<int>(glist_.size());
    // The last graphic is the start when nothing is selected, when the first selected graphic is
    // already at index 0, or when it is not on the page. On an empty page k is -1, which
    // selectGraphicAtNext turns away.
    int k = n - 1;
    if (!slist_.empty()) {
        int i = static_cast<int>(indexIn(glist_, slist_.front().get()));
        if (i > 0 && i < n) k = i - 1;
    }
    selectGraphicAtNext(k, false);
}

void GraphicViewTamberDesign::delete_(const void* sender) {
    // The base class does the work; this override, like those for selectAll, group and ungroup,
    // adds the inspector update for the changed selection.
    GraphicView::delete_(sender);
    updateInspector();
}

void GraphicViewTamberDesign::selectAll(const void* sender) {
    GraphicView::selectAll(sender);
    updateInspector();
}

void GraphicViewTamberDesign::group(const void* sender) {
    GraphicView::group(sender);
    updateInspector();
}

void GraphicViewTamberDesign::ungroup(const void* sender) {
    GraphicView::ungroup(sender);
    updateInspector();
}

void GraphicViewTamberDesign::selectAllOfType(const void* sender) {
    (void)sender;
    Graphic* one = selectedGraphic();
    if (!one) return;
    // Class objects are compared for identity, so graphics of a derived class are not picked up.
    const kit::Class* cls = one->isa();
    for (auto it = glist_.rbegin(); it != glist_.rend(); ++it)
        if ((*it)->isa() == cls) (*it)->select();
    // The loop marks the graphics but does not touch slist_, so the selection list has to be
    // gathered again before it is cached.
    getSelection();
    recacheSelection();
    flushWindow();
}

void GraphicViewTamberDesign::selectAllOfClass(const kit::Class* cls) {
    if (glist_.empty() || !cls) return;
    slist_.clear();
    groupInSlist_ = false;
    // Walking from the end and pushing to the front leaves the selection in page order: for A, B,
    // C the list grows as C, then B C, then A B C. The list and the group flag are built here
    // directly, so getSelection is not called.
    for (auto it = glist_.rbegin(); it != glist_.rend(); ++it) {
        Graphic* g = it->get();
        if (g->isLocked() || g->isa() != cls) continue;
        g->select();
        slist_.push_front(*it);
        if (isGroupLike(g)) groupInSlist_ = true;
    }
    recacheSelection();
    flushWindow();
}

// ---- Group commands ------------------------------------------------------------------------------

namespace {

// Says what is repainted after grouping: the new graphic's extended bounds, the box of the old
// selection, or their union.
enum class GroupArea { NewGraphic, OldSelection, Both };

}  // namespace

template <class C, class Make>
static void groupSelection(GraphicViewTamberDesign* view, const void* sender, Make make, GroupArea which) {
    auto change = kit::make<C>(view);
    ChangeBracket bracket(change.get());
    // This is a copy on purpose: the selection list is emptied further down, while the members are
    // still needed for the box, the factory and the removal.
    GraphicList members = view->selectedGraphics();
    kit::Rect box = view->getBBoxOfArray(members);
    kit::Ref<Graphic> made = make(members);
    // The factory may decline. Nothing on the page has been touched by then, so disabling the
    // change is all there is to undo.
    if (!made) {
        change->disable();
        return;
    }
    GraphicView::removeFromList(view->mutableGlist(), members);
    change->noteGroup(made.get());
    made->select();
    // The new graphic goes to the front of the page order, whatever positions its members had, and
    // becomes the whole selection.
    view->mutableGlist().push_front(made);
    view->mutableSlist().clear();
    view->mutableSlist().push_back(made);
    view->setGroupInSlist(true);
    kit::Rect area = which == GroupArea::OldSelection ? box : made->extendedBounds();
    if (which == GroupArea::Both) area = kit::unionRect(area, box);
    view->cache(area);
    // A sender equal to the view means the call came from the view itself, and the flush is left
    // to that caller.
    if (sender != view) view->flushWindow();
    view->updateInspector();
}

void GraphicViewTamberDesign::boxGroup(const void* sender) {
    // The factory functions are optional entries in a shared table; calling an empty one would
    // throw, so the command does nothing until it has been set.
    if (slist_.empty() || !CommandGraphics::shared().boxGroup) return;
    groupSelection<BoxGroupGraphicsChange>(
        this, sender,
        [this](const GraphicList& list) { return CommandGraphics::shared().boxGroup(list, getBBoxOfArray(list)); },
        GroupArea::NewGraphic);
}

void GraphicViewTamberDesign::clipGroup(const void* sender) {
    if (slist_.size() < 2 || !CommandGraphics::shared().clipGroup) return;
    // The clip rectangle is the bounds of the first member, so the selection order decides which
    // graphic clips the others.
    groupSelection<ClipGroupGraphicsChange>(
        this, sender,
        [](const GraphicList& list) { return CommandGraphics::shared().clipGroup(list, list.front()->bounds()); },
        GroupArea::OldSelection);
}

void GraphicViewTamberDesign::bindText(const void* sender) {
    // The pair is checked here as well as in validateCommand, because the command can be called
    // without going through a menu.
    if (!isTextAndPathPair(slist_) || !CommandGraphics::shared().pathText) return;
    groupSelection<BindTextChange>(
        this, sender, [](const GraphicList& list) { return CommandGraphics::shared().pathText(list); }, GroupArea::Both);
}

// ---- Path commands -------------------------------------------------------------------------------

bool GraphicViewTamberDesign::canMakeSpline() const {
    // The explicit test for an empty selection is needed because all_of is true for an empty
    // range.
    return !slist_.empty() && std::all_of(slist_.begin(), slist_.end(), [](const kit::Ref<Graphic>& g) {
        return kindOf(g.get(), "MetaGraphic") && !kindOf(g.get(), "MBezier");
    });
}

GraphicViewTamberDesign* GraphicViewTamberDesign::makeOutline(Graphic* graphic) {
    if (!graphic || graphic->string().empty()) return this;
    // removeGraphic can release the page's reference, so this one keeps the graphic alive until
    // the end.
    kit::Ref<Graphic> keep(graphic);
    // The selection is cleared first so that the outlines alone can make it up afterwards; both
    // callers record slist_ as the components. The return value is the view in every case, so they
    // learn of success by checking that the graphic has left glist_.
    deselectAll(this);
    graphic->makeOutlineInView(this);
    removeGraphic(graphic);
    return this;
}

void GraphicViewTamberDesign::putBiggestLast(GraphicList& list) {
    if (list.size() < 2) return;
    std::size_t biggest = list.size() - 1;
    kit::Rect big = list[biggest]->getEndPointsRect();
    for (std::size_t i = 0; i + 1 < list.size(); ++i) {
        kit::Rect r = list[i]->getEndPointsRect();
        // A candidate must be larger in both width and height. Against a last entry of 40 by 40,
        // one of 100 by 30 does not count but one of 50 by 50 does. Ties keep the earlier choice,
        // and the other entries keep their order.
        if (r.size.width > big.size.width && r.size.height > big.size.height) {
            biggest = i;
            big = r;
        }
    }
    if (biggest == list.size() - 1) return;
    kit::Ref<Graphic> g = list[biggest];
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(biggest));
    list.push_back(g);
}

void GraphicViewTamberDesign::processAddList(GraphicList& list) {
    if (list.size() < 2) return;
    putBiggestLast(list);
    // After putBiggestLast the final entry is the outer contour. Those lying wholly inside it are
    // filled white, so that they show as openings; ones outside or overlapping its edge keep their
    // look.
    kit::Rect outer = list.back()->getEndPointsRect();
    kit::Ref<kit::Color> white = kit::Color::white();
    for (std::size_t i = 0; i + 1 < list.size(); ++i) {
        Graphic* g = list[i].get();
        if (!kit::containsRect(outer, g->getEndPointsRect())) continue;
        g->changeUseFill(false);
        g->changeColor(white.get());
        g->changeFillIfNeeded(true);
    }
}

namespace {
// Whether the graphic comes back from its archive as written, with nothing brought back
// into range.
bool readsBack(const Graphic* g) {
    // Writes the graphic to a memory archive and reads it again. Three results count as failure:
    // an exception, no object, and an object that needed mending.
    try {
        kit::Unarchiver coder(kit::Archiver::archivedDataWithRootObject(g));
        kit::Ref<Graphic> back = coder.decodeObjectOfClass<Graphic>();
        return back && coder.mendedCount() == 0;
    } catch (const std::exception&) {
        return false;
    }
}
}  // namespace

void GraphicViewTamberDesign::makeSpline(const void* sender) {
    (void)sender;
    if (!canMakeSpline()) return;
    // The loop changes the selection at every conversion, so it runs over a copy. The copy also
    // keeps the replaced originals alive while they are recorded.
    GraphicList copy = slist_;
    auto change = kit::make<MakeSplineChange>(this);
    kit::Window* w = window();
    // Holds back window updates so that the half-converted page is not shown. The matching enable
    // below must be reached on each path, which is why the loop uses continue and not return.
    if (w) w->disableFlushWindow();
    {
        ChangeBracket bracket(change.get());
        const auto& spline = CommandGraphics::shared().spline;
        for (auto it = copy.rbegin(); it != copy.rend(); ++it) {
            Graphic* g = it->get();
            // Text goes through makeOutline, which can turn one graphic into several. If the text
            // was empty it is still on the page, and the index test then records no replacement.
            if (kindOf(g, "VXGraphic")) {
                makeOutline(g);
                if (indexIn(glist_, g) == glist_.size()) change->noteComponentsReplacing(g, slist_);
                continue;
            }
            // Without a converter, or when it gives nothing, the graphic stays as it is and the
            // loop goes on with the next one.
            kit::Ref<Graphic> b = spline ? spline(g) : nullptr;
            if (!b) continue;
            // Tested before the original is removed, so a refused conversion leaves the page
            // unchanged for this graphic.
            if (!readsBack(b.get())) {
                // A path past what a document holds (an outline scaled far out) is not made.
                kit::beep();
                continue;
            }
            removeGraphic(g);
            // Leaves the new path as the sole selected graphic, so that slist_ names exactly what
            // replaced g.
            deselectAll(this);
            b->select();
            insertGraphic(b.get());
            change->noteComponentsReplacing(g, slist_);
        }
        // Called after the loop, when it is known which graphics were replaced, and before the
        // bracket closes the change.
        change->keepOnlyReplaced();
    }
    cache(bounds());
    if (w) w->enableFlushWindow();
    flushWindow();
    updateInspector();
}

void GraphicViewTamberDesign::splitPath(const void* sender) {
    (void)sender;
    if (!oneSelectedOf(slist_, "MPoly") || !slist_[0]->canBeSplit()) return;
    kit::Ref<Graphic> g = slist_[0];
    std::vector<kit::Ref<Graphic>> pieces;
    auto change = kit::make<SplitPathChange>(this);
    ChangeBracket bracket(change.get());
    // Anything but two pieces counts as failure. The path is still on the page at this point, so
    // disabling the change is enough.
    if (!g->splitIntoList(pieces) || pieces.size() != 2) {
        change->disable();
        return;
    }
    kit::Window* w = window();
    if (w) w->disableFlushWindow();
    // The position has to be read before the removal; afterwards the path can no longer be found
    // in the list.
    std::size_t at = indexIn(glist_, g.get());
    kit::Rect area = g->extendedBounds();
    removeGraphic(g.get());
    change->noteComponents(GraphicList(pieces.begin(), pieces.end()));
    // The pieces take the path's place in the page order, the second one selected.
    deselectAll(this);
    // Guards the insert in case the list has become shorter than the old position. A path at index
    // 3 normally gives pieces at 3 and 4, and the graphics behind it move up by one.
    at = std::min(at, glist_.size());
    glist_.insert(glist_.begin() + static_cast<std::ptrdiff_t>(at), pieces.begin(), pieces.end());
    for (auto& p : pieces) {
        p->deselect();
        area = kit::unionRect(area, p->extendedBounds());
    }
    pieces[1]->select();
    // Only the pieces' own marks were set above, and glist_ was edited directly, so the selection
    // list is gathered again from them.
    getSelection();
    cache(area);
    if (w) w->enableFlushWindow();
    flushWindow();
    updateInspector();
}

template <class C>
static void pointCommand(GraphicViewTamberDesign* view, void (Graphic::*op)()) {
    const GraphicList& s = view->selectedGraphics();
    if (!oneSelectedOf(s, "MPoly")) return;
    Graphic* g = s[0].get();
    kit::Ref<Change> change = kit::make<C>(view);
    ChangeBracket bracket(change.get());
    // Taken before the edit because adding or deleting a point can change the outline; the union
    // with the new bounds covers both the old and the new shape.
    kit::Rect e1 = g->extendedBounds();
    (g->*op)();
    view->cache(kit::unionRect(e1, g->extendedBounds()));
    view->flushWindow();
}

void GraphicViewTamberDesign::addPoint(const void*) { pointCommand<AddPointChange>(this, &Graphic::addPoint); }
void GraphicViewTamberDesign::deletePoint(const void*) { pointCommand<DeletePointChange>(this, &Graphic::deletePoint); }

void GraphicViewTamberDesign::reversePath(const void* sender) {
    (void)sender;
    kit::Ref<Change> change = kit::make<ReversePathChange>(this);
    ChangeBracket bracket(change.get());
    // Applies to the whole selection, unlike the point commands, which work on a single MPoly.
    graphicsPerformAndDraw([](Graphic& g) { g.reversePath(); }, true);
    flushWindow();
}

// ---- Flip and text ------------------------------------------------------------------------------

static void flipCommand(GraphicViewTamberDesign* view, bool horizontal) {
    SelectorFunctions f;
    // The stored value is the flip state of the graphic, so restoring it does not depend on how
    // many flips came between.
    f.get = [horizontal](Graphic& g) { return SelectorValue(horizontal ? g.hFlip() : g.vFlip()); };
    f.set = [horizontal](Graphic& g, const SelectorValue& v) {
        if (auto* b = std::get_if<bool>(&v)) {
            bool now = horizontal ? g.hFlip() : g.vFlip();
            // flipH and flipV toggle, so they are called only when the present state differs from
            // the wanted one; an unconditional call would flip a graphic that is already right.
            if (now != *b) horizontal ? g.flipH() : g.flipV();
        }
    };
    auto change = kit::make<SelectorChange>(view, std::move(f), 3, horizontal ? "Flip Horizontal" : "Flip Vertical");
    ChangeBracket bracket(change.get());
    view->graphicsPerformAndDraw([horizontal](Graphic& g) { horizontal ? g.flipH() : g.flipV(); }, true);
    view->flushWindow();
}

void GraphicViewTamberDesign::flipH(const void*) { flipCommand(this, true); }
void GraphicViewTamberDesign::flipV(const void*) { flipCommand(this, false); }

void GraphicViewTamberDesign::setTextAlignment(int alignment) {
    // While a text is being edited its editor takes the alignment.
    if (kit::Window* w = window()) {
        // An editor that has no superview is not in use on screen, and the command then goes to
        // the selected graphics. When one is in use the function returns before any change is made
        // for the graphics.
        kit::TextView* editor = kit::TextView::fieldEditorForObject(w, false, nullptr);
        if (editor && editor->superview()) {
            editor->setAlignment(alignment);
            editor->superview()->displayRect(editor->frame());
            return;
        }
    }
    auto change = SelectorChange::initGraphicViewGetSetTypeName(this, "textAlignment", "setTextAlignment:", 1,
                                                                 "Text Alignment");
    ChangeBracket bracket(change.get());
    graphicsPerformAndDraw([alignment](Graphic& g) { g.setTextAlignment(alignment); }, true);
    flushWindow();
}

void GraphicViewTamberDesign::setTextBorder(int border) {
    SelectorFunctions f;
    // The state is stored as an int of 0 or 1, and the setter ignores a value of any other type,
    // so the two functions have to agree on int.
    f.get = [](Graphic& g) { return SelectorValue(g.textBorder() ? 1 : 0); };
    f.set = [](Graphic& g, const SelectorValue& v) {
        if (auto* i = std::get_if<int>(&v)) g.setTextBorder(*i != 0);
    };
    auto change = kit::make<SelectorChange>(this, std::move(f), 1, "Text Border");
    ChangeBracket bracket(change.get());
    graphicsPerformAndDraw([border](Graphic& g) { g.setTextBorder(border != 0); }, true);
    flushWindow();
}

void GraphicViewTamberDesign::setTextColor(const kit::Color* color) {
    auto change = SelectorChange::initGraphicViewGetSetTypeName(this, "textColor", "setTextColor:", 4, "Text Color");
    ChangeBracket bracket(change.get());
    graphicsPerformAndDraw([color](Graphic& g) { g.setTextColor(color); }, true);
    flushWindow();
}

void GraphicViewTamberDesign::changeFont(const kit::Font* font) {
    kit::Window* w = window();
    // The font command applies here only while this canvas has the keyboard focus; otherwise it is
    // meant for another view.
    if (!w || w->firstResponder() != host_.get()) return;
    auto change = SelectorChange::initGraphicViewGetSetTypeName(this, "font", "setFont:", 10, "Font Change");
    {
        ChangeBracket bracket(change.get());
        graphicsPerformAndDraw([font](Graphic& g) { g.changeFont(font); }, true);
    }
    // Runs after the bracket has closed, so the font manager is shown the fonts the graphics ended
    // up with.
    updateFontManager();
    flushWindow();
}

int GraphicViewTamberDesign::textAlignment() const {
    // -1 stands for both an empty selection and differing values, so a caller cannot tell the two
    // apart. textBorder answers the same way, with 0 or 1 as its ordinary values.
    if (slist_.empty()) return -1;
    int v = slist_.front()->textAlignment();
    for (auto& g : slist_)
        if (g->textAlignment() != v) return -1;
    return v;
}

int GraphicViewTamberDesign::textBorder() const {
    if (slist_.empty()) return -1;
    int v = slist_.front()->textBorder() ? 1 : 0;
    for (auto& g : slist_)
        if ((g->textBorder() ? 1 : 0) != v) return -1;
    return v;
}

// The one colour of the selection other than the default; the default when they differ.
static kit::Ref<kit::Color> commonColor(const GraphicList& slist, kit::Ref<kit::Color> (*read)(const Graphic&),
                                        kit::Ref<kit::Color> fallback) {
    kit::Ref<kit::Color> taken;
    for (auto it = slist.rbegin(); it != slist.rend(); ++it) {
        kit::Ref<kit::Color> c = read(**it);
        // Graphics with no colour or with the default one do not count as differing. With black as
        // the default, red, black and red give red, while red and blue give black. An empty
        // selection gives the default as well.
        if (!c || c->isEqual(fallback.get())) continue;
        if (!taken) taken = c;
        else if (!taken->isEqual(c.get())) return fallback;
    }
    return taken ? taken : fallback;
}

kit::Ref<kit::Color> GraphicViewTamberDesign::textColor() const {
    return commonColor(slist_, [](const Graphic& g) { return g.textColor(); }, kit::Color::black());
}

kit::Ref<kit::Color> GraphicViewTamberDesign::textBgColor() const {
    return commonColor(slist_, [](const Graphic& g) { return kit::Ref<kit::Color>(g.backgroundColor()); },
                       kit::Color::white());
}

// The one value of the selection; minus the dark-grey level when they differ or nothing
// is selected.
static float commonFloat(const GraphicList& slist, float (*read)(const Graphic&)) {
    // Brightness is not negative, so this value cannot be mistaken for a real grey level.
    const float differ = -1.0f / 3;
    if (slist.empty()) return differ;
    float v = read(*slist.front());
    for (auto& g : slist)
        if (read(*g) != v) return differ;
    return v;
}

// The fallback stands in for a missing colour: 0 for text and 1 for its background, the greys of
// the black and white that textColor and textBgColor fall back on.
static float greyOf(const kit::Color* c, float fallback) { return c ? c->brightness() : fallback; }

float GraphicViewTamberDesign::textGray() const {
    return commonFloat(slist_, [](const Graphic& g) { return greyOf(g.textColor().get(), 0); });
}

float GraphicViewTamberDesign::textBgGray() const {
    return commonFloat(slist_, [](const Graphic& g) { return greyOf(g.backgroundColor(), 1); });
}

// ---- Validation ----------------------------------------------------------------------------------

bool GraphicViewTamberDesign::validateCommand(std::string_view a, std::string& title, int& tag) const {
    std::size_t n = slist_.size();
    // Demands at least one graphic, since all_of alone would accept an empty selection.
    auto all = [&](const char* cls) {
        return n > 0 && std::all_of(slist_.begin(), slist_.end(), [cls](const kit::Ref<Graphic>& g) { return kindOf(g.get(), cls); });
    };
    if (a == "clipGroup:") {
        if (n < 2) return false;
        // The first graphic supplies the clip rectangle, so its kind decides; the others are not
        // examined.
        const Graphic* first = slist_.front().get();
        return kindOf(first, "MetaGraphic") || (kindOf(first, "Group") && first->canClipGroup());
    }
    if (a == "boxGroup:" || a == "flipH:" || a == "flipV:") return n > 0;
    if (a == "distribute:") return n > 2;
    // With neither axis chosen there is nothing to align. A single graphic has no other to line up
    // with, so it qualifies only while the grid is on.
    if (a == "align:")
        return (alignTopBottom_ != 0 || alignLeftRight_ != 0) && (n > 1 || (n == 1 && !gridDisabled_));
    if (a == "selectAllOfType:") return n == 1;
    if (a == "addPoint:") return oneSelectedOf(slist_, "MPoly");
    if (a == "deletePoint:") return oneSelectedOf(slist_, "MPoly") && slist_[0]->canDeletePoint();
    if (a == "splitPath:") return oneSelectedOf(slist_, "MPoly") && slist_[0]->canBeSplit();
    if (a == "makeSpline:") return canMakeSpline();
    if (a == "makeOutline:") return oneSelectedOf(slist_, "VXGraphic");
    // Uses the same test as bindText, as makeSpline: does with canMakeSpline, so the menu and the
    // command agree about the selection.
    if (a == "bindText:") return isTextAndPathPair(slist_);
    if (a == "reversePath:") return all("MPoly");
    if (a == "tighten:" || a == "loosen:" || a == "animate:" || a == "collapse:") return all("MBezier");
    if (a == "hideShowBgImage:") {
        if (!hasImage_) return false;
        // The title names what choosing the item will do, so it is the opposite of the present
        // state. It is written even though the function is const, because title belongs to the
        // caller.
        title = kit::localized("tamberLib", imageVisible_ ? "Hide Image" : "Show Image");
        return true;
    }
    if (a == "removeTemplateImage:") return hasImage_;
    // Actions not named above are judged by the base class, which also receives title and tag to
    // fill in.
    return GraphicView::validateCommand(a, title, tag);
}

// ---- Actions -----------------------------------------------------------------------------------

void GraphicViewTamberDesign::registerCommands() {
    struct Entry {
        const char* action;
        void (GraphicViewTamberDesign::*command)(const void*);
    };
    using T = GraphicViewTamberDesign;
    // Commands with the plain sender signature share this table; those needing a tag, a font or a
    // change of their own are registered separately below.
    static const Entry entries[] = {
        {"delete:", &T::delete_},
        {"bringToFront:", &T::bringToFront},
        {"sendToBack:", &T::sendToBack},
        {"bringCloser:", &T::bringCloser},
        {"sendFurther:", &T::sendFurther},
        {"group:", &T::group},
        {"ungroup:", &T::ungroup},
        {"joinPaths:", &T::joinPaths},
        {"lock:", &T::lock},
        {"unlock:", &T::unlock},
        {"changeAspectRatio:", &T::changeAspectRatio},
        {"alignToGrid:", &T::alignToGrid},
        {"sizeToGrid:", &T::sizeToGrid},
        {"alignLeftEdges:", &T::alignLeftEdges},
        {"alignRightEdges:", &T::alignRightEdges},
        {"alignBottomEdges:", &T::alignBottomEdges},
        {"alignTopEdges:", &T::alignTopEdges},
        {"alignVerticalCenters:", &T::alignVerticalCenters},
        {"alignHorizontalCenters:", &T::alignHorizontalCenters},
        {"enableGrid:", &T::enableGrid},
        {"hideGrid:", &T::hideGrid},
        {"tighten:", &T::tighten},
        {"loosen:", &T::loosen},
        {"collapse:", &T::collapse},
        {"animate:", &T::animate},
        {"align:", &T::align},
        {"distribute:", &T::distribute},
        {"selectNext:", &T::selectNext},
        {"selectPrev:", &T::selectPrev},
        {"selectAllOfType:", &T::selectAllOfType},
        {"boxGroup:", &T::boxGroup},
        {"clipGroup:", &T::clipGroup},
        {"bindText:", &T::bindText},
        {"makeSpline:", &T::makeSpline},
        {"splitPath:", &T::splitPath},
        {"addPoint:", &T::addPoint},
        {"deletePoint:", &T::deletePoint},
        {"reversePath:", &T::reversePath},
        {"flipH:", &T::flipH},
        {"flipV:", &T::flipV},
        {"defaultInspector:", &T::defaultInspector},
    };
    for (const Entry& e : entries) {
        auto command = e.command;
        // The closure holds a bare pointer to this view, so the host must not run an action after
        // the view is gone. The member pointer is copied into it, independent of the loop
        // variable.
        host_->registerAction(e.action, [this, command](kit::Object* sender) { (this->*command)(sender); });
    }
    // The argument travels as the menu item's tag. A sender that is not a menu item, or is null,
    // counts as 0, which for setTextBorder: means no border.
    auto tagOf = [](kit::Object* sender) {
        auto* item = dynamic_cast<kit::MenuItem*>(sender);
        return item ? item->tag() : 0;
    };
    host_->registerAction("setTextAlignment:", [this, tagOf](kit::Object* s) { setTextAlignment(tagOf(s)); });
    // The font panel's and the Font menu's change, through the font manager.
    host_->registerAction("changeFont:", [this](kit::Object*) { changeFont(nullptr); });
    host_->registerAction("setTextBorder:", [this, tagOf](kit::Object* s) { setTextBorder(tagOf(s)); });
    host_->registerAction("showLinks:", [this, tagOf](kit::Object* s) { showLinks(tagOf(s)); });
    host_->registerAction("makeOutline:", [this](kit::Object*) {
        if (!oneSelectedOf(slist_, "VXGraphic")) return;
        // Keeps the graphic valid for the index test after makeOutline has removed it from the
        // page.
        kit::Ref<Graphic> g = slist_[0];
        auto change = kit::make<MakeOutlineChange>(this);
        ChangeBracket bracket(change.get());
        makeOutline(g.get());
        // The graphic's absence from the page shows that outlines were made, and the selection
        // then holds them. If it is still there nothing happened, and the change is disabled so
        // that no empty step is recorded.
        if (indexIn(glist_, g.get()) == glist_.size()) change->noteComponents(slist_);
        else change->disable();
    });
}

}  // namespace pellum
