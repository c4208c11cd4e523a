/*
 * Carries the shared machinery for changes to several graphics: choosing them, making a detail for
 * each, and running undo and redo inside one redraw. saveBeforeChange must run before the edit,
 * since it fixes the list of graphics and their effect counts. Subclasses choose the detail class
 * and override undoDetails and redoDetails. Around these, the counts are saved and put back, so
 * that the restoring itself leaves no trace in them.
 */
#include "canvas/changes/GraphicsChange.h"

#include <algorithm>
#include <unordered_set>

#include "canvas/CanvasInspector.h"
#include "canvas/GraphicViewVellix.h"
#include "paths/MetaGraphic.h"

namespace pellum {

struct EffectCountsRecord::Entry {
    // The reference keeps the graphic alive, so restore can write to it even after it has left the
    // canvas.
    kit::Ref<MetaGraphic> graphic;
    MetaGraphic::EffectCounts counts;
};

EffectCountsRecord::EffectCountsRecord() = default;
EffectCountsRecord::~EffectCountsRecord() = default;

void EffectCountsRecord::record(const GraphicList& graphics) {
    // Starting empty lets the same record be taken again at each undo.
    counts_.clear();
    std::vector<kit::Ref<Graphic>> todo(graphics.begin(), graphics.end());
    while (!todo.empty()) {
        kit::Ref<Graphic> g = todo.back();
        todo.pop_back();
        if (!g) continue;
        if (auto* m = dynamic_cast<MetaGraphic*>(g.get())) counts_.push_back({kit::Ref<MetaGraphic>(m), m->effectCounts()});
        // Members are put on the stack too, so effect graphics at any depth of grouping are found
        // without recursion.
        for (auto& s : g->subGraphics()) todo.push_back(s);
    }
}

void EffectCountsRecord::restore() const {
    for (const Entry& e : counts_) e.graphic->restoreEffectCounts(e.counts);
}

KIT_DEFINE_CLASS(GraphicsChange, Change, 0)

GraphicsChange::GraphicsChange() = default;
GraphicsChange::GraphicsChange(GraphicView* view) : graphicView_(view) {}
GraphicsChange::GraphicsChange(GraphicView* view, Graphic* graphic) : graphicView_(view) {
    // The list is created even for a null graphic. An empty list then disables the change, where a
    // missing one would make saveBeforeChange fall back to the selection.
    graphicsToChange_.emplace();
    if (graphic) graphicsToChange_->push_back(kit::Ref<Graphic>(graphic));
}
GraphicsChange::~GraphicsChange() = default;

const kit::Class* GraphicsChange::changeDetailClass() const { return &ChangeDetail::classObject(); }

kit::Ref<ChangeDetail> GraphicsChange::newDetail(Graphic* graphic) {
    const kit::Class* cls = changeDetailClass();
    if (!cls) return nullptr;
    kit::Ref<ChangeDetail> d(kit::cast<ChangeDetail>(cls->create()));
    // For a group this comes back to newDetail for each member, so nested details are of the same
    // class as the outer one.
    if (d) d->initGraphicChange(graphic, this);
    return d;
}

void GraphicsChange::saveBeforeChange() {
    GraphicList source;
    // Graphics given explicitly win over the selection.
    if (graphicsToChange_) source = *graphicsToChange_;
    else if (graphicView_) source = graphicView_->selectedGraphics();
    if (source.empty()) {
        disable();
        return;
    }
    const kit::Class* cls = changeDetailClass();
    changeDetails_.clear();
    graphics_.clear();
    // Without a detail class there is nothing to ask, so a change is assumed. Otherwise one detail
    // that expects a change is enough, and if none does the change is disabled.
    bool expected = cls == nullptr;
    // The counts are taken here, while the edit has not yet touched them. The details are only
    // built in this method, not told to record.
    countsBefore_.record(source);
    for (auto& g : source) {
        graphics_.push_back(g);
        if (cls) {
            kit::Ref<ChangeDetail> d = newDetail(g.get());
            changeDetails_.push_back(d);
            if (d && d->changeExpected()) expected = true;
        }
    }
    if (!expected) disable();
}

void GraphicsChange::showSelectionName() {
    // The window's name field shows what the change left selected.
    if (auto* v = dynamic_cast<GraphicViewVellix*>(graphicView_)) v->updateZoomer();
}

void GraphicsChange::undoChange() {
    if (graphicView_) {
        // The view gets the step as a callback, so that it can redraw the graphics around it.
        graphicView_->redrawGraphicsAfterChangeAgentPerforms(graphics_, this, &GraphicsChange::undoDetailsAndCounts);
        graphicView_->flushWindow();
        // Inspector and name field follow the details, because undoing can alter the selection.
        CanvasInspector::shared().loadGraphic(graphicView_->selectedGraphic());
        showSelectionName();
    }
    Change::undoChange();
}

void GraphicsChange::redoChange() {
    if (graphicView_) {
        graphicView_->redrawGraphicsAfterChangeAgentPerforms(graphics_, this, &GraphicsChange::redoDetailsAndCounts);
        graphicView_->flushWindow();
        CanvasInspector::shared().loadGraphic(graphicView_->selectedGraphic());
        showSelectionName();
    }
    Change::redoChange();
}

void GraphicsChange::undoDetailsAndCounts() {
    // Each Undo takes a fresh after-state, as the details do.
    countsAfter_.record(graphics_);
    undoDetails();
    // The counts come last, since undoing the details may itself change them.
    countsBefore_.restore();
}

void GraphicsChange::redoDetailsAndCounts() {
    redoDetails();
    countsAfter_.restore();
}

void GraphicsChange::removeFromView(const GraphicList& graphics) {
    std::unordered_set<const Graphic*> gone;
    // A set of addresses makes each list a single pass, however many graphics go.
    for (auto& g : graphics) gone.insert(g.get());
    auto drop = [&](GraphicList& list) {
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const kit::Ref<Graphic>& g) { return gone.count(g.get()) > 0; }),
                   list.end());
    };
    // Needs a view. Both lists drop the graphics before any is told of its removal, and the group
    // state is reset last, from the selection that remains.
    drop(graphicView_->mutableSlist());
    drop(graphicView_->mutableGlist());
    for (auto& g : graphics) g->wasRemovedFrom(graphicView_);
    graphicView_->resetGroupInSlist();
}

}  // namespace pellum
