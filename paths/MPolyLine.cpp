// MPolyLine: drawing, point commands, the tracer's list, creation and archive of the
// polyline.
#include "paths/MPolyLine.h"

#include <algorithm>
#include <cmath>

#include "model/CanvasServices.h"
#include "paths/PointOp.h"
#include "platform/appkit/View.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/Localized.h"
#include "platform/graphics/PSContext.h"
#include "platform/graphics/Wraps.h"

namespace pellum {

// Keeps a path of straight segments as x, y float pairs relative to translate2_, with length_ as
// the index of the last point: three points mean length_ 2 and six floats. createIn places points
// from mouse events and keeps one look-ahead point beyond length_, which becomes a real point when
// the button is released; initPointsList fills the same arrays from a list instead. Path drawing,
// arrow heads and the point commands first check that points_ holds storedFloats() values.
// addPoint and deletePoint change length_, points_ and ops_ together and then update the
// rectangles.
KIT_DEFINE_ARCHIVABLE_CLASS(MPolyLine, MPoly, 420)

void MPolyLine::initialize() { classObject().setVersion(420); }

MPolyLine::MPolyLine() { initialize(); }

const kit::Class& MPolyLine::plainGraphic() const {
    // The class is looked up by name, so this file needs no header of its own subclass. If the
    // lookup finds nothing, the base class answers.
    if (const kit::Class* c = kit::Class::named("MScribble")) return *c;
    return MPoly::plainGraphic();
}

std::string MPolyLine::title() const { return kit::localized("tamberLib", "Poly Line"); }

void MPolyLine::drawPath() {
    if (length_ == 0 || points_.size() < storedFloats()) return;
    const PathOut path;
    path.moveto(points_[0], points_[1]);
    // The first pair went to moveto, so the run starts two floats in and covers the remaining
    // length_ points.
    path.linesTo(points_.data() + 2, length_, 2);
    if (closePath()) path.closepath();
}

float MPolyLine::arrowAngle(int end) const {
    if (length_ < 1 || points_.size() < storedFloats()) return 0;
    // An end's angle is taken between its point and its neighbour: floats 0 and 2 at the start, or
    // floats 6 and 4 at the other end when length_ is 3.
    if (end == 0) return angleFrom(pt(0), pt(2));
    return angleFrom(pt(2 * length_), pt(2 * length_ - 2));
}

void MPolyLine::drawArrow() {
    if (length_ < 1 || points_.size() < storedFloats()) return;
    drawArrowsAt({pt(0)[0], pt(0)[1]}, arrowAngle(0), {pt(2 * length_)[0], pt(2 * length_)[1]}, arrowAngle(length_));
}

void MPolyLine::drawHandles() {
    if (handledByGraphic(5) || handledByMetaGraphic(5)) {
        MetaGraphic::drawHandles();
        return;
    }
    // Dividing by the zoom keeps the knobs near a constant size on screen.
    drawPointKnobs(std::ceil(KNOB_HEIGHT / (2 * currentZoom())), nullptr);
}

// Writes one place past the last point without raising length_, so the point stays provisional:
// drawPath does not reach it and the next call overwrites it.
void MPolyLine::loadNextPoint(kit::Point p) {
    const int i = length_ + 1;
    ensurePoint(i);
    points_[std::size_t(2 * i)] = p.x - translate2_.x;
    points_[std::size_t(2 * i + 1)] = p.y - translate2_.y;
    updateBbox(2 * i);
}

void MPolyLine::addPoint() {
    if (points_.size() < storedFloats()) return;
    const int old = length_;
    // activePoint_ is 0 for no point; the codes set below are 2 * corner + 1, so corner 2 has code
    // 5.
    const int active = activePoint_ != 0 ? cornerForPoint(activePoint_) : -1;
    ++length_;
    points_.resize(storedFloats());
    ops_.resize(std::size_t(length_) + 1);
    // With no active corner, or with the last one active, no following segment can be split. The
    // new point then goes at the end, halfway between the old last point and the first.
    if (active < 0 || active >= old) {
        points_[std::size_t(2 * length_)] = std::floor((points_[std::size_t(2 * old)] + points_[0]) / 2);
        points_[std::size_t(2 * length_ + 1)] = std::floor((points_[std::size_t(2 * old + 1)] + points_[1]) / 2);
        activePoint_ = 2 * length_ + 1;
    } else {
        const int i = active;
        const float mx = std::floor((points_[std::size_t(2 * i)] + points_[std::size_t(2 * i + 2)]) / 2);
        const float my = std::floor((points_[std::size_t(2 * i + 1)] + points_[std::size_t(2 * i + 3)]) / 2);
        // Opens a gap after corner i. With three points and i = 0, floats 2 to 5 move to 4 to 7
        // and the midpoint takes 2 and 3. The ranges overlap, so the copy must run backward.
        std::copy_backward(points_.begin() + 2 * (i + 1), points_.end() - 2, points_.end());
        points_[std::size_t(2 * i + 2)] = mx;
        points_[std::size_t(2 * i + 3)] = my;
        activePoint_ = 2 * i + 3;
    }
    // The resize added a zero operator at the end. Points after the first share OpLineto, so
    // setting the last entry is enough wherever the point was inserted.
    ops_[std::size_t(length_)] = OpLineto;
    ops_[0] = OpMoveto;
    updateRects();
    keepDrawingCost();
}

void MPolyLine::deletePoint() {
    // Two points, one segment, are the least a path may be cut to.
    if (length_ <= 1 || points_.size() < storedFloats()) return;
    const int active = activePoint_ != 0 ? cornerForPoint(activePoint_) : -1;
    if (active < 0 || active >= length_) {
        // The last point goes here, cut off by the resize below. With length_ 3 the code becomes
        // 5, which is corner 2, the new last point.
        activePoint_ = 2 * length_ - 1;
    } else {
        // activePoint_ is left alone, so its code now names the point that followed the deleted
        // one.
        points_.erase(points_.begin() + 2 * active, points_.begin() + 2 * active + 2);
    }
    --length_;
    points_.resize(storedFloats());
    ops_.resize(std::size_t(length_) + 1);
    ops_[std::size_t(length_)] = OpLineto;
    ops_[0] = OpMoveto;
    updateRects();
}

MPolyLine* MPolyLine::initPointsList(const std::vector<kit::Ref<PointOp>>& list) {
    // A null first entry is refused as well, because its coordinates become the origin of the
    // others.
    if (list.empty() || !list.front()) return nullptr;
    length_ = int(list.size()) - 1;
    points_.assign(storedFloats(), 0.0f);
    ops_.assign(list.size(), OpLineto);
    translate2_ = {list.front()->points()[0], list.front()->points()[1]};
    gFlags_ |= GFlags::initialized;
    for (std::size_t i = 0; i < list.size(); ++i) {
        // A null entry keeps the zeros from assign and so lies on the first point. Otherwise a
        // first point at (100, 50) turns (130, 90) into (30, 40).
        if (!list[i]) continue;
        points_[2 * i] = list[i]->points()[0] - translate2_.x;
        points_[2 * i + 1] = list[i]->points()[1] - translate2_.y;
        ops_[i] = std::uint8_t(list[i]->operation());
    }
    ops_[0] = OpMoveto;
    updateAllRects();
    return this;
}

bool MPolyLine::createIn(const kit::Event& event, GraphicCanvas* view) {
    if (handledByGraphic(4) || handledByMetaGraphic(4)) return MetaGraphic::createIn(event, view);
    const float spacing = view ? view->gridSpacing() : 1;
    const bool alternate = event.alternate();
    {
        // The scope object ends with this block, so its destructor has run before finishCreation
        // is called.
        CreationScope scope(this, view);
        kit::Window* window = scope.window();
        kit::Point start = canvasPoint(view, event.location);
        if (view) start = view->grid(start);
        beginCreation(start);
        kit::Rect dirty{start.x - 5, start.y - 5, 10, 10};
        // The look-ahead point follows the mouse from the last point placed.
        loadNextPoint(start);
        kit::Point previous = start;
        // The event passed in counts as the first press, so the loop can begin with a drag or a
        // release.
        bool pressed = true, first = true;
        for (bool done = !window; !done;) {
            const CreationEvent ce = nextCreationEvent(window, view, kCreationMask);
            const kit::Point p = view ? view->grid(ce.p) : ce.p;
            switch (ce.kind) {
            case CreationEvent::End: done = true; break;
            case CreationEvent::DoubleClick:
                updateDirty(&dirty);
                if (view) view->drawRect(kit::insetRect(dirty, -12, -12));
                // alternate was read from the event that began the creation, not from this one. It
                // drops the last placed point here and closes the path after the loop.
                if (alternate && length_ > 0) --length_;
                waitForMouseUp(window);
                done = true;
                break;
            case CreationEvent::Down:
                loadNextPoint(p);
                pressed = true;
                break;
            case CreationEvent::Drag: {
                if (!pressed) break;
                loadNextPoint(p);
                showCreation(view, &dirty, p);
                if (kit::PSContext* ctx = kit::PSContext::current()) {
                    ctx->gsave();
                    ctx->setlinewidth(0);
                    const kit::Ref<kit::Color> black = kit::Color::black();
                    ctx->setColor(black.get());
                    ctx->newpath();
                    ctx->moveto(previous.x, previous.y);
                    ctx->lineto(p.x, p.y);
                    ctx->stroke();
                    ctx->grestore();
                }
                if (window) window->flushWindow();
                break;
            }
            case CreationEvent::Up: {
                if (!pressed) break;
                pressed = false;
                const int next = 2 * (length_ + 1);
                const kit::Point placed = convertPointToView({points_[std::size_t(next)], points_[std::size_t(next) + 1]});
                // A release within one grid step of the start on both axes closes the path and
                // adds no point. With spacing 8 and start (40, 40), a release at (48, 40) closes
                // and one at (56, 40) does not.
                if (!first && std::fabs(p.x - start.x) <= spacing && std::fabs(p.y - start.y) <= spacing) {
                    g2Flags_ |= G2Flags::closepath;
                    done = true;
                    break;
                }
                // A first press that never left its point places nothing.
                const bool moved = !(placed.x == previous.x && placed.y == previous.y);
                first = false;
                if (!moved && length_ == 0) break;
                // Raising length_ turns the look-ahead point into a real one. loadNextPoint then
                // puts a new look-ahead on the same spot, ready for the next press or drag.
                ++length_;
                ensurePoint(length_ + 1);
                ops_[std::size_t(length_)] = OpLineto;
                previous = placed;
                loadNextPoint(placed);
                break;
            }
            case CreationEvent::Other: break;
            }
        }
        if (alternate) g2Flags_ |= G2Flags::closepath;
    }
    return finishCreation(view);
}

void MPolyLine::encodeWithCoder(kit::Archiver& coder) const {
    MPoly::encodeWithCoder(coder);
    writePointArchive(coder);
}

// Reads in the order encodeWithCoder writes: the base part, then the points. The rescaling follows
// because it works on points already read.
void MPolyLine::initWithCoder(kit::Unarchiver& coder) {
    MPoly::initWithCoder(coder);
    readPointArchive(coder, "MPolyLine");
    rescaleOldPoints(coder, "MPolyLine");
}

}  // namespace pellum
