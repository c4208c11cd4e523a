/*
 * Holds a list of graphics and draws, moves and edits them as one. Members keep coordinates
 * relative to the group's origin; placement, rotation, flips and scale are applied around them
 * when they are painted. Resizing takes two steps: geometry methods change bounds_, and a later
 * draw compares it with lastRect_ and turns the ratio into new scale factors. On screen the
 * members are painted into cache_, which later draws composite at cacheRect_ until it is freed.
 * For drawing in bands, the group reports whether it can be drawn without writing to itself or
 * must first be rescaled and cached.
 */
#include "model/Group.h"

#include "model/MarkerPropagationHold.h"

#include <cmath>

#include "model/AppServices.h"
#include "model/DefaultsAccess.h"
#include "model/DrawStatus.h"
#include "model/Image.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/List.h"
#include "platform/foundation/Localized.h"
#include "platform/graphics/ImageRep.h"
#include "platform/graphics/PSContext.h"
#include "platform/graphics/Wraps.h"

namespace pellum {

KIT_DEFINE_ARCHIVABLE_CLASS(Group, Graphic, 420)

namespace {

// Looks the class up by its runtime name, so the answer is false both for a null object and for a
// name with no registered class.
bool isKindOfNamed(const kit::Object* o, const char* name) {
    const kit::Class* c = kit::Class::named(name);
    return o && c && o->isKindOfClass(*c);
}

kit::Matrix matrixOf(const float m[6]) { return kit::Matrix(m[0], m[1], m[2], m[3], m[4], m[5]); }

}  // namespace

// ---- Plain functions over lists ----------------------------------------------------------------

bool anyOversampled(const std::vector<kit::Ref<Graphic>>& list) {
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if ((*it)->overSample()) return true;
    return false;
}

// List order decides when several graphics have a record: index 0 is asked first, and that is also
// the graphic painted last, on top of the others.
HTMLRecord* firstHTMLRecord(const std::vector<kit::Ref<Graphic>>& list) {
    for (const kit::Ref<Graphic>& g : list)
        if (g->htmlRecord()) return g->htmlRecord();
    return nullptr;
}

AnimationRecord* firstAnimationRecord(const std::vector<kit::Ref<Graphic>>& list) {
    for (const kit::Ref<Graphic>& g : list)
        if (g->animationRecord()) return g->animationRecord();
    return nullptr;
}

// A graphic that uses a pattern counts as text here too. Nested groups answer from their stored
// hasTextGraphic flag, so their own members are not searched again.
bool checkForTextGraphic(const std::vector<kit::Ref<Graphic>>& list) {
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        const Graphic* g = it->get();
        if (isKindOfNamed(g, "TextGraphic")) return true;
        if (auto* group = kit::cast<Group>(const_cast<Graphic*>(g)); group && group->hasTextGraphic()) return true;
        if (g->usePattern()) return true;
    }
    return false;
}

// ---- Creation and membership ---------------------------------------------------------------------

bool Group::cachingAllowed() {
    // The comparison is strict: with a FastZoomAbove of 4, caching is allowed at zoom 3.9 and
    // refused at 4.
    return !TBGetDefaultBoolValue("Dont_Cache_Graphics") &&
           TBGetDefaultFloatValue("FastZoomAbove") > AppServices::shared().zoom();
}

Graphic* Group::init() {
    Graphic::init();
    dontCache_ = !cachingAllowed();
    return this;
}

Group::~Group() {
    components_.clear();
    cache_ = nullptr;
}

// Takes graphics in page coordinates and makes them members of a group that covers r. The scoped
// hold stays in place until the function returns, so it spans the moves below.
Group* Group::initListBounds(const std::vector<kit::Ref<Graphic>>& list, kit::Rect r) {
    init();
    MarkerPropagationHold hold;
    // The shift is rounded to whole units: an r.origin.x of 10.5 gives -10, so a graphic at x 12
    // ends at 2, while bounds_ keeps 10.5.
    const kit::Point d = {std::ceil(-r.origin.x), std::ceil(-r.origin.y)};
    int arrow = 0;
    float width = 0;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        Graphic* g = it->get();
        const float s = std::max(g->xscale(), g->yscale());
        g->moveBy(&d);
        // Members do not cache for themselves, because the group paints them into its own cache.
        g->setCacheable(false);
        g->deselect();
        arrow = std::max(arrow, g->lineArrow());
        // The width is compared as it appears after scaling: a line of 2 with scales 1 and 3
        // counts as 6.
        width = std::max(width, g->lineWidth() * s);
    }
    // The base class version is called because Group::setLineArrow would hand the largest arrow to
    // the members and overwrite their own. The same reason holds for the direct write to
    // linewidth_ and for Graphic::changeOverSample below.
    Graphic::setLineArrow(arrow);
    linewidth_ = width;
    components_ = list;
    hasTextGraphic_ = checkForTextGraphic(components_);
    Graphic::changeOverSample(anyOversampled(components_));
    setHtmlRecord(firstHTMLRecord(components_));
    setAnimationRecord(firstAnimationRecord(components_));
    bounds_ = r;
    for (const kit::Ref<Graphic>& m : components_) m->setGroup(this);
    // Passing the group's own number back in is not idle: the override also gives it to the
    // members, which may come from other layers.
    setLayerNumber(layerNumber_);
    recalcOuterBounds();
    // With both rectangles equal, rescaleDue() is false, so the first draw does not mistake the
    // new bounds for a resize.
    lastRect_ = bounds_;
    return this;
}

