/*
 * Arranges views in a tree, converts between their coordinates and draws them. frame_ places a
 * view in its superview, bounds_ is the same area in its own coordinates, and the ratio of their
 * sizes is the scale the matrices use. Conversions between views pass through window coordinates.
 * Drawing runs from displayRect down through displayTree, which locks focus around each drawRect,
 * while setNeedsDisplay only gathers an area in invalid_ for displayIfNeeded. A view owns its
 * subviews through Ref, but points to its superview and window without owning them.
 */
#include "platform/appkit/View.h"

#include <algorithm>

#include "platform/appkit/Window.h"
#include "platform/graphics/PainterContext.h"

namespace kit {

KIT_DEFINE_CLASS(View, Responder, 0)

View::View() = default;

View::View(const Rect& frame) : frame_(frame), bounds_(0, 0, frame.size.width, frame.size.height) {}

// Focus still held is given back first, restoring the earlier drawing context. Subviews can
// outlive this view through other Refs, so their pointers to it are cleared.
View::~View() {
    while (focusDepth_ > 0) unlockFocus();
    for (auto& v : subviews_) v->setSuperviewAndWindow(nullptr, nullptr);
}

// Geometry ---------------------------------------------------------------------------------------

void View::setFrame(const Rect& f) {
    // The scale is read before the frame changes, because it is derived from it. It is then kept:
    // a frame 100 wide over bounds of 50 has scale 2, and widening it to 200 makes the bounds 100.
    Size s = scale();
    frame_.origin = f.origin;
    frame_.size = f.size;
    bounds_.size = {s.width != 0 ? f.size.width / s.width : f.size.width,
                    s.height != 0 ? f.size.height / s.height : f.size.height};
}

void View::setFrameOrigin(Point origin) { frame_.origin = origin; }

void View::setFrameSize(Size size) { setFrame(Rect(frame_.origin.x, frame_.origin.y, size.width, size.height)); }

void View::setBounds(const Rect& b) { bounds_ = b; }

void View::setBoundsOrigin(Point origin) { bounds_.origin = origin; }

void View::setBoundsSize(Size size) { bounds_.size = size; }

void View::setScale(float sx, float sy) {
    // A zero scale would divide by zero, so the call is ignored. The scale is absolute: setting 2
    // twice still gives 2.
    if (sx == 0 || sy == 0) return;
    bounds_.size = {frame_.size.width / sx, frame_.size.height / sy};
}

Size View::scale() const {
    float sx = bounds_.size.width != 0 ? frame_.size.width / bounds_.size.width : 1;
    float sy = bounds_.size.height != 0 ? frame_.size.height / bounds_.size.height : 1;
    return {sx, sy};
}

// Hierarchy --------------------------------------------------------------------------------------

void View::addSubview(View* view) {
    // A view is not added to itself or to one of its own descendants, which would close the tree
    // into a loop.
    if (!view || view == this || isDescendantOf(view)) return;
    // The old superview may hold the last Ref, so one is held here across the removal. Adding a
    // view again to the same parent moves it to the end, where it is drawn last and hit first.
    Ref<View> keep(view);
    view->removeFromSuperview();
    subviews_.push_back(keep);
    view->setSuperviewAndWindow(this, window_);
}

void View::removeFromSuperview() {
    View* sup = superview_;
    if (!sup) return;
    // Erasing the list entry may drop the last Ref while this method is still running. The area to
    // redraw is worked out before the pointers are cleared, as the conversion needs the superview
    // chain.
    Ref<View> keep(this);
    if (window_) window_->setViewsNeedDisplayIn(convertRectToView(bounds_, nullptr));
    setSuperviewAndWindow(nullptr, nullptr);
    auto& list = sup->subviews_;
    list.erase(std::remove_if(list.begin(), list.end(), [this](const Ref<View>& v) { return v.get() == this; }),
               list.end());
}

void View::setSuperviewAndWindow(View* superview, Window* window) {
    superview_ = superview;
    setWindowRecursively(window);
}

void View::setWindowRecursively(Window* window) {
    if (window != window_) {
        while (focusDepth_ > 0) unlockFocus();
        // Focus has been given back by now, while window_ was still the old window that has to pop
        // it. The old window is told of the leaving before the pointer changes, and
        // viewDidMoveToWindow runs after the subviews have moved.
        viewWillMoveToWindow(window);
        if (window_) window_->viewLeaving(this);
        window_ = window;
        for (auto& v : subviews_) v->setWindowRecursively(window);
        viewDidMoveToWindow();
    }
}

bool View::isDescendantOf(const View* view) const {
    // The walk starts at the view itself, so a view counts as its own descendant; null gives
    // false.
    for (const View* v = this; v; v = v->superview_)
        if (v == view) return true;
    return false;
}

// The point is in the superview's coordinates. Subviews are tried from the last, which is drawn on
// top, and only when the point is inside this frame, so parts that stick out of it are not hit.
View* View::hitTest(Point p) {
    if (!mouseInRect(p, frame_, superview_ ? superview_->isFlipped() : false)) return nullptr;
    Point local = matrixToSuperview().inverted().transform(p);
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it)
        if (View* hit = (*it)->hitTest(local)) return hit;
    return this;
}

