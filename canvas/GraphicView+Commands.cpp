// The canvas's edit and arrange commands and their menu validation.
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "canvas/CanvasInspector.h"
#include "canvas/changes/CollapsePointsChange.h"
#include "canvas/CommandGraphics.h"
#include "canvas/changes/DeleteGraphicsChange.h"
#include "canvas/GraphicView.h"
#include "canvas/PasteboardTypes.h"
#include "platform/appkit/Pasteboard.h"
#include "canvas/changes/LoosenPointsChange.h"
#include "canvas/changes/TightenPointsChange.h"
#include "canvas/changes/GroupGraphicsChange.h"
#include "canvas/changes/LockGraphicsChange.h"
#include "canvas/changes/ReorderGraphicsChange.h"
#include "canvas/changes/UngroupGraphicsChange.h"
#include "model/Graphic.h"
#include "model/DefaultsAccess.h"
#include "model/Layer.h"
#include "platform/foundation/Localized.h"

namespace pellum {

namespace {

// The set holds bare pointers and keeps nothing alive; the list it was made from must outlive its
// use.
std::unordered_set<const Graphic*> setOf(const GraphicList& graphics) {
    std::unordered_set<const Graphic*> set;
    set.reserve(graphics.size());
    for (auto& g : graphics) set.insert(g.get());
    return set;
}

std::string libTitle(const char* key) { return kit::localized("tamberLib", key); }

// Sets a retitled item: the first title of its pair is tag 0, the second tag 1.
void retitle(bool first, const char* firstTitle, const char* secondTitle, std::string& title, int& tag) {
    title = libTitle(first ? firstTitle : secondTitle);
    tag = first ? 0 : 1;
}

}  // namespace

bool GraphicView::graphicIsKindNamed(const Graphic* graphic, const char* className) {
    const kit::Class* c = kit::Class::named(className);
    return graphic && c && graphic->isKindOfClass(*c);
}

void GraphicView::removeFromList(GraphicList& list, const GraphicList& graphics) {
    if (graphics.empty()) return;
    // For one graphic a plain search saves building a set. A graphic that isn't in the list is
    // ignored, here and below.
    if (graphics.size() == 1) {
        const Graphic* g = graphics.front().get();
        auto at = std::find_if(list.begin(), list.end(), [g](const kit::Ref<Graphic>& x) { return x.get() == g; });
        if (at != list.end()) list.erase(at);
        return;
    }
    // With the set, one pass over the list is enough however many graphics go, and those that stay
    // keep their order. The erase may drop the list's references, but the graphics argument still
    // holds the objects.
    auto gone = setOf(graphics);
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const kit::Ref<Graphic>& g) { return gone.count(g.get()) > 0; }),
               list.end());
}

void GraphicView::bringGraphicsToFront(const GraphicList& graphics) {
    // Taken out first so that no graphic ends up in the list twice. The given order is kept: B and
    // D brought forward in A B C D make B D A C. The argument must not be glist_ itself, which
    // changes under it.
    removeFromList(glist_, graphics);
    glist_.insert(glist_.begin(), graphics.begin(), graphics.end());
}

void GraphicView::sendGraphicsToBack(const GraphicList& graphics) {
    // The same with the other end: B sent back in A B C D makes A C D B.
    removeFromList(glist_, graphics);
    glist_.insert(glist_.end(), graphics.begin(), graphics.end());
}

// ---- Delete and arrange ---------------------------------------------------------------------

void GraphicView::delete_(const void* sender) {
    (void)sender;
    // Tested before the change is made, so an empty selection leaves no record.
    if (slist_.empty()) return;
    kit::Ref<Change> change = kit::make<DeleteGraphicsChange>(this);
    ChangeBracket bracket(change.get());
    kit::Rect box = getBBoxOfArray(slist_);
    // Inactive graphics are left out while cache repaints the box, although they are still in
    // glist_. They are made active again at once, so they leave the page in their usual state.
    for (auto& g : slist_) g->deactivate();
    cache(box);
    for (auto& g : slist_) g->activate();
    // The copy keeps the graphics alive, and the loop below valid, while both lists let go of
    // them.
    GraphicList gone = slist_;
    removeFromList(glist_, gone);
    // Told after glist_ has let them go, so a graphic that looks at the view finds itself gone.
    for (auto it = gone.rbegin(); it != gone.rend(); ++it) (*it)->wasRemovedFrom(this);
    slist_.clear();
    groupInSlist_ = false;
    flushWindow();
}