// Changes the list and the members' back pointers and nothing else; bounds, cache and the text
// flag stay as they were.
void Group::setSubGraphics(std::vector<kit::Ref<Graphic>> list) {
    components_ = std::move(list);
    for (const kit::Ref<Graphic>& m : components_) m->setGroup(this);
}

// Turns member positions from page coordinates into group coordinates: with the group at (10, 20),
// a member at (15, 25) goes to (5, 5).
void Group::translateGraphics() {
    freeGroupCache();
    MarkerPropagationHold hold;
    const kit::Point d = {-bounds_.origin.x, -bounds_.origin.y};
    for (auto it = components_.rbegin(); it != components_.rend(); ++it) {
        // A nested group must convert its own members first, while its origin is still in the
        // coordinates those members use; the move that follows changes that origin.
        if (auto* g = kit::cast<Group>(it->get())) g->translateGraphics();
        (*it)->moveBy(&d);
    }
}

// Dissolves the group: each member gets the group's transform built into its own geometry and goes
// into the array at index. Members are taken from the back and inserted at the same place, so A,
// B, C still end up in that order. An index past the end is reduced to the end.
void Group::transferSubGraphicsToAt(GraphicArray& array, std::size_t index) {
    index = std::min(index, array.size());
    MarkerPropagationHold hold;
    const kit::Rect G = bounds_;
    const float xs = xscale_, ys = yscale_, a = rotation_;
    const bool fh = hFlip(), fv = vFlip();
    kit::Point c0;
    getCenter(&c0);
    const bool cacheable = cachingAllowed();
    while (!components_.empty()) {
        kit::Ref<Graphic> m = components_.back();
        components_.pop_back();
        const kit::Rect b = m->bounds();
        m->select();
        if (!m->animationRecord() && animationRecord_) m->setAnimationRecord(animationRecord_.get());
        if (!m->htmlRecord() && htmlRecord_) m->setHtmlRecord(htmlRecord_.get());
        // An image is only moved, by a whole-unit distance. With its x at 10, a scale of 2 and the
        // group at 100, the shift is floor(20 - 10 + 100) = 110, which puts it at 120.
        if (auto* image = kit::cast<Image>(m.get())) {
            const kit::Point d = {std::floor(b.origin.x * xs - b.origin.x + G.origin.x),
                                  std::floor(b.origin.y * ys - b.origin.y + G.origin.y)};
            image->moveBy(&d);
            image->setIsGrouped(false);
        } else {
            if (m->useMultiple()) {
                // The repeat offset is scaled with the group and changes sign on a flipped axis: 5
                // at scale 2 becomes -10 under a horizontal flip.
                kit::Point delta = {m->deltaX() * xs * (fh ? -1 : 1), m->deltaY() * ys * (fv ? -1 : 1)};
                m->changeDeltaXandY(&delta);
            }
            kit::Point c;
            m->getCenter(&c);
            // Gives the member's centre as an offset from the group's centre, in unscaled member
            // units. The group's size already includes the scale, so half of it is divided by xs:
            // for width 200, scale 2 and a member centre at 70, the offset is 70 - 100 / 2 = 20.
            float p[2] = {c.x - (G.size.width / 2) / xs, c.y - (G.size.height / 2) / ys};
            const float zero = 0;
            transformPoints(p, 1, xs, ys, a, 0, 0, 0, 1, &zero, &zero, false, fh, fv);
            if (xs != 1 || ys != 1) m->changeXscaleAndYscale(m->xscale() * xs, m->yscale() * ys);
            kit::Point now;
            // The centre is read again after the scaling above, so the move is measured from where
            // the member is now and not from where it was.
            m->getCenter(&now);
            const kit::Point d = {c0.x + p[0] - now.x, c0.y + p[1] - now.y};
            m->moveBy(&d);
            if (fh) m->flipH();
            if (fv) m->flipV();
            if (a != 0) m->setRotation(m->rotation() + a);
        }
        m->setGroup(nullptr);
        // Undoes the setCacheable(false) given to members when they joined, but only if the
        // defaults and the current zoom allow caching.
        if (cacheable) m->setCacheable(true);
        array.insert(array.begin() + std::ptrdiff_t(index), m);
        m->getReadyToDisplay();
    }
    freeGroupCache();
}

