// The document window driven through Qt's own mouse events, as a user drives it.
#include "DocumentWindowFixture.h"

#include <QKeyEvent>
#include <QScreen>
#include <functional>
#include <vector>

#include "model/Rectangle.h"
#include "platform/appkit/Application.h"

namespace pellum {
namespace {

struct LiveMouse : testing_support::DocumentWindowFixture {};

TEST_F(LiveMouse, MoveFollowsTheMouseToTheRelease) {
    AppVellix::shared()->setCurrentGraphic(&Rectangle::classObject());
    drag(page(40, 40), page(140, 100), 3);
    AppVellix::shared()->setCurrentGraphic(nullptr);
    ASSERT_EQ(canvas->glist().size(), 1u);
    Graphic* g = canvas->glist().front().get();
    kit::Rect before = g->bounds();

    // Press on the left edge and move 100 to the right in five steps.
    drag(page(40, 70), page(140, 70), 5);
    EXPECT_NEAR(g->bounds().minX(), before.minX() + 100, 1);
    EXPECT_NEAR(g->bounds().minY(), before.minY(), 1);

    // Events that come one by one, as from a real mouse, after a click that selects.
    timedDrag(page(140, 70), page(140, 70), 0);
    timedDrag(page(140, 70), page(40, 70), 5);
    EXPECT_NEAR(g->bounds().minX(), before.minX(), 1);
    EXPECT_NEAR(g->bounds().minY(), before.minY(), 1);
}

// Events that arrive 30 ms apart while the loops run; a step may also be a check.
struct TimedSteps {
    int ms = 0;
    void then(std::function<void()> step) { QTimer::singleShot(ms += 30, step); }
    void run() {
        QEventLoop loop;
        QTimer::singleShot(ms + 150, &loop, &QEventLoop::quit);
        loop.exec();
    }
};

struct LiveTracking : testing_support::DocumentWindowFixture {
    Graphic* makeRectangle(kit::Point from, kit::Point to) {
        AppVellix::shared()->setCurrentGraphic(&Rectangle::classObject());
        drag(from, to, 3);
        AppVellix::shared()->setCurrentGraphic(nullptr);
        return canvas->glist().empty() ? nullptr : canvas->glist().front().get();
    }
    void mouse(TimedSteps& s, QEvent::Type type, kit::Point p, Qt::MouseButton b, Qt::MouseButtons bs) {
        s.then([=, this] { post(type, p, b, bs); });
    }
    void key(TimedSteps& s, int k, Qt::KeyboardModifiers mods, QString text) {
        s.then([=, this] {
            QWidget* w = doc->window()->widget();
            QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, k, mods, text));
            QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyRelease, k, mods, text));
        });
    }
    // What the screen shows of the window now (taken at each check).
    void grabScreen() {
        QWidget* w = doc->window()->widget();
        shown = w->screen()->grabWindow(w->winId()).toImage();
    }
    QColor shownAt(kit::Point p) const {
        kit::Window* w = doc->window();
        kit::Point q = canvas->hostView()->convertPointToView(p, nullptr);
        double s = shown.devicePixelRatio();
        return shown.pixelColor(int(q.x * s), int((w->contentSize().height - q.y + w->menuBarHeight()) * s));
    }
    QImage shown;
    bool darkAt(kit::Point p) const { return shownAt(p).lightness() < 128; }
    // A line through the point shows within a pixel of it.
    bool darkNear(kit::Point p) const {
        for (float d : {-1.0f, 0.0f, 1.0f})
            for (float e : {-1.0f, 0.0f, 1.0f})
                if (darkAt({p.x + d, p.y + e})) return true;
        return false;
    }
    void waitUntilActive() {
        QWidget* w = doc->window()->widget();
        for (int i = 0; i < 100 && !w->isActiveWindow(); ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_TRUE(w->isActiveWindow());
    }
};

TEST_F(LiveTracking, UndoKeyDuringAKnobDragWaitsAndUndoesTheResizeOnly) {
    waitUntilActive();
    Graphic* g = makeRectangle(page(40, 40), page(140, 100));
    ASSERT_TRUE(g);
    const kit::Rect made = g->bounds();
    kit::Point knob{made.maxX(), made.maxY()};
    TimedSteps s;
    kit::Rect duringDrag;
    std::size_t countDuringDrag = 0;
    mouse(s, QEvent::MouseButtonPress, knob, Qt::LeftButton, Qt::LeftButton);
    mouse(s, QEvent::MouseMove, {knob.x + 20, knob.y + 20}, Qt::NoButton, Qt::LeftButton);
    key(s, Qt::Key_Z, Qt::ControlModifier, "\x1a");
    s.then([&] {
        countDuringDrag = canvas->glist().size();
        duringDrag = g->bounds();
    });
    mouse(s, QEvent::MouseMove, {knob.x + 40, knob.y + 30}, Qt::NoButton, Qt::LeftButton);
    mouse(s, QEvent::MouseButtonRelease, {knob.x + 40, knob.y + 30}, Qt::LeftButton, Qt::NoButton);
    s.run();
    // Nothing was undone while the loop ran.
    EXPECT_EQ(countDuringDrag, 1u);
    EXPECT_NEAR(duringDrag.maxX(), knob.x + 20, 1);
    // After the release the key undid the resize, and only that.
    ASSERT_EQ(canvas->glist().size(), 1u);
    EXPECT_EQ(canvas->glist().front().get(), g);
    EXPECT_EQ(g->bounds(), made);
    doc->redoChange();
    EXPECT_NEAR(g->bounds().maxX(), knob.x + 40, 1);
}