Responder* View::nextResponder() const {
    if (Responder* r = Responder::nextResponder()) return r;
    if (superview_) return superview_;
    return window_;
}

// Conversions ------------------------------------------------------------------------------------

Matrix View::matrixToSuperview() const {
    Size s = scale();
    bool superFlipped = superview_ ? superview_->isFlipped() : false;
    // The shift brings the bounds origin onto the frame origin: frame x 10, bounds x 5 and scale 2
    // give a shift of 0, and 5 maps to 10.
    double tx = frame_.origin.x - bounds_.origin.x * s.width;
    if (isFlipped() == superFlipped)
        return {s.width, 0, 0, s.height, tx, frame_.origin.y - bounds_.origin.y * s.height};
    // Where the two differ in direction, y is turned over. A frame at y 10 and 100 high, with
    // scale 1 and bounds from 0, maps 0 to 110 and 100 to 10.
    return {s.width, 0, 0, -s.height, tx, frame_.origin.y + frame_.size.height + bounds_.origin.y * s.height};
}

Matrix View::matrixToWindow() const {
    Matrix m = matrixToSuperview();
    for (const View* v = superview_; v; v = v->superview_) m = m.then(v->matrixToSuperview());
    return m;
}

namespace {
// A flip swaps the corners, so they are ordered again to keep width and height from going
// negative. Two corners are enough because the view matrices scale, flip and shift but do not
// rotate.
Rect transformRect(const Matrix& m, const Rect& r) {
    Point a = m.transform(r.origin), b = m.transform({r.maxX(), r.maxY()});
    float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    return {x0, y0, std::max(a.x, b.x) - x0, std::max(a.y, b.y) - y0};
}
Size transformSize(const Matrix& m, Size s) {
    Point d = m.transformDelta({s.width, s.height});
    return {std::fabs(d.x), std::fabs(d.y)};
}
// A null view stands for the window's own coordinates.
Matrix fromWindow(const View* v) { return v ? v->matrixToWindow() : Matrix(); }
}  // namespace

Point View::convertPointFromView(Point p, const View* from) const {
    return fromWindow(from).then(matrixToWindow().inverted()).transform(p);
}

Point View::convertPointToView(Point p, const View* to) const {
    return matrixToWindow().then(fromWindow(to).inverted()).transform(p);
}

Rect View::convertRectFromView(const Rect& r, const View* from) const {
    return transformRect(fromWindow(from).then(matrixToWindow().inverted()), r);
}

Rect View::convertRectToView(const Rect& r, const View* to) const {
    return transformRect(matrixToWindow().then(fromWindow(to).inverted()), r);
}

Size View::convertSizeFromView(Size s, const View* from) const {
    return transformSize(fromWindow(from).then(matrixToWindow().inverted()), s);
}

Size View::convertSizeToView(Size s, const View* to) const {
    return transformSize(matrixToWindow().then(fromWindow(to).inverted()), s);
}