void GraphicView::bringToFront(const void* sender) {
    (void)sender;
    if (slist_.empty()) return;
    kit::Ref<Change> change = kit::make<BringToFrontGraphicsChange>(this);
    ChangeBracket bracket(change.get());
    bringGraphicsToFront(GraphicList(slist_));
    // A new order can alter the look of the page just where the moved graphics are, so the
    // selection's box is enough to redraw.
    recacheSelection();
    flushWindow();
}

void GraphicView::sendToBack(const void* sender) {
    (void)sender;
    if (slist_.empty()) return;
    kit::Ref<Change> change = kit::make<SendToBackGraphicsChange>(this);
    ChangeBracket bracket(change.get());
    sendGraphicsToBack(GraphicList(slist_));
    recacheSelection();
    flushWindow();
}

// Each graphic swaps with its neighbour, in one pass over an index table.
bool GraphicView::stepGraphics(const GraphicList& graphics, bool closer) {
    // Positions are looked up in this table instead of searching glist_ for every graphic, which
    // keeps large selections quick.
    std::unordered_map<const Graphic*, std::size_t> index;
    index.reserve(glist_.size());
    for (std::size_t i = 0; i < glist_.size(); ++i) index.emplace(glist_[i].get(), i);
    bool moved = false;
    auto step = [&](const kit::Ref<Graphic>& g) {
        auto it = index.find(g.get());
        if (it == index.end()) return;
        std::size_t i = it->second;
        // A graphic already at the end it moves towards stays where it is.
        if (closer ? i == 0 : i + 1 >= glist_.size()) return;
        std::size_t j = closer ? i - 1 : i + 1;
        std::swap(glist_[i], glist_[j]);
        // Both entries must follow the swap, or a later step would start from a stale position.
        index[glist_[i].get()] = i;
        index[glist_[j].get()] = j;
        moved = true;
    };
    // The graphics nearest the goal go first, so neighbours move as a block. For B and C brought
    // closer in A B C D, B gives B A C D and then C gives B C A D. Starting with C, the second
    // swap would undo the first. This relies on the graphics being in page order.
    if (closer)
        for (auto& g : graphics) step(g);
    else
        for (auto it = graphics.rbegin(); it != graphics.rend(); ++it) step(*it);
    return moved;
}

template <class C>
static void stepCommand(GraphicView* view, bool closer) {
    if (view->selectedGraphics().empty()) return;
    kit::Ref<Change> change = kit::make<C>(view);
    ChangeBracket bracket(change.get());
    // The selection is passed as a copy. When nothing could move, the bracket is abandoned, so a
    // command without effect leaves no record and no redraw.
    if (!view->stepGraphics(GraphicList(view->selectedGraphics()), closer)) {
        bracket.abandon();
        return;
    }
    view->recacheSelection();
    view->flushWindow();
}

void GraphicView::bringCloser(const void*) { stepCommand<BringCloserGraphicsChange>(this, true); }
void GraphicView::sendFurther(const void*) { stepCommand<SendFurtherGraphicsChange>(this, false); }

// ---- Group, ungroup, join ---------------------------------------------------------------------

bool GraphicView::canGroupSelection() const {
    if (slist_.size() > 1)
        return std::all_of(slist_.begin(), slist_.end(), [](const kit::Ref<Graphic>& g) { return g->canBeGrouped(); });
    // A single graphic can be grouped if it is one of these kinds. Both the command and its menu
    // item ask this method, so they agree.
    if (slist_.size() == 1) {
        const Graphic* g = slist_.front().get();
        return graphicIsKindNamed(g, "MPoly") || graphicIsKindNamed(g, "MLine") ||
               graphicIsKindNamed(g, "TextGraphic") || graphicIsKindNamed(g, "Arc");
    }
    return false;
}

