/*
 * Undoes and redoes the creation of one graphic by taking it off the canvas and putting it back.
 * If the graphic went straight into editing, incorporateChange has stored that change here, and
 * both become one step. Undo closes the editor before the removal, and redo inserts before
 * reopening it, so editing happens only while the graphic is on the canvas.
 */
#include "canvas/changes/CreateGraphicsChange.h"

#include "canvas/CanvasInspector.h"

namespace pellum {

KIT_DEFINE_CLASS(CreateGraphicsChange, Change, 0)

CreateGraphicsChange::CreateGraphicsChange(GraphicView* view, Graphic* graphic)
    : graphicView_(view), graphic_(graphic) {}

kit::Ref<CreateGraphicsChange> CreateGraphicsChange::make(GraphicView* view, Graphic* graphic) {
    // Callers must be ready for null here, which means that no creation is to be recorded.
    if (view && view->disallowUndo()) return nullptr;
    return kit::make<CreateGraphicsChange>(view, graphic);
}

std::string CreateGraphicsChange::changeName() const {
    return formatObject(operationTitle("New %@"), graphic_ ? graphic_->title() : std::string());
}

bool CreateGraphicsChange::incorporateChange(Change* change) {
    const kit::Class* editing = kit::Class::named("StartEditingGraphicsChange");
    if (!change || !editing || !change->isKindOfClass(*editing)) return false;
    // The reference keeps the editing change alive, since it gets no undo entry of its own.
    startEditingChange_ = change;
    return true;
}

void CreateGraphicsChange::undoChange() {
    if (startEditingChange_) startEditingChange_->undoChange();
    if (graphicView_) {
        graphicView_->removeGraphic(graphic_.get());
        CanvasInspector::shared().loadGraphic(graphicView_->selectedGraphic());
    }
    Change::undoChange();
}

void CreateGraphicsChange::redoChange() {
    if (graphicView_) {
        graphicView_->insertGraphic(graphic_.get());
        CanvasInspector::shared().loadGraphic(graphicView_->selectedGraphic());
    }
    if (startEditingChange_) startEditingChange_->redoChange();
    Change::redoChange();
}

}  // namespace pellum
