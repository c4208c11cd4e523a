// The layers of a page: numbered groups of graphics shown, hidden, locked, unlocked,
// selected, named and deleted as a whole.
#include <string>

#include "canvas/GraphicView.h"
#include "canvas/changes/MultipleChange.h"
#include <algorithm>
#include "model/Layer.h"
#include "platform/foundation/Localized.h"

namespace pellum {

namespace {

// Manages a page's layers, which live in two places: Layer objects in layerList_, and a layer
// number on each graphic that alone decides where it belongs. A change to a layer is therefore
// made on the Layer and then copied to the graphics in glist_ with its number. hasLayers_, locked_
// and nextLayerNumber_ sum up that state and must be kept in step with it. Layer 0 is the default
// layer and cannot be deleted. Where graphics are deselected, getSelection has to run afterwards
// so that slist_ agrees with the page.
template <class F>
void forEachLayerGraphic(const GraphicList& list, int number, F f) {
    for (const auto& g : list)
        if (g->layerNumber() == number) f(*g);
}

}  // namespace

// The selection is rebuilt from the page, which is redrawn; the document is edited.
void GraphicView::reselectAndRedraw() {
    getSelection();
    recacheSelection();
    cleanUpDirt();
    updateInspector();
    dirty();
}

// The list is made on first need, with layer 0 in it from the start. Until then layerList_ is
// null, which the readers below have to allow for.
kit::Array* GraphicView::layerListMade() {
    if (!layerList_) {
        layerList_ = kit::make<kit::Array>();
        layerList_->addObject(Layer::layerWithNumName(0, kit::localized("tamberLib", "Default layer")).get());
    }
    return layerList_.get();
}

// The default layer by itself does not count: a list of one gives false, and a second layer makes
// it true.
bool GraphicView::layerListHasWritables() const { return layerList_ && layerList_->count() > 1; }

Layer* GraphicView::layerForNum(int number) const {
    if (!layerList_) return nullptr;
    // The index is unsigned, so it is tested before it is lowered: with three layers the loop
    // visits 2, 1 and 0 and stops without wrapping. Should two layers share a number, the later
    // one is found.
    for (std::size_t i = layerList_->count(); i-- > 0;)
        if (auto* l = dynamic_cast<Layer*>(layerList_->objectAt(i)); l && l->number() == number) return l;
    return nullptr;
}

// No value means that there is no such layer, which differs from a layer whose name is empty.
std::optional<std::string> GraphicView::nameOfLayer(int number) const {
    Layer* l = layerForNum(number);
    if (!l) return std::nullopt;
    return l->layerName();
}

// An empty name or an unknown number changes nothing and does not mark the document as edited.
void GraphicView::changeNameOfLayer(const std::string& name, int number) {
    Layer* l = layerForNum(number);
    if (name.empty() || !l) return;
    l->setLayerName(name);
    dirty();
}

// Walks the page backwards, so graphics A, B, C in glist_ come out as C, B, A.
// deleteLayerAndGraphics counts on this and turns the list round again.
GraphicList GraphicView::listOfLayer(int number) const {
    GraphicList out;
    for (auto it = glist_.rbegin(); it != glist_.rend(); ++it)
        if ((*it)->layerNumber() == number) out.push_back(*it);
    return out;
}

void GraphicView::addLayerWith(const std::string& baseName, const GraphicList& graphics) {
    // Raised before use, so 0 stays with the default layer: from a counter of 0 the new layer gets
    // 1, and the base name Ink becomes "Ink 1".
    const int number = ++nextLayerNumber_;
    kit::Array* list = layerListMade();
    list->addObject(Layer::layerWithNumName(number, baseName + " " + std::to_string(number)).get());
    hasLayers_ = true;
    for (const auto& g : graphics) g->setLayerNumber(number);
    dirty();
}

void GraphicView::addGraphicsToLayer(const GraphicList& graphics, int number) {
    Layer* l = layerForNum(number);
    if (graphics.empty() || !l) return;
    // Graphics joining a layer take on its state, so that a hidden or locked layer has no visible
    // or unlocked newcomers.
    const bool visible = l->isVisible(), locked = l->isLocked();
    for (const auto& g : graphics) {
        g->setLayerNumber(number);
        g->setVisible(visible);
        g->setLocked(locked);
    }
    // Hidden or locked graphics must not stay selected.
    if (!visible || locked) {
        for (const auto& g : graphics) g->deselect();
        getSelection();
        recacheSelection();
        cleanUpDirt();
    }
    // The flag is raised but not cleared here, since graphics in other layers may still be locked.
    if (locked) locked_ = true;
    updateInspector();
    dirty();
}

namespace {

// The layer of a delete with its graphics: undo puts it back before its graphics return.
class LayerRemovalChange : public Change {
public:
    // The change holds a reference to the layer, which keeps it alive between its removal from the
    // list and an undo.
    LayerRemovalChange(GraphicView* view, Layer* layer, std::size_t index) : view_(view), layer_(layer), index_(index) {}
    GraphicView* editedView() const override { return view_; }
    std::string changeName() const override { return operationTitle("Delete"); }
    void undoChange() override {
        view_->insertLayerAt(layer_.get(), index_);
        Change::undoChange();
    }
    void redoChange() override {
        view_->removeLayer(layer_.get());
        Change::redoChange();
    }

private:
    GraphicView* view_;
    kit::Ref<Layer> layer_;
    std::size_t index_;
};

}  // namespace

void GraphicView::removeLayer(Layer* layer) {
    if (!layer || !layerList_) return;
    // The list may hold the last reference, so the layer is kept until this method is done.
    kit::Ref<kit::Object> keep(layer);
    layerList_->removeObjectIdenticalTo(layer);
    hasLayers_ = layerListHasWritables();
    // With the default layer alone left, numbering starts over and the next new layer is number 1.
    if (!hasLayers_) nextLayerNumber_ = 0;
    dirty();
}

void GraphicView::insertLayerAt(Layer* layer, std::size_t index) {
    if (!layer) return;
    kit::Array* list = layerListMade();
    // A layer already in the list is not added twice.
    if (list->indexOfObjectIdenticalTo(layer) >= 0) return;
    // The list may have become shorter since the index was noted: index 4 in a list of two puts
    // the layer at the end.
    list->insertObjectAt(kit::Ref<kit::Object>(layer), std::min(index, list->count()));
    hasLayers_ = layerListHasWritables();
    // The counter must not fall behind a returning layer. If it was reset to 0 and layer 5 comes
    // back, it becomes 5 and the next new layer is 6.
    nextLayerNumber_ = std::max(nextLayerNumber_, layer->number());
    dirty();
}

// Without andGraphics the graphics move to layer 0 and only the layer goes. With it, they are
// deleted as well, and undo brings both back in one step. Layer 0 and unknown numbers are left
// alone.
void GraphicView::deleteLayerAndGraphics(int number, bool andGraphics) {
    Layer* l = layerForNum(number);
    if (number == 0 || !l) return;
    GraphicList graphics = listOfLayer(number);
    kit::Ref<kit::Object> keep(l);
    if (!andGraphics) {
        for (const auto& g : graphics) g->setLayerNumber(0);
    } else if (!graphics.empty()) {
        // One step: the delete of the graphics and the layer they were in.
        kit::Ref<MultipleChange> step = MultipleChange::initChangeName(std::nullopt);
        ChangeBracket bracket(step.get(), this);
        // The delete takes the layer's graphics as the selection, front-most first.
        slist_.assign(graphics.rbegin(), graphics.rend());
        delete_(this);
        // The selection is the page's again: what the delete took is gone from it.
        getSelection();
        cleanUpDirt();
        // The position has to be read before the layer is removed, since undo puts it back there.
        const long at = layerList_->indexOfObjectIdenticalTo(l);
        kit::Ref<LayerRemovalChange> removal = kit::make<LayerRemovalChange>(this, l, std::size_t(std::max(0L, at)));
        // Declared after the outer bracket, this one closes first on return. Both are still open
        // while removeLayer runs.
        ChangeBracket layerBracket(removal.get(), this);
        removeLayer(l);
        return;
    }
    removeLayer(l);
}

void GraphicView::lockLayer(int number) {
    Layer* l = layerForNum(number);
    if (!l) return;
    // Noted because a hidden layer has nothing on view to redraw when it is locked.
    const bool visible = l->isVisible();
    l->setLocked(true);
    bool deselected = false, any = false;
    forEachLayerGraphic(glist_, number, [&](Graphic& g) {
        if (g.isSelected()) {
            g.deselect();
            deselected = true;
        }
        g.lockGraphic();
        any = true;
    });
    // locked_ tells that the page has a locked graphic, so locking an empty layer does not raise
    // it.
    if (any) locked_ = true;
    if (deselected) {
        getSelection();
        recacheSelection();
    }
    if (visible) cleanUpDirt();
    updateInspector();
    dirty();
}

void GraphicView::unlockLayer(int number) {
    Layer* l = layerForNum(number);
    if (!l) return;
    l->setLocked(false);
    // locked_ may be cleared only when no graphic outside this layer is locked: one locked graphic
    // in layer 2 keeps it set while layer 1 is unlocked.
    bool otherLocked = false;
    for (const auto& g : glist_) {
        if (g->layerNumber() == number) g->unlockGraphic();
        else if (g->isLocked()) otherLocked = true;
    }
    if (!otherLocked) locked_ = false;
    dirty();
}

void GraphicView::showLayer(int number) {
    Layer* l = layerForNum(number);
    if (!l) return;
    // In a layer that is already visible the graphics are not touched, but the page is still
    // redrawn.
    if (!l->isVisible()) {
        l->setVisible(true);
        forEachLayerGraphic(glist_, number, [](Graphic& g) { g.setVisible(true); });
    }
    reselectAndRedraw();
}

void GraphicView::hideLayer(int number) {
    Layer* l = layerForNum(number);
    if (!l) return;
    if (l->isVisible()) l->setVisible(false);
    bool deselected = false;
    // Hiding a layer deselects the whole page, including graphics of other layers.
    for (const auto& g : glist_) {
        if (g->isSelected()) {
            g->deselect();
            deselected = true;
        }
        if (g->layerNumber() == number) g->setVisible(false);
    }
    if (deselected) {
        getSelection();
        recacheSelection();
    }
    cleanUpDirt();
    dirty();
}

void GraphicView::selectLayer(int number) {
    Layer* l = layerForNum(number);
    if (!l) return;
    // The layer is shown and unlocked first, since its graphics are about to be selected and a
    // hidden or locked graphic is not left selected elsewhere.
    l->setVisible(true);
    l->setLocked(false);
    // A separate pass clears the old selection, so that afterwards the layer's graphics alone are
    // selected. An empty layer leaves nothing selected.
    for (const auto& g : glist_) g->deselect();
    bool otherLocked = false;
    for (const auto& g : glist_) {
        if (g->layerNumber() == number) {
            g->setVisible(true);
            g->unlockGraphic();
            g->select();
        } else if (g->isLocked()) {
            otherLocked = true;
        }
    }
    locked_ = otherLocked;
    reselectAndRedraw();
}

}  // namespace pellum
