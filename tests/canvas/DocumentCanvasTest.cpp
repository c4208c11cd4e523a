// The document canvas in its scroll view: guides, zoom steps and zooming to a rectangle,
// scrolling, and the page cache as zoom and page settings change.
#include <gtest/gtest.h>

#include "app/DefaultsTB.h"
#include "canvas/ChangeManager.h"
#include "canvas/GraphicViewTamberDesign.h"
#include "canvas/Guide.h"
#include "canvas/TiledScrollView.h"
#include "platform/appkit/ScriptedEventSource.h"
#include "model/DefaultsAccess.h"
#include "model/DrawStatus.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/Archiver.h"

namespace pellum {
namespace {

// ---- Guides -------------------------------------------------------------------------------

TEST(Guides, NearnessIsMeasuredAcrossTheGuideOnly) {
    // The arguments are position, length and whether the guide is vertical. A point is near up to
    // and including 7 points across: 107 and 93 pass for the guide at 100, 107.5 and 92.5 do not.
    // A y of -1000, far off the guide's length, changes nothing.
    Guide vertical(100, 792, true), horizontal(50, 612, false);
    for (float y : {-1000.0f, 0.0f, 400.0f}) {
        EXPECT_TRUE(vertical.graphicIsNear({107, y}));
        EXPECT_TRUE(vertical.graphicIsNear({93, y}));
        EXPECT_FALSE(vertical.graphicIsNear({107.5f, y}));
        EXPECT_FALSE(vertical.graphicIsNear({92.5f, y}));
    }
    EXPECT_TRUE(horizontal.graphicIsNear({5000, 57}));
    EXPECT_FALSE(horizontal.graphicIsNear({50, 57.5f}));
}

TEST(Guides, KnobsSitTwelvePointsInFromThePageEdges) {
    // KNOB_WIDTH is a global, so its value is kept here and put back at the end. The checks in
    // between are EXPECTs, which do not leave the test early.
    float saved = KNOB_WIDTH;
    KNOB_WIDTH = 7;
    Guide horizontal(50, 612, false), vertical(100.25f, 792, true);
    kit::Rect r;
    horizontal.getKnobRectLeft(&r, false);
    // The knob is centred across the guide and rounded up: ceil(50 - 3.5) = 47. Along the guide it
    // starts at 12, or with `true` at the length less 12: 612 - 12 = 600.
    EXPECT_EQ(r, kit::Rect(12, 47, 7, 7));
    horizontal.getKnobRectLeft(&r, true);
    EXPECT_EQ(r, kit::Rect(600, 47, 7, 7));
    vertical.getKnobRectLeft(&r, false);
    EXPECT_EQ(r, kit::Rect(97, 12, 7, 7));  // ceil(100.25 - 3.5)
    vertical.getKnobRectLeft(&r, true);
    EXPECT_EQ(r, kit::Rect(97, 780, 7, 7));

    EXPECT_TRUE(horizontal.hitGuideInView({15, 50}));
    EXPECT_TRUE(horizontal.hitGuideInView({603, 50}));
    EXPECT_FALSE(horizontal.hitGuideInView({300, 50}));  // on the line, between the knobs
    KNOB_WIDTH = saved;
}

TEST(Guides, MoveResizeAndArchiveRoundTrip) {
    kit::Ref<Guide> h = kit::make<Guide>(10, 612, false), v = kit::make<Guide>(10, 792, true);
    // A guide takes from the point the one coordinate it can use: the horizontal guide its y, 40,
    // the vertical its x, 30. updateSize below divides the page size likewise, width to the
    // horizontal guide and height to the vertical.
    h->moveGuideTo({30, 40});
    v->moveGuideTo({30, 40});
    EXPECT_EQ(h->location(), 40);
    EXPECT_EQ(v->location(), 30);
    kit::Size page{500, 700.5f};
    h->updateSize(&page);
    v->updateSize(&page);
    EXPECT_EQ(h->length(), 500);
    EXPECT_EQ(v->length(), 700.5f);

    // 0.1 has no exact binary form, so the exact comparison after the round trip shows that the
    // archive gives back the very same float.
    v->moveGuideTo({0.1f, 0});
    kit::Ref<Guide> back = kit::cast<Guide>(kit::Unarchiver::unarchiveObjectWithData(kit::Archiver::archivedDataWithRootObject(v.get())));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->location(), 0.1f);
    EXPECT_EQ(back->length(), 700.5f);
    EXPECT_TRUE(back->isVertical());
}

// ---- The canvas in a window ----------------------------------------------------------------

struct ShownPage {
    // Declared first and so destroyed last: the canvas is handed this object's address, and the
    // members below are released before it goes.
    ChangeManager manager;
    kit::Ref<kit::Window> window;
    kit::Ref<TiledScrollView> scroll;
    kit::Ref<GraphicViewTamberDesign> canvas;

