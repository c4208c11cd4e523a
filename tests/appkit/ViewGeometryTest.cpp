// Frames, bounds, flipping, conversions, and drawing through lockFocus into the backing image.
#include <gtest/gtest.h>

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include "platform/appkit/View.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/PainterContext.h"

using namespace kit;

namespace {

// Checks the coordinate rules of views and the pixels that follow from them. The first tests
// compare frames, bounds, conversions, hit tests and visible rectangles by number alone. The
// fixture tests then draw between lockFocus and unlockFocus, or through display, and read the
// window's backing image, whose rows count down while window coordinates count up. The last test
// places windows against the real screen, so its expectations are computed from the screen's
// geometry.
class FlippedView : public View {
public:
    using View::View;
    bool isFlipped() const override { return true; }
};

// Conversions run through float arithmetic, so a small tolerance is allowed.
void expectPoint(Point p, float x, float y) {
    EXPECT_NEAR(p.x, x, 1e-4);
    EXPECT_NEAR(p.y, y, 1e-4);
}

// An exact match: a pixel that is only partly covered by a black fill does not count as black.
bool isBlack(const QImage& img, int x, int y) { return img.pixelColor(x, y) == QColor(Qt::black); }

TEST(ViewGeometry, FrameBoundsAndScale) {
    auto v = make<View>(Rect(10, 20, 100, 50));
    EXPECT_EQ(v->bounds(), Rect(0, 0, 100, 50));
    v->setScale(2, 2);  // zoom 2: half as many units on the same frame
    EXPECT_EQ(v->bounds(), Rect(0, 0, 50, 25));
    // Bounds follow the frame divided by the scale: 200 / 2 = 100 and 100 / 2 = 50.
    v->setFrameSize({200, 100});  // the scale stays
    EXPECT_EQ(v->bounds().size, (Size{100, 50}));
    EXPECT_EQ(v->scale(), (Size{2, 2}));
    v->setBoundsOrigin({5, 5});
    EXPECT_EQ(v->bounds(), Rect(5, 5, 100, 50));
}

TEST(ViewGeometry, ConversionsThroughFlippedAndScaledViews) {
    auto window = make<Window>(Rect(0, 0, 300, 200));
    auto a = make<View>(Rect(10, 20, 200, 150));
    auto f = make<FlippedView>(Rect(5, 10, 100, 80));
    auto s = make<View>(Rect(0, 0, 40, 40));
    window->contentView()->addSubview(a.get());
    a->addSubview(f.get());
    f->addSubview(s.get());
    s->setScale(2, 2);

    // The flipped view's origin is its top left: window (15, 30 + 80).
    expectPoint(f->convertPointToView({0, 0}, nullptr), 15, 110);
    // x is added and y is subtracted, since y runs down in the flipped view: 15 + 10 = 25 and 110
    // - 20 = 90.
    expectPoint(f->convertPointToView({10, 20}, nullptr), 25, 90);
    expectPoint(f->convertPointFromView({25, 90}, nullptr), 10, 20);
    // An unflipped view inside a flipped one: its frame (0,0,40,40) is the flipped view's
    // top 40 units; its bottom left is 40 units down, and each unit is 2 points.
    expectPoint(s->convertPointToView({0, 0}, f.get()), 0, 40);
    // Five units are 10 points at scale 2: x is 10, and y is 10 up from the bottom at 40, so 30 in
    // the flipped view. In the window that is 15 + 10 = 25 and 110 - 30 = 80.
    expectPoint(s->convertPointToView({5, 5}, f.get()), 10, 30);
    expectPoint(s->convertPointToView({5, 5}, nullptr), 25, 80);
    expectPoint(s->convertPointFromView({25, 80}, nullptr), 5, 5);
    // Rectangles come back normalised; sizes scale but do not flip.
    EXPECT_EQ(f->convertRectToView(Rect(0, 0, 10, 20), nullptr), Rect(15, 90, 10, 20));
    // The rectangle covers the top 20 of the 40 units. Its lower edge is 20 points above the inner
    // view's bottom, which is 10 of its own units, and its size is halved.
    EXPECT_EQ(s->convertRectFromView(Rect(0, 0, 10, 20), f.get()), Rect(0, 10, 5, 10));
    EXPECT_EQ(s->convertSizeToView({5, 5}, nullptr), (Size{10, 10}));
    // Hit testing takes the deepest view.
    EXPECT_EQ(window->contentView()->hitTest({25, 80}), s.get());
    // x 12 is inside a, which starts at 10, but left of the flipped view, which starts at 15.
    EXPECT_EQ(window->contentView()->hitTest({12, 25}), a.get());
    EXPECT_EQ(window->contentView()->hitTest({290, 190}), window->contentView());
}

TEST(ViewGeometry, VisibleRectIsCutBySuperviews) {
    auto window = make<Window>(Rect(0, 0, 100, 100));
    auto a = make<View>(Rect(50, 50, 100, 100));
    auto b = make<View>(Rect(-10, -10, 30, 30));
    window->contentView()->addSubview(a.get());
    a->addSubview(b.get());
    EXPECT_EQ(a->visibleRect(), Rect(0, 0, 50, 50));
    // The parent cuts away 10 units at the left and bottom. What remains is given in b's own
    // coordinates, so it starts at (10, 10).
    EXPECT_EQ(b->visibleRect(), Rect(10, 10, 20, 20));
}

struct FocusFixture : ::testing::Test {
    // With a height of 80, window y 10 is the lower edge of image row 69 (80 - 10 - 1); the pixel
    // checks below rely on this.
    Ref<Window> window = make<Window>(Rect(0, 0, 100, 80));
    void SetUp() override {
        window->setBackgroundGray(1);
    }
    const QImage& image() { return window->backingImage(); }
};

TEST_F(FocusFixture, LockFocusDrawsAtTheViewsPixelsUnflipped) {
    auto v = make<View>(Rect(10, 10, 40, 30));
    window->contentView()->addSubview(v.get());
    PainterContext* c = v->lockFocus();
    // lockFocus also makes the returned context the current one, which drawing code reaches
    // without being handed it.
    EXPECT_EQ(PSContext::current(), c);
    c->setgray(0);
    c->rectfill(0, 0, 10, 5);
    v->unlockFocus();
    // Window (10..20, 10..15), y up: image rows 65..69.
    EXPECT_TRUE(isBlack(image(), 10, 69));
    EXPECT_TRUE(isBlack(image(), 19, 65));
    EXPECT_FALSE(isBlack(image(), 10, 70));
    EXPECT_FALSE(isBlack(image(), 10, 64));
    EXPECT_FALSE(isBlack(image(), 20, 67));
    // The whole view is waiting to be flushed, not just the 10 by 5 that was filled.
    EXPECT_EQ(window->pendingFlushRect(), Rect(10, 10, 40, 30));
}

TEST_F(FocusFixture, LockFocusDrawsAtTheViewsPixelsFlippedAndClipped) {
    auto v = make<FlippedView>(Rect(10, 10, 40, 30));
    window->contentView()->addSubview(v.get());
    PainterContext* c = v->lockFocus();
    c->setgray(0);
    c->rectfill(0, 0, 10, 5);  // the view's top left: window y 35..40, rows 40..44
    c->setgray(0.5f);
    c->rectfill(-100, 20, 1000, 1000);  // clipped to the view
    v->unlockFocus();
    EXPECT_TRUE(isBlack(image(), 10, 40));
    EXPECT_TRUE(isBlack(image(), 19, 44));
    EXPECT_FALSE(isBlack(image(), 10, 45));
    // Row 60 is 20 units below the view's top at row 40, the first row of the gray fill.
    EXPECT_NE(image().pixelColor(12, 60), QColor(Qt::white));  // inside: gray
    EXPECT_EQ(image().pixelColor(5, 60), QColor(Qt::white));    // left of the view
    EXPECT_EQ(image().pixelColor(12, 75), QColor(Qt::white));   // below the view
}

TEST_F(FocusFixture, ScaledViewDrawsItsUnitsLarger) {
    auto v = make<View>(Rect(0, 0, 50, 50));
    window->contentView()->addSubview(v.get());
    v->setScale(2, 2);
    PainterContext* c = v->lockFocus();
    c->setgray(0);
    c->rectfill(5, 5, 5, 5);  // window (10..20, 10..20)
    v->unlockFocus();
    EXPECT_TRUE(isBlack(image(), 10, 60));
    EXPECT_TRUE(isBlack(image(), 19, 69));
    EXPECT_FALSE(isBlack(image(), 21, 65));
}

TEST_F(FocusFixture, NestedFocusAndDisplayDrawViewsAndSubviews) {
    // Fills whatever rectangle it is asked to draw and counts the calls, so a test can tell a
    // redraw from pixels left over. It draws into the current context, which has to be focused on
    // the view beforehand.
    struct Filler : View {
        using View::View;
        float gray = 0;
        int draws = 0;
        void drawRect(const Rect& r) override {
            ++draws;
            currentContext().setgray(gray);
            currentContext().rectfill(r.origin.x, r.origin.y, r.size.width, r.size.height);
        }
    };
    auto outer = make<Filler>(Rect(0, 0, 60, 60));
    auto inner = make<Filler>(Rect(10, 10, 20, 20));
    inner->gray = 0.5f;
    window->contentView()->addSubview(outer.get());
    outer->addSubview(inner.get());
    window->display();
    EXPECT_TRUE(isBlack(image(), 5, 75));
    // This point lies inside both views; gray here shows that the subview is drawn after its
    // superview.
    QColor mid = image().pixelColor(15, 55);
    EXPECT_NEAR(mid.redF(), 0.5, 0.01);

    // A focus inside another one keeps its own clip and coordinates.
    PainterContext* oc = outer->lockFocus();
    PainterContext* ic = inner->lockFocus();
    ic->setgray(1);
    ic->rectfill(-50, -50, 200, 200);
    inner->unlockFocus();
    // Unlocking restores the context of the enclosing focus, so the unlocks have to run in the
    // reverse order of the locks.
    EXPECT_EQ(PSContext::current(), oc);
    outer->unlockFocus();
    EXPECT_EQ(image().pixelColor(15, 55), QColor(Qt::white));
    EXPECT_TRUE(isBlack(image(), 5, 55));

    inner->setNeedsDisplay(true);
    // Only inner is marked, so outer's count must stay as it is while inner goes from white back
    // to gray.
    int before = outer->draws;
    window->displayIfNeeded();
    EXPECT_EQ(outer->draws, before);
    EXPECT_NEAR(image().pixelColor(15, 55).redF(), 0.5, 0.01);
}

TEST_F(FocusFixture, FlushingCanBeHeldBack) {
    window->orderFront();
    auto v = make<View>(Rect(0, 0, 10, 10));
    window->contentView()->addSubview(v.get());
    window->disableFlushWindow();
    // Nothing is drawn, yet the focus alone adds the view's area to what waits to be flushed.
    v->lockFocus();
    v->unlockFocus();
    window->flushWindow();
    // A flush while held back does nothing and keeps the waiting area, so the flush after enabling
    // can still deliver it.
    EXPECT_EQ(window->pendingFlushRect(), Rect(0, 0, 10, 10));
    window->enableFlushWindow();
    window->flushWindow();
    EXPECT_TRUE(window->pendingFlushRect().isEmpty());
    window->orderOut();
}

TEST(ViewGeometry, ViewWithoutWindowDrawsNowhere) {
    auto v = make<View>(Rect(0, 0, 10, 10));
    PainterContext* c = v->lockFocus();
    // Callers get a usable context even without a window, so drawing code needs no special case.
    ASSERT_NE(c, nullptr);
    c->rectfill(0, 0, 5, 5);
    v->unlockFocus();
    v->display();
}

}  // namespace

