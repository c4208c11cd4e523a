// What the Bezier tools show while a path is placed click by click: the window is read
// when the placed events have run out, before the tool ends the path.
#include <gtest/gtest.h>

#include <QImage>
#include <functional>

#include "app/DefaultsTB.h"
#include "canvas/ChangeManager.h"
#include "canvas/GraphicViewTamberDesign.h"
#include "canvas/TiledScrollView.h"
#include "paths/MBezier.h"
#include "paths/MPolyBez.h"
#include "platform/appkit/ScriptedEventSource.h"
#include "platform/appkit/Window.h"

namespace pellum {
namespace {

using kit::Event;
using kit::EventType;

// Runs the probe once, the first time the script has nothing more to give.
struct ProbedSource : kit::ScriptedEventSource {
    // Runs one time only: it is cleared before it is called.
    std::function<void()> whenDry;
    std::optional<Event> nextEvent(kit::EventMask mask, double timeout, bool dequeue) override {
        std::optional<Event> e = ScriptedEventSource::nextEvent(mask, timeout, dequeue);
        if (!e && whenDry) {
            // Taken out of the member before the call, so that a probe that leads to another
            // request for events does not start itself again. The member is set to null explicitly
            // because a moved-from function has no defined content.
            auto probe = std::move(whenDry);
            whenDry = nullptr;
            probe();
        }
        return e;
    }
};

struct Page {
    ChangeManager manager;
    kit::Ref<kit::Window> window = kit::make<kit::Window>(kit::Rect(0, 0, 612, 792));
    kit::Ref<TiledScrollView> scroll = kit::make<TiledScrollView>(kit::Rect(0, 0, 612, 792));
    kit::Ref<GraphicViewTamberDesign> canvas = kit::make<GraphicViewTamberDesign>(kit::Rect(0, 0, 612, 792));
    // The window owns the source; this pointer is kept so that the test can still add events and
    // the probe after handing it over.
    ProbedSource* source = nullptr;

    Page() {
        DefaultsTB::sharedInstance();
        canvas->setChangeManager(&manager);
        scroll->setDocumentView(canvas->hostView());
        window->setContentView(scroll.get());
        auto s = std::make_unique<ProbedSource>();
        source = s.get();
        source->setWindow(window.get());
        window->setEventSource(std::move(s));
        window->makeFirstResponder(canvas->hostView());
    }
    // The hook is shared by all canvases, so the chosen tool must not stay behind for the next
    // test.
    ~Page() { GraphicViewTamberDesign::currentGraphicHook() = nullptr; }

    // Dark pixels of the window within r points of a page point.
    int inkNear(const QImage& b, kit::Point p, int r) const {
        const kit::Point w = canvas->hostView()->convertPointToView(p, nullptr);
        const double s = window->backingScale();
        // Window y grows upwards and image rows grow downwards, so y is flipped with the window's
        // height: at scale 1, y = 300 in a height of 792 is row 492.
        const int cx = int(w.x * s), cy = int((window->contentSize().height - w.y) * s);
        // The square has 2r + 1 image pixels on each side, 81 pixels for r = 4; those outside the
        // image are skipped.
        int n = 0;
        for (int y = cy - r; y <= cy + r; ++y)
            for (int x = cx - r; x <= cx + r; ++x)
                if (b.valid(x, y) && qGray(b.pixel(x, y)) < 128) ++n;
        return n;
    }
    // Clicks at the points with the tool; the window as it was after the last release.
    QImage clickPath(const kit::Class& tool, const std::vector<kit::Point>& points) {
        // Static because the hook still uses it after this function has returned.
        static const kit::Class* chosen;
        chosen = &tool;
        GraphicViewTamberDesign::currentGraphicHook() = [] { return chosen; };
        QImage seen;
        // A deep copy, as the window goes on drawing into its image when the tool ends the path.
        source->whenDry = [&] { seen = window->backingImage().copy(); };
        double t = 1;
        source->setNow(t);
        auto at = [&](kit::Point p) { return canvas->hostView()->convertPointToView(p, nullptr); };
        // The first press is missing from the queue because it is sent directly below and starts
        // the tool. For two points the queue is: release at 1.05, press at 2, release at 2.05.
        for (size_t i = 0; i < points.size(); ++i) {
            if (i > 0) source->append(Event::mouse(EventType::LeftMouseDown, at(points[i]), t + i, 0, window.get(), 1));
            source->append(Event::mouse(EventType::LeftMouseUp, at(points[i]), t + i + 0.05, 0, window.get(), 1));
        }
        // The tool reads the queued events during this call, and the probe fills the image when
        // they run out. If that never happens the image stays null, which the tests check first.
        window->sendEvent(Event::mouse(EventType::LeftMouseDown, at(points[0]), t, 0, window.get(), 1));
        return seen;
    }
};

TEST(PathCreationFeedback, ClickedPointsShowAtOnceAndTheFirstMarkSitsOnTheFirstPoint) {
    const kit::Point a{100, 300}, b{220, 300};
    const kit::Point mid{160, 300}, corner{4, 4};
    for (const kit::Class* tool : {&MBezier::classObject(), &MPolyBez::classObject()}) {
        {
            // A new page for each path, so that ink from one cannot be counted for the other.
            Page page;
            QImage one = page.clickPath(*tool, {a});
            ASSERT_FALSE(one.isNull()) << tool->name();
            EXPECT_GT(page.inkNear(one, a, 4), 4) << tool->name() << ": the first point's mark";
            EXPECT_EQ(page.inkNear(one, corner, 4), 0) << tool->name() << ": a mark at the page corner";
        }
        {
            Page page;
            QImage two = page.clickPath(*tool, {a, b});
            ASSERT_FALSE(two.isNull()) << tool->name();
            // The middle is 60 points from both clicks, out of reach of their marks, so dark
            // pixels here belong to the segment.
            EXPECT_GT(page.inkNear(two, mid, 2), 0) << tool->name() << ": the clicked segment";
            EXPECT_EQ(page.inkNear(two, corner, 4), 0) << tool->name();
        }
    }
}

}  // namespace
}  // namespace pellum