    explicit ShownPage(kit::Size visible = {640, 480}, kit::Size page = {1000, 1000}) {
        DefaultsTB::sharedInstance();
        // The clip view shows `visible`; the scrollers lie beside it.
        kit::Size whole = TiledScrollView::frameSizeForContentSize(visible);
        window = kit::make<kit::Window>(kit::Rect(0, 0, whole.width, whole.height));
        scroll = kit::make<TiledScrollView>(kit::Rect(0, 0, whole.width, whole.height));
        canvas = kit::make<GraphicViewTamberDesign>(kit::Rect(0, 0, page.width, page.height));
        canvas->setChangeManager(&manager);
        // The window's view tree gets the canvas's host view, not the canvas; the tests therefore
        // read frame and bounds through hostView().
        scroll->setDocumentView(canvas->hostView());
        window->setContentView(scroll.get());
    }
    std::string undoTitle() const {
        std::string t;
        manager.validateMenuItem("undoChange:", t);
        return t;
    }
};

TEST(CanvasZoom, StepsInAndOut) {
    // In and out are not inverse steps: 2 goes in to 3, but 3 goes out to 1.5. At the ends of the
    // table the step is a factor of 1.5, so 0.1 goes to 0.15 or 0.0667, and 4.5 to 6.75 or 3.
    struct Step {
        float from, in, out;
    } steps[] = {{0.1f, 0.15f, 0.1f / 1.5f}, {0.3f, 0.5f, 0.2f},  {0.5f, 0.75f, 0.25f}, {1, 1.25f, 0.75f},
                 {1.3f, 1.35f, 1},           {2, 3, 1.5f},        {3, 4.5f, 1.5f},      {4.5f, 6.75f, 3}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.from);
        EXPECT_FLOAT_EQ(GraphicViewTamberDesign::zoomInStep(s.from), s.in);
        EXPECT_FLOAT_EQ(GraphicViewTamberDesign::zoomOutStep(s.from), s.out);
    }
}

TEST(CanvasZoom, ZoomIsOneUndoableStepAndTheSameZoomIsNone) {
    ShownPage page;
    // The canvas already stands at 1, so this must leave nothing to undo; otherwise the undo below
    // could hit an empty step.
    page.canvas->setZoom(1);
    EXPECT_FALSE(page.manager.canUndo());
    page.canvas->zoomIn();
    EXPECT_FLOAT_EQ(page.canvas->zoom(), 1.25f);
    EXPECT_EQ(page.canvas->hostView()->frame().size, kit::Size(1250, 1250));
    EXPECT_EQ(page.canvas->hostView()->bounds().size, kit::Size(1000, 1000));  // still page points
    EXPECT_EQ(page.undoTitle(), "Undo Zoom");
    page.manager.undoChange();
    EXPECT_FLOAT_EQ(page.canvas->zoom(), 1);
    EXPECT_EQ(page.canvas->hostView()->frame().size, kit::Size(1000, 1000));
}