void GraphicView::group(const void* sender) {
    // The hook can be empty, and then there is nothing to make a group with.
    if (!canGroupSelection() || !groupMakerHook()) return;
    auto change = kit::make<GroupGraphicsChange>(this);
    ChangeBracket bracket(change.get());
    kit::Rect box = getBestBBoxOfArray(slist_);
    GraphicList members = slist_;
    // The group is made before the lists change, so when the maker returns nil the page is as it
    // was and disabling the change is enough.
    kit::Ref<Graphic> made = groupMakerHook()(members, box);
    if (!made) {
        change->disable();
        return;
    }
    removeFromList(glist_, members);
    change->noteGroup(made.get());
    // The group goes to the very front, wherever its members were. They have been taken out by
    // now, so they don't appear both on the page and inside the group.
    glist_.push_front(made);
    made->select();
    slist_.clear();
    slist_.push_back(made);
    // The flag goes with the new selection; ungroup and its menu item both depend on it.
    groupInSlist_ = true;
    cache(made->extendedBounds());
    // When the view itself is the sender, the flush is left to the calling code.
    if (sender != this) flushWindow();
}

void GraphicView::ungroup(const void* sender) {
    if (!groupInSlist_ || slist_.empty()) return;
    auto change = kit::make<UngroupGraphicsChange>(this);
    ChangeBracket bracket(change.get());
    kit::Rect box = getBBoxOfArray(slist_);
    bool grow = false;
    // The loop runs over a copy, since ungrouping changes what is selected, and the copy keeps the
    // old groups alive.
    GraphicList selected = slist_;
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        Graphic* g = it->get();
        // A mixed selection is allowed: graphics that aren't groups are passed over.
        if (!isGroupLike(g)) continue;
        // Searched afresh for each group, because an earlier ungroupAt may have shifted the
        // positions in glist_.
        auto at = std::find_if(glist_.begin(), glist_.end(), [g](const kit::Ref<Graphic>& x) { return x.get() == g; });
        if (at == glist_.end()) continue;
        // What comes out of these two kinds can reach beyond the old box, so the new selection's
        // box is added before the repaint.
        if (graphicIsKindNamed(g, "ClipGroup") || graphicIsKindNamed(g, "PathText")) grow = true;
        // The change object does the ungrouping itself, which lets it see each position as it
        // works.
        change->ungroupAt(static_cast<std::size_t>(at - glist_.begin()));
    }
    // Has to come before the box is grown, which measures the graphics now selected.
    getSelection();
    if (grow) box = kit::unionRect(box, getBBoxOfArray(slist_));
    cache(box);
    if (sender != this) flushWindow();
}

void GraphicView::joinPaths(const void* sender) {
    if (slist_.size() != 2) return;
    auto change = kit::make<JoinPathsChange>(this);
    ChangeBracket bracket(change.get());
    const auto& maker = CommandGraphics::shared().joinPaths;
    // A missing maker and one that can't join the two paths are treated alike: the change is
    // disabled and both paths stay.
    kit::Ref<Graphic> path = maker ? maker(slist_[0].get(), slist_[1].get()) : nullptr;
    if (!path) {
        change->disable();
        return;
    }
    change->noteGraphic(path.get());
    // The repaint has to cover the new path and both old ones, or parts of the old paths would
    // stay on the screen. The list copied below keeps them alive after removal.
    kit::Rect area = path->extendedBounds();
    GraphicList both = slist_;
    for (auto& g : both) area = kit::unionRect(area, g->extendedBounds());
    removeFromList(glist_, both);
    glist_.push_front(path);
    path->select();
    slist_.clear();
    slist_.push_back(path);
    // The result is a path, so ungroup must not be offered for it.
    groupInSlist_ = false;
    cache(area);
    if (sender != this) flushWindow();
}

