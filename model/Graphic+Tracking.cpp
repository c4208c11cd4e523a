// Graphic: creation and resizing with the mouse.
#include <cmath>

#include "model/AppServices.h"
#include "model/CanvasServices.h"
#include "model/Graphic.h"
#include "model/InspectorServices.h"

namespace pellum {

bool Graphic::createIn(const kit::Event& event, GraphicCanvas* view) {
    (void)event;
    (void)view;
    return isValid();
}

void Graphic::resizeByIn(const kit::Event& event, int code, GraphicCanvas* view) {
    (void)event;
    (void)code;
    (void)view;
}

int Graphic::moveCornerToConstrain(int code, kit::Point p, bool constrain) {
    if (rotated()) p = convertPointFromView(p);
    reallyMoveCornerToConstrain(code, p, constrain);
    recalcOuterBounds();
    return code;
}

void Graphic::reallyMoveCornerToConstrain(int& code, kit::Point p, bool constrain) {
    (void)code;
    (void)p;
    (void)constrain;
}

bool Graphic::isValid() {
    float z = AppServices::shared().zoom();
    if (!(z > 0)) z = 1;
    if (bounds_.size.width >= 4 / z && bounds_.size.height >= 4 / z) {
        if (InspectorServices* inspector = AppServices::shared().inspector()) inspector->graphicComplete(this);
        return true;
    }
    return AppServices::shared().graphicNotValid();
}

void Graphic::showRulerPointIn(kit::Point p, GraphicCanvas* view) const {
    (void)p;
    (void)view;
}

}  // namespace pellum