// Converts the members in place and returns the group itself. A member that yields null is
// dropped, one that returns itself stays, and another graphic takes the slot and gets its back
// pointer set. Walking down from the end keeps the remaining indices valid after an erase.
kit::Ref<Graphic> Group::replaceWithImage() {
    for (std::size_t i = components_.size(); i-- > 0;) {
        kit::Ref<Graphic> r = components_[i]->replaceWithImage();
        if (!r) {
            components_.erase(components_.begin() + std::ptrdiff_t(i));
        } else if (r.get() != components_[i].get()) {
            r->setGroup(this);
            components_[i] = r;
        }
    }
    return kit::Ref<Graphic>(this);
}

void Group::readInByView(GraphicCanvas* view) {
    for (const kit::Ref<Graphic>& m : components_) m->readInByView(view);
}
void Group::wasAddedTo(GraphicCanvas* view) {
    for (const kit::Ref<Graphic>& m : components_) m->wasAddedTo(view);
}
void Group::wasRemovedFrom(GraphicCanvas* view) {
    for (const kit::Ref<Graphic>& m : components_) m->wasRemovedFrom(view);
    freeGroupCache();
}
void Group::reviveLink(LinkManager* manager) {
    for (const kit::Ref<Graphic>& m : components_) m->reviveLink(manager);
}

void Group::disposeOfPointers() {
    for (const kit::Ref<Graphic>& m : components_) m->disposeOfPointers();
    cache_ = nullptr;
}

// An empty group passes, since no member fails the test.
bool Group::canClipGroup() const {
    for (const kit::Ref<Graphic>& m : components_)
        if (!isKindOfNamed(m.get(), "MBezier")) return false;
    return true;
}

// Joins the title of the member at index 0 and the localized class name with a hyphen; an empty
// group starts with the hyphen.
std::string Group::title() const {
    std::string first = components_.empty() ? std::string() : components_.front()->title();
    return first + "-" + kit::localized("tamberLib", className());
}

bool Group::usePattern() const {
    for (auto it = components_.rbegin(); it != components_.rend(); ++it)
        if ((*it)->usePattern()) return true;
    return false;
}

// ---- Drawing and caching ------------------------------------------------------------------------------

bool Group::draw(const kit::Rect& r) {
    // An empty r skips the overlap test and draws anyway. The result tells whether the group was
    // active, visible and in reach of r, not whether draw() painted anything.
    const kit::Rect e = extendedBounds();
    if (!isActive() || !isVisible()) return false;
    if (!r.isEmpty() && !kit::intersectsRect(r, e)) return false;
    kit::PSContext* ctx = kit::PSContext::current();
    setGraphicsState();
    draw();
    kit::PSgrestore();
    if (isSelected() && ctx && ctx->isDrawingToScreen()) {
        if (rotation_ == 0) {
            drawNormalHandles();
        } else {
            kit::PSgsave();
            kit::TBtranslate(outerBounds_.midX(), outerBounds_.midY());
            // Mirroring on one axis reverses the sense of rotation, so the angle changes sign when
            // exactly one flip is set; two flips cancel out.
            kit::TBrotate(hFlip() != vFlip() ? -rotation_ : rotation_);
            Graphic::drawHandles();
            kit::PSgrestore();
        }
    }
    return true;
}

// Saves the graphics state and installs the mapping from member to group coordinates. Scaling is
// concatenated last and therefore acts on member points first; rotation and flips then turn about
// the centre of the already scaled bounds. Each call needs a matching invertTransforms(), which
// restores the saved state.
void Group::doCTM(bool intoCache) {
    kit::PSgsave();
    kit::Point t = bounds_.origin;
    // For a drawing surface whose origin is the corner of outerBounds_, the placement is taken
    // relative to that corner.
    if (intoCache) t = {bounds_.origin.x - outerBounds_.origin.x, bounds_.origin.y - outerBounds_.origin.y};
    float m1[6];
    const float cx = bounds_.size.width / 2, cy = bounds_.size.height / 2;
    getConcatMatrix(m1, 1, 1, rotation_, t.x, t.y, 0, 1, &cx, &cy, false, hFlip(), vFlip());
    kit::PSContext& ctx = kit::currentContext();
    if (!isIdentityMatrix(m1)) ctx.concat(matrixOf(m1));
    if (xscale_ != 1 || yscale_ != 1) ctx.concat(kit::Matrix::scaling(xscale_, yscale_));
}

void Group::invertTransforms(bool intoCache) {
    (void)intoCache;
    kit::PSgrestore();
}