// Placed or read back from the defaults, a window stays inside the screen's available area.
TEST(WindowFrames, FramesAreKeptInsideTheAvailableScreenArea) {
    using namespace kit;
    QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    // Window frames count y up from the bottom of the screen, hence the screen's full height is
    // needed to name a place near its top.
    const float sh = float(QGuiApplication::primaryScreen()->geometry().height());
    auto w = make<Window>(Rect(50, 50, 200, 100));
    auto inside = [&](const char* what) {
        QRect g = w->widget()->geometry();
        // QRect's right and bottom are the last pixel inside, on both sides of the comparison, so
        // equality is still within the area.
        EXPECT_GE(g.top(), avail.top()) << what;
        EXPECT_GE(g.left(), avail.left()) << what;
        EXPECT_LE(g.right(), avail.right()) << what;
        EXPECT_LE(g.bottom(), avail.bottom()) << what;
    };
    // The top edge 21 points above the screen, then past its right and bottom edges.
    w->setFrame(Rect(50, sh - 100 + 21, 200, 100));
    inside("above");
    // The window is moved back inside, not shrunk.
    EXPECT_EQ(w->frame().size, (Size{200, 100}));
    w->setFrame(Rect(float(avail.right()), -400, 200, 100));
    inside("below right");
    // The stored name is the one passed to setFrameUsingName behind the prefix "Window Frame ".
    // The text holds x, y, width and height, here far off to the left and above.
    UserDefaults::standardUserDefaults().setStringForKey("-500 5000 200 100", "Window Frame Stored");
    ASSERT_TRUE(w->setFrameUsingName("Stored"));
    inside("stored");
}

