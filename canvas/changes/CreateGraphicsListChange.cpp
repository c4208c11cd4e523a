/*
 * Takes a whole list of graphics off the canvas on undo and adds the same list again on redo. The
 * list holds references, so the same objects come back rather than copies. Without a view only the
 * done flag changes.
 */
#include "canvas/changes/CreateGraphicsListChange.h"

#include "canvas/CanvasInspector.h"
#include "platform/foundation/Localized.h"

namespace pellum {

KIT_DEFINE_CLASS(CreateGraphicsListChange, Change, 0)

CreateGraphicsListChange::CreateGraphicsListChange(GraphicView* view, GraphicList graphics)
    : graphicView_(view), graphics_(std::move(graphics)) {}

std::string CreateGraphicsListChange::changeName() const { return kit::localized("Pellum", "Autotrace"); }

void CreateGraphicsListChange::undoChange() {
    if (graphicView_) {
        graphicView_->removeGraphics(graphics_);
        // The inspector is loaded after the removal, so that it shows the selection as it now
        // stands and not a graphic that has just gone.
        CanvasInspector::shared().loadGraphic(graphicView_->selectedGraphic());
    }
    Change::undoChange();
}

void CreateGraphicsListChange::redoChange() {
    if (graphicView_) {
        graphicView_->addGraphics(graphics_);
        CanvasInspector::shared().loadGraphic(graphicView_->selectedGraphic());
    }
    Change::redoChange();
}

}  // namespace pellum
