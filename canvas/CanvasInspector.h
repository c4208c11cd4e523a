// What the canvas and its undo records ask of the inspector controller: show the panes
// for a selection, and load one graphic's values. The inspector subsystem registers its
// controller at start-up; until then a neutral one answers.
#pragma once

#include <deque>
#include <vector>

#include "platform/foundation/Object.h"

namespace pellum {

class Graphic;
class GraphicView;
class InspectorPane;

class CanvasInspector {
public:
    virtual ~CanvasInspector() = default;
    static CanvasInspector& shared();
    // Registers the controller (not owned); null goes back to the neutral one.
    static void setShared(CanvasInspector* inspector);

    virtual void loadInspectorsIn(const std::deque<kit::Ref<Graphic>>& selection, GraphicView* view) {
        (void)selection;
        (void)view;
    }
    virtual void loadGraphic(Graphic* graphic) { (void)graphic; }
    // Shows one pane (a graphic's default inspector), or the page's own pane.
    virtual void loadInspector(InspectorPane* pane) { (void)pane; }
    virtual void loadViewInspectorForView(GraphicView* view) { (void)view; }
    // Shows the fill pane (after a pattern drop).
    virtual void loadFillInspector() {}
    // The grid pane follows the canvas's grid settings.
    virtual void updateGridInspectorForView(GraphicView* view) { (void)view; }
};

}  // namespace pellum
