// Printing a document page: output at zoom 1, or only the visible part at the window's zoom.
#include <cmath>

#include "canvas/CanvasPrintable.h"
#include "canvas/GraphicViewVellix.h"
#include "model/DefaultsAccess.h"

namespace pellum {

void GraphicViewVellix::setZoomForPrinting(float z) {
    float o = zoom_;
    // Zero, negative and NaN values are refused, and an unchanged zoom costs nothing.
    if (!(z > 0) || z == o) return;
    // The page cache is kept as it is: it shows the window's zoom again afterwards.
    isZooming_ = true;
    zoom_ = z;
    updateHostGeometry();
    isZooming_ = false;
    // The graphics hear of the change last, once zoom_ and the host geometry are new, and receive
    // both the new and the old zoom.
    for (auto it = glist_.rbegin(); it != glist_.rend(); ++it) (*it)->zoomGraphicToFrom(&z, &o);
}

void GraphicViewVellix::saveZoom() {
    savedZoom_ = zoom_;
    if (savedZoom_ != 1) setZoomForPrinting(1.0f);
}

void GraphicViewVellix::restoreZoom() {
    if (savedZoom_ != 1) setZoomForPrinting(savedZoom_);
    // A saved value of 1 means that there is nothing to restore.
    savedZoom_ = 1.0f;
}

bool GraphicViewVellix::doPrint(kit::Object* sender) {
    (void)sender;
    const float z = zoom_;
    // Its destructor restores the zoom on every way out. Being declared before the printable and
    // the operation, it runs after both are gone.
    struct Back {
        GraphicViewVellix* page;
        float z;
        ~Back() {
            if (z != 1) page->setZoomForPrinting(z);
        }
    } back{this, z};
    if (z != 1) setZoomForPrinting(1.0f);
    CanvasPrintable printable(this);
    kit::Ref<kit::PrintOperation> op = kit::PrintOperation::printOperationWithView(&printable);
    bool ok = op->runOperation();
    if (!ok) lastOutputError_ = op->error();
    return ok;
}

kit::Rect& GraphicViewVellix::printRect() {
    static kit::Rect rect;
    return rect;
}

// This must run before rectForPage(1), which returns the stored rectangle.
void GraphicViewVellix::getZoomRect() { printRect() = visibleRect(); }

bool GraphicViewVellix::knowsPagesFirstLast(int* first, int* last) {
    // Enlarged pages print as one page if the setting is on; otherwise the outputs stay untouched.
    if (zoom_ > 1 && TBGetDefaultBoolValue("PrintVisibleWhenZoomed")) {
        *first = *last = 1;
        return true;
    }
    return false;
}

kit::Rect GraphicViewVellix::rectForPage(int n) { return n == 1 ? printRect() : kit::Rect(); }

}  // namespace pellum
