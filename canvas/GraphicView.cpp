// GraphicView: life cycle, the graphics list, the selection and the edits of them.
#include "canvas/GraphicView.h"

#include <QtGlobal>
#include <cmath>
#include <unordered_set>

#include "canvas/CanvasInspector.h"
#include "canvas/ChangeManager.h"
#include "canvas/changes/CreateGraphicsChange.h"
#include "canvas/changes/MoveGraphicsChange.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/View.h"

namespace pellum {

// Holds the page's graphics in glist_, where new ones enter at the front, and the selected ones in
// slist_. Each graphic also carries its own selected flag, so code that changes one has to bring
// the other along, and groupInSlist_ with it. The methods that add and remove change the lists and
// redraw the touched area but open no undo change; placeGraphicAtMove and moveGraphicsByAndDraw do
// that around their edits. Drawing goes through cache for an area and then flushWindow.
KIT_DEFINE_ARCHIVABLE_CLASS(GraphicView, kit::Object, 420)

namespace {

// One question serves all views; it is created on first use, so it does not depend on the order in
// which statics are set up.
GraphicView::ScaleQuestion& scaleQuestion() {
    static GraphicView::ScaleQuestion question;
    return question;
}

bool isKindNamed(const Graphic* g, const char* name) {
    // An unregistered class name answers false, not an error.
    const kit::Class* c = kit::Class::named(name);
    return g && c && g->isKindOfClass(*c);
}

}  // namespace

GraphicView::GraphicView() : GraphicView(kit::Rect(0, 0, 612, 792)) {}

GraphicView::GraphicView(const kit::Rect& frame) : frame_(frame) { initCanvas(); }

GraphicView::~GraphicView() {
    // The graphics are released with the lists.
    slist_.clear();
    glist_.clear();
}

void GraphicView::initCanvas() {
    zoom_ = 1.0f;
    cacheImage_ = createCacheWithSize(bounds().size);
    gridSpacing_ = 10;
    gridDisabled_ = true;
    gridColor_ = kit::Color::colorWithCalibratedWhite(0.8333333f, 1);
    bgColor_ = kit::Color::white();
    spellDocTag_ = 0;
}

void GraphicView::dirty() {
    if (ChangeManager* m = changeManager()) m->dirty();
}

// A view without a change manager counts as not edited.
bool GraphicView::isDirty() const {
    ChangeManager* m = changeManager();
    return m && m->isDirty();
}

void GraphicView::setPageTitle(const std::optional<std::string>& title) {
    // An empty title is stored as no title, so readers need to test only one case.
    if (title && !title->empty()) pageTitle_ = *title;
    else pageTitle_.reset();
}

// ---- Selection -----------------------------------------------------------------------------

void GraphicView::getSelection() {
    slist_.clear();
    groupInSlist_ = false;
    // Walking from the back and pushing to the front keeps the page order: of A, B, C with A and C
    // selected, C goes in first and then A, giving A, C.
    for (auto it = glist_.rbegin(); it != glist_.rend(); ++it) {
        if ((*it)->isSelected()) {
            slist_.push_front(*it);
            if (isGroupLike(it->get())) groupInSlist_ = true;
        }
    }
}

void GraphicView::selectGraphicAndDraw(Graphic* graphic, bool draw) {
    if (!graphic) return;
    // Passing this as the sender holds back the flush, so the old and new selection appear in one
    // update.
    deselectAll(this);
    graphic->select();
    graphic->activate();
    groupInSlist_ = isGroupLike(graphic);
    slist_.push_front(kit::Ref<Graphic>(graphic));
    if (draw) {
        recacheSelection();
        flushWindow();
    } else {
        // Rebuilding from the flags gives slist_ the page order, and drops the graphic again if it
        // is not in glist_.
        getSelection();
    }
}

void GraphicView::selectAll(const void* sender) {
    if (glist_.empty()) return;
    slist_.clear();
    groupInSlist_ = false;
    for (auto it = glist_.rbegin(); it != glist_.rend(); ++it) {
        // Locked graphics are left out, so the selection can be smaller than the page.
        if ((*it)->isLocked()) continue;
        (*it)->select();
        slist_.push_front(*it);
        if (isGroupLike(it->get())) groupInSlist_ = true;
    }
    recacheSelection(true);
    selectAll_ = true;
    if (sender != this) flushWindow();
}

void GraphicView::deselectAll(const void* sender) {
    if (slist_.empty()) return;
    // The box has to be measured while slist_ is still filled; the redraw after deselecting uses
    // it to remove the selection marks.
    kit::Rect box = getBBoxOfArray(slist_);
    graphicsPerformAndDraw([](Graphic& g) { g.deselect(); }, false);
    cacheAndUpdateLinks(box, false);
    slist_.clear();
    groupInSlist_ = false;
    if (sender != this) flushWindow();
}

// Deselects without drawing. The caller gets the old box and has to redraw it; when nothing was
// selected, the result is false and box is left untouched.
bool GraphicView::deselectSlist(kit::Rect* box) {
    bool any = !slist_.empty();
    if (any) {
        if (box) *box = getBBoxOfArray(slist_);
        for (auto& g : slist_) g->deselect();
    }
    slist_.clear();
    groupInSlist_ = false;
    return any;
}

// Text on a path counts with the groups for groupInSlist_.
bool GraphicView::isGroupLike(const Graphic* graphic) {
    return isKindNamed(graphic, "Group") || isKindNamed(graphic, "PathText");
}

// Needed when a group-like graphic leaves the selection, since others may remain; the flag cannot
// simply be cleared.
void GraphicView::resetGroupInSlist() {
    groupInSlist_ = false;
    for (auto& g : slist_) {
        if (isGroupLike(g.get())) {
            groupInSlist_ = true;
            break;
        }
    }
}

void GraphicView::resetLockedFlag() {
    locked_ = false;
    for (auto& g : glist_) {
        if (g->isLocked()) {
            locked_ = true;
            break;
        }
    }
}

// ---- Adding and removing -------------------------------------------------------------------

void GraphicView::insertGraphic(Graphic* graphic) {
    if (!graphic) return;
    // The reference keeps the graphic alive if the caller's own goes away during the calls below.
    kit::Ref<Graphic> keep(graphic);
    if (graphic->isSelected()) slist_.push_front(keep);
    glist_.push_front(keep);
    graphic->wasAddedTo(this);
    // The redrawn area reaches 10 units beyond the extended bounds on each side.
    cache(kit::insetRect(graphic->extendedBounds(), -10, -10));
    if (isGroupLike(graphic)) groupInSlist_ = true;
    flushWindow();
    updateInspector();
}

void GraphicView::insertGraphicWithDeselectOthers(Graphic* graphic) {
    deselectAll(this);
    insertGraphic(graphic);
}

void GraphicView::setScaleQuestion(ScaleQuestion question) { scaleQuestion() = std::move(question); }

const GraphicView::ScaleQuestion& GraphicView::scaleQuestionSet() { return scaleQuestion(); }

// Brings a graphic larger than the page down to 95 percent of it. Returns false only if the user
// cancels; without a question installed it scales unasked.
bool GraphicView::scaleGraphicAsNeeded(Graphic* graphic) {
    const kit::Rect b = bounds();
    kit::Size s = graphic->bounds().size;
    if (s.width <= b.size.width && s.height <= b.size.height) return true;
    if (isKindNamed(graphic, "TextGraphic")) {
        // Text is limited side by side, without a question: a side that fits keeps its length, so
        // the proportions may change.
        if (s.width > b.size.width) s.width = 0.95f * b.size.width;
        if (s.height > b.size.height) s.height = 0.95f * b.size.height;
    } else {
        ScaleAnswer answer = scaleQuestion() ? scaleQuestion()(graphic) : ScaleAnswer::Scale;
        if (answer == ScaleAnswer::Cancel) return false;
        if (answer == ScaleAnswer::DontScale) return true;
        // The smaller factor is used for both sides to keep the shape. On a 612 by 792 page, 1224
        // by 792 gives min(0.475, 0.95) = 0.475, so about 581 by 376.
        float f = std::min(0.95f * b.size.width / s.width, 0.95f * b.size.height / s.height);
        s.width *= f;
        s.height *= f;
    }
    graphic->sizeTo(s);
    return true;
}

// Sizes the graphic, brings it onto the page and inserts it as the only selected one, in one
// undoable change. Null means there was no graphic or the scaling was cancelled; then nothing is
// inserted or recorded.
Graphic* GraphicView::placeGraphicAtMove(Graphic* graphic, kit::Point p, bool move) {
    if (!graphic) return nullptr;
    kit::Ref<Graphic> keep(graphic);
    if (!scaleGraphicAsNeeded(graphic)) return nullptr;
    if (move) graphic->centerAt(p);

    const kit::Rect e = graphic->extendedBounds();
    const kit::Rect b = bounds();
    kit::Rect f = b;
    bool inside = e.minX() > b.minX() && e.maxX() < b.maxX() && e.minY() > b.minY() && e.maxY() < b.maxY();
    if (!inside) {
        // Slides a page-sized frame until it covers the graphic; the graphic is then moved back by
        // the same amount. On a page 612 wide, a graphic at 600 and 50 wide sets the frame to 650
        // - 612 = 38 and so moves to 562. One wider than the page is centred.
        auto fit = [](float& fo, float fs, float eo, float es) {
            if (fs < es) fo = std::floor(eo + es / 2 - fs / 2);
            else if (fo > eo) fo = eo;
            else if (eo + es > fo + fs) fo = eo + es - fs;
        };
        fit(f.origin.x, f.size.width, e.origin.x, e.size.width);
        fit(f.origin.y, f.size.height, e.origin.y, e.size.height);
    }
    kit::Point v{b.origin.x - f.origin.x, b.origin.y - f.origin.y};
    if (v.x != 0 || v.y != 0) graphic->moveBy(&v);
    graphic->moveIntoBounds(b);
    graphic->resetIdentifier();

    // Made only after the last move, so the graphic is recorded at its final place.
    kit::Ref<Change> change = CreateGraphicsChange::make(this, graphic);
    ChangeBracket bracket(change.get(), this);
    insertGraphicWithDeselectOthers(graphic);
    scrollGraphicToVisible(graphic);
    bracket.end();
    return graphic;
}

// Does nothing for a graphic that is not on the page. The area is measured and a reference held
// before the lists let go of it.
void GraphicView::removeGraphic(Graphic* graphic) {
    if (!graphic) return;
    auto it = std::find_if(glist_.begin(), glist_.end(), [&](const kit::Ref<Graphic>& g) { return g.get() == graphic; });
    if (it == glist_.end()) return;
    kit::Ref<Graphic> keep(graphic);
    kit::Rect area = graphic->extendedBounds();
    glist_.erase(it);
    auto s = std::find_if(slist_.begin(), slist_.end(), [&](const kit::Ref<Graphic>& g) { return g.get() == graphic; });
    if (s != slist_.end()) slist_.erase(s);
    if (isGroupLike(graphic)) resetGroupInSlist();
    graphic->wasRemovedFrom(this);
    cache(area);
    flushWindow();
}

namespace {
// Removes every graphic of the set from the list in one pass.
void eraseAll(GraphicList& list, const std::unordered_set<const Graphic*>& gone) {
    list.erase(std::remove_if(list.begin(), list.end(), [&](const kit::Ref<Graphic>& g) { return gone.count(g.get()) > 0; }),
               list.end());
}
}  // namespace

void GraphicView::removeGraphics(const GraphicList& list) {
    if (list.empty()) return;
    // A copy, because the caller may pass glist_ or slist_ itself, which are emptied below.
    GraphicList keep = list;
    std::unordered_set<const Graphic*> gone;
    kit::Rect area;
    for (auto& g : keep) {
        area = kit::unionRect(area, g->extendedBounds());
        gone.insert(g.get());
    }
    eraseAll(glist_, gone);
    for (auto& g : keep) g->wasRemovedFrom(this);
    eraseAll(slist_, gone);
    cache(area);
    flushWindow();
}

// Each graphic is pushed to the front of glist_, so the list is read from its end to keep its
// order: A, B becomes A, B on the page. With reverse it becomes B, A.
void GraphicView::addGraphicsReverseOrder(const GraphicList& list, bool reverse) {
    kit::Rect oldBox;
    bool hadSelection = deselectSlist(&oldBox);
    auto add = [&](const kit::Ref<Graphic>& g) {
        g->select();
        glist_.push_front(g);
        slist_.push_back(g);
        if (isGroupLike(g.get())) groupInSlist_ = true;
        g->wasAddedTo(this);
    };
    if (reverse) {
        for (auto& g : list) add(g);
    } else {
        for (auto it = list.rbegin(); it != list.rend(); ++it) add(*it);
    }
    recacheSelection();
    if (hadSelection) cacheAndUpdateLinks(oldBox, false);
    flushWindow();
}

void GraphicView::addGraphicsToCenter(const GraphicList& list) {
    kit::Rect l = getBBoxOfArray(list);
    kit::Rect oldBox;
    bool hadSelection = deselectSlist(&oldBox);
    const kit::Rect b = bounds();
    // One shift for all keeps the arrangement. It comes from the sizes alone, so it centres a list
    // whose box starts at the page's origin: 200 wide on 612 moves by 206. A side that does not
    // fit is not shifted.
    kit::Point v{0, 0};
    if (l.size.width < b.size.width) v.x = std::floor((b.size.width - l.size.width) / 2);
    if (l.size.height < b.size.height) v.y = std::floor((b.size.height - l.size.height) / 2);
    for (auto& g : list) {
        g->select();
        g->moveBy(&v);
        glist_.push_front(g);
        slist_.push_back(g);
        if (isGroupLike(g.get())) groupInSlist_ = true;
        g->wasAddedTo(this);
    }
    recacheSelection();
    if (hadSelection) cacheAndUpdateLinks(oldBox, false);
    flushWindow();
}

// ---- Acting on the selection ---------------------------------------------------------------

void GraphicView::graphicsPerformAndDraw(const std::function<void(Graphic&)>& op, bool draw) {
    GraphicList list = slist_;  // the operation may change the selection
    if (!draw) {
        // Without drawing, the operation runs from the back of the selection to the front, and the
        // caller takes care of the redraw.
        for (auto it = list.rbegin(); it != list.rend(); ++it) op(**it);
        return;
    }
    if (list.empty()) return;
    kit::Rect area;
    // The area is joined from the bounds before and after the operation, so that what a graphic
    // leaves behind is redrawn too.
    for (auto& g : list) area = kit::unionRect(area, g->extendedBounds());
    for (auto& g : list) {
        op(*g);
        g->getReadyToDisplay();
        area = kit::unionRect(area, g->extendedBounds());
    }
    cache(area);
}

void GraphicView::moveGraphicsByAndDraw(kit::Point vector, bool draw) {
    // The selection moves together and stops where its first graphic meets the largest
    // extent; a move that is left with nothing to do records nothing.
    for (const auto& g : slist_) {
        // Each graphic is asked about the vector as already shortened, so the tightest limit wins
        // on each axis: (50, -30) with one graphic allowing (20, -30) and another (50, -10) ends
        // as (20, -10).
        const kit::Point d = g->deltaWithinExtent(vector);
        if (std::fabs(d.x) < std::fabs(vector.x)) vector.x = d.x;
        if (std::fabs(d.y) < std::fabs(vector.y)) vector.y = d.y;
    }
    if (vector.x == 0 && vector.y == 0) return;
    // The change is given the vector here, so it has to be made after the limits are applied.
    kit::Ref<Change> change = kit::make<MoveGraphicsChange>(this, vector);
    ChangeBracket bracket(change.get());
    if (draw) graphicsPerformWith(&Graphic::moveBy, static_cast<const kit::Point*>(&vector));
    else
        for (auto& g : GraphicList(slist_)) g->moveBy(&vector);
    bracket.end();
}

// Runs the agent's step and redraws the union of the old and new boxes; the first box must be
// taken before the step. With no graphics the step still runs, but nothing is drawn.
void GraphicView::redrawGraphicsAfterChangeAgentPerforms(const GraphicList& graphics, GraphicsChange* agent,
                                                         void (GraphicsChange::*performs)()) {
    if (graphics.empty()) {
        (agent->*performs)();
        return;
    }
    kit::Rect before = getBBoxOfArray(graphics);
    (agent->*performs)();
    graphicsPerformAndDraw([](Graphic& g) { g.getReadyToDisplay(); }, false);
    kit::Rect after = getBBoxOfArray(graphics);
    cache(kit::unionRect(before, after));
}

void GraphicView::updateInspector() {
    CanvasInspector::shared().loadInspectorsIn(slist_, this);
    updateLinksPanel();
    kit::View* v = canvasView();
    // The font manager is shared by the application, so only a view in the main window may set it.
    if (v && v->window() && v->window() == kit::Application::shared().mainWindow()) updateFontManager();
}

void GraphicView::showSelectionCleared() {
    updateInspector();
    CanvasInspector::shared().loadViewInspectorForView(this);
}

void GraphicView::drawRect(const kit::Rect& r) {
    (void)r;
    if (!cacheing_) qDebug("GraphicViewTamberDesign does drawSelf:");
}

}  // namespace pellum