TEST(CanvasZoom, ZoomToRectFillsTheVisibleAreaAboveTheCacheLimit) {
    ShownPage page;
    float limit = TBGetDefaultFloatValue("FastZoomAbove");
    // The limit of 6 lies between the zoom of 1 at the start and the 7.5 reached below, so
    // dontCache() has to change its answer within the test.
    TBWriteDefaultFloatValue("FastZoomAbove", 6);
    kit::Rect v = page.canvas->visibleRect();
    ASSERT_EQ(v.size, kit::Size(640, 480));
    EXPECT_FALSE(page.canvas->dontCache());

    // A width of 63 is refused with a null result and an unchanged zoom; the 64 by 64 rectangle
    // below is just large enough.
    kit::Rect tooThin(100, 100, 63, 500);
    EXPECT_EQ(page.canvas->zoomToRect(&tooThin), nullptr);
    EXPECT_FLOAT_EQ(page.canvas->zoom(), 1);

    // The ratios are 640 / 64 = 10 and 480 / 64 = 7.5. With the larger one the rectangle would be
    // too tall for the clip; at 7.5 the visible part is about 85 by 64 points and holds all of it.
    kit::Rect r(500, 300, 64, 64);
    EXPECT_EQ(page.canvas->zoomToRect(&r), page.canvas.get());
    EXPECT_FLOAT_EQ(page.canvas->zoom(), 7.5f);  // 480 / 64, the smaller ratio
    EXPECT_TRUE(page.canvas->tooBigToCache());
    EXPECT_TRUE(page.canvas->dontCache());
    EXPECT_TRUE(kit::containsRect(page.canvas->visibleRect(), r));
    TBWriteDefaultFloatValue("FastZoomAbove", limit);
}

// ---- The scroll view ---------------------------------------------------------------------

TEST(TiledScroll, ScrollingStaysWithinThePage) {
    ShownPage page({300, 200}, {612, 792});
    kit::View* doc = page.scroll->documentView();
    ASSERT_EQ(doc, page.canvas->hostView());
    // A page taller than the clip starts at its top.
    EXPECT_EQ(page.scroll->scrollPosition(), kit::Point(0, 792));

    // The scroll position is the top left corner of the visible part, with y growing upwards: a
    // top at 500 and a clip 200 high put the visible origin at y = 300.
    page.scroll->scrollToPoint({100, 500});
    EXPECT_EQ(page.scroll->scrollPosition(), kit::Point(100, 500));
    EXPECT_EQ(page.canvas->visibleRect(), kit::Rect(100, 300, 300, 200));

    // Past the far corner: held at the page's right and bottom edges.
    page.scroll->scrollToPoint({5000, -5000});
    // The furthest origin to the right is 612 - 300 = 312; the highest, checked next, is 792 - 200
    // = 592.
    EXPECT_EQ(page.canvas->visibleRect(), kit::Rect(312, 0, 300, 200));
    page.scroll->scrollToPoint({-50, 5000});
    EXPECT_EQ(page.canvas->visibleRect(), kit::Rect(0, 592, 300, 200));

    // A rectangle out of sight is brought in; one in sight changes nothing.
    page.scroll->scrollRectToVisible({400, 100, 50, 50});
    kit::Rect vis = page.canvas->visibleRect();
    EXPECT_TRUE(kit::containsRect(vis, {400, 100, 50, 50}));
    page.scroll->scrollRectToVisible({vis.origin.x + 10, vis.origin.y + 10, 20, 20});
    EXPECT_EQ(page.canvas->visibleRect(), vis);
}

TEST(TiledScroll, SmallPageSitsAtTheTopLeftAndFollowsResizing) {
    ShownPage page({800, 900}, {612, 792});
    EXPECT_EQ(page.canvas->visibleRect(), kit::Rect(0, 0, 612, 792));
    kit::Rect f = page.canvas->hostView()->frame();
    // The clip's y grows upwards as well, so a page shorter than the clip has to be raised by 108
    // to touch the top.
    EXPECT_EQ(f.origin, kit::Point(0, 900 - 792));
    page.scroll->setFrameSize(TiledScrollView::frameSizeForContentSize({300, 300}));
    EXPECT_EQ(page.canvas->visibleRect().size, kit::Size(300, 300));
}

