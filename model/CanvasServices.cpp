/*
 * Compares link selections, holds the canvas services that the program shares and converts
 * rectangles between the canvas's view and an edit view.
 */
#include "model/CanvasServices.h"

#include "platform/appkit/View.h"

namespace pellum {

KIT_DEFINE_CLASS(DataLinkSelection, kit::Object, 0)
KIT_DEFINE_ABSTRACT_CLASS(DataLink, kit::Object, 0)

bool DataLinkSelection::isEqual(const kit::Object* other) const {
    // Null or an object of another class fails the cast and counts as unequal.
    auto* o = kit::cast<DataLinkSelection>(const_cast<kit::Object*>(other));
    return o && o->kind_ == kind_ && o->data_ == data_;
}

namespace {
CanvasServices neutralCanvas;
CanvasServices* registeredCanvas = nullptr;
}  // namespace

// Falls back to the neutral services, so callers need no null test. A registered object is not
// owned and has to outlive its registration.
CanvasServices& CanvasServices::shared() { return registeredCanvas ? *registeredCanvas : neutralCanvas; }

void CanvasServices::setShared(CanvasServices* services) { registeredCanvas = services; }

// With either view missing, or both the same, the rectangle comes back unchanged. editViewToCanvas
// is the opposite conversion.
kit::Rect canvasToEditView(GraphicCanvas* canvas, kit::View* edit, const kit::Rect& r) {
    kit::View* cv = canvas ? canvas->canvasView() : nullptr;
    return cv && edit && cv != edit ? edit->convertRectFromView(r, cv) : r;
}

kit::Rect editViewToCanvas(GraphicCanvas* canvas, kit::View* edit, const kit::Rect& r) {
    kit::View* cv = canvas ? canvas->canvasView() : nullptr;
    return cv && edit && cv != edit ? edit->convertRectToView(r, cv) : r;
}

}  // namespace pellum