// ---- Lock ------------------------------------------------------------------------------------

void GraphicView::lock(const void* sender) {
    if (slist_.empty()) return;
    {
        // The inner block ends the bracket before the inspector is updated, so the inspector sees
        // the finished state.
        kit::Ref<Change> change = kit::make<LockGraphicsChange>(this);
        ChangeBracket bracket(change.get());
        // Marks that the page has something to unlock; the unlock: menu item depends on it.
        locked_ = true;
        for (auto& g : slist_) g->lockGraphic();
        // Comes after the loop, which needs the selection that this call gives up.
        deselectAll(sender);
    }
    updateInspector();
}

void GraphicView::unlock(const void* sender) {
    (void)sender;
    kit::Ref<Change> change = kit::make<UnlockGraphicsChange>(this);
    ChangeBracket bracket(change.get());
    // Covers every graphic on the page and not the selection, as locking deselects what it locks.
    // The layers are unlocked along with them.
    for (auto& g : glist_) g->unlockGraphic();
    if (layerList_)
        for (std::size_t i = 0; i < layerList_->count(); ++i)
            if (auto* layer = dynamic_cast<Layer*>(layerList_->objectAt(i))) layer->setLocked(false);
    locked_ = false;
    cacheAndFlush(bounds());
}

// ---- Unrecorded edits of the selection ------------------------------------------------------------

void GraphicView::changeAspectRatio(const void* sender) {
    (void)sender;
    if (slist_.empty()) return;
    graphicsPerformAndDraw([](Graphic& g) { g.sizeToNaturalAspectRatio(); }, true);
    flushWindow();
    // No change is recorded here, so the page is marked dirty by hand. The same goes for the
    // commands from here to takeRotationValueFrom.
    dirty();
}

void GraphicView::alignToGrid(const void* sender) {
    (void)sender;
    if (slist_.empty()) return;
    graphicsPerformAndDraw([this](Graphic& g) { g.alignToGrid(this); }, true);
    flushWindow();
    dirty();
}

void GraphicView::sizeToGrid(const void* sender) {
    (void)sender;
    if (slist_.empty()) return;
    graphicsPerformAndDraw([this](Graphic& g) { g.sizeToGrid(this); }, true);
    flushWindow();
    dirty();
}

namespace {

// The edge every selected graphic moves to: the extreme of the selection, starting from
// the first selected graphic's own edge.
template <class Edge, class Better>
float selectionEdge(const GraphicList& slist, Edge edge, Better better) {
    // The list must not be empty; the commands test that first. Left edges at 30, 12 and 45
    // compared with std::less give 12.
    float m = edge(slist.front()->bounds());
    for (auto& g : slist) {
        float v = edge(g->bounds());
        if (better(v, m)) m = v;
    }
    return m;
}

}  // namespace

// Defines one command per use. Expr is worked out from a graphic's bounds, named b, and Cmp
// decides whether the smallest or the largest value wins. The target is settled before the first
// graphic moves, so moving them can't shift it.
#define PELLUM_EDGE_ALIGN(Name, Expr, Cmp, Move)                                                     \
    void GraphicView::Name(const void* sender) {                                                     \
        (void)sender;                                                                                \
        if (slist_.empty()) return;                                                                  \
        float m = selectionEdge(slist_, [](const kit::Rect& b) { return Expr; }, Cmp<float>());     \
        graphicsPerformAndDraw([&m](Graphic& g) { g.Move(&m); }, true);                             \
        flushWindow();                                                                               \
        dirty();                                                                                     \
    }
