// InspectorGV: the base of every pane that inspects the graphics of a canvas. Panes hold
// no graphics: each time they are shown they read the canvas's selection again, and each
// edit goes to the canvas through the controller as one undoable change.
#pragma once

#include "canvas/GraphicView.h"
#include "panels/Inspector.h"

namespace pellum {

class InspectorGV : public Inspector {
    KIT_CLASS(InspectorGV)
public:
    InspectorGV();
    ~InspectorGV() override;

    // Shows the canvas's one selected graphic, if any.
    virtual void loadInspectorIn(const GraphicList& slist, GraphicView* view);
    virtual void loadGraphicIn(Graphic* graphic, GraphicView* view);
    // Not used by the controllers; prints a diagnostic.
    virtual void loadViewSlist(GraphicView* view, const GraphicList& slist);
    InspectorGV* loadView(GraphicView* view) { (void)view; return this; }
    virtual void loadValueOf(kit::Object* control) { (void)control; }

    // The anti-alias switch of any pane: one "Anti-Alias" change over the selection.
    void changeUseOfOverSample(bool state);
};

}  // namespace pellum
