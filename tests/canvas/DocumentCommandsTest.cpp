// The document canvas's keyboard nudge, guides, align, distribute, stepping and path
// commands, with scripted events where the command reads the window's queue.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "CanvasFixture.h"
#include "CommandTestGraphics.h"
#include "app/DefaultsTB.h"
#include "canvas/ChangeManager.h"
#include "canvas/GraphicViewTamberDesign.h"
#include "canvas/GraphicViewVellix.h"
#include "canvas/CommandGraphics.h"
#include "model/TextGraphic.h"
#include "paths/MetaGraphic.h"
#include "canvas/TiledScrollView.h"
#include "platform/appkit/MenuItem.h"
#include "platform/appkit/ScriptedEventSource.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/UserDefaults.h"

namespace pellum {
namespace {

using kit::Event;
using kit::EventType;

// A document canvas whose rulers show.
class RuledCanvas : public GraphicViewTamberDesign {
public:
    using GraphicViewTamberDesign::GraphicViewTamberDesign;
    // No test here sets up a ruler; this fixed answer takes its place for canvas code that asks.
    bool eitherRulerIsVisible() const override { return true; }
};

// Fixture with a 612 by 792 canvas in a window, a change manager that records its edits, and a
// scripted event queue. A test usually places graphics, selects some by index, runs a command, and
// then checks the graphics, their order and the undo title.
struct DocumentCommands : ::testing::Test {
    ChangeManager manager;
    test::TestMakers makers;
    kit::Ref<kit::Window> window;
    kit::Ref<TiledScrollView> scroll;
    kit::Ref<RuledCanvas> canvas;
    // Not owned: the window takes over the source in the constructor, and tests append events
    // through this pointer afterwards.
    kit::ScriptedEventSource* source = nullptr;
    // The graphics of the last place() call, front-most first. These references keep a graphic
    // alive after a command takes it off the page, so tests can still look at it by index.
    std::vector<kit::Ref<Graphic>> g;

    DocumentCommands() {
        DefaultsTB::sharedInstance();
        window = kit::make<kit::Window>(kit::Rect(0, 0, 612, 792));
        scroll = kit::make<TiledScrollView>(kit::Rect(0, 0, 612, 792));
        canvas = kit::make<RuledCanvas>(kit::Rect(0, 0, 612, 792));
        canvas->setChangeManager(&manager);
        scroll->setDocumentView(canvas->hostView());
        window->setContentView(scroll.get());
        auto s = std::make_unique<kit::ScriptedEventSource>();
        // The pointer has to be taken before the move into the window below, which leaves `s`
        // empty.
        source = s.get();
        source->setWindow(window.get());
        source->setNow(10);  // the scripted events (time 1) have all arrived
        window->setEventSource(std::move(s));
        window->makeFirstResponder(canvas->hostView());
    }
    ~DocumentCommands() override {
        // The nudge test writes this key into the standard defaults, which outlive the fixture.
        // Removing it keeps a precise step from carrying over into a later test.
        kit::UserDefaults::standardUserDefaults().removeObjectForKey("Extra_Precise");
    }