// The two centre commands take the smallest centre, not the middle of the selection. Half the size
// is rounded down: a box at 10 with width 15 has its centre at 17. alignVerticalCenters works
// along x, alignHorizontalCenters along y.
PELLUM_EDGE_ALIGN(alignLeftEdges, b.origin.x, std::less, moveLeftEdgeTo)
PELLUM_EDGE_ALIGN(alignRightEdges, b.origin.x + b.size.width, std::greater, moveRightEdgeTo)
PELLUM_EDGE_ALIGN(alignBottomEdges, b.origin.y, std::less, moveBottomEdgeTo)
PELLUM_EDGE_ALIGN(alignTopEdges, b.origin.y + b.size.height, std::greater, moveTopEdgeTo)
PELLUM_EDGE_ALIGN(alignVerticalCenters, b.origin.x + std::floor(b.size.width / 2), std::less, moveHorizontalCenterTo)
PELLUM_EDGE_ALIGN(alignHorizontalCenters, b.origin.y + std::floor(b.size.height / 2), std::less,
                  moveVerticalCenterTo)
#undef PELLUM_EDGE_ALIGN

void GraphicView::takeRadiusValueFrom(float value) {
    if (slist_.empty()) return;
    graphicsPerformAndDraw([value](Graphic& g) { g.setRadius(&value); }, true);
    flushWindow();
    dirty();
}

void GraphicView::takeRotationValueFrom(float value) {
    if (slist_.empty()) return;
    graphicsPerformAndDraw([value](Graphic& g) { g.rotateWithinExtent(value); }, true);
    flushWindow();
    dirty();
}

// ---- Grid ------------------------------------------------------------------------------------

void GraphicView::enableGrid(const void* sender) {
    (void)sender;
    // This is a toggle: a grid that is disabled passes true and gets enabled, and the other way
    // round.
    setGridEnabled(gridDisabled_);
    CanvasInspector::shared().updateGridInspectorForView(this);
}

void GraphicView::hideGrid(const void* sender) {
    (void)sender;
    setGridVisible(!showGrid_);
    CanvasInspector::shared().updateGridInspectorForView(this);
}

float GraphicView::nudgeStep(bool alternate) const {
    // The alternate key swaps a coarse and a fine step. With spacing 8 and the grid on, a nudge is
    // 8, or 1 with the key; with the grid off it is 1, or 32 with the key. Extra_Precise makes the
    // fine step 0.25.
    float fine = TBGetDefaultBoolValue("Extra_Precise") ? 0.25f : 1.0f;
    bool snapping = !gridDisabled_;
    if (!alternate) return snapping ? gridSpacing_ : fine;
    return snapping ? fine : 4 * gridSpacing_;
}

// ---- Points ------------------------------------------------------------------------------------

template <class C>
static void pointsCommand(GraphicView* view, void (Graphic::*op)()) {
    // The template argument says which change is recorded and op what is done to the graphics. The
    // two must belong together, as nothing here checks it.
    kit::Ref<Change> change = kit::make<C>(view);
    ChangeBracket bracket(change.get());
    view->graphicsPerformAndDraw([op](Graphic& g) { (g.*op)(); }, true);
    view->flushWindow();
}

void GraphicView::tighten(const void*) { pointsCommand<TightenPointsChange>(this, &Graphic::tighten); }
void GraphicView::loosen(const void*) { pointsCommand<LoosenPointsChange>(this, &Graphic::loosen); }
void GraphicView::collapse(const void*) { pointsCommand<CollapsePointsChange>(this, &Graphic::collapse); }

void GraphicView::defaultInspector(const void* sender) {
    (void)sender;
    // When there is no single graphic to ask, the inspector for the view itself is loaded.
    if (Graphic* g = selectedGraphic()) CanvasInspector::shared().loadInspector(g->defaultInspector());
    else CanvasInspector::shared().loadViewInspectorForView(this);
}

void GraphicView::showLinks(int tag) {
    if (LinkManager* manager = linkManager()) manager->setLinkOutlinesVisible(tag != 0);
}

// ---- Validation ----------------------------------------------------------------------------------

