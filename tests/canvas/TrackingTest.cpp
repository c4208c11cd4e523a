// The document canvas's mouse, event by event through a scripted event source.
#include <gtest/gtest.h>

#include <memory>
#include <tuple>

#include "app/DefaultsTB.h"
#include "canvas/ChangeManager.h"
#include "canvas/GraphicViewTamberDesign.h"
#include "canvas/TiledScrollView.h"
#include "model/AppServices.h"
#include "model/DefaultsAccess.h"
#include "paths/MBezier.h"
#include "paths/MCircle.h"
#include "paths/MRectangle.h"
#include "paths/MRoundBox.h"
#include "platform/foundation/Archiver.h"
#include <functional>
#include "paths/Path.h"
#include "platform/appkit/ScriptedEventSource.h"
#include "platform/appkit/Window.h"

namespace pellum {

// A filled box that the canvas can make as a tool's graphic.
class TrackBox : public Graphic {
    KIT_CLASS(TrackBox)
public:
    // The whole interior counts as a hit, so a press anywhere in the box picks it up and not just
    // one on its edge.
    bool hit(kit::Point p) const override { return kit::mouseInRect(p, bounds(), false); }
    bool isOpaque() const override { return true; }
};
// Supplies the class object whose address the tool hook returns when a test wants the canvas to
// create boxes.
KIT_DEFINE_CLASS(TrackBox, Graphic, 0)

namespace {

using kit::Event;
using kit::EventType;

// A page in a window with a scripted event source. It is a plain struct, not a test fixture, so a
// test can pick the window size or build a fresh page for each case in a loop.
struct TrackedPage {
    ChangeManager manager;
    kit::Ref<kit::Window> window;
    kit::Ref<TiledScrollView> scroll;
    kit::Ref<GraphicViewTamberDesign> canvas;
    kit::ScriptedEventSource* source = nullptr;

    // The size is that of the window and scroll view; the page stays 612 by 792. A smaller size
    // leaves part of the page out of view, as the autoscroll test needs.
    explicit TrackedPage(kit::Size content = {612, 792}) {
        DefaultsTB::sharedInstance();
        window = kit::make<kit::Window>(kit::Rect(0, 0, content.width, content.height));
        scroll = kit::make<TiledScrollView>(kit::Rect(0, 0, content.width, content.height));
        canvas = kit::make<GraphicViewTamberDesign>(kit::Rect(0, 0, 612, 792));
        canvas->setChangeManager(&manager);
        scroll->setDocumentView(canvas->hostView());
        window->setContentView(scroll.get());
        auto s = std::make_unique<kit::ScriptedEventSource>();
        // The raw pointer is taken before the window becomes the owner, and is good for as long as
        // the window keeps this source.
        source = s.get();
        source->setWindow(window.get());
        window->setEventSource(std::move(s));
        window->makeFirstResponder(canvas->hostView());
        // The hook is shared by all canvases. Cleared, it means no tool is chosen, so presses
        // select and move; a test that creates graphics sets it after building the page.
        GraphicViewTamberDesign::currentGraphicHook() = nullptr;
    }
    ~TrackedPage() { GraphicViewTamberDesign::currentGraphicHook() = nullptr; }

