#include "panels/InspectorGV.h"

#include <cstdio>

#include "canvas/SelectorChange.h"
#include "panels/InspectorController.h"

namespace pellum {

KIT_DEFINE_CLASS(InspectorGV, Inspector, 0)

InspectorGV::InspectorGV() = default;
InspectorGV::~InspectorGV() = default;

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
    if (!controller_) return;
    auto change = kit::make<SelectorChange>(controller_->graphicView(), "overSample", "changeOverSample:", 3,
                                            "Anti-Alias");
    ChangeBracket bracket(change.get());
    controller_->graphicsPerformWith(&Graphic::changeOverSample, state);
}

}  // namespace pellum