Rect View::visibleRect() const {
    // Each ancestor's bounds are brought into this view's coordinates and cut away in turn, then
    // the window's content area. The walk ends early once nothing is left.
    Rect r = bounds_;
    for (const View* v = superview_; v; v = v->superview_) {
        Rect clip = convertRectFromView(v->bounds_, v);
        r = intersectionRect(r, clip);
        if (r.isEmpty()) return {};
    }
    if (window_) {
        Size cs = window_->contentSize();
        r = intersectionRect(r, convertRectFromView(Rect(0, 0, cs.width, cs.height), nullptr));
    }
    return r;
}

// Drawing ----------------------------------------------------------------------------------------

void View::drawRect(const Rect&) {}

void View::display() { displayRect(bounds_); }

void View::displayRect(const Rect& rect) {
    if (!window_) return;
    // The rectangle is in this view's coordinates and is cut to what can be seen; the flush needs
    // it in the window's.
    Rect r = intersectionRect(rect, visibleRect());
    if (r.isEmpty()) return;
    displayTree(r);
    window_->addFlushRect(convertRectToView(r, nullptr));
    window_->flushWindow();
}

void View::displayTree(const Rect& r) {
    PainterContext* c = lockFocus();
    c->gsave();
    // The clip lies between gsave and grestore, so it holds for this drawRect alone. Subviews are
    // drawn afterwards, each with its own focus and clip, and so appear on top.
    c->rectclip(r.origin.x, r.origin.y, r.size.width, r.size.height);
    drawRect(r);
    c->grestore();
    unlockFocus();
    // The mark is cleared only when the drawn area covers all of it; one covered in part stays for
    // displayIfNeeded.
    if (containsRect(r, invalid_) || r == invalid_) invalid_ = {};
    // Subviews may be added or removed by a drawRect; walk a copy.
    std::vector<Ref<View>> subs = subviews_;
    for (auto& v : subs) {
        Rect sr = intersectionRect(v->convertRectFromView(r, this), v->bounds_);
        if (!sr.isEmpty()) v->displayTree(sr);
    }
}

void View::setNeedsDisplay(bool flag) {
    if (flag)
        setNeedsDisplayInRect(bounds_);
    else
        invalid_ = {};
}

void View::setNeedsDisplayInRect(const Rect& rect) {
    Rect r = intersectionRect(rect, bounds_);
    if (r.isEmpty()) return;
    // One enclosing rectangle is kept, so two marks far apart also redraw what lies between them.
    invalid_ = unionRect(invalid_, r);
    if (window_) window_->scheduleDisplay();
}

void View::displayIfNeeded() {
    if (!invalid_.isEmpty()) {
        Rect r = invalid_;
        // Cleared before drawing, because displayRect returns early when nothing is visible and
        // the mark would otherwise remain.
        invalid_ = {};
        displayRect(r);
    }
    std::vector<Ref<View>> subs = subviews_;
    for (auto& v : subs) v->displayIfNeeded();
}

void View::clearInvalidBelow() {
    invalid_ = {};
    for (auto& v : subviews_) v->clearInvalidBelow();
}

PainterContext* View::lockFocus() {
    PainterContext* c = nullptr;
    bool onWindow = window_ != nullptr;
    if (onWindow) {
        c = window_->pushFocus(this);
    } else {
        // Without a window, drawing goes to a private context made on first need and kept, so
        // drawRect can still run.
        if (!nowhere_) nowhere_ = std::make_unique<PainterContext>();
        c = nowhere_.get();
    }
    // Keeps the previous context, and whether the window's focus was pushed, so that nested locks
    // are undone in reverse order by unlockFocus.
    focusStack_.push_back({PSContext::current(), onWindow});
    PSContext::setCurrent(c);
    ++focusDepth_;
    return c;
}

void View::unlockFocus() {
    // An unlock without a matching lock is ignored. The window's focus is popped only if this lock
    // had pushed it.
    if (focusDepth_ == 0) return;
    --focusDepth_;
    Focus f = focusStack_.back();
    focusStack_.pop_back();
    PSContext::setCurrent(f.previous);
    if (f.onWindow && window_) window_->popFocus(this);
}

}  // namespace kit