void Group::drawCore() {
    // Painting runs from the last member to the first, so index 0 ends up on top.
    for (auto it = components_.rbegin(); it != components_.rend(); ++it) {
        (*it)->setGraphicsState();
        (*it)->draw();
        kit::PSgrestore();
    }
}

bool Group::drawLocked() {
    doCTM(false);
    drawCore();
    invertTransforms(false);
    return true;
}

void Group::drawPath() {
    for (auto it = components_.rbegin(); it != components_.rend(); ++it) {
        (*it)->doTransforms(0);
        (*it)->drawPath();
        (*it)->inverseTransforms(0);
    }
}

// The same mapping as doCTM(false), as a matrix for computing with points. The two must stay in
// step, or paintedRect() would size the cache for a place where the members are not painted.
// Unrotated, with scale 2 and origin 100, member x 10 maps to 120.
kit::Matrix Group::memberMatrix() const {
    float m1[6];
    const float cx = bounds_.size.width / 2, cy = bounds_.size.height / 2;
    getConcatMatrix(m1, 1, 1, rotation_, bounds_.origin.x, bounds_.origin.y, 0, 1, &cx, &cy, false, hFlip(), vFlip());
    return kit::Matrix::scaling(xscale_, yscale_).then(matrixOf(m1));
}

kit::Rect Group::paintedRect() const {
    const kit::Matrix m = memberMatrix();
    // Starts from the group's own area and grows, because members may paint beyond it.
    kit::Rect painted = rotation_ == 0 ? bounds_ : outerBounds_;
    for (const kit::Ref<Graphic>& g : components_) {
        const kit::Rect e = g->extendedBounds();
        // All four corners are mapped, since under rotation any of them can become the extreme
        // one.
        const kit::Point corners[4] = {{e.minX(), e.minY()}, {e.maxX(), e.minY()}, {e.minX(), e.maxY()}, {e.maxX(), e.maxY()}};
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        for (kit::Point p : corners) {
            p = m.transform(p);
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
        painted = kit::unionRect(painted, {x0, y0, x1 - x0, y1 - y0});
    }
    return painted;
}

// Tells whether the size, not the position, differs from the one last noted in lastRect_. A
// previous width or height of zero gives false, which keeps rescaleToBounds() from dividing by it.
bool Group::rescaleDue() const {
    return (bounds_.size.width != lastRect_.size.width || bounds_.size.height != lastRect_.size.height) &&
           lastRect_.size.width > 0 && lastRect_.size.height > 0;
}

// Turns a change of size into scale: width 100 to 150 at scale 2 gives 2 * 150 / 100 = 3. It
// leaves lastRect_ alone, so the caller must set it to bounds_ afterwards; a second call before
// that would apply the ratio again.
void Group::rescaleToBounds() {
    if (!rescaleDue()) return;
    xscale_ = xscale_ * bounds_.size.width / lastRect_.size.width;
    yscale_ = yscale_ * bounds_.size.height / lastRect_.size.height;
    const kit::Point pair = {xscale_, yscale_};
    for (const kit::Ref<Graphic>& m : components_) m->groupScaled(&pair);
    recalcOuterBounds();
}

// Replaces the cache with a fresh painting at zoom z. On false there is no cache, and the caller
// has to draw the members directly. Any pending rescale must be done first, because the painting
// uses the current scale factors.
bool Group::makeCache(float z) {
    freeGroupCache();
    if (dontCache_) return false;
    // The cache covers what the members paint, aligned to device pixels.
    kit::Rect p = paintedRect();
    // The corner is rounded down to a device pixel: at zoom 2, a minX of 10.3 becomes floor(20.6)
    // / 2 = 10.
    const float x0 = std::floor(p.minX() * z) / z, y0 = std::floor(p.minY() * z) / z;
    cacheRect_ = {x0, y0, p.maxX() - x0, p.maxY() - y0};
    // The extra pixel leaves room at the far edges, which are not aligned: at zoom 2, a width of
    // 5.2 needs ceil(10.4 + 1) = 12 pixels.
    cache_ = kit::make<kit::Image>(
        kit::Size{std::ceil(z * cacheRect_.size.width + 1), std::ceil(z * cacheRect_.size.height + 1)});
    if (overSample()) prepareCache(cache_.get());
    if (!cache_->lockFocus()) {
        freeGroupCache();
        return false;
    }
    kit::PSContext& c = kit::currentContext();
    if (z != 1) c.scale(z, z);
    // Moves the corner of cacheRect_ to the image's origin. Page placement then holds as usual,
    // which is why doCTM() is called with false.
    c.translate(-cacheRect_.origin.x, -cacheRect_.origin.y);
    doCTM(false);
    drawCore();
    invertTransforms(false);
    cache_->unlockFocus();
    return true;
}

bool Group::draw() {
    const float z = AppServices::shared().zoom();
    const float w = bounds_.size.width, h = bounds_.size.height;
    // A group less than one device pixel wide or high is not painted: width 1.9 at zoom 0.5 gives
    // 0.95.
    if (z * w < 1 || z * h < 1) return false;
    kit::PSContext* ctx = kit::PSContext::current();
    if (!ctx) return false;
    // Only the frame is stroked in this state. The return comes before the rescale and the update
    // of lastRect_, so a resize stays pending until a full draw.
    if (DrawStatus == 1) {
        ctx->setColor(kit::Color::darkGray().get());
        ctx->setlinewidth(0);
        if (!rotated()) {
            ctx->rectstroke(bounds_.origin.x, bounds_.origin.y, w, h);
        } else {
            ctx->gsave();
            ctx->translate(outerBounds_.midX(), outerBounds_.midY());
            ctx->rotate(rotation_);
            ctx->rectstroke(-w / 2, -h / 2, w, h);
            ctx->grestore();
        }
        return true;
    }
    if (isLocked() && (g2Flags_ & G2Flags::lockDrawsMinimum)) return drawLocked();
    // Must come before the cache is consulted: after a resize it frees the old cache through
    // recalcOuterBounds(), and a new one is then made at the new scale.
    rescaleToBounds();
    const bool screen = ctx->isDrawingToScreen() && !isSavingTiff();
    // The members are drawn directly when the target is not the screen, or when there is no cache
    // and none can be made. Otherwise cache_ is set by now and the line after this block
    // composites it.
    if (!(screen && cache_) && !(screen && isCacheable() && makeCache(z))) {
        doCTM(false);
        drawCore();
        invertTransforms(false);
    }
    if (screen && cache_) cache_->compositeToPoint(cacheRect_.origin);
    // Written only when it changes: bands that composite the group read it.
    if (!(lastRect_ == bounds_)) lastRect_ = bounds_;
    return true;
}

// ---- Drawing in bands ------------------------------------------------------------------------------

namespace {

// Subclasses draw in their own ways; only plain groups draw in bands.
bool isPlainGroup(const Graphic* g) { return g && g->isa() == &Group::classObject(); }

}  // namespace

// Asks nested plain groups in turn; an empty group gives true.
bool Group::membersDrawOffMainThread() const {
    for (const kit::Ref<Graphic>& m : components_) {
        if (isPlainGroup(m.get())) {
            if (!static_cast<const Group*>(m.get())->membersDrawOffMainThread()) return false;
        } else if (!m->drawsOnAnyThread() && !m->readiesOnBandThread()) {
            // Members drawn alone into the cache, one thread at a time.
            auto* image = kit::cast<Image>(m.get());
            if (!image || !image->drawsOffMainThread()) return false;
        }
    }
    return true;
}

// Repeats the conditions under which draw() would try to build a cache on screen, so that the
// threading methods can foresee that write. Keep the two in step.
bool Group::cacheDue() const {
    const float z = AppServices::shared().zoom();
    if (cache_ || !isCacheable() || isSavingTiff() || DrawStatus == 1) return false;
    if (isLocked() && (g2Flags_ & G2Flags::lockDrawsMinimum)) return false;
    return z * bounds_.size.width >= 1 && z * bounds_.size.height >= 1;
}

// True when a rescale or a cache is pending, the members can be drawn off the main thread and the
// cache image is expected to have an acceptable size.
bool Group::readiesOnBandThread() const {
    if (!isPlainGroup(this) || !(cacheDue() || rescaleDue()) || !membersDrawOffMainThread()) return false;
    if (DrawStatus == 1 || (isLocked() && (g2Flags_ & G2Flags::lockDrawsMinimum))) return false;
    // A cache that cannot be made leaves the bands to draw the members themselves.
    const float z = AppServices::shared().zoom();
    const kit::Rect p = paintedRect();
    // Adding 2 bounds what makeCache() can ask for: less than one pixel from rounding the corner
    // down, and one from its own extra pixel.
    const double w = std::ceil(z * p.size.width + 2), h = std::ceil(z * p.size.height + 2);
    return isCacheable() && !isSavingTiff() && w >= 1 && h >= 1 && w <= kit::kMaxImageSide &&
           h <= kit::kMaxImageSide && kit::isAcceptableImageSize(std::uint64_t(w), std::uint64_t(h));
}

bool Group::prepareToDrawOnThreads() {
    // Moved since it was last drawn: noted here, on the thread that lists the graphics, so
    // that the bands drawing the group find nothing to write.
    if (!rescaleDue() && !(lastRect_ == bounds_)) lastRect_ = bounds_;
    return drawsOnAnyThread();
}

// The order matters: rescaling can free the cache, the cache is painted with the new scale, and
// lastRect_ is noted last so that the bands see no rescale pending.
void Group::readyOnBandThread() {
    rescaleToBounds();
    if (!cache_) makeCache(AppServices::shared().zoom());
    if (!(lastRect_ == bounds_)) lastRect_ = bounds_;
}

// True when draw() would write nothing to the group. A pending rescale or a cache still to be made
// rules that out; an existing cache is only read. Without a cache the answer depends on the
// members, and an empty group gives true.
bool Group::drawsOnAnyThread() const {
    if (!isPlainGroup(this) || rescaleDue()) return false;
    if (DrawStatus == 1) return true;
    const bool minimal = isLocked() && (g2Flags_ & G2Flags::lockDrawsMinimum);
    if (!minimal && !isSavingTiff() && cache_) return true;
    if (!minimal && cacheDue()) return false;
    // Drawn from the members by every band that meets the group.
    for (const kit::Ref<Graphic>& m : components_)
        if (!m->drawsOnAnyThread()) return false;
    return true;
}

// Turning caching off drops the cache at once; turning it on builds nothing until a draw needs it.
void Group::setCacheable(bool flag) {
    dontCache_ = !flag;
    if (!flag) freeGroupCache();
}

// Goes further than freeGroupCache(), which the group uses for its own cache, by also asking the
// members to drop theirs.
void Group::freeCache() {
    freeGroupCache();
    for (const kit::Ref<Graphic>& m : components_) m->freeCache();
}

void Group::changeOverSample(bool flag) {
    Graphic::changeOverSample(flag);
    for (const kit::Ref<Graphic>& m : components_) m->changeOverSample(flag);
    freeCache();
}

void Group::setIsSavingTiff(bool flag) {
    Graphic::setIsSavingTiff(flag);
    for (const kit::Ref<Graphic>& m : components_) m->setIsSavingTiff(flag);
}

// Call after changing bounds_. The size already includes the scale, so the rectangle is turned
// about its centre with scale 1. Freeing the cache here spares the geometry methods that call this
// from doing so themselves.
void Group::recalcOuterBounds() {
    outerBounds_ = bounds_;
    const float cx = bounds_.midX(), cy = bounds_.midY();
    transformRect(&outerBounds_, 1, 1, rotation_, 0, 0, 0, 1, &cx, &cy);
    freeGroupCache();
}

// ---- Geometry ----------------------------------------------------------------------------------------------

void Group::moveBy(const kit::Point* delta) {
    const kit::Point was = bounds_.origin;
    Graphic::moveBy(delta);
    if (!cache_) return;
    // The cache lies on the page where the members painted: moved by whole device pixels it
    // goes along, else it is made again where the group is now.
    const double z = AppServices::shared().zoom();
    const double dx = (double(bounds_.origin.x) - was.x) * z, dy = (double(bounds_.origin.y) - was.y) * z;
    const double wx = std::round(dx), wy = std::round(dy);
    // At zoom 2, a move of 3.5 is 7 pixels and keeps the cache, while 0.25 is half a pixel and
    // frees it. Writing the test as !(z > 0) also catches a zoom that is not a number.
    if (!(z > 0) || std::fabs(dx - wx) > 1e-3 || std::fabs(dy - wy) > 1e-3) {
        freeGroupCache();
        return;
    }
    // The corner is computed in whole device pixels, so repeated moves do not build up rounding
    // errors: at zoom 2, 10.5 is pixel 21, plus 7 is 28, which gives 14.
    cacheRect_.origin.x = float((std::round(double(cacheRect_.origin.x) * z) + wx) / z);
    cacheRect_.origin.y = float((std::round(double(cacheRect_.origin.y) * z) + wy) / z);
}

// Members hear the old angle before the change and the current one after it, so the base class
// call has to stay between the two loops.
void Group::setRotation(float degrees) {
    for (const kit::Ref<Graphic>& m : components_) m->groupWillRotate(rotation_);
    Graphic::setRotation(degrees);
    for (const kit::Ref<Graphic>& m : components_) m->groupRotated(rotation_);
}

// Angles add up on the way down: 30 from outside and 15 of its own reach the members as 45.
void Group::groupWillRotate(float angle) {
    const float r = angle + rotation_;
    for (const kit::Ref<Graphic>& m : components_) m->groupWillRotate(r);
}

void Group::groupRotated(float angle) {
    const float r = angle + rotation_;
    for (const kit::Ref<Graphic>& m : components_) m->groupRotated(r);
}

void Group::groupScaled(const kit::Point* factors) {
    if (factors) scaleComponents(xscale_ * factors->x, yscale_ * factors->y);
}

void Group::scaleComponents(float x, float y) {
    const kit::Point pair = {x * xscale_, y * yscale_};
    for (const kit::Ref<Graphic>& m : components_) m->groupScaled(&pair);
}

// Takes the wanted scale, not a factor, and changes only the bounds, about the centre. With width
// 100 at scale 1, asking for 2 gives width 200 and moves the origin by -50; xscale_ itself becomes
// 2 when rescaleToBounds() next runs. A null pointer or a current scale of 0 changes no geometry.
void Group::changeXscale(const float* s) {
    if (s && xscale_ != 0) {
        const float w = bounds_.size.width, nw = *s / xscale_ * w;
        bounds_.origin.x -= (nw - w) / 2;
        bounds_.size.width = nw;
        recalcOuterBounds();
    }
    freeCache();
}

void Group::changeYscale(const float* s) {
    if (s && yscale_ != 0) {
        const float h = bounds_.size.height, nh = *s / yscale_ * h;
        bounds_.origin.y -= (nh - h) / 2;
        bounds_.size.height = nh;
        recalcOuterBounds();
    }
    freeCache();
}

void Group::setXscaleYScale(float x, float y) {
    changeXscale(&x);
    changeYscale(&y);
    recalcOuterBounds();
}

// Unlike changeXscale(), this is relative to the current size: a factor of 1.5 takes width 100 to
// 150 and moves the origin by -25. Null and 0 leave the bounds as they are.
void Group::scaleBy(const float* factor) {
    if (factor && *factor != 0) {
        const float w = bounds_.size.width, h = bounds_.size.height;
        const float nw = w * *factor, nh = h * *factor;
        bounds_ = {bounds_.origin.x - (nw - w) / 2, bounds_.origin.y - (nh - h) / 2, nw, nh};
        recalcOuterBounds();
    }
    freeCache();
}

void Group::revertToDefaultMatrix() {
    setRotation(0);
    setXscaleYScale(1, 1);
    g2Flags_ &= ~(G2Flags::flipV | G2Flags::flipH);
    freeCache();
}

void Group::flipH() {
    g2Flags_ ^= G2Flags::flipH;
    freeCache();
}

void Group::flipV() {
    g2Flags_ ^= G2Flags::flipV;
    freeCache();
}

// ---- Attributes passed on ----------------------------------------------------------------------------------

void Group::setLineWidth(const float* w) { makeGraphicsPerform([&](Graphic& g) { g.setLineWidth(w); }); }
// The group keeps the colours too: a mask group strokes its outline in its line colour.
void Group::changeColor(const kit::Color* c) {
    Graphic::changeColor(c);
    makeGraphicsPerform([&](Graphic& g) { g.changeColor(c); });
}
void Group::changeBorderColor(const kit::Color* c) {
    Graphic::changeBorderColor(c);
    makeGraphicsPerform([&](Graphic& g) { g.changeBorderColor(c); });
}
// Like the other plain forwards here, this leaves the group's own value untouched; code that wants
// to set it must call the Graphic version.
void Group::setFill(int n) { makeGraphicsPerform([&](Graphic& g) { g.setFill(n); }); }
void Group::setLineCap(int n) { makeGraphicsPerform([&](Graphic& g) { g.setLineCap(n); }); }
void Group::setLineArrow(int n) { makeGraphicsPerform([&](Graphic& g) { g.setLineArrow(n); }); }
void Group::setLineJoin(int n) { makeGraphicsPerform([&](Graphic& g) { g.setLineJoin(n); }); }
void Group::changeFlat(const float* f) { makeGraphicsPerform([&](Graphic& g) { g.changeFlat(f); }); }
void Group::changeMiterLimit(const float* f) { makeGraphicsPerform([&](Graphic& g) { g.changeMiterLimit(f); }); }
void Group::changeFont(const kit::Font* f) { makeGraphicsPerform([&](Graphic& g) { g.changeFont(f); }); }
void Group::patternWillBeRemoved(const std::string& name) {
    makeGraphicsPerform([&](Graphic& g) { g.patternWillBeRemoved(name); });
}

void Group::setLayerNumber(int n) {
    Graphic::setLayerNumber(n);
    for (const kit::Ref<Graphic>& m : components_) m->setLayerNumber(n);
}

void Group::lockGraphic() {
    Graphic::lockGraphic();
    for (const kit::Ref<Graphic>& m : components_) m->lockGraphic();
}

void Group::unlockGraphic() {
    Graphic::unlockGraphic();
    for (const kit::Ref<Graphic>& m : components_) m->unlockGraphic();
}

// Returns the font shared by the members, compared by object identity. Members without a font are
// ignored; differing fonts, or none at all, give null.
kit::Ref<kit::Font> Group::font() const {
    kit::Ref<kit::Font> common;
    for (auto it = components_.rbegin(); it != components_.rend(); ++it) {
        kit::Ref<kit::Font> f = (*it)->font();
        if (!f) continue;
        if (common && common.get() != f.get()) return nullptr;
        common = f;
    }
    return common;
}

// ---- Links and identifiers ----------------------------------------------------------------------------------

Graphic* Group::graphicLinkedBy(const DataLink* link) {
    int answered = 0;
    Graphic* found = nullptr;
    for (auto it = components_.rbegin(); it != components_.rend(); ++it) {
        Graphic* g = (*it)->graphicLinkedBy(link);
        if (!g) continue;
        if (kit::cast<Group>(g)) return g;
        ++answered;
        found = g;
    }
    return answered > 1 ? this : found;
}

void Group::readLinkFromPasteboardUsingManagerUseNewIdentifier(kit::Object* pasteboard, LinkManager* manager,
                                                                bool useNewIdentifier) {
    for (auto it = components_.rbegin(); it != components_.rend(); ++it)
        if ((*it)->mightBeLinked())
            (*it)->readLinkFromPasteboardUsingManagerUseNewIdentifier(pasteboard, manager, useNewIdentifier);
}

void Group::resetIdentifier() {
    Graphic::resetIdentifier();
    for (const kit::Ref<Graphic>& m : components_) m->resetIdentifier();
}

// The group's own identifier comes first, then the members from last to first: group 7 with
// members 2 and 3 gives "7 3 2".
std::string Group::identifierString() const {
    std::string s = std::to_string(identifier_);
    for (auto it = components_.rbegin(); it != components_.rend(); ++it) s += " " + (*it)->identifierString();
    return s;
}

// The group does not count itself, so an empty one gives 0 and nested groups add just what they
// contain.
int Group::graphicCount() const {
    int n = 0;
    for (const kit::Ref<Graphic>& m : components_) n += m->graphicCount();
    return n;
}

// The group is tested before its members, and nested groups are searched in depth from the last
// member to the first.
Graphic* Group::graphicIdentifiedBy(int n) {
    if (identifier_ == n) return this;
    for (auto it = components_.rbegin(); it != components_.rend(); ++it)
        if (Graphic* g = (*it)->graphicIdentifiedBy(n)) return g;
    return nullptr;
}

// ---- Archive ---------------------------------------------------------------------------------------------------

void Group::encodeWithCoder(kit::Archiver& coder) const {
    Graphic::encodeWithCoder(coder);
    // Archives written as versions below 400 hold the older list class.
    const int v = coder.versionToWrite(Group::classObject());
    if (v < 400) {
        kit::Ref<kit::List> members = kit::make<kit::List>();
        for (const kit::Ref<Graphic>& m : components_) members->addObject(m);
        coder.encodeObject(members);
    } else {
        kit::Ref<kit::Array> members = kit::Array::array();
        for (const kit::Ref<Graphic>& m : components_) members->addObject(m);
        coder.encodeObject(members);
    }
    // Archives written as version 3 and older end with the members.
    if (v < 4) return;
    coder.encode("c", dontCache_);
    coder.encodeRect(lastRect_);
    coder.encode("c", hasTextGraphic_);
}

void Group::initWithCoder(kit::Unarchiver& coder) {
    Graphic::initWithCoder(coder);
    const int v = coder.versionForClassName("Group");
    kit::Ref<kit::Object> stored = coder.decodeObject();
    std::vector<kit::Ref<kit::Object>> items;
    // The stored object's own class decides how it is read, not the version. A null object is
    // accepted and gives an empty group.
    if (auto* list = kit::cast<kit::List>(stored.get())) items = list->objects();
    else if (auto* array = kit::cast<kit::Array>(stored.get())) items = array->objects();
    else if (stored) coder.fail("group members are a " + stored->className() + ", not a list");
    components_.clear();
    for (const kit::Ref<kit::Object>& o : items) {
        auto* g = kit::cast<Graphic>(o.get());
        if (!g) coder.fail("a group member is a " + (o ? o->className() : std::string("nil")) + ", not a graphic");
        components_.push_back(kit::Ref<Graphic>(g));
    }
    // These archives end with the members, so the remaining fields are derived. The text flag
    // needs the decoded members, and setting lastRect_ to bounds_ keeps the first draw from
    // rescaling.
    if (v < 4) {
        hasTextGraphic_ = checkForTextGraphic(components_);
        lastRect_ = bounds_;
        dontCache_ = false;
    } else {
        coder.decode("c", &dontCache_);
        lastRect_ = coder.decodeRect();
        coder.decode("c", &hasTextGraphic_);
    }
    for (const kit::Ref<Graphic>& m : components_) {
        // Restores what initListBounds() sets up: members leave caching to the group and point
        // back to it.
        m->setCacheable(false);
        m->setGroup(this);
    }
}

}  // namespace pellum