    // Window coordinates of a page point.
    kit::Point at(float x, float y) const { return canvas->hostView()->convertPointToView({x, y}, nullptr); }
    // The page point is converted to window coordinates when the event is made, so a later scroll
    // does not change where the event lies in the window.
    Event ev(EventType t, float x, float y, double time, std::uint32_t flags = 0) const {
        return Event::mouse(t, at(x, y), time, flags, window.get(), 1);
    }
    // A press at (x0, y0), drags through the points, release at the last.
    void click(float x0, float y0, const std::vector<kit::Point>& path, double step = 0.1, std::uint32_t flags = 0) {
        // The drags and the release are queued before mouseDown is called, because the canvas
        // takes them from the source while it handles the press. With two points and a step of 0.1
        // the press is at 1.0, the drag at 1.1 and the release at 1.2. The path needs at least one
        // point, or no release is queued.
        double t = 1.0;
        Event down = ev(EventType::LeftMouseDown, x0, y0, t, flags);
        source->setNow(t);
        for (std::size_t i = 0; i < path.size(); ++i) {
            t += step;
            // The last point is the release, so a path of one point is a click without any drag.
            EventType type = i + 1 == path.size() ? EventType::LeftMouseUp : EventType::LeftMouseDragged;
            source->append(ev(type, path[i].x, path[i].y, t, flags));
        }
        canvas->mouseDown(down);
    }
    kit::Ref<Graphic> add(float x, float y, float w, float h, bool selected = false) {
        kit::Ref<Graphic> g = kit::make<TrackBox>();
        g->init();  // active, as the canvas makes its graphics
        g->setFill(1);
        g->setBounds({x, y, w, h});
        // The selected state is set outright, whatever init left it as, and getSelection then lets
        // the canvas gather it.
        g->deselect();
        if (selected) g->select();
        canvas->insertGraphic(g.get());
        canvas->getSelection();
        return g;
    }
    std::string undoTitle() const {
        std::string t;
        manager.validateMenuItem("undoChange:", t);
        return t;
    }
};

TEST(CanvasTracking, DragWithToolCreatesGraphicAsOneUndoableChange) {
    TrackedPage page;
    GraphicViewTamberDesign::currentGraphicHook() = [] { return &TrackBox::classObject(); };
    page.click(100, 100, {{150, 130}, {200, 160}});
    ASSERT_EQ(page.canvas->glist().size(), 1u);
    Graphic* g = page.canvas->glist().front().get();
    // The press gives one corner and the release the other: 100 to 200 across and 100 to 160 up
    // make 100 by 60.
    EXPECT_EQ(g->bounds(), kit::Rect(100, 100, 100, 60));
    EXPECT_TRUE(g->isSelected());
    EXPECT_TRUE(page.manager.canUndo());
    EXPECT_TRUE(page.manager.isDirty());
    page.manager.undoChange();
    EXPECT_TRUE(page.canvas->glist().empty());
}

TEST(CanvasTracking, RefusedCreationLeavesNoRecord) {
    TrackedPage page;
    GraphicViewTamberDesign::currentGraphicHook() = [] { return &TrackBox::classObject(); };
    page.click(100, 100, {{100, 100}});  // no size: the graphic is not valid
    EXPECT_TRUE(page.canvas->glist().empty());
    EXPECT_FALSE(page.manager.canUndo());
    // The new graphic is dropped along with its record, so the document does not count as changed
    // either.
    EXPECT_FALSE(page.manager.isDirty());
}

TEST(CanvasTracking, ClickSelectsAndShiftClickTogglesOnlyThatGraphic) {
    TrackedPage page;
    auto a = page.add(10, 10, 50, 50);
    auto b = page.add(200, 200, 50, 50);
    page.click(20, 20, {{20, 20}});
    EXPECT_TRUE(a->isSelected());
    EXPECT_FALSE(b->isSelected());
    // With Shift the press adds b and leaves a alone; the next one, on the already selected a,
    // takes it out.
    page.click(210, 210, {{210, 210}}, 0.1, kit::ShiftKeyMask);
    EXPECT_TRUE(a->isSelected() && b->isSelected());
    page.click(20, 20, {{20, 20}}, 0.1, kit::ShiftKeyMask);
    EXPECT_FALSE(a->isSelected());
    EXPECT_TRUE(b->isSelected());
    // The canvas's own list has to agree with the flags on the graphics.
    ASSERT_EQ(page.canvas->selectedGraphics().size(), 1u);
    EXPECT_FALSE(page.manager.canUndo());
}

TEST(CanvasTracking, ClickWithoutMovingKeepsSelectionOfOpaqueGraphic) {
    TrackedPage page;
    auto a = page.add(10, 10, 50, 50, true);
    page.click(20, 20, {{20, 20}});
    EXPECT_TRUE(a->isSelected());
    EXPECT_EQ(a->bounds().origin, kit::Point(10, 10));
    EXPECT_FALSE(page.manager.canUndo());
}

// The origin may differ by a thousandth of a point, but the size must match exactly, since a move
// has no reason to touch it.
void expectNear(const kit::Rect& a, const kit::Rect& b) {
    EXPECT_NEAR(a.origin.x, b.origin.x, 1e-3);
    EXPECT_NEAR(a.origin.y, b.origin.y, 1e-3);
    EXPECT_EQ(a.size, b.size);
}

// Moving and undoing puts the graphics back exactly at every zoom, plain graphics and
// effect graphics (whose drawing rectangle moves with them) alike.
class MoveAtZoom : public testing::TestWithParam<std::tuple<bool, float>> {};

TEST_P(MoveAtZoom, MoveThenUndoRestoresExactly) {
    const auto [effect, zoom] = GetParam();
    // Moves are rounded to device pixels at the application's zoom.
    struct Zoomed : AppServices {
        float z = 1;
        float zoom() const override { return z; }
    } app;
    app.z = zoom;
    // The shared services point at a local object, so they must be reset before it goes. Restore
    // is declared after app and before page, so on any exit the page goes first, then the pointer
    // is cleared, then app ends.
    AppServices::setShared(&app);
    struct Restore {
        ~Restore() { AppServices::setShared(nullptr); }
    } restore;
    TrackedPage page;
    kit::Ref<Graphic> a;
    if (effect) {
        auto r = Graphic::newGraphic<MRectangle>();
        // The fractional origin does not sit on whole pixels at every zoom, so an undo that
        // rounded its way back instead of restoring would show.
        r->setDrawRect({10.25f, 20.5f, 50, 50});
        r->getReadyToDisplay();
        r->select();
        page.canvas->insertGraphic(r.get());
        page.canvas->getSelection();
        a = r;
    } else {
        a = page.add(10.25f, 20.5f, 50, 50, true);
    }
    // Null for the plain box, which has no separate drawing rectangle; the checks below branch on
    // it.
    auto* meta = kit::cast<MetaGraphic>(a);
    const kit::Rect bounds = a->bounds();
    const kit::Rect drawn = meta ? meta->drawRect() : kit::Rect();
    // The canvas is given the same zoom as the application services, so drawing and rounding
    // agree.
    page.canvas->setZoom(zoom);
    page.manager.reset();
    // The drag ends 23 points across and 21 up from the press. The exact landing place depends on
    // rounding at each zoom, so the test only asks that the origin changed and then keeps it for
    // the redo check.
    page.click(bounds.minX() + 20, bounds.minY() + 20, {{bounds.minX() + 30, bounds.minY() + 25},
                                                          {bounds.minX() + 43, bounds.minY() + 41}}, 0.5);
    EXPECT_NE(a->bounds().origin, bounds.origin);
    EXPECT_EQ(page.undoTitle(), "Undo Move");
    const kit::Rect moved = a->bounds();
    const kit::Rect movedDrawn = meta ? meta->drawRect() : kit::Rect();
    // An effect graphic's rectangles agree to float rounding, never a pixel apart.
    page.manager.undoChange();
    if (meta) {
        expectNear(a->bounds(), bounds);
        expectNear(meta->drawRect(), drawn);
    } else {
        EXPECT_EQ(a->bounds(), bounds);
    }
    page.manager.redoChange();
    if (meta) {
        expectNear(a->bounds(), moved);
        expectNear(meta->drawRect(), movedDrawn);
    } else {
        EXPECT_EQ(a->bounds(), moved);
    }
}

// Two kinds of graphic at five zooms give ten runs.
INSTANTIATE_TEST_SUITE_P(Zooms, MoveAtZoom,
                         testing::Combine(testing::Bool(), testing::Values(0.75f, 1.0f, 1.25f, 1.5f, 2.0f)));

TEST(CanvasTracking, ShortQuickDragIsDroppedLongerOneMoves) {
    TrackedPage page;
    auto a = page.add(10, 10, 50, 50, true);
    // 2 points within the debounce time: nothing.
    page.click(30, 30, {{31, 30}, {32, 30}}, 0.01);
    EXPECT_EQ(a->bounds().origin, kit::Point(10, 10));
    EXPECT_FALSE(page.manager.canUndo());
    // 3 points: a move.
    page.click(30, 30, {{31, 30}, {33, 30}}, 0.01);
    // The same timing with a release 3 points away is enough, and the whole distance is applied:
    // 10 + 3 = 13.
    EXPECT_EQ(a->bounds().origin, kit::Point(13, 10));
    EXPECT_EQ(page.undoTitle(), "Undo Move");
}

TEST(CanvasTracking, GridSnapsPressAndDragPoints) {
    TrackedPage page;
    auto a = page.add(0, 0, 50, 50, true);
    page.canvas->setGridSpacing(10);
    page.canvas->setGridEnabled(true);
    page.manager.reset();
    // The press at 12 snaps to 10 and the release at 26 to 30, so the box moves 20. Without
    // snapping it would move 14. The height of 20 is already on the grid.
    page.click(12, 20, {{20, 20}, {26, 20}}, 0.5);
    EXPECT_EQ(a->bounds().origin, kit::Point(20, 0));  // from 10 to 30
}

TEST(CanvasTracking, AlternateLocksTheAxis) {
    TrackedPage page;
    auto a = page.add(100, 100, 50, 50, true);
    // The first drag goes 10 across and 2 up, so the horizontal axis is kept. The release is 40
    // across and 30 up, and only the 40 counts: 100 becomes 140 and the height stays 100.
    page.click(120, 120, {{130, 122}, {160, 150}}, 0.5, kit::AlternateKeyMask);
    EXPECT_EQ(a->bounds().origin, kit::Point(140, 100));
}

TEST(CanvasTracking, RubberBandCatchesTouchingOrWhollyInsideWithAlternate) {
    TrackedPage page;
    auto inside = page.add(110, 110, 20, 20);
    // This box runs from 190 to 230, so only its lower left corner lies in the band that ends at
    // 200.
    auto touching = page.add(190, 190, 40, 40);
    auto locked = page.add(120, 150, 10, 10);
    // The locked box lies wholly inside the band, so only its lock can keep it out of the
    // selection.
    locked->lockGraphic();
    page.click(100, 100, {{150, 150}, {200, 200}});
    EXPECT_TRUE(inside->isSelected());
    EXPECT_TRUE(touching->isSelected());
    EXPECT_FALSE(locked->isSelected());
    ASSERT_TRUE(page.canvas->dragRect().has_value());

    page.click(300, 300, {{300, 300}});  // deselect all
    // The same band with Alternate held: overlapping is no longer enough, and only the box that
    // lies wholly inside is taken.
    page.click(100, 100, {{150, 150}, {200, 200}}, 0.1, kit::AlternateKeyMask);
    EXPECT_TRUE(inside->isSelected());
    EXPECT_FALSE(touching->isSelected());
}

TEST(CanvasTracking, AutoscrollGoesOnWhileTheMouseRests) {
    // The window shows only a 300 by 300 part of the page, which leaves room to scroll.
    TrackedPage page({300, 300});
    auto a = page.add(10, 700, 40, 40, true);
    kit::Rect before = page.canvas->visibleRect();
    // Drag to the window's lower edge and rest there: periodic events keep scrolling.
    double t = 1.0;
    kit::Event down = page.ev(EventType::LeftMouseDown, 20, 710, t);
    page.source->setNow(t);
    kit::Point low = page.canvas->hostView()->convertPointFromView({20, -20}, nullptr);
    // These points are already in window coordinates, 20 below the lower edge, so they bypass the
    // helper that converts page points. The mouse then rests from 1.5 to 3.0, and only periodic
    // events can keep the scrolling going in that gap.
    page.source->append(Event::mouse(EventType::LeftMouseDragged, {20, -20}, 1.5, 0, page.window.get(), 1));
    page.source->append(Event::mouse(EventType::LeftMouseUp, {20, -20}, 3.0, 0, page.window.get(), 1));
    page.canvas->mouseDown(down);
    kit::Rect after = page.canvas->visibleRect();
    EXPECT_LT(after.origin.y, before.origin.y);
    // The dragged box travels with the page as it scrolls, so it ends up lower as well.
    EXPECT_LT(a->bounds().origin.y, 700);
    // The scroll view's scroller follows the clip view the loop scrolled.
    EXPECT_GT(page.scroll->verticalScroller()->floatValue(), 0);
    (void)low;
    // The loop has to stop the periodic events it started, or they would go on after the release.
    EXPECT_FALSE(page.window->eventSource()->periodicEventsRunning());
}

// A joint of a chain dragged with the mouse moves both ends; Undo puts them back.
TEST(CanvasTracking, JointDragOfAJoinedPathMovesBothEndsAndUndoes) {
    TrackedPage page;
    auto curve = [](std::vector<float> f, kit::Point at) {
        auto g = Graphic::newGraphic<MBezier>();
        g->setTranslation(at);
        // Each operator has six floats, so twelve give 12 / 6 - 1 = 1 segment after the moveto.
        // The middle pair of each six is the point on the curve and the pairs beside it are its
        // handles.
        g->setLengthPointsOps(int(f.size()) / 6 - 1, f.data(), nullptr);
        g->updateAllRects();
        return g;
    };
    auto first = curve({0, 0, 0, 0, 20, 10, 40, 30, 50, 30, 60, 30}, {100, 100});
    auto second = curve({-10, 0, 0, 0, 10, 0, 50, -20, 60, -20, 60, -20}, {150, 130});
    // The first curve ends at (100 + 50, 100 + 30) and the second starts at its own translation,
    // (150, 130), so the ends meet and can be joined.
    auto path = Path::pathWithList({first, second});
    ASSERT_TRUE(path);
    path->select();
    page.canvas->insertGraphic(path.get());
    page.canvas->getSelection();
    const kit::Point joint = first->lastPoint();
    ASSERT_EQ(joint, (kit::Point{150, 130}));
    // The press lands exactly on the joint. The drag passes through (160, 150), but only the
    // release at (170, 170) decides where both ends stay.
    page.click(joint.x, joint.y, {{160, 150}, {170, 170}});
    EXPECT_EQ(first->lastPoint(), (kit::Point{170, 170}));
    EXPECT_EQ(second->firstPoint(), (kit::Point{170, 170}));
    EXPECT_EQ(page.undoTitle(), "Undo Resize");
    page.manager.undoChange();
    EXPECT_EQ(first->lastPoint(), joint);
    EXPECT_EQ(second->firstPoint(), joint);
    page.manager.redoChange();
    EXPECT_EQ(second->firstPoint(), (kit::Point{170, 170}));
}

TEST(CanvasTracking, KnobDragResizesAndUndoRestores) {
    TrackedPage page;
    auto a = page.add(100, 100, 100, 50, true);
    kit::Rect b = a->bounds();
    // A press on a knob that moves nothing records nothing.
    page.click(b.maxX(), b.maxY(), {{b.maxX(), b.maxY()}});
    EXPECT_EQ(a->bounds(), b);
    EXPECT_FALSE(page.manager.canUndo());
    // The upper-right knob, then the lower-left one; each drag is one undoable resize.
    ASSERT_EQ(a->knobHit({b.maxX(), b.maxY()}), KnobUpperRight);
    // The upper right corner ends 50 across and 30 up, so 100 by 50 becomes 150 by 80 while the
    // lower left corner stays at (100, 100).
    page.click(b.maxX(), b.maxY(), {{b.maxX() + 25, b.maxY() + 15}, {b.maxX() + 50, b.maxY() + 30}});
    EXPECT_EQ(a->bounds(), kit::Rect(100, 100, 150, 80));
    EXPECT_EQ(page.undoTitle(), "Undo Resize");

    kit::Rect grown = a->bounds();
    ASSERT_EQ(a->knobHit({grown.minX(), grown.minY()}), KnobLowerLeft);
    // The lower left corner goes 10 left and 5 down. The origin becomes (90, 95) and the size 160
    // by 85, so the upper right corner stays at (250, 180).
    page.click(grown.minX(), grown.minY(), {{grown.minX() - 5, grown.minY()}, {grown.minX() - 10, grown.minY() - 5}});
    EXPECT_EQ(a->bounds(), kit::Rect(90, 95, 160, 85));

    // The two resizes come off one at a time, the latest first, and the redo brings back only the
    // earlier one.
    page.manager.undoChange();
    EXPECT_EQ(a->bounds(), grown);
    page.manager.undoChange();
    EXPECT_EQ(a->bounds(), b);
    page.manager.redoChange();
    EXPECT_EQ(a->bounds(), grown);
}

// A knob drag on turned graphics with effects and on mirrored ones: Undo gives back
// the graphic exactly as it was saved, Redo the one the drag left.
TEST(CanvasTracking, UndoOfAResizeGivesBackTurnedAndMirroredGraphicsExactly) {
    struct Case {
        const char* what;
        std::function<kit::Ref<MetaGraphic>()> make;
        float rotation;
        bool flipH, flipV, effects;
    } cases[] = {
        {"rectangle", [] { return kit::Ref<MetaGraphic>(Graphic::newGraphic<MRectangle>()); }, 0, false, false, false},
        {"turned rectangle with effects", [] { return kit::Ref<MetaGraphic>(Graphic::newGraphic<MRectangle>()); }, 30,
         false, false, true},
        {"mirrored circle", [] { return kit::Ref<MetaGraphic>(Graphic::newGraphic<MCircle>()); }, 0, true, false,
         false},
        {"turned, flipped circle with effects", [] { return kit::Ref<MetaGraphic>(Graphic::newGraphic<MCircle>()); },
         -45, false, true, true},
        {"turned, mirrored box", [] { return kit::Ref<MetaGraphic>(Graphic::newGraphic<MRoundBox>()); }, 75, true,
         true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TrackedPage page;
        kit::Ref<MetaGraphic> g = c.make();
        g->setBounds({200, 200, 120, 60});
        // Bounds and drawing rectangle start out equal; effects and rotation are applied
        // afterwards.
        g->setDrawRect({200, 200, 120, 60});
        if (c.effects) {
            const float dx = 4, dy = -3, w = 3;
            g->changeUseMultiple(true);
            g->changeNumber(3);
            g->changeDeltaX(&dx);
            g->changeDeltaY(&dy);
            g->changeUseShadow(true);
            g->changeUseOutline(true);
            g->changeOutWidth(&w);
        }
        if (c.rotation != 0) g->setRotation(c.rotation);
        if (c.flipH) g->flipH();
        if (c.flipV) g->flipV();
        // Comes after the effects, the rotation and the flips, so that the state saved below is
        // one already prepared for display.
        g->getReadyToDisplay();
        g->select();
        page.canvas->insertGraphic(g.get());
        page.canvas->getSelection();
        // Comparing the archived bytes covers whatever the graphic saves, not just its bounds, so
        // a rotation, flip or effect value that came back slightly off would fail.
        auto archived = [&] { return kit::Archiver::archivedDataWithRootObject(g.get()); };
        const kit::Bytes before = archived();
        // The first knob along the graphic's extended bounds.
        const kit::Rect e = g->extendedBounds();
        kit::Point knob{0, 0};
        bool found = false;
        // Turned graphics do not have their knobs at the corners of the extended bounds, so the
        // test searches from the lowest row up in steps of one point and stops at the first hit.
        for (float y = e.minY(); y <= e.maxY() && !found; y += 1)
            for (float x = e.minX(); x <= e.maxX() && !found; x += 1)
                if (g->knobHit({x, y}) > 0) {
                    knob = {x, y};
                    found = true;
                }
        ASSERT_TRUE(found);
        page.click(knob.x, knob.y, {{knob.x + 12, knob.y + 9}, {knob.x + 25, knob.y + 17}});
        // The title shows that the drag resized the graphic; a press that missed the knob would
        // give another title or none.
        ASSERT_EQ(page.undoTitle(), "Undo Resize");
        const kit::Bytes after = archived();
        ASSERT_NE(after, before);
        page.manager.undoChange();
        EXPECT_EQ(archived(), before);
        page.manager.redoChange();
        EXPECT_EQ(archived(), after);
        // A second undo after the redo shows that the saved state is not spent or altered by its
        // first use.
        page.manager.undoChange();
        EXPECT_EQ(archived(), before);
    }
}

}  // namespace
}  // namespace pellum
