// GraphicView: what in-place text editing asks of the canvas.
#include "canvas/changes/EndEditingGraphicsChange.h"
#include "canvas/changes/CreateGraphicsChange.h"
#include "canvas/GraphicView.h"
#include "canvas/changes/StartEditingGraphicsChange.h"
#include "canvas/ChangeManager.h"

#include <algorithm>

#include "platform/appkit/FontManager.h"

namespace pellum {

// Serves in-place text editing: it reports the selection's font to the font manager, puts graphics
// on and off the page, and records edits as changes. An edit runs through startEditingChange,
// endEditingChange and endChange. Between them pendingEditStart_ holds a start that is not yet
// recorded, so that an edit which changed nothing can vanish without a record.
void GraphicView::updateFontManager() {
    kit::Ref<kit::Font> first;
    bool multiple = false;
    for (const auto& g : slist_) {
        if (!g->hasText()) continue;
        kit::Ref<kit::Font> f = g->font();
        if (!f) continue;
        if (!first) first = f;
        else if (f.get() != first.get()) multiple = true;
    }
    if (first) kit::FontManager::sharedFontManager().setSelectedFont(first, multiple);
}

void GraphicView::insertGraphicOnCanvas(Graphic* g) { insertGraphic(g); }

// Unlike insertGraphicOnCanvas, wraps the insertion in a creation record.
void GraphicView::insertCreatedGraphic(Graphic* g) {
    kit::Ref<CreateGraphicsChange> change = CreateGraphicsChange::make(this, g);
    ChangeBracket bracket(change.get());
    insertGraphic(g);
}

void GraphicView::removeGraphicFromCanvas(Graphic* g) { removeGraphic(g); }

// Touches the selection list alone; the graphic stays on the page.
void GraphicView::removeFromSelection(Graphic* g) {
    slist_.erase(std::remove_if(slist_.begin(), slist_.end(), [g](const kit::Ref<Graphic>& s) { return s.get() == g; }),
                 slist_.end());
}

void GraphicView::disableChanges() {
    if (ChangeManager* m = changeManager()) m->disableChanges();
}

void GraphicView::enableChanges() {
    if (ChangeManager* m = changeManager()) m->enableChanges();
}

kit::Ref<kit::Object> GraphicView::startEditingChange(Graphic* g, short type) {
    kit::Ref<StartEditingGraphicsChange> c = kit::make<StartEditingGraphicsChange>(g, type);
    pendingEditStart_ = nullptr;
    // A new graphic's creation record takes the start in; an edit of a text already on the
    // page is recorded at its end, and only when it changed something.
    ChangeManager* m = Change::calcTargetForActionIn("changeInProgress:", this);
    if (!m || m->currentChange() || m->changesDisabled()) c->startChangeIn(this);
    else pendingEditStart_ = kit::Ref<kit::Object>(c.get());
    return c;
}

kit::Ref<kit::Object> GraphicView::endEditingChange(Graphic* g, short type) {
    kit::Ref<EndEditingGraphicsChange> c = kit::make<EndEditingGraphicsChange>(this, g, type);
    auto* pending = kit::cast<StartEditingGraphicsChange>(pendingEditStart_);
    // A start kept for another graphic is not joined to this end; it is dropped below and the end
    // is opened at once.
    if (pending && pending->graphic() == g) c->setPendingStart(pending);
    else c->startChangeIn(this);
    pendingEditStart_ = nullptr;
    return c;
}

void GraphicView::endChange(kit::Object* change) {
    auto* c = change ? kit::cast<Change>(change) : nullptr;
    if (!c || c == pendingEditStart_.get()) return;  // recorded with the end of the edit
    auto* end = kit::cast<EndEditingGraphicsChange>(c);
    if (Change* start = end ? end->pendingStart() : nullptr) {
        // Holds the start alive, since the next line clears the end's hold on it.
        kit::Ref<Change> keep(start);
        end->setPendingStart(nullptr);
        if (static_cast<StartEditingGraphicsChange*>(start)->editChangedNothing()) return;
        // The start must be opened and closed before the end is opened, so that the two are
        // recorded in the order of the edit.
        start->startChangeIn(this);
        start->endChange();
        c->startChangeIn(this);
    }
    c->endChange();
}

}  // namespace pellum