bool GraphicView::validateCommand(std::string_view a, std::string& title, int& tag) const {
    std::size_t n = slist_.size(), total = glist_.size();
    // notAll also guards the comparisons below: with fewer selected than on the page, their
    // indices stay within glist_.
    bool some = n > 0, notAll = n < total;
    if (a == "bringToFront:" || a == "bringCloser:") {
        if (!some || !notAll) return false;
        // There is something to do unless the selection is already the front of the page in the
        // same order. For the page A B C D, selecting A and B gives false; A and C gives true at
        // the second comparison.
        for (std::size_t i = 0; i < n; ++i)
            if (slist_[i].get() != glist_[i].get()) return true;
        return false;
    }
    if (a == "sendToBack:") {
        if (!some || !notAll) return false;
        // The same test from the back. Counting from 1 keeps the unsigned subtractions from going
        // below zero. In A B C D, selecting C and D gives false.
        for (std::size_t i = 1; i <= n; ++i)
            if (slist_[n - i].get() != glist_[total - i].get()) return true;
        return false;
    }
    if (a == "sendFurther:") return some && notAll && slist_.back().get() != glist_.back().get();
    if (a == "alignLeftEdges:" || a == "alignRightEdges:" || a == "alignBottomEdges:" || a == "alignTopEdges:" ||
        a == "alignVerticalCenters:" || a == "alignHorizontalCenters:")
        return n > 1;
    if (a == "ungroup:") return groupInSlist_ && some;
    if (a == "removeTemplateImage:") return templateImage_ != nullptr;
    if (a == "group:") return canGroupSelection();
    if (a == "joinPaths:")
        return n == 2 && graphicIsKindNamed(slist_[0].get(), "MPoly") && graphicIsKindNamed(slist_[1].get(), "MPoly");
    if (a == "deselectAll:" || a == "changeAspectRatio:" || a == "lock:" || a == "cut:" || a == "delete:" ||
        a == "copy:")
        return some;
    if (a == "alignToGrid:" || a == "sizeToGrid:") return !gridDisabled_ && gridSpacing_ > 1 && some;
    if (a == "unlock:") return locked_;
    if (a == "copyAll:") return total > 0;
    if (a == "paste:" || a == "pasteAndLink:" || a == "link:") {
        kit::Pasteboard* pb = kit::Pasteboard::general();
        // The types are asked for again just when the pasteboard has changed, since menus validate
        // often. The answers are kept in members between calls.
        if (int count = pb->changeCount(); count != validatedChangeCount_) {
            TypeList types = pb->types();
            canPaste_ = !DrawPasteType(types).empty();
            // A link needs both something that can be pasted and the link type beside it.
            canLink_ = canPaste_ && IncludesType(types, DataLinkPboardType);
            validatedChangeCount_ = count;
        }
        return a == "paste:" ? canPaste_ : canLink_;
    }
    if (a == "showLinks:") {
        LinkManager* manager = const_cast<GraphicView*>(this)->linkManager();
        // The tag fits showLinks, which shows the outlines for a tag other than 0: "Hide Links"
        // carries 0 and "Show Links" carries 1. The title is set even when there is no manager and
        // the item is disabled.
        retitle(manager && manager->areLinkOutlinesVisible(), "Hide Links", "Show Links", title, tag);
        return manager != nullptr;
    }
    if (a == "selectAll:") return notAll;
    if (a == "hideGrid:") {
        retitle(showGrid_, "Hide Grid", "Show Grid", title, tag);
        // The limit that resetGUP uses, written the other way: at zoom 0.5 the spacing must be at
        // least 8. Below it the grid lines are not computed, so there is nothing to switch.
        return 4 / zoom_ <= gridSpacing_;
    }
    if (a == "enableGrid:") {
        retitle(!gridDisabled_, "Turn Grid Off", "Turn Grid On", title, tag);
        // The grid must be wider than one pixel on the screen: at zoom 0.5 the spacing has to be
        // above 2.
        return gridSpacing_ > 1 / zoom_;
    }
    // Commands not named above are enabled, so a new command that needs a condition needs its own
    // test here.
    return true;
}

}  // namespace pellum
