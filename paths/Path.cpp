/*
 * Joins curves and nested paths into one chain and keeps the joints closed while it is built,
 * dragged, moved, split up and read back. The free functions at the top let a curve and a nested
 * path answer for their ends alike; on a nested path they recurse to its first or last member.
 * Building runs newList, getComponents and connectEndsOfGraphics, and the frame is measured only
 * after the ends have met. A joint drag needs knobHit first: it records the member that was hit,
 * and moveCornerToConstrain moves that member and its neighbour.
 */
#include "paths/Path.h"

#include "paths/MBezier.h"
#include "platform/graphics/PSContext.h"
#include "platform/graphics/Wraps.h"

namespace pellum {

KIT_DEFINE_ARCHIVABLE_CLASS(Path, Group, 420)

// ---- End points of members ------------------------------------------------------------------

kit::Point firstPointOf(const Graphic* g) {
    if (auto* b = dynamic_cast<const MBezier*>(g)) return b->firstPoint();
    if (auto* p = dynamic_cast<const Path*>(g)) return p->firstPoint();
    return g ? g->bounds().origin : kit::Point{};
}

kit::Point lastPointOf(const Graphic* g) {
    if (auto* b = dynamic_cast<const MBezier*>(g)) return b->lastPoint();
    if (auto* p = dynamic_cast<const Path*>(g)) return p->lastPoint();
    return g ? g->bounds().origin : kit::Point{};
}

void setFirstPointOf(Graphic* g, kit::Point p) {
    // A graphic that is neither a curve nor a path, null included, is left as it is.
    if (auto* b = dynamic_cast<MBezier*>(g)) b->setFirstPoint(p);
    else if (auto* path = dynamic_cast<Path*>(g)) path->setFirstPoint(p);
}

void setLastPointOf(Graphic* g, kit::Point p) {
    if (auto* b = dynamic_cast<MBezier*>(g)) b->setLastPoint(p);
    else if (auto* path = dynamic_cast<Path*>(g)) path->setLastPoint(p);
}

bool isFirstPointOf(const Graphic* g, int code) {
    if (auto* b = dynamic_cast<const MBezier*>(g)) return b->isFirstPoint(code);
    if (auto* p = dynamic_cast<const Path*>(g)) return p->isFirstPoint(code);
    return false;
}

bool isLastPointOf(const Graphic* g, int code) {
    if (auto* b = dynamic_cast<const MBezier*>(g)) return b->isLastPoint(code);
    if (auto* p = dynamic_cast<const Path*>(g)) return p->isLastPoint(code);
    return false;
}

bool Path::hasEndPoints(const Graphic* g) {
    return dynamic_cast<const MBezier*>(g) || dynamic_cast<const Path*>(g);
}

// ---- Construction ---------------------------------------------------------------------------------

kit::Rect Path::memberRect(const Graphic* g) {
    kit::Rect r = dynamic_cast<const MBezier*>(g) ? g->extendedBounds() : g->bounds();
    // A box of 40 by 0 comes back as 40 by 1, so a flat member still adds some area to the frame.
    if (r.size.width == 0) r.size.width = 1;
    if (r.size.height == 0) r.size.height = 1;
    return r;
}

kit::Ref<Path> Path::pathWithList(const std::vector<kit::Ref<Graphic>>& list) {
    kit::Ref<Path> path = Graphic::newGraphic<Path>();
    return path->newList(list) ? path : nullptr;
}

// The last member seeds the frame, arrow and width, and the loop then walks back to the first. The
// width ends as the widest member's. The arrow is the last member's or, if that is 0, the first
// non-zero one met on the way back: arrows 2, 1, 0 give 1.
Path* Path::newList(const std::vector<kit::Ref<Graphic>>& list) {
    components_.clear();
    getComponents(list);
    if (components_.size() < 2) {
        components_.clear();
        return nullptr;
    }
    const Graphic* last = components_.back().get();
    bounds_ = memberRect(last);
    Graphic::setLineArrow(last->lineArrow());
    linewidth_ = last->outWidth();
    for (std::size_t i = components_.size() - 1; i-- > 0;) {
        const Graphic* m = components_[i].get();
        bounds_ = kit::unionRect(bounds_, memberRect(m));
        if (lineArrow() == 0 && m->lineArrow() != 0) Graphic::setLineArrow(m->lineArrow());
        if (m->outWidth() > linewidth_) linewidth_ = m->outWidth();
    }
    outerBounds_ = bounds_;
    lastRect_ = bounds_;
    return this;
}

void Path::getComponents(const std::vector<kit::Ref<Graphic>>& list) {
    // Walking backwards and inserting at the front keeps the list's order: for A, B, C it inserts
    // C, then B before it, then A.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (!*it || !hasEndPoints(it->get())) continue;
        (*it)->deselect();
        (*it)->setCacheable(false);
        (*it)->setGroup(this);
        components_.insert(components_.begin(), *it);
    }
    connectEndsOfGraphics();
}

