#include "model/CanvasServices.h"

namespace pellum {

KIT_DEFINE_CLASS(DataLinkSelection, kit::Object, 0)
KIT_DEFINE_ABSTRACT_CLASS(DataLink, kit::Object, 0)

bool DataLinkSelection::isEqual(const kit::Object* other) const {
    auto* o = kit::cast<DataLinkSelection>(const_cast<kit::Object*>(other));
    return o && o->data_ == data_;
}

namespace {
CanvasServices neutralCanvas;
CanvasServices* registeredCanvas = nullptr;
}  // namespace

CanvasServices& CanvasServices::shared() { return registeredCanvas ? *registeredCanvas : neutralCanvas; }

void CanvasServices::setShared(CanvasServices* services) { registeredCanvas = services; }

}  // namespace pellum
