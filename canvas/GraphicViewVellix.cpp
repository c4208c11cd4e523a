#include "canvas/GraphicViewVellix.h"

#include "paths/MetaGraphic.h"
#include "platform/appkit/Beep.h"

namespace pellum {

KIT_DEFINE_ARCHIVABLE_CLASS(GraphicViewVellix, GraphicViewTamberDesign, 0)

GraphicViewVellix::GraphicViewVellix() { registerVellixCommands(); }

GraphicViewVellix::GraphicViewVellix(const kit::Rect& frame) : GraphicViewTamberDesign(frame) {
    registerVellixCommands();
}

void GraphicViewVellix::registerVellixCommands() {
    if (!host_) return;
    host_->registerAction("selectNext:", [this](kit::Object* s) { selectNext(s); });
    host_->registerAction("selectPrev:", [this](kit::Object* s) { selectPrev(s); });
    host_->registerAction("unscaleObjects:", [this](kit::Object* s) { unscaleObjects(s); });
}

template <class Step>
void GraphicViewVellix::stepSelection(Step step) {
    if (glist_.empty()) kit::beep();
    else if (slist_.size() == glist_.size()) deselectAll(nullptr);
    else step();
    updateInspector();
}

void GraphicViewVellix::selectNext(const void* sender) {
    stepSelection([&] { GraphicViewTamberDesign::selectNext(sender); });
}

void GraphicViewVellix::selectPrev(const void* sender) {
    stepSelection([&] { GraphicViewTamberDesign::selectPrev(sender); });
}

void GraphicViewVellix::unscaleObjects(const void* sender) {
    (void)sender;
    graphicsPerformAndDraw(
        [this](Graphic& g) {
            if (auto* m = dynamic_cast<MetaGraphic*>(&g)) m->unscale(this);
        },
        true);
    flushWindow();
    updateInspector();
    dirty();
}

bool GraphicViewVellix::validateCommand(std::string_view action, std::string& title, int& tag) const {
    if (action == "unscaleObjects:") {
        for (auto& g : slist_)
            if (dynamic_cast<const MetaGraphic*>(g.get()) && (g->xscale() != 1 || g->yscale() != 1)) return true;
        return false;
    }
    return GraphicViewTamberDesign::validateCommand(action, title, tag);
}

}  // namespace pellum