TEST_F(LiveTracking, CreationAndResizeStepsShowTheShapeAtItsSize) {
    // Whether the outline of the rectangle shows at its right edge and at its top edge,
    // and the old right edge (when given) no longer shows.
    auto outlineShown = [&](kit::Rect r) {
        return darkNear({r.maxX(), r.midY()}) && darkNear({r.midX(), r.maxY()}) && !darkNear({r.midX(), r.midY()});
    };
    AppVellix::shared()->setCurrentGraphic(&Rectangle::classObject());
    TimedSteps s;
    bool creationShown = false;
    mouse(s, QEvent::MouseButtonPress, page(40, 40), Qt::LeftButton, Qt::LeftButton);
    mouse(s, QEvent::MouseMove, page(90, 70), Qt::NoButton, Qt::LeftButton);
    mouse(s, QEvent::MouseMove, page(140, 100), Qt::NoButton, Qt::LeftButton);
    s.then([&] {
        grabScreen();
        creationShown = outlineShown(kit::Rect(page(40, 40).x, page(40, 40).y, 100, 60)); });
    mouse(s, QEvent::MouseButtonRelease, page(140, 100), Qt::LeftButton, Qt::NoButton);
    s.run();
    AppVellix::shared()->setCurrentGraphic(nullptr);
    ASSERT_EQ(canvas->glist().size(), 1u);
    EXPECT_TRUE(creationShown) << "the creation step did not draw the shape at its size";

    Graphic* g = canvas->glist().front().get();
    const kit::Rect made = g->bounds();
    kit::Point knob{made.maxX(), made.maxY()};
    TimedSteps r;
    kit::Rect atStep;
    bool resizeShown = false, oldEdgeGone = false;
    mouse(r, QEvent::MouseButtonPress, knob, Qt::LeftButton, Qt::LeftButton);
    mouse(r, QEvent::MouseMove, {knob.x + 20, knob.y + 10}, Qt::NoButton, Qt::LeftButton);
    mouse(r, QEvent::MouseMove, {knob.x + 40, knob.y + 30}, Qt::NoButton, Qt::LeftButton);
    r.then([&] {
        atStep = g->bounds();
        grabScreen();
        resizeShown = outlineShown(atStep);
        oldEdgeGone = !darkNear({made.maxX(), made.minY() + 10});
    });
    mouse(r, QEvent::MouseButtonRelease, {knob.x + 40, knob.y + 30}, Qt::LeftButton, Qt::NoButton);
    r.run();
    EXPECT_NEAR(atStep.maxX(), knob.x + 40, 1);
    EXPECT_TRUE(resizeShown) << "the resize step did not draw the shape at its new size";
    EXPECT_TRUE(oldEdgeGone) << "the shape's old edge stayed on screen";
}

// The Bezier tools put each clicked point on the screen at once: the first point's cross
// where it was clicked, then the segment to the next.
TEST_F(LiveTracking, ClickedBezierPointsShowAtOnce) {
    for (const char* tool : {"MBezier", "MPolyBez"}) {
        SCOPED_TRACE(tool);
        AppVellix::shared()->setCurrentGraphic(kit::Class::named(tool));
        const kit::Point a = page(60, 200), b = page(200, 200);
        TimedSteps s;
        bool crossShown = false, segmentShown = false;
        mouse(s, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
        mouse(s, QEvent::MouseButtonRelease, a, Qt::LeftButton, Qt::NoButton);
        s.then([&] {
            grabScreen();
            crossShown = darkNear({a.x + 3, a.y + 3}) && darkNear({a.x - 3, a.y - 3});
        });
        mouse(s, QEvent::MouseButtonPress, b, Qt::LeftButton, Qt::LeftButton);
        mouse(s, QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
        s.then([&] {
            grabScreen();
            segmentShown = darkNear({(a.x + b.x) / 2, a.y});
        });
        key(s, Qt::Key_Escape, Qt::NoModifier, QString());
        s.run();
        AppVellix::shared()->setCurrentGraphic(nullptr);
        EXPECT_TRUE(crossShown) << "the first point was not shown where it was clicked";
        EXPECT_TRUE(segmentShown) << "the clicked segment was not shown until the next drag";
        canvas->selectAll(nullptr);
        canvas->delete_(nullptr);
    }
}

TEST_F(LiveTracking, SelectAllAndDeselectAllShowTheKnobsAtOnce) {
    Graphic* g = makeRectangle(page(40, 40), page(140, 100));
    ASSERT_TRUE(g);
    const kit::Rect b = g->bounds();
    // Just outside the upper-right corner only a knob draws.
    auto knobShown = [&] {
        for (float dx = 1; dx <= 6; ++dx)
            for (float dy = 1; dy <= 6; ++dy)
                if (QColor c = shownAt({b.maxX() + dx, b.maxY() + dy}); c.lightness() < 200) return true;
        return false;
    };
    auto perform = [&](const char* action) {
        ASSERT_TRUE(kit::Application::shared().sendAction(action, nullptr, nullptr));
        QCoreApplication::processEvents();
        grabScreen();
    };
    grabScreen();
    ASSERT_TRUE(knobShown());  // the new graphic is selected
    perform("deselectAll:");
    EXPECT_FALSE(g->isSelected());
    EXPECT_FALSE(knobShown()) << "the knobs stayed after Deselect All";
    perform("selectAll:");
    EXPECT_TRUE(g->isSelected());
    EXPECT_TRUE(knobShown()) << "no knobs after Select All";
}

}  // namespace
}  // namespace pellum