    // Events carry window positions, whereas the tests think in page points; converting to a null
    // view gives window coordinates.
    kit::Point at(float x, float y) const { return canvas->hostView()->convertPointToView({x, y}, nullptr); }
    Event mouse(EventType t, float x, float y, std::uint32_t flags = 0) const {
        return Event::mouse(t, at(x, y), 1, flags, window.get(), 1);
    }
    // The text is left empty, so a command has just the key code and the flags to go by.
    Event key(int code, EventType t = EventType::KeyDown, std::uint32_t flags = 0) const {
        return Event::key(t, "", code, 1, flags, window.get());
    }
    // Graphics front-most first, none selected.
    void place(const std::vector<kit::Rect>& rects) {
        g.clear();
        canvas->forgetGlist();
        // The selection list is separate from the page list and would otherwise still hold
        // graphics of the previous placement.
        canvas->mutableSlist().clear();
        for (auto& r : rects) g.push_back(test::box(r.origin.x, r.origin.y, r.size.width, r.size.height));
        // Pushing to the front in reverse order leaves g[0] front-most, so an index in `g` equals
        // the place on the page.
        for (auto it = g.rbegin(); it != g.rend(); ++it) canvas->mutableGlist().push_front(*it);
    }
    // select() marks the graphic itself, and getSelection() then gathers the marked ones into the
    // canvas's list. The order follows the page and not the arguments: select({1, 0}) still puts
    // g[0] first, as the mask group test shows.
    void select(std::initializer_list<int> which) {
        canvas->deselectAll(canvas.get());
        for (int i : which) g[i]->select();
        canvas->getSelection();
    }
    // Gives the page as indexes into `g`: after g[1] of two is deleted the result is {0}.
    std::vector<int> pageOrder() const { return test::indexesOf(canvas->glist(), g); }
    std::string undoTitle() const {
        std::string t;
        manager.validateMenuItem("undoChange:", t);
        return t;
    }
};

TEST_F(DocumentCommands, ArrowBatchesNudgeAsOneMove) {
    struct Case {
        const char* what;
        bool snapping;
        bool precise;
        std::vector<Event> queued;  // after the first key-down
        int firstKey;
        std::uint32_t flags;
        kit::Point moved;
    };
    // In the first case the opening key-down and the two queued ones give 3 × 10 = 30; the key-ups
    // are taken from the queue but add nothing. One precise step is 0.25. Alternate turns the step
    // into 40 without snapping and 1 with it. Up and down add up to zero, and a key that is no
    // arrow moves nothing.
    const Case cases[] = {
        {"held right arrow on a 10-point grid", true, false,
         {key(Qt::Key_Right, EventType::KeyUp), key(Qt::Key_Right), key(Qt::Key_Right, EventType::KeyUp),
          key(Qt::Key_Right)},
         Qt::Key_Right, 0, {30, 0}},
        {"left arrow, extra precise", false, true, {}, Qt::Key_Left, 0, {-0.25f, 0}},
        {"alternate, no snapping", false, false, {}, Qt::Key_Right, kit::AlternateKeyMask, {40, 0}},
        {"alternate with snapping", true, false, {}, Qt::Key_Up, kit::AlternateKeyMask, {0, 1}},
        {"up and down cancel", true, false, {key(Qt::Key_Down)}, Qt::Key_Up, 0, {0, 0}},
        {"other key", true, false, {}, Qt::Key_A, 0, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        manager.reset();
        place({{100, 100, 20, 20}});
        select({0});
        canvas->setGridSpacing(10);
        canvas->setGridEnabled(c.snapping);
        // Drops whatever the placing, selecting and grid settings may have recorded, so the count
        // below covers the nudge alone.
        manager.reset();
        kit::UserDefaults::standardUserDefaults().setObjectForKey(c.precise, "Extra_Precise");
        // Taken by copy, because the table is const and the case's flags have to be put on the
        // queued events too.
        for (Event e : c.queued) {
            e.modifierFlags = c.flags;
            source->append(e);
        }
        source->append(mouse(EventType::LeftMouseDown, 1, 1));  // ends the batch, stays queued
        canvas->keyDown(key(c.firstKey, EventType::KeyDown, c.flags));
        EXPECT_EQ(g[0]->origin(), (kit::Point{100 + c.moved.x, 100 + c.moved.y}));
        bool moved = c.moved.x != 0 || c.moved.y != 0;
        // However many keys were in the batch, it counts as one change; a batch whose steps cancel
        // leaves none.
        EXPECT_EQ(manager.numberOfDoneChanges(), moved ? 1 : 0);
        if (moved) EXPECT_EQ(undoTitle(), "Undo Move");
        // The mouse-down is the first event left, so the keys before it were consumed and it was
        // not. Taking it out here also gives the next case an empty queue.
        auto rest = window->nextEvent(kit::AnyEventMask, 0, true);
        ASSERT_TRUE(rest);
        EXPECT_EQ(rest->type, EventType::LeftMouseDown);
    }
}

TEST_F(DocumentCommands, DeleteAndBackspaceDelete) {
    for (int code : {Qt::Key_Delete, Qt::Key_Backspace}) {
        place({{0, 0, 10, 10}, {20, 0, 10, 10}});
        select({1});
        // Comes after placing and selecting, so the title below can only belong to the deletion.
        manager.reset();
        canvas->keyDown(key(code));
        EXPECT_EQ(pageOrder(), (std::vector<int>{0}));
        EXPECT_EQ(undoTitle(), "Undo Delete");
    }
}

TEST_F(DocumentCommands, GuidesSnapPoints) {
    canvas->setGridSpacing(10);
    canvas->setGridEnabled(true);
    canvas->guideInsertedAtIsVertical(100, true);
    ASSERT_EQ(canvas->guideList().size(), 1u);
    EXPECT_EQ(canvas->guideList()[0]->length(), 792);
    // The guide catches x, 103 to 100, and the grid is then left out for y as well: 52 stays 52
    // instead of going to 50. At 203 no guide is near, and the grid rounds both coordinates.
    EXPECT_EQ(canvas->gridOrGuide({103, 52}), (kit::Point{100, 52}));
    EXPECT_EQ(canvas->gridOrGuide({203, 52}), (kit::Point{200, 50}));
    canvas->guideInsertedAtIsVertical(300, false);
    // Each axis has its own guide: 103 goes to the vertical one at 100 and 296 to the horizontal
    // one at 300.
    EXPECT_EQ(canvas->gridOrGuide({103, 296}), (kit::Point{100, 300}));
    // A later guide wins.
    canvas->guideInsertedAtIsVertical(104, true);
    EXPECT_EQ(canvas->verticalGuideNear({103, 0}), canvas->guideList()[2].get());
    // Command held: the grid alone.
    source->append(mouse(EventType::LeftMouseDragged, 103, 52, kit::CommandKeyMask));
    // Taking the event off the queue makes it the window's current event, and the canvas reads the
    // Command flag from there. The point then comes back as it was given, moved by neither the
    // guides nor the grid.
    window->nextEvent(kit::AnyEventMask, 0, true);
    EXPECT_EQ(canvas->gridOrGuide({103, 52}), (kit::Point{103, 52}));
}

TEST_F(DocumentCommands, MovesSnapTheFirstGraphicToGuides) {
    canvas->guideInsertedAtIsVertical(100, true);
    canvas->guideInsertedAtIsVertical(400, false);
    place({{50, 50, 20, 30}});
    select({0});
    // Makes a drag without Command the current event, so that snapping is in force for the table
    // below.
    source->append(mouse(EventType::LeftMouseDragged, 0, 0));
    window->nextEvent(kit::AnyEventMask, 0, true);
    struct Case {
        // `ox` and `oy` are added when the graphic is compared with a guide but are not part of
        // the offset handed back. In the second case 50 + 20 + 25 + 2 = 97 is within reach of 100,
        // so dx grows from 2 to 5.
        float dx, dy, ox, oy;
        float wantX, wantY;
    };
    // The box spans x 50 to 70 and y 50 to 80, with its centre at x = 60. A dx of 38 puts the
    // centre at 98, and 40 brings it onto the guide at 100. A dy of 318 puts the top edge at 398,
    // and 320 brings it onto 400.
    const Case cases[] = {
        {47, 0, 0, 0, 50, 0},          // left edge onto the guide
        {2, 0, 25, 0, 5, 0},           // right edge: 50 + 20 + 25 + 2 near 100
        {38, 0, 0, 0, 40, 0},          // centre
        {0, 345, 0, 0, 0, 350},        // bottom edge onto the horizontal guide
        {0, 318, 0, 0, 0, 320},        // top edge
        {200, 0, 0, 0, 200, 0},        // nowhere near: unchanged
    };
    for (const Case& c : cases) {
        float dx = c.dx, dy = c.dy;
        canvas->validateOffset(&dx, &dy, c.ox, c.oy);
        EXPECT_EQ(dx, c.wantX) << c.dx;
        EXPECT_EQ(dy, c.wantY) << c.dy;
    }
    // With Command held the same 47 that became 50 above comes back unchanged.
    source->append(mouse(EventType::LeftMouseDragged, 0, 0, kit::CommandKeyMask));
    window->nextEvent(kit::AnyEventMask, 0, true);
    float dx = 47, dy = 0;
    canvas->validateOffset(&dx, &dy, 0, 0);
    EXPECT_EQ(dx, 47);
}

TEST_F(DocumentCommands, DraggedGuidesMoveOrLeaveThePage) {
    struct Case {
        bool vertical;
        kit::Point drop;
        bool stays;
        float location;
    };
    // A vertical guide goes when the drop is off the page in either direction tried here: below or
    // above, or left of it. A horizontal guide is judged by y alone and stays when dropped at x =
    // -20 or 700. The location of 0 in the rows that do not stay is a filler and is not compared.
    const Case cases[] = {
        {true, {203, 300}, true, 203},
        {true, {203, -5}, false, 0},
        {true, {203, 800}, false, 0},
        {true, {-3, 300}, false, 0},
        {false, {-20, 300}, true, 300},
        {false, {700, 300}, true, 300},
        {false, {100, 795}, false, 0},
    };
    for (const Case& c : cases) {
        canvas->guideInsertedAtIsVertical(100, c.vertical);
        // A plain pointer into the list. Once the guide has been dropped off the page it may be
        // gone, so it is read below only when it stays.
        Guide* guide = canvas->guideList().back().get();
        // moveGuide follows the drag from the queue until the release, so both events must be
        // waiting before the call.
        source->append(mouse(EventType::LeftMouseDragged, 150, 150));
        source->append(mouse(EventType::LeftMouseUp, c.drop.x, c.drop.y));
        canvas->moveGuide(mouse(EventType::LeftMouseDown, 100, 12), guide);
        ASSERT_EQ(canvas->guideList().size(), c.stays ? 1u : 0u) << c.drop.x << "," << c.drop.y;
        if (c.stays) {
            EXPECT_EQ(guide->location(), c.location);
            // Empties the list again; the size check of the next case counts on starting from no
            // guides.
            canvas->removeGuide(guide);
        }
    }
}

TEST_F(DocumentCommands, DraggedGuidesSnapToTheGridUnlessCommandIsHeld) {
    canvas->setGridSpacing(10);
    canvas->setGridEnabled(true);
    // The flag is put on the press, the drag and the release alike. The same drop at 203 lands on
    // the grid line at 200 without Command and stays at 203 with it.
    for (std::uint32_t flags : {0u, kit::CommandKeyMask}) {
        canvas->guideInsertedAtIsVertical(100, true);
        Guide* guide = canvas->guideList().back().get();
        source->append(mouse(EventType::LeftMouseDragged, 150, 150, flags));
        source->append(mouse(EventType::LeftMouseUp, 203, 300, flags));
        canvas->moveGuide(mouse(EventType::LeftMouseDown, 100, 12, flags), guide);
        EXPECT_EQ(guide->location(), flags ? 203 : 200);
        canvas->removeGuide(guide);
    }
}

TEST_F(DocumentCommands, AFailingEditLeavesNoRecordBehind) {
    class Refusing : public test::TestPath {
    public:
        // Fails in the middle of the edit, after the canvas has set about changing the selection,
        // so the test can see what becomes of the change being recorded.
        void reversePath() override { throw std::runtime_error("no path"); }
    };
    auto bad = kit::make<Refusing>();
    bad->setBounds({0, 0, 10, 10});
    canvas->mutableGlist().push_back(bad);
    bad->select();
    canvas->getSelection();
    EXPECT_THROW(canvas->reversePath(nullptr), std::runtime_error);
    EXPECT_EQ(manager.numberOfDoneChanges(), 0);
    // A change left open here would take in the next edit, so both the count of finished changes
    // and the current one are checked.
    EXPECT_EQ(manager.currentChange(), nullptr);
    canvas->flipH(nullptr);  // the next edit is recorded as usual
    EXPECT_EQ(undoTitle(), "Undo Flip Horizontal");
}

TEST_F(DocumentCommands, AlignToTheFirstSelectedGraphic) {
    place({{10, 10, 20, 30}, {50, 0, 10, 10}, {80, 100, 10, 50}});
    select({0, 1, 2});
    // Setting 1 lines up the top edges. The first graphic's top is 10 + 30 = 40 and the others
    // move to it, while g[0] stays put.
    canvas->setAlignTopBottom(1);
    std::string t;
    int tag;
    EXPECT_TRUE(canvas->validateCommand("align:", t, tag));
    canvas->align(nullptr);
    for (auto& x : g) EXPECT_EQ(x->bounds().maxY(), 40);
    EXPECT_EQ(g[0]->origin(), (kit::Point{10, 10}));
    EXPECT_EQ(undoTitle(), "Undo Align");
    manager.undoChange();
    EXPECT_EQ(g[2]->origin(), (kit::Point{80, 100}));

    // Snapped to the grid first, then the others follow on both axes.
    canvas->setGridSpacing(25);
    canvas->setGridEnabled(true);
    // With this setting the first graphic goes to the grid before the others follow. Its centre
    // moves from x = 20 to 25, giving an origin of 25 - 10 = 15, and its bottom from 10 to 0. The
    // other two are 10 wide, so centring them on 25 puts them at 20.
    canvas->setAlignToWhat(1);
    canvas->setAlignTopBottom(3);
    canvas->setAlignLeftRight(2);
    canvas->align(nullptr);
    EXPECT_EQ(g[0]->origin(), (kit::Point{15, 0}));
    EXPECT_EQ(g[1]->origin(), (kit::Point{20, 0}));
    EXPECT_EQ(g[2]->origin(), (kit::Point{20, 0}));

    // With no alignment chosen on either axis there is nothing to do, and the command is turned
    // off.
    canvas->setAlignTopBottom(0);
    canvas->setAlignLeftRight(0);
    EXPECT_FALSE(canvas->validateCommand("align:", t, tag));
}

TEST_F(DocumentCommands, DistributeSpacesTheReferencePointsEvenly) {
    place({{0, 0, 10, 10}, {12, 40, 50, 10}, {100, 80, 30, 10}});
    select({0, 1, 2});
    // Setting 2 works on the centres, which start at 5, 37 and 115. The outer two stay, and the
    // middle one goes to (5 + 115) / 2 = 60; y is left as it was.
    canvas->setAlignLeftRight(2);
    canvas->distribute(nullptr);
    EXPECT_EQ(g[0]->bounds().midX(), 5);
    EXPECT_EQ(g[1]->bounds().midX(), 60);
    EXPECT_EQ(g[2]->bounds().midX(), 115);
    EXPECT_EQ(g[1]->origin().y, 40);
    EXPECT_EQ(undoTitle(), "Undo Distribute");
    manager.undoChange();
    EXPECT_EQ(g[1]->origin().x, 12);

    // Fewer than three: nothing, no record.
    select({0, 1});
    // The count is compared with its earlier value and not with zero, since the edits above may
    // still be on the record.
    int before = manager.numberOfDoneChanges();
    canvas->distribute(nullptr);
    EXPECT_EQ(manager.numberOfDoneChanges(), before);

    // Equal coordinates come in the order they stand from the end of the selection.
    place({{0, 0, 10, 10}, {0, 5, 10, 10}, {50, 9, 10, 10}});
    select({0, 1, 2});
    // Setting 1 sorts by the left edge. g[0] and g[1] both stand at 0, and g[1], being later in
    // the selection, comes out first.
    canvas->setAlignLeftRight(1);
    GraphicList xs;
    canvas->sortXList(xs);
    EXPECT_EQ(test::indexesOf(xs, g), (std::vector<int>{1, 0, 2}));
}

TEST_F(DocumentCommands, SelectNextAndPreviousWrapAndSkipLockedGraphics) {
    place({{0, 0, 5, 5}, {10, 0, 5, 5}, {20, 0, 5, 5}, {30, 0, 5, 5}});
    g[1]->lockGraphic();
    // From the last graphic the step wraps to g[0]; the next one passes over the locked g[1] and
    // lands on g[2], and going back passes over it again. With nothing selected, selectPrev starts
    // at the end.
    select({3});
    canvas->selectNext(nullptr);
    EXPECT_EQ(canvas->selectedGraphic(), g[0].get());
    canvas->selectNext(nullptr);
    EXPECT_EQ(canvas->selectedGraphic(), g[2].get());
    canvas->selectPrev(nullptr);
    EXPECT_EQ(canvas->selectedGraphic(), g[0].get());
    canvas->deselectAll(canvas.get());
    canvas->selectPrev(nullptr);
    EXPECT_EQ(canvas->selectedGraphic(), g[3].get());
    for (auto& x : g) x->lockGraphic();
    canvas->deselectAll(canvas.get());
    canvas->selectNext(nullptr);  // beeps
    EXPECT_TRUE(canvas->hasEmptySelection());
}

TEST_F(DocumentCommands, SplitPathTakesThePathsPlace) {
    place({{0, 0, 5, 5}, {10, 0, 5, 5}, {20, 0, 5, 5}});
    auto path = kit::make<test::TestPath>();
    path->setBounds({0, 0, 40, 10});
    // The page becomes the new front box, g[0], g[1], the path, g[2]. Having neighbours on both
    // sides shows whether the halves, and later the undone path, land in exactly the right place.
    canvas->mutableGlist().insert(canvas->mutableGlist().begin() + 2, path);
    canvas->mutableGlist().push_front(test::box(90, 90));  // the path at index 3
    path->select();
    canvas->getSelection();
    std::string t;
    int tag;
    EXPECT_TRUE(canvas->validateCommand("splitPath:", t, tag));

    // The test path can refuse to split. The command is still enabled then, but a split that
    // yields nothing must not leave a change behind.
    path->splits = false;
    canvas->splitPath(nullptr);
    EXPECT_EQ(manager.numberOfDoneChanges(), 0);
    path->splits = true;

    canvas->splitPath(nullptr);
    ASSERT_EQ(canvas->glist().size(), 6u);
    // Kept to compare after undo and redo: redo has to bring back these same two halves, not split
    // the path a second time.
    Graphic* first = canvas->glist()[3].get();
    Graphic* second = canvas->glist()[4].get();
    EXPECT_EQ(first->bounds(), (kit::Rect{0, 0, 20, 10}));
    EXPECT_EQ(second->bounds(), (kit::Rect{20, 0, 20, 10}));
    // After the split the second half is the one selected; undo gives the selection back to the
    // original path.
    EXPECT_EQ(canvas->selectedGraphic(), second);
    EXPECT_EQ(undoTitle(), "Undo Split Path");
    manager.undoChange();
    ASSERT_EQ(canvas->glist().size(), 5u);
    EXPECT_EQ(canvas->glist()[3].get(), path.get());
    EXPECT_EQ(canvas->selectedGraphic(), path.get());
    manager.redoChange();
    EXPECT_EQ(canvas->glist()[3].get(), first);
    EXPECT_EQ(canvas->glist()[4].get(), second);
}

TEST_F(DocumentCommands, MakeSplineRecordsOnlyWhatItReplaced) {
    place({{0, 0, 5, 5}});
    auto a = kit::make<test::TestPath>(), b = kit::make<test::TestPath>();
    a->setBounds({10, 10, 10, 10});
    b->setBounds({30, 30, 10, 10});
    b->joins = false;  // no path can be made of it
    canvas->mutableGlist().push_back(a);
    canvas->mutableGlist().push_back(b);
    a->select();
    b->select();
    canvas->getSelection();
    // The command is offered although `b` cannot be converted; whether a graphic can be is found
    // out while the command runs.
    ASSERT_TRUE(canvas->canMakeSpline());
    canvas->makeSpline(nullptr);
    ASSERT_EQ(canvas->glist().size(), 3u);
    // The page was g[0], `a`, `b`. The new spline goes to the front and `a` leaves, which gives
    // spline, g[0], `b`. Since `b` stayed on the page, undo must not put it back a second time,
    // hence the repeated size checks.
    Graphic* made = canvas->glist()[0].get();
    EXPECT_TRUE(GraphicView::graphicIsKindNamed(made, "MBezier"));
    EXPECT_EQ(canvas->glist()[2].get(), b.get());
    EXPECT_EQ(undoTitle(), "Undo Make Spline");
    manager.undoChange();
    EXPECT_EQ(canvas->glist()[1].get(), a.get());
    EXPECT_EQ(canvas->glist()[2].get(), b.get());
    EXPECT_EQ(canvas->glist().size(), 3u);
    manager.redoChange();
    EXPECT_EQ(canvas->glist()[0].get(), made);
    EXPECT_EQ(canvas->glist().size(), 3u);

    // Nothing converts: no record.
    manager.reset();
    canvas->deselectAll(canvas.get());
    b->select();
    canvas->getSelection();
    canvas->makeSpline(nullptr);
    EXPECT_EQ(manager.numberOfDoneChanges(), 0);
}

TEST_F(DocumentCommands, FlipTwiceRestoresAndUndoes) {
    place({{0, 0, 10, 10}, {20, 0, 10, 10}});
    select({0, 1});
    canvas->flipH(nullptr);
    EXPECT_TRUE(g[0]->hFlip() && g[1]->hFlip());
    EXPECT_EQ(undoTitle(), "Undo Flip Horizontal");
    manager.undoChange();
    EXPECT_FALSE(g[0]->hFlip() || g[1]->hFlip());
    // Redo flips both again, so the next flipH is the second flip and returns them to where they
    // began.
    manager.redoChange();
    canvas->flipH(nullptr);
    EXPECT_FALSE(g[0]->hFlip());
    canvas->flipV(nullptr);
    EXPECT_TRUE(g[1]->vFlip());
}

TEST_F(DocumentCommands, AnimateEndsAtAClickAsOneStep) {
    auto path = kit::make<test::TestBezier>();
    path->setBounds({0, 0, 10, 10});
    canvas->mutableGlist().push_front(path);
    path->select();
    canvas->getSelection();
    std::string t;
    int tag;
    EXPECT_TRUE(canvas->validateCommand("animate:", t, tag));
    // The click is queued before the command starts, because animate keeps running until it meets
    // a mouse-down.
    source->append(mouse(EventType::LeftMouseDown, 5, 5));
    source->append(mouse(EventType::LeftMouseUp, 5, 5));
    canvas->animate(nullptr);
    EXPECT_EQ(manager.numberOfDoneChanges(), 1);
    EXPECT_EQ(undoTitle(), "Undo Loosen Points");
    // The mouse-down was used up to stop the animation, and the release is still waiting for the
    // window.
    auto rest = window->nextEvent(kit::AnyEventMask, 0, true);
    ASSERT_TRUE(rest);
    EXPECT_EQ(rest->type, EventType::LeftMouseUp);
}

TEST_F(DocumentCommands, MenuItemsAreRetitledAndEndEnabled) {
    canvas->setGridSpacing(2);
    canvas->setGridVisible(true);
    kit::MenuItem item("Show Grid", "hideGrid:");
    item.setTag(1);
    // The first call answers true because it had to change the title and tag to fit the visible
    // grid. The second finds them already right and gives the answer for the command itself.
    EXPECT_TRUE(canvas->hostView()->validateMenuItem(&item));
    EXPECT_EQ(item.title(), "Hide Grid");
    EXPECT_EQ(item.tag(), 0);
    EXPECT_FALSE(canvas->hostView()->validateMenuItem(&item));  // 2 points at 100 %
}

TEST_F(DocumentCommands, BoxAndMaskGroups) {
    place({{0, 0, 10, 10}, {50, 50, 100, 100}, {200, 0, 10, 10}});
    std::string t;
    int tag;
    select({1});
    EXPECT_TRUE(canvas->validateCommand("boxGroup:", t, tag));
    // A mask needs something to clip, so one selected graphic is not enough for clipGroup, though
    // it is for boxGroup.
    EXPECT_FALSE(canvas->validateCommand("clipGroup:", t, tag));
    canvas->boxGroup(nullptr);  // a box group of one
    EXPECT_EQ(undoTitle(), "Undo Box Group");
    EXPECT_EQ(canvas->glist().size(), 3u);
    manager.undoChange();

    // The mask is the first selected graphic: the group has its bounds, not the union.
    select({1, 0});
    canvas->clipGroup(nullptr);
    ASSERT_EQ(canvas->glist().size(), 2u);
    EXPECT_EQ(canvas->glist().front()->bounds(), (kit::Rect{0, 0, 10, 10}));
    EXPECT_EQ(undoTitle(), "Undo Mask Group");
    manager.undoChange();
    EXPECT_EQ(pageOrder(), (std::vector<int>{0, 1, 2}));
}

TEST_F(DocumentCommands, BindTextTakesTextAndPathInEitherOrder) {
    place({{0, 0, 10, 10}});
    kit::Class* vx = kit::Class::named("VXGraphic");
    // Made only if no class is found under that name, so a class that already exists is used and
    // not doubled.
    if (!vx) vx = new kit::Class("VXGraphic", &MetaGraphic::classObject(), 0, nullptr, false);
    class Text : public Graphic {
    public:
        explicit Text(kit::Class* c) : cls(c) {}
        // The canvas tells kinds of graphic apart by class, so answering with the VXGraphic class
        // makes this plain graphic count as text.
        kit::Class* isa() const override { return cls; }
        kit::Class* cls;
    };
    auto text = kit::make<Text>(vx);
    text->setBounds({20, 20, 30, 10});
    auto path = kit::make<test::TestBezier>();
    path->setBounds({0, 40, 100, 50});
    for (bool pathFirst : {true, false}) {
        canvas->forgetGlist();
        canvas->mutableSlist().clear();
        // Both branches are turned into the same reference type, since the conditional operator
        // could not choose between references to two different classes.
        canvas->mutableGlist().push_back(pathFirst ? kit::Ref<Graphic>(path) : kit::Ref<Graphic>(text));
        canvas->mutableGlist().push_back(pathFirst ? kit::Ref<Graphic>(text) : kit::Ref<Graphic>(path));
        text->select();
        path->select();
        canvas->getSelection();
        std::string t;
        int tag;
        EXPECT_TRUE(canvas->validateCommand("bindText:", t, tag));
        canvas->bindText(nullptr);
        ASSERT_EQ(canvas->glist().size(), 1u);
        EXPECT_EQ(undoTitle(), "Undo Bind Text");
        // Undo also makes the two graphics free for the second pass, which uses the same objects
        // in the other order.
        manager.undoChange();
        EXPECT_EQ(canvas->glist().size(), 2u);
        // Bound text keeps its members where they stand.
        EXPECT_EQ(text->origin(), (kit::Point{20, 20}));
    }
}

TEST_F(DocumentCommands, SelectAllOfTypeTakesTheExactClass) {
    place({{0, 0, 10, 10}, {20, 0, 10, 10}});
    auto path = kit::make<test::TestPath>();
    auto bezier = kit::make<test::TestBezier>();
    canvas->mutableGlist().push_back(path);
    canvas->mutableGlist().push_back(bezier);
    g[1]->lockGraphic();  // locked graphics are included
    select({0});
    canvas->selectAllOfType(nullptr);
    // The two boxes, the locked one among them, and neither the path nor the bezier.
    EXPECT_EQ(canvas->selectedGraphics().size(), 2u);
    canvas->deselectAll(canvas.get());
    path->select();
    canvas->getSelection();
    canvas->selectAllOfType(nullptr);
    EXPECT_EQ(canvas->selectedGraphic(), path.get());
}

TEST_F(DocumentCommands, OutlineListsFillTheHolesWhite) {
    GraphicList one{test::box(0, 0, 5, 40)};
    canvas->processAddList(one);  // the letter "l": unchanged
    EXPECT_EQ(one.size(), 1u);
    auto hole = test::box(10, 10, 20, 20), outer = test::box(0, 0, 40, 40), apart = test::box(100, 0, 5, 5);
    // Switched on beforehand, so that its being off after the call can be put down to
    // processAddList.
    hole->changeUseFill(true);
    GraphicList letter{outer, hole, apart};
    canvas->processAddList(letter);
    // The 20 by 20 outline lies within the 40 by 40 one. Moving the outer one to the back of the
    // list lets the white hole be drawn over it.
    EXPECT_EQ(letter.back().get(), outer.get());
    EXPECT_FALSE(hole->useFill());
    EXPECT_TRUE(hole->color()->isEqual(kit::Color::white().get()));
    // A graphic may have no colour at all, so that is asked before comparing; either way the
    // outline standing apart must not turn white.
    EXPECT_FALSE(apart->color() && apart->color()->isEqual(kit::Color::white().get()));
}

TEST_F(DocumentCommands, FontChangesOnlyWhileTheCanvasIsFirstResponder) {
    // Keeps whatever font it is given, so the test can compare the font objects themselves before
    // the change, after it and after undo.
    class Typed : public Graphic {
    public:
        kit::Ref<kit::Font> font() const override { return f; }
        // The parameter is const but the reference held is not, hence the cast; null clears the
        // font.
        void setFont(const kit::Font* x) override { f = x ? kit::Ref<kit::Font>(const_cast<kit::Font*>(x)) : nullptr; }
        void changeFont(const kit::Font* x) override { setFont(x); }
        kit::Ref<kit::Font> f;
    };
    auto t = kit::make<Typed>();
    kit::Ref<kit::Font> before = kit::Font::fontWithName("Helvetica", 12);
    t->f = before;
    canvas->mutableGlist().push_back(t);
    t->select();
    canvas->getSelection();
    kit::Ref<kit::Font> other = kit::Font::fontWithName("Times-Roman", 14);
    // Takes the focus from the canvas, so the font change that follows must be ignored.
    window->makeFirstResponder(nullptr);
    canvas->changeFont(other.get());
    EXPECT_EQ(t->f.get(), before.get());
    window->makeFirstResponder(canvas->hostView());
    canvas->changeFont(other.get());
    EXPECT_EQ(t->f.get(), other.get());
    EXPECT_EQ(undoTitle(), "Undo Font Change");
    manager.undoChange();
    EXPECT_EQ(t->f.get(), before.get());
}

// Grey levels read for the text pane: the common level, or -1/3 when the selection
// disagrees or is empty.
TEST_F(DocumentCommands, TextGreyLevelsOfTheSelection) {
    place({{0, 0, 10, 10}, {20, 0, 10, 10}});
    g[0]->changeColor(kit::Color::colorWithCalibratedWhite(2.0f / 3).get());
    g[1]->changeColor(kit::Color::colorWithCalibratedWhite(2.0f / 3).get());
    EXPECT_FLOAT_EQ(canvas->textGray(), -1.0f / 3);
    EXPECT_FLOAT_EQ(canvas->textBgGray(), -1.0f / 3);
    select({0, 1});
    EXPECT_FLOAT_EQ(canvas->textGray(), 0);  // plain graphics write in black
    // For a plain graphic the background level is its own colour. Once g[1] turns white, 2/3 and 1
    // disagree and the result is -1/3, which no real grey between 0 and 1 can be mistaken for.
    EXPECT_FLOAT_EQ(canvas->textBgGray(), 2.0f / 3);
    g[1]->changeColor(kit::Color::white().get());
    EXPECT_FLOAT_EQ(canvas->textBgGray(), -1.0f / 3);
    select({1});
    EXPECT_FLOAT_EQ(canvas->textBgGray(), 1);

    auto text = kit::make<TextGraphic>();
    text->changeColor(kit::Color::colorWithCalibratedWhite(1.0f / 3).get());
    canvas->mutableGlist().push_front(text);
    canvas->deselectAll(canvas.get());
    text->select();
    canvas->getSelection();
    // For a text graphic the colour is that of the letters, so its 1/3 shows up as the text level.
    // Adding g[0], whose text level is 0, makes the two disagree.
    EXPECT_FLOAT_EQ(canvas->textGray(), 1.0f / 3);
    g[0]->select();
    canvas->getSelection();
    EXPECT_FLOAT_EQ(canvas->textGray(), -1.0f / 3);
}

TEST(DocumentCanvas, SteppingAPageThatIsAllSelectedDeselectsIt) {
    ChangeManager manager;
    auto canvas = kit::make<GraphicViewVellix>(kit::Rect(0, 0, 612, 792));
    canvas->setChangeManager(&manager);
    canvas->selectNext(nullptr);  // an empty page beeps
    EXPECT_TRUE(canvas->hasEmptySelection());
    auto a = test::box(0, 0), b = test::box(30, 0);
    canvas->mutableGlist().push_back(a);
    canvas->mutableGlist().push_back(b);
    canvas->selectAll(canvas.get());
    // With the whole page selected there is no next graphic to go to, so the step clears the
    // selection. The one after it starts from nothing and takes the first graphic, and going back
    // from there wraps to the last.
    canvas->selectNext(nullptr);
    EXPECT_TRUE(canvas->hasEmptySelection());
    canvas->selectNext(nullptr);
    EXPECT_EQ(canvas->selectedGraphic(), a.get());
    canvas->selectPrev(nullptr);
    EXPECT_EQ(canvas->selectedGraphic(), b.get());
}

// A text graphic of either kind, by the class it names.
class Lettering : public Graphic {
public:
    // The class is looked up by name and made under Graphic if there is none. In
    // `text(std::move(text))` the outer name is the member and the inner one the parameter.
    Lettering(const char* kind, std::string text, kit::Ref<kit::Font> font)
        : cls(kit::Class::named(kind) ? kit::Class::named(kind) : new kit::Class(kind, &Graphic::classObject(), 0, nullptr, false)),
          text(std::move(text)), typeface(std::move(font)) {}
    kit::Class* isa() const override { return cls; }
    std::string string() const override { return text; }
    kit::Ref<kit::Font> font() const override { return typeface; }
    kit::Class* cls;
    std::string text;
    kit::Ref<kit::Font> typeface;
};

TEST(DocumentCanvas, TextTypeConversionBothWays) {
    ChangeManager manager;
    auto canvas = kit::make<GraphicViewVellix>(kit::Rect(0, 0, 612, 792));
    canvas->setChangeManager(&manager);
    // A copy of the shared makers, since the two replaced below serve the whole process; the last
    // line puts them back.
    CommandGraphics saved = CommandGraphics::shared();
    CommandGraphics::shared().textGraphic = [](const std::string& s, const kit::Font* f, GraphicView*) {
        return kit::Ref<Graphic>(kit::make<Lettering>("TextGraphic", s, kit::Ref<kit::Font>(const_cast<kit::Font*>(f))));
    };
    CommandGraphics::shared().effectsGraphic = [](const std::string& s, const kit::Font* f) {
        auto g = kit::make<Lettering>("VXGraphic", s, kit::Ref<kit::Font>(const_cast<kit::Font*>(f)));
        // A fixed size, so that the bounds after converting back do not depend on how a font
        // measures the string.
        g->setBounds({0, 0, 50, 20});
        return kit::Ref<Graphic>(g);
    };
    auto vx = kit::make<Lettering>("VXGraphic", "Hello", kit::Font::fontWithName("Helvetica", 20));
    vx->setBounds({100, 200, 80, 30});
    auto plain = test::box(0, 0);
    canvas->mutableGlist().push_back(vx);
    canvas->mutableGlist().push_back(plain);
    canvas->selectAll(canvas.get());
    canvas->convertTextType(nullptr);
    ASSERT_EQ(canvas->glist().size(), 2u);
    Graphic* text = canvas->glist().front().get();
    EXPECT_TRUE(GraphicView::graphicIsKindNamed(text, "TextGraphic"));
    // The frame grows by 12 both ways, 80 to 92 and 30 to 42, and the upper left corner stays: 188
    // + 42 = 230, the same top as 200 + 30. The plain box is no text and is left alone.
    EXPECT_EQ(text->bounds(), (kit::Rect{100, 188, 92, 42}));
    EXPECT_EQ(text->string(), "Hello");
    EXPECT_TRUE(manager.isDirty());
    // The conversion marks the document as changed but cannot be undone, so no change is recorded.
    EXPECT_EQ(manager.numberOfDoneChanges(), 0);

    canvas->deselectAll(canvas.get());
    text->select();
    canvas->getSelection();
    canvas->convertTextType(nullptr);
    Graphic* back = canvas->glist().front().get();
    EXPECT_TRUE(GraphicView::graphicIsKindNamed(back, "VXGraphic"));
    // The top is still 230, and the new height is 20, so y comes to 210.
    EXPECT_EQ(back->bounds(), (kit::Rect{100, 210, 50, 20}));  // upper left kept
    CommandGraphics::shared() = saved;
}

TEST(DocumentCanvas, UnscaleResetsScaledPathGraphicsWithoutARecord) {
    ChangeManager manager;
    auto canvas = kit::make<GraphicViewVellix>(kit::Rect(0, 0, 612, 792));
    canvas->setChangeManager(&manager);
    auto m = Graphic::newGraphic<MetaGraphic>();
    m->setBounds({10, 10, 40, 40});
    canvas->mutableGlist().push_back(m);
    canvas->selectAll(canvas.get());
    std::string t;
    int tag;
    // At a scale of 1 there is nothing to reset and the command is off. It comes on once the x
    // scale is 2, and goes off again after unscaleObjects has set it back.
    EXPECT_FALSE(canvas->validateCommand("unscaleObjects:", t, tag));
    float two = 2;
    m->changeXscale(&two);
    EXPECT_TRUE(canvas->validateCommand("unscaleObjects:", t, tag));
    canvas->unscaleObjects(nullptr);
    EXPECT_EQ(m->xscale(), 1);
    EXPECT_FALSE(canvas->validateCommand("unscaleObjects:", t, tag));
    EXPECT_TRUE(manager.isDirty());
    EXPECT_EQ(manager.numberOfDoneChanges(), 0);
}

}  // namespace
}  // namespace pellum
