// GraphicView: what in-place text editing asks of the canvas.
#include "canvas/changes/EndEditingGraphicsChange.h"
#include "canvas/changes/CreateGraphicsChange.h"
#include "canvas/GraphicView.h"
#include "canvas/changes/StartEditingGraphicsChange.h"
#include "canvas/ChangeManager.h"

#include <algorithm>

#include "platform/appkit/FontManager.h"

namespace pellum {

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

void GraphicView::insertCreatedGraphic(Graphic* g) {
    kit::Ref<CreateGraphicsChange> change = CreateGraphicsChange::make(this, g);
    ChangeBracket bracket(change.get());
    insertGraphic(g);
}

void GraphicView::removeGraphicFromCanvas(Graphic* g) { removeGraphic(g); }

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
    kit::Ref<Change> c = kit::make<StartEditingGraphicsChange>(g, type);
    c->startChangeIn(this);
    return c;
}

kit::Ref<kit::Object> GraphicView::endEditingChange(Graphic* g, short type) {
    kit::Ref<Change> c = kit::make<EndEditingGraphicsChange>(this, g, type);
    c->startChangeIn(this);
    return c;
}

void GraphicView::endChange(kit::Object* change) {
    if (auto* c = change ? kit::cast<Change>(change) : nullptr) c->endChange();
}

}  // namespace pellum
