// Settings applied to every page of a document: ruler units and caching.
#include "app/DocumentVellix.h"
#include "model/DefaultsAccess.h"
#include "platform/appkit/Application.h"

namespace pellum {

void DocumentVellix::updateUseCache(bool flag) {
    GraphicViewTamberDesign* shown = canvas();
    const bool tooClose = shown && shown->zoom() > TBGetDefaultFloatValue("FastZoomAbove");
    for (auto it = pageList_.rbegin(); it != pageList_.rend(); ++it) {
        if (flag && tooClose) continue;
        for (const kit::Ref<Graphic>& g : (*it)->graphics()) g->setCacheable(flag);
    }
    if (shown) shown->cleanUpDirt();
}

void DocumentVellix::updateUnits(int units) {
    GraphicViewTamberDesign* shown = canvas();
    const int previous = shown ? shown->units() : units;
    if (scrollView_) scrollView_->setMetricUnits(shown ? shown->zoom() : 1.0f, units);
    for (auto it = pageList_.rbegin(); it != pageList_.rend(); ++it) (*it)->setUnits(units);
    if (shown && (units & 3) != previous) {
        resetScrollers();
        shown->cleanUpDirt();
        dirty();
        if (window() && kit::Application::shared().mainWindow() == window()) updateInspector();
    }
}

}  // namespace pellum