// The earlier member gives way: if it ends at (10, 10) and the next starts at (12, 10), its end
// moves to (12, 10). The chain's own two ends stay put.
void Path::connectEndsOfGraphics() {
    for (std::size_t i = 0; i + 1 < components_.size(); ++i)
        setLastPointOf(components_[i].get(), firstPointOf(components_[i + 1].get()));
}

void Path::transferSubGraphicsToAt(GraphicArray& array, std::size_t index) {
    index = std::min(index, array.size());
    for (const kit::Ref<Graphic>& m : components_) {
        m->setGroup(nullptr);
        m->select();
        // The index advances with each insertion, so the members land in chain order; the clamp
        // above turns an index past the end into an append.
        array.insert(array.begin() + std::ptrdiff_t(index++), m);
        m->getReadyToDisplay();
    }
    components_.clear();
}

// ---- Drawing -------------------------------------------------------------------------------------

bool Path::draw(const kit::Rect& r) {
    if (!isActive() || !isVisible()) return true;
    // An empty r skips this test, so the whole chain is drawn.
    if (!r.isEmpty() && !kit::intersectsRect(r, bounds_)) return true;
    kit::PSContext* ctx = kit::PSContext::current();
    const bool handles = isSelected() && ctx && ctx->isDrawingToScreen();
    for (auto it = components_.rbegin(); it != components_.rend(); ++it) {
        (*it)->setGraphicsState();
        (*it)->draw();
        // The member's graphics state is popped before its handles are drawn, so it does not
        // affect them.
        kit::PSgrestore();
        if (handles) (*it)->drawHandles();
    }
    lastRect_ = bounds_;
    return true;
}

// Draws without the activity, visibility and rectangle tests of draw(r), and without handles.
bool Path::draw() {
    for (auto it = components_.rbegin(); it != components_.rend(); ++it) {
        (*it)->setGraphicsState();
        (*it)->draw();
        kit::PSgrestore();
    }
    lastRect_ = bounds_;
    return true;
}

// ---- Hits and joint drags ----------------------------------------------------------------------------

int Path::knobHit(kit::Point p) const {
    if (!isActive() || !isVisible()) return -1;
    const bool inside = kit::pointInRect(p, bounds_) && isOpaque();
    if (!isSelected()) return inside ? 0 : -1;
    if (!kit::pointInRect(p, extendedBounds())) return -1;
    auto* self = const_cast<Path*>(this);
    // Members are asked from last to first, so where two knobs meet at a joint the later member
    // takes the hit. Its index is kept for the drag that follows, hence the const_cast.
    for (std::size_t i = components_.size(); i-- > 0;) {
        const int k = components_[i]->checkIfKnobHit(p);
        if (k != 0 && k != -1) {
            self->activeGraphicNumber_ = int(i);
            return k;
        }
    }
    self->activeGraphicNumber_ = -1;
    return inside ? 0 : -1;
}

