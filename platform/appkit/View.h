// A rectangle of a window that draws itself and takes events. Its frame is in its
// superview's coordinates, its bounds in its own; bounds of another size than the frame
// scale the view's unit square (zoom). A flipped view has its origin at the top, y down.
// Views are made with kit::make and owned by their superview (or their window).
#pragma once

#include <memory>
#include <vector>

#include "platform/appkit/Responder.h"
#include "platform/foundation/Geometry.h"
#include "platform/graphics/Matrix.h"

namespace kit {

class PainterContext;
class PSContext;
class Window;

class View : public Responder {
    KIT_CLASS(View)
public:
    View();
    explicit View(const Rect& frame);
    ~View() override;

    Rect frame() const { return frame_; }
    virtual void setFrame(const Rect& frame);
    void setFrameOrigin(Point origin);
    // Changes the frame's size; the bounds keep their scale.
    virtual void setFrameSize(Size size);

    Rect bounds() const { return bounds_; }
    void setBounds(const Rect& bounds);
    void setBoundsOrigin(Point origin);
    void setBoundsSize(Size size);
    // Points of the frame per unit of the bounds: setScale(2, 2) shows the bounds at twice
    // their size (the bounds become half the frame).
    void setScale(float sx, float sy);
    Size scale() const;

    virtual bool isFlipped() const { return flipped_; }
    void setFlipped(bool flag) { flipped_ = flag; }
    virtual bool isOpaque() const { return false; }

    View* superview() const { return superview_; }
    Window* window() const { return window_; }
    const std::vector<Ref<View>>& subviews() const { return subviews_; }
    void addSubview(View* view);
    void removeFromSuperview();
    bool isDescendantOf(const View* view) const;
    // The deepest view under the point (in the superview's coordinates); null outside.
    virtual View* hitTest(Point pointInSuperview);

    // The next responder: the one set, else the superview, else the window.
    Responder* nextResponder() const override;

    // Drawing: what the view shows of the rectangle (own coordinates), with focus locked.
    virtual void drawRect(const Rect& rect);
    // Draws the view and its subviews into the window's backing image and flushes.
    void display();
    void displayRect(const Rect& rect);
    void setNeedsDisplay(bool flag);
    void setNeedsDisplayInRect(const Rect& rect);
    bool needsDisplay() const { return !invalid_.isEmpty(); }
    // Displays what was marked, here and below.
    void displayIfNeeded();

    // A drawing context on the window's backing image, in this view's coordinates and
    // clipped to its visible part; the current context until unlockFocus. Without a
    // window it draws nowhere. Calls nest.
    PainterContext* lockFocus();
    void unlockFocus();
    bool isFocused() const { return focusDepth_ > 0; }

    // The part of the bounds that the superviews and the window do not cut off.
    Rect visibleRect() const;

    // Conversions between this view and another of the same window (null: the window).
    Point convertPointFromView(Point p, const View* from) const;
    Point convertPointToView(Point p, const View* to) const;
    Rect convertRectFromView(const Rect& r, const View* from) const;
    Rect convertRectToView(const Rect& r, const View* to) const;
    Size convertSizeFromView(Size s, const View* from) const;
    Size convertSizeToView(Size s, const View* to) const;
    // Own coordinates to the superview's (the window's for a view without superview).
    Matrix matrixToSuperview() const;
    Matrix matrixToWindow() const;

    // Hooks when the view enters or leaves a window.
    virtual void viewWillMoveToWindow(Window* window) { (void)window; }
    virtual void viewDidMoveToWindow() {}

private:
    friend class Window;
    void setWindowRecursively(Window* window);
    void setSuperviewAndWindow(View* superview, Window* window);
    void displayTree(const Rect& rect);
    void clearInvalidBelow();

    Rect frame_;
    Rect bounds_;
    bool flipped_ = false;
    View* superview_ = nullptr;
    Window* window_ = nullptr;
    std::vector<Ref<View>> subviews_;
    Rect invalid_;
    int focusDepth_ = 0;
    struct Focus {
        PSContext* previous;
        bool onWindow;
    };
    std::vector<Focus> focusStack_;
    std::unique_ptr<PainterContext> nowhere_;  // the context of a view without a window
};

}  // namespace kit
