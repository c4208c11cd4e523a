// MScribble: recording a free-hand line and handing over its fitted curve.
#include "paths/MScribble.h"

#include "model/AppServices.h"
#include "model/CanvasServices.h"
#include "model/InspectorServices.h"
#include "paths/MBezier.h"
#include "platform/appkit/View.h"
#include "platform/foundation/Localized.h"

namespace pellum {

// Records a free-hand drag as a polyline and can then hand over a fitted curve in its place.
// createIn resets the arrays and clears the initialized flag; while it is clear,
// moveCornerToConstrain appends points instead of moving a corner. Once tracking ends the flag is
// set, and isValid decides whether the line is kept.
KIT_DEFINE_ARCHIVABLE_CLASS(MScribble, MPolyLine, 420)

void MScribble::initialize() { classObject().setVersion(420); }

MScribble::MScribble() { initialize(); }

const kit::Class& MScribble::plainGraphic() const { return classObject(); }

std::string MScribble::title() const { return kit::localized("tamberLib", "Scribble"); }

float MScribble::naturalAspectRatio() const {
    // Until creation is over the box is still growing, so no ratio is given; 0 also stands for a
    // flat box.
    if (!(gFlags_ & GFlags::initialized)) return 0;
    const float w = bbox_[2] - bbox_[0], h = bbox_[3] - bbox_[1];
    return h != 0 ? w / h : 0;
}

bool MScribble::isValid() {
    // One point alone makes no line: at least one segment is needed.
    if (length_ < 1) return AppServices::shared().graphicNotValid();
    if (InspectorServices* inspector = AppServices::shared().inspector()) inspector->graphicComplete(this);
    return true;
}

int MScribble::moveCornerToConstrain(int code, kit::Point p, bool constrain) {
    if (gFlags_ & GFlags::initialized) return MPolyLine::moveCornerToConstrain(code, p, constrain);
    const kit::Point q = convertPointFromView(p);
    // Thins out the recorded points. The tolerance shrinks with the zoom: 4 units at zoom 1, 2
    // units at zoom 2. Distance is measured from the last kept point, so slow movement still adds
    // a point in time.
    if (withinTolPoints(4 / currentZoom(), &lastKept_, q.x, q.y)) return code;
    ++length_;
    ensurePoint(length_);
    points_[std::size_t(2 * length_)] = q.x;
    points_[std::size_t(2 * length_ + 1)] = q.y;
    ops_[std::size_t(length_)] = OpLineto;
    lastKept_ = q;
    updateBbox(2 * length_);
    return code;
}

bool MScribble::createIn(const kit::Event& event, GraphicCanvas* view) {
    length_ = 0;
    points_.clear();
    ops_.clear();
    allocateChunk();
    ops_[0] = OpMoveto;
    kit::Point start = canvasPoint(view, event.location);
    if (view) start = view->grid(start);
    // The start becomes the origin of the path, which is why the first point and lastKept_ are
    // zero.
    translate2_ = start;
    points_[0] = points_[1] = 0;
    lastKept_ = {0, 0};
    std::fill(bbox_, bbox_ + 4, 0.0f);
    drawRect_ = {0, 0, 0, 0};
    bounds_ = {start.x, start.y, 0, 0};
    // Must stay clear until resizeByIn returns, or the drag would be treated as moving a corner of
    // a finished line.
    gFlags_ &= ~GFlags::initialized;
    select();
    activate();
    resizeByIn(event, 15, view);
    activePoint_ = 0;
    gFlags_ |= GFlags::initialized;
    if (isValid()) {
        shrinkArrays();
        updateAllRects();
        select();
        activate();
        return true;
    }
    deselect();
    deactivate();
    if (view) view->cacheAndUpdateLinks(extendedBounds(), false);
    return false;
}

kit::Ref<Graphic> MScribble::smoothAndReplace() {
    kit::Ref<MBezier> curve = Graphic::newGraphic<MBezier>();
    if (!curve->interpolateBezierFrom(*this)) return kit::Ref<Graphic>(this);
    return curve;
}

}  // namespace pellum