int Path::moveCornerToConstrain(int code, kit::Point p, bool constrain) {
    // After a hit on the body no member is recorded, and the drag changes nothing.
    if (activeGraphicNumber_ < 0 || std::size_t(activeGraphicNumber_) >= components_.size()) return code;
    const std::size_t i = std::size_t(activeGraphicNumber_);
    Graphic* m = components_[i].get();
    m->moveCornerToConstrain(code, p, constrain);
    // Dragging member 1's last point takes member 2's first point along, and dragging its first
    // point takes member 0's last. At the chain's own ends there is no neighbour to move.
    if (isLastPointOf(m, code)) {
        if (i + 1 < components_.size()) setFirstPointOf(components_[i + 1].get(), p);
    } else if (isFirstPointOf(m, code)) {
        if (i > 0) setLastPointOf(components_[i - 1].get(), p);
    }
    // The frame only grows here. If it spans x 10 to 60 and p.x is 4, the width goes from 50 to 56
    // before the origin moves to 4; in the other order the difference would be zero and the right
    // edge would shift.
    if (p.x < bounds_.origin.x) {
        bounds_.size.width += bounds_.origin.x - p.x;
        bounds_.origin.x = p.x;
    }
    if (p.y < bounds_.origin.y) {
        bounds_.size.height += bounds_.origin.y - p.y;
        bounds_.origin.y = p.y;
    }
    if (p.x > bounds_.maxX()) bounds_.size.width = p.x - bounds_.origin.x;
    if (p.y > bounds_.maxY()) bounds_.size.height = p.y - bounds_.origin.y;
    outerBounds_ = bounds_;
    return code;
}

void Path::afterResize() {
    // The dragged ends change the members' boxes.
    for (const kit::Ref<Graphic>& m : components_) {
        // A nested path is not an MPoly, so it gets afterResize and refreshes its own members the
        // same way.
        if (auto* poly = dynamic_cast<MPoly*>(m.get())) poly->updateAllRects();
        else m->afterResize();
    }
}

void Path::moveBy(const kit::Point* delta) {
    if (!delta) return;
    // The distance really moved is read off the origin: if a request for 2.6 shifts the frame by
    // 3, the members get 3 and stay in step with it.
    const kit::Point before = bounds_.origin;
    Graphic::moveBy(delta);
    // The members follow the path's own (rounded) move exactly.
    const kit::Point d = {bounds_.origin.x - before.x, bounds_.origin.y - before.y};
    Graphic::ExactMoves exact;
    for (const kit::Ref<Graphic>& m : components_) m->moveBy(&d);
}

// ---- End points -------------------------------------------------------------------------------------

kit::Point Path::firstPoint() const {
    return components_.empty() ? bounds_.origin : firstPointOf(components_.front().get());
}

kit::Point Path::lastPoint() const {
    return components_.empty() ? bounds_.origin : lastPointOf(components_.back().get());
}

void Path::setFirstPoint(kit::Point p) {
    if (!components_.empty()) setFirstPointOf(components_.front().get(), p);
}

void Path::setLastPoint(kit::Point p) {
    if (!components_.empty()) setLastPointOf(components_.back().get(), p);
}

bool Path::isFirstPoint(int code) const {
    return !components_.empty() && isFirstPointOf(components_.front().get(), code);
}

bool Path::isLastPoint(int code) const {
    return !components_.empty() && isLastPointOf(components_.back().get(), code);
}

// ---- Archive ----------------------------------------------------------------------------------------------

namespace {

// Whether the chain holds the graphic, or nests deeper than the limit.
bool holdsOrTooDeep(const Path* path, const Graphic* g, int depth) {
    // The limit also ends the recursion when an inner path, rather than g, holds itself.
    if (depth > 64) return true;
    for (const kit::Ref<Graphic>& m : path->components()) {
        if (m.get() == g) return true;
        if (auto* inner = dynamic_cast<const Path*>(m.get()); inner && holdsOrTooDeep(inner, g, depth + 1))
            return true;
    }
    return false;
}

}  // namespace

void Path::initWithCoder(kit::Unarchiver& coder) {
    Group::initWithCoder(coder);
    for (const kit::Ref<Graphic>& m : components_)
        if (!hasEndPoints(m.get())) coder.fail("Path: a member is a " + m->className() + ", not a curve");
    if (holdsOrTooDeep(this, this, 0)) {
        // Emptying the chain first drops the reference a path may hold to itself.
        components_.clear();
        coder.fail("Path: the chain holds itself or nests too deep");
    }
    // An index from before the read would point into the old members.
    activeGraphicNumber_ = -1;
}

}  // namespace pellum
