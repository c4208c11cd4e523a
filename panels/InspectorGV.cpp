/*
 * Fills a pane from the canvas's selected graphic and wraps pane edits in change records. Reading
 * ends in the virtual takeValuesFromVXG; edits pass through recordEdit or sliderEdit to the
 * controller's graphicsPerform while a change is open. Without a controller and canvas, edits do
 * nothing.
 */
#include "panels/InspectorGV.h"

#include <cstdio>

#include "canvas/changes/SelectorChange.h"
#include "panels/InspectorController.h"

namespace pellum {

KIT_DEFINE_CLASS(InspectorGV, Inspector, 0)

InspectorGV::InspectorGV() = default;
InspectorGV::~InspectorGV() = default;

// With no canvas or no selected graphic nothing is read, so the controls keep their earlier
// values.
void InspectorGV::loadInspectorIn(const GraphicList& slist, GraphicView* view) {
    (void)slist;
    if (!view) return;
    if (Graphic* g = view->selectedGraphic()) takeValuesFromVXG(g);
}

void InspectorGV::loadGraphicIn(Graphic* graphic, GraphicView* view) {
    (void)view;
    if (graphic) takeValuesFromVXG(graphic);
}

void InspectorGV::loadViewSlist(GraphicView* view, const GraphicList& slist) {
    (void)view;
    (void)slist;
    std::printf("why are you here in Inspector SuperClass? get that fixed now\nYour class is %s\n",
                className().c_str());
}

void InspectorGV::changeUseOfOverSample(bool state) {
    recordSelectorEdit("overSample", "changeOverSample:", 3, "Anti-Alias",
                       [state](Graphic& g) { g.changeOverSample(state); });
}

void InspectorGV::recordEdit(Change* change, const std::function<void(Graphic&)>& op) {
    if (!controller_ || !controller_->graphicView() || !change) return;
    // The bracket needs a name: a temporary would be destroyed before graphicsPerform runs.
    ChangeBracket bracket(change);
    controller_->graphicsPerform(op);
}

// The caller keeps open between calls. For steps with last false, false, true, make runs once, op
// three times and endChange once. If make gives null, op is skipped and the next step tries again.
void InspectorGV::sliderEdit(kit::Ref<Change>& open, const std::function<kit::Ref<Change>()>& make,
                             const std::function<void(Graphic&)>& op, bool last) {
    if (!controller_ || !controller_->graphicView()) return;
    if (!open) {
        open = make();
        if (!open) return;
        open->startChange();
    }
    controller_->graphicsPerform(op);
    if (last) {
        // Emptying open first means a step arriving during endChange starts a new change, while
        // done keeps the old one alive.
        kit::Ref<Change> done = std::move(open);
        open = nullptr;
        done->endChange();
    }
}

void InspectorGV::recordSelectorEdit(std::string_view getter, std::string_view setter, int type,
                                     std::string_view title, const std::function<void(Graphic&)>& op) {
    // Tested before recordEdit's own check because the SelectorChange is built on the canvas.
    if (!controller_ || !controller_->graphicView()) return;
    auto change = kit::make<SelectorChange>(controller_->graphicView(), getter, setter, type, title);
    recordEdit(change.get(), op);
}

}  // namespace pellum