// The scrollers, the wheel and the paging keys, on a page larger than the clip view.
TEST(TiledScroll, ScrollersWheelAndPageKeysReachTheWholePage) {
    ShownPage page({300, 200}, {612, 792});
    auto source = std::make_unique<kit::ScriptedEventSource>();
    // Ownership moves into the window on the next line; this plain pointer stays usable as long as
    // the window keeps the source.
    kit::ScriptedEventSource* script = source.get();
    page.window->setEventSource(std::move(source));
    // Key events go to the first responder, which the Page Up and Page Down checks at the end rely
    // on.
    page.window->makeFirstResponder(page.canvas->hostView());
    kit::Scroller* h = page.scroll->horizontalScroller();
    kit::Scroller* v = page.scroll->verticalScroller();
    // The knobs show the top-left part and how much of the page is shown.
    EXPECT_FLOAT_EQ(v->floatValue(), 0);
    EXPECT_FLOAT_EQ(v->knobProportion(), 200.0f / 792);
    EXPECT_FLOAT_EQ(h->knobProportion(), 300.0f / 612);
    auto inWindow = [&](kit::View* view, kit::Point p) { return view->convertPointToView(p, nullptr); };

    // Dragging the vertical knob to the bottom of its track shows the page's bottom.
    kit::Rect k = v->knobRect();
    kit::Point grab = inWindow(v, {k.midX(), k.midY()});
    // The drag and the release are queued before the press is sent, because the scroller reads
    // them while it is still handling the press. The release lies 500 points down, past the
    // track's end, and the value is held at 1.
    script->append(kit::Event::mouse(kit::EventType::LeftMouseDragged, {grab.x, grab.y - 100}, 0.1, 0));
    script->append(kit::Event::mouse(kit::EventType::LeftMouseUp, {grab.x, grab.y - 500}, 0.2, 0));
    page.window->sendEvent(kit::Event::mouse(kit::EventType::LeftMouseDown, grab, 0, 0));
    EXPECT_EQ(page.canvas->visibleRect(), kit::Rect(0, 0, 300, 200));
    EXPECT_FLOAT_EQ(v->floatValue(), 1);

    // A press in the horizontal track right of the knob pages right.
    kit::Rect hk = h->knobRect();
    page.window->sendEvent(
        kit::Event::mouse(kit::EventType::LeftMouseDown, inWindow(h, {hk.maxX() + 5, hk.midY()}), 1, 0));
    // A press in the track moves by nine tenths of the clip's width, 0.9 × 300 = 270, so 30 points
    // of the old view stay in sight.
    EXPECT_FLOAT_EQ(page.canvas->visibleRect().minX(), 270);
    EXPECT_GT(h->floatValue(), 0);

    // The wheel scrolls up; with Shift it scrolls sideways.
    kit::Event wheel = kit::Event::mouse(kit::EventType::ScrollWheel, inWindow(page.canvas->hostView(), {400, 100}), 2, 0);
    wheel.deltaY = 48;
    page.window->sendEvent(wheel);
    EXPECT_EQ(page.canvas->visibleRect(), kit::Rect(270, 48, 300, 200));
    // The same event goes out again; with Shift its 48 comes off x, 270 - 48 = 222, and y stays at
    // 48.
    wheel.modifierFlags = kit::ShiftKeyMask;
    page.window->sendEvent(wheel);
    EXPECT_EQ(page.canvas->visibleRect(), kit::Rect(222, 48, 300, 200));

    // Page Up and Page Down move by most of the clip's height.
    page.window->sendEvent(kit::Event::key(kit::EventType::KeyDown, "", Qt::Key_PageUp, 3));
    // Nine tenths of the clip's height of 200 is 180, so y goes from 48 to 228, and Page Down
    // takes it back.
    EXPECT_EQ(page.canvas->visibleRect(), kit::Rect(222, 228, 300, 200));
    page.window->sendEvent(kit::Event::key(kit::EventType::KeyDown, "", Qt::Key_PageDown, 4));
    EXPECT_EQ(page.canvas->visibleRect(), kit::Rect(222, 48, 300, 200));
    // The page can travel 792 - 200 = 592 points, and the scroller counts from the top, while the
    // visible origin of 48 is measured from the bottom.
    EXPECT_FLOAT_EQ(v->floatValue(), 1 - 48.0f / 592);
}

}  // namespace
}  // namespace pellum
