// The canvas's arrange, group, lock and align commands with their undo records, run as
// the menus run them: page order, selection, the undo list and its titles.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "CanvasFixture.h"
#include "CommandTestGraphics.h"
#include "app/DefaultsTB.h"
#include "canvas/changes/MultipleChange.h"
#include "canvas/changes/PasteEffectsChange.h"
#include "paths/MetaGraphic.h"
#include "paths/VXGraphic.h"
#include "canvas/changes/UngroupGraphicsChange.h"
#include "canvas/changes/MoveGraphicsChange.h"
#include "model/AppServices.h"
#include "platform/foundation/UserDefaults.h"

namespace pellum {
namespace {

using test::box;
using test::indexesOf;
using test::Page;

// Fixture for tests that select graphics, call a command on the view and compare the outcome as
// indexes into g. Because g holds a reference to each graphic, one that a command takes off the
// page stays alive and keeps its index through undo and redo.
struct Commands : ::testing::Test {
    Page page;
    test::TestMakers makers;
    std::vector<kit::Ref<Graphic>> g;
    GraphicView& view() { return page.view; }

    // Graphic i sits at (10i, 5i), so number 3 is at (30, 15). Only g is emptied here: graphics
    // already on the page stay, behind the new ones. A test that fills twice must clear the page
    // itself.
    void fill(int n) {
        g.clear();
        for (int i = 0; i < n; ++i) g.push_back(box(10.0f * i, 5.0f * i));
        // Pushing to the front from the last to the first leaves graphic 0 front-most, so the page
        // order starts as 0, 1, 2 and so on, the same as in g.
        for (int i = n - 1; i >= 0; --i) view().mutableGlist().push_front(g[i]);
    }
    std::vector<int> pageOrder() { return indexesOf(view().glist(), g); }
    std::vector<int> selection() { return indexesOf(view().selectedGraphics(), g); }
    // Replaces the selection. The order of the indexes does not matter, since select() only marks
    // each graphic and getSelection() then collects the marked ones.
    void select(std::initializer_list<int> which) {
        view().deselectAll(&view());
        for (int i : which) g[i]->select();
        view().getSelection();
    }
    int done() const { return page.manager.numberOfDoneChanges(); }
    void undo() { page.manager.undoChange(); }
    void redo() { page.manager.redoChange(); }
};

TEST_F(Commands, ReorderTable) {
    struct Case {
        const char* what;
        int count;
        std::vector<int> selected;
        void (GraphicView::*command)(const void*);
        std::vector<int> after;
        const char* undoTitle;  // null: nothing moved, nothing recorded
    };
    // Index 0 is the front. Closer with {2, 3} lets 2 pass 1 and then 3 pass 1, giving 0, 2, 3, 1,
    // 4. With {0, 1, 3}, graphic 0 has nowhere to go, 1 passes it and 3 passes 2, giving 1, 0, 3,
    // 2, 4.
    const Case cases[] = {
        {"front", 8, {3, 6}, &GraphicView::bringToFront, {3, 6, 0, 1, 2, 4, 5, 7}, "Undo Bring to Front"},
        {"back", 5, {0}, &GraphicView::sendToBack, {1, 2, 3, 4, 0}, "Undo Send To Back"},
        {"back of two", 6, {1, 3}, &GraphicView::sendToBack, {0, 2, 4, 5, 1, 3}, "Undo Send To Back"},
        {"closer at front", 4, {0}, &GraphicView::bringCloser, {0, 1, 2, 3}, nullptr},
        {"closer", 5, {3}, &GraphicView::bringCloser, {0, 1, 3, 2, 4}, "Undo Bring Closer"},
        {"closer of a run", 5, {2, 3}, &GraphicView::bringCloser, {0, 2, 3, 1, 4}, "Undo Bring Closer"},
        {"closer of a run at front", 5, {0, 1, 3}, &GraphicView::bringCloser, {1, 0, 3, 2, 4}, "Undo Bring Closer"},
        {"further at back", 4, {3}, &GraphicView::sendFurther, {0, 1, 2, 3}, nullptr},
        {"further of a run", 5, {1, 2}, &GraphicView::sendFurther, {0, 3, 1, 2, 4}, "Undo Send Further"},
        {"further apart", 6, {0, 3}, &GraphicView::sendFurther, {1, 0, 2, 4, 3, 5}, "Undo Send Further"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row needs a page of its own: the undo list, the selection list and the page are
        // emptied before fill(), or the graphics of the row before would remain behind the new
        // ones.
        page.manager.reset();
        view().mutableSlist().clear();
        view().forgetGlist();
        fill(c.count);
        for (int i : c.selected) g[i]->select();
        view().getSelection();
        std::vector<int> before = pageOrder();
        (view().*c.command)(nullptr);
        EXPECT_EQ(pageOrder(), c.after);
        // The selection keeps its own order even where the page order changes: after closer with
        // {0, 1, 3} the page starts 1, 0, yet the selection still reads 0, 1, 3.
        EXPECT_EQ(selection(), c.selected);
        // A command that moves nothing must leave no trace: no undo entry and no edited mark. The
        // undo steps below are skipped, as there is nothing to take back.
        if (!c.undoTitle) {
            EXPECT_EQ(done(), 0);
            EXPECT_FALSE(page.manager.isDirty());
            continue;
        }
        EXPECT_TRUE(page.manager.isDirty());
        EXPECT_EQ(page.undoTitle(), c.undoTitle);
        undo();
        EXPECT_EQ(pageOrder(), before);
        EXPECT_EQ(selection(), c.selected);
        redo();
        EXPECT_EQ(pageOrder(), c.after);
    }
}

TEST_F(Commands, ValidationTable) {
    fill(5);
    struct Case {
        const char* what;
        std::vector<int> selected;
        const char* action;
        bool enabled;
    };
    // To front and to back are refused only when the selection already fills that end: {0, 1}
    // does, {0, 2} leaves a gap. Further is refused as soon as the back-most graphic is selected,
    // so {1, 4} of five is off although 1 could still move. An action the view does not know stays
    // enabled.
    const Case cases[] = {
        {"front run", {0, 1}, "bringToFront:", false},
        {"not the front run", {0, 2}, "bringToFront:", true},
        {"everything", {0, 1, 2, 3, 4}, "bringToFront:", false},
        {"nothing", {}, "bringToFront:", false},
        {"back run", {3, 4}, "sendToBack:", false},
        {"not the back run", {2, 4}, "sendToBack:", true},
        {"last is back-most", {1, 4}, "sendFurther:", false},
        {"further", {1, 3}, "sendFurther:", true},
        {"closer", {1}, "bringCloser:", true},
        {"align one", {1}, "alignLeftEdges:", false},
        {"align two", {1, 2}, "alignTopEdges:", true},
        {"group one rectangle", {1}, "group:", false},
        {"group two", {1, 2}, "group:", true},
        {"ungroup without group", {1, 2}, "ungroup:", false},
        {"lock", {1}, "lock:", true},
        {"lock nothing", {}, "lock:", false},
        {"unlock without locks", {}, "unlock:", false},
        {"delete nothing", {}, "delete:", false},
        {"join plain graphics", {1, 2}, "joinPaths:", false},
        {"select all of some", {1}, "selectAll:", true},
        {"select all of all", {0, 1, 2, 3, 4}, "selectAll:", false},
        {"align to a disabled grid", {1}, "alignToGrid:", false},
        {"other", {}, "someAction:", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view().deselectAll(&view());
        // The select() helper takes an initializer list and cannot be given a vector, so its steps
        // are written out here.
        for (int i : c.selected) g[i]->select();
        view().getSelection();
        std::string title;
        int tag = -1;
        EXPECT_EQ(view().validateCommand(c.action, title, tag), c.enabled);
    }
}

TEST_F(Commands, GridItemsAreRetitledAndFollowTheZoom) {
    // Spacing and zoom count together: a spacing of 2 leaves the item disabled at zoom 1 and
    // enables it at zoom 2. The title and tag are filled in even when the answer is false.
    view().setGridSpacing(2);
    view().setGridVisible(true);
    std::string title;
    int tag = -1;
    EXPECT_FALSE(view().validateCommand("hideGrid:", title, tag));
    EXPECT_EQ(title, "Hide Grid");
    EXPECT_EQ(tag, 0);
    view().setZoom(2);
    EXPECT_TRUE(view().validateCommand("hideGrid:", title, tag));
    // The same command hides and shows. Once the grid is hidden the item offers the opposite, with
    // tag 1 in place of 0.
    view().hideGrid(nullptr);
    view().validateCommand("hideGrid:", title, tag);
    EXPECT_EQ(title, "Show Grid");
    EXPECT_EQ(tag, 1);
    view().enableGrid(nullptr);
    EXPECT_TRUE(view().snapToGrid());
    view().validateCommand("enableGrid:", title, tag);
    EXPECT_EQ(title, "Turn Grid Off");
    EXPECT_EQ(page.undoTitle(), "Undo Grid Change");
}

TEST_F(Commands, DeleteRemovesTheSelectionAsOneStep) {
    fill(4);
    // Given out of page order on purpose of the check below: Undo brings the selection back as 0,
    // 2, the order of the page.
    select({2, 0});
    view().delete_(nullptr);
    EXPECT_EQ(pageOrder(), (std::vector<int>{1, 3}));
    EXPECT_TRUE(view().hasEmptySelection());
    EXPECT_EQ(page.undoTitle(), "Undo Delete");
    undo();
    EXPECT_EQ(pageOrder(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(selection(), (std::vector<int>{0, 2}));
    // The undo above left no done entries, so a delete with nothing selected must keep the count
    // at 0.
    view().deselectAll(&view());
    view().delete_(nullptr);
    EXPECT_EQ(done(), 0);
}

TEST_F(Commands, LockAndUnlock) {
    fill(4);
    select({1, 2});
    view().lock(nullptr);
    EXPECT_TRUE(g[1]->isLocked() && g[2]->isLocked());
    // A locked graphic does not stay selected, so Lock empties the selection. The view has a lock
    // state of its own, which must follow the graphics through each undo and redo below.
    EXPECT_TRUE(view().hasEmptySelection());
    EXPECT_TRUE(view().isLocked());
    EXPECT_EQ(page.undoTitle(), "Undo Lock");
    undo();
    EXPECT_FALSE(g[1]->isLocked() || g[2]->isLocked());
    // Undo has to restore more than the lock marks: the selection that Lock emptied comes back as
    // well.
    EXPECT_EQ(selection(), (std::vector<int>{1, 2}));
    EXPECT_FALSE(view().isLocked());
    redo();
    EXPECT_TRUE(g[1]->isLocked() && g[2]->isLocked());
    EXPECT_TRUE(view().hasEmptySelection());
    EXPECT_TRUE(view().isLocked());

    // Nothing is selected at this point. Unlock works on the locked graphics of the page, not on
    // the selection.
    view().unlock(nullptr);
    EXPECT_FALSE(g[1]->isLocked() || view().isLocked());
    EXPECT_EQ(page.undoTitle(), "Undo Unlock");
    undo();
    EXPECT_TRUE(g[1]->isLocked() && g[2]->isLocked() && view().isLocked());
    redo();
    EXPECT_FALSE(g[2]->isLocked());
    int before = done();
    view().unlock(nullptr);  // nothing locked: no entry
    EXPECT_EQ(done(), before);
}

TEST_F(Commands, GroupUndoPutsTheMembersBackAtTheirIndexes) {
    fill(9);
    // Selected out of page order.
    for (int i : {7, 2, 5}) {
        g[i]->select();
        // The selection list is filled by hand, without getSelection(), so that it really holds 7,
        // 2, 5. After Undo it reads 2, 5, 7.
        view().mutableSlist().push_back(g[i]);
    }
    // Grouping shifts the members into the group's coordinates, so Undo must move them back as
    // well as put them at their old indexes. Graphics outside the group are compared too and must
    // not have moved.
    std::vector<kit::Point> origins;
    for (auto& x : g) origins.push_back(x->origin());
    view().group(nullptr);
    // Nine graphics less three members plus the new group make seven, with the group at the front.
    ASSERT_EQ(view().glist().size(), 7u);
    Graphic* made = view().glist().front().get();
    EXPECT_TRUE(GraphicView::graphicIsKindNamed(made, "Group"));
    EXPECT_EQ(view().selectedGraphic(), made);
    EXPECT_TRUE(view().groupInSlist());
    EXPECT_EQ(page.undoTitle(), "Undo Group");
    undo();
    EXPECT_EQ(pageOrder(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(selection(), (std::vector<int>{2, 5, 7}));
    for (int i = 0; i < 9; ++i) EXPECT_EQ(g[i]->origin(), origins[i]) << i;
    redo();
    // Redo must put back the group that was made the first time, not build another: later entries
    // in the undo list may refer to that object.
    EXPECT_EQ(view().glist().front().get(), made);
    EXPECT_EQ(view().selectedGraphic(), made);
}

TEST_F(Commands, GroupRoundTripsExactlyAtEveryZoom) {
    class Zoomed : public AppServices {
    public:
        float z = 1;
        float zoom() const override { return z; }
    } app;
    AppServices::setShared(&app);
    for (bool precise : {false, true}) {
        kit::UserDefaults::standardUserDefaults().setObjectForKey(precise, "Extra_Precise");
        for (float z : {0.75f, 1.0f, 1.5f, 2.0f}) {
            SCOPED_TRACE(z);
            app.z = z;
            page.manager.reset();
            view().forgetGlist();
            view().mutableSlist().clear();
            // The origins have fractions, so a step of grouping or undoing that rounded a
            // coordinate at one of these zooms or precisions would show in the comparison.
            g = {box(10.3f, 20.7f), box(33.55f, 4.1f), box(70.25f, 61.6f)};
            for (auto it = g.rbegin(); it != g.rend(); ++it) view().mutableGlist().push_front(*it);
            select({0, 1, 2});
            std::vector<kit::Point> origins;
            for (auto& x : g) origins.push_back(x->origin());
            view().group(nullptr);
            // Two undos with a redo between them: a small error in the redo would be carried into
            // the second undo, which a single round would not show.
            undo();
            redo();
            undo();
            for (int i = 0; i < 3; ++i) EXPECT_EQ(g[i]->origin(), origins[i]) << i;
        }
    }
    // app is a local object, so the shared pointer must be cleared before the test returns. The
    // checks above are EXPECT and not ASSERT, so a failed one still reaches these two lines.
    kit::UserDefaults::standardUserDefaults().removeObjectForKey("Extra_Precise");
    AppServices::setShared(nullptr);
}

TEST_F(Commands, AGroupMadeWithoutADocumentKeepsItsMembers) {
    fill(3);
    // Without a change manager there is nowhere to record the command, yet it must still build the
    // group and leave both graphics inside it.
    view().setChangeManager(nullptr);
    select({0, 1});
    view().group(nullptr);
    auto* grp = dynamic_cast<test::TestGroup*>(view().glist().front().get());
    ASSERT_TRUE(grp);
    EXPECT_EQ(grp->members.size(), 2u);
    // The view gets its manager back before the fixture is torn down.
    view().setChangeManager(&page.manager);
}

TEST_F(Commands, UndoOfAMovedGroupLeavesTheMembersWhereTheGroupTookThem) {
    fill(3);
    select({0, 1});
    kit::Point a = g[0]->origin(), b = g[1]->origin();
    view().group(nullptr);
    kit::Point by{10, 10};
    view().glist().front()->moveBy(&by);  // moved outside the undo list
    // The members come out relative to where the group is now, not at remembered places. Graphic 0
    // goes from (0, 0) to (10, 10) and graphic 1 from (10, 5) to (20, 15).
    undo();
    EXPECT_EQ(g[0]->origin(), (kit::Point{a.x + 10, a.y + 10}));
    EXPECT_EQ(g[1]->origin(), (kit::Point{b.x + 10, b.y + 10}));
}

TEST_F(Commands, GroupOfOneNeedsAPath) {
    fill(2);
    // A single plain graphic is refused, with no undo entry. A single path, which answers to the
    // class name "MPoly", is accepted below.
    select({0});
    view().group(nullptr);
    EXPECT_EQ(done(), 0);
    auto path = kit::make<test::TestPath>();
    path->setBounds({5, 5, 10, 10});
    view().mutableGlist().push_front(path);
    view().deselectAll(&view());
    path->select();
    view().getSelection();
    view().group(nullptr);
    EXPECT_EQ(done(), 1);
    // The group takes the place of the path, so the page still has three graphics.
    EXPECT_EQ(view().glist().size(), 3u);
}

TEST_F(Commands, UngroupUndoGivesBackTheSameGroupHoldingItsMembers) {
    fill(6);
    select({3, 4});
    view().group(nullptr);  // the group of 3 and 4, front-most
    auto* grp = static_cast<test::TestGroup*>(view().glist().front().get());
    // pop_front() below drops the page's reference. This one keeps the group alive until it is
    // inserted again.
    kit::Ref<Graphic> keep(grp);
    // Move the group to index 4 of six.
    GraphicList& list = view().mutableGlist();
    // Four graphics remain after the pop, so begin() + 4 is the end of the list and the group
    // becomes the back-most of five.
    list.pop_front();
    list.insert(list.begin() + 4, keep);
    ASSERT_EQ(list.size(), 5u);
    // Forgets the Group entry, so the undo below can only take back the ungroup. The members and
    // their bounds are then noted as the group holds them, in its own coordinates.
    page.manager.reset();
    GraphicList members = grp->members;
    std::vector<kit::Rect> inGroup;
    for (auto& m : members) inGroup.push_back(m->bounds());

    view().deselectAll(&view());
    grp->select();
    view().getSelection();
    view().ungroup(nullptr);
    EXPECT_EQ(view().glist().size(), 6u);
    EXPECT_EQ(page.undoTitle(), "Undo Ungroup");
    // The group stood at index 4, so what it released fills indexes 4 and 5. Holding references
    // here lets the test recognise the same objects after undo and redo.
    GraphicList released(view().glist().begin() + 4, view().glist().end());

    undo();
    ASSERT_EQ(view().glist().size(), 5u);
    EXPECT_EQ(view().glist()[4].get(), grp);
    ASSERT_EQ(grp->members.size(), 2u);
    // The group must again hold its own members, the same objects with the same bounds inside it,
    // and none of the released graphics may be left on the page.
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(grp->members[i].get(), members[i].get());
        EXPECT_EQ(grp->members[i]->bounds(), inGroup[i]);
        for (auto& x : view().glist()) EXPECT_NE(x.get(), released[i].get());
    }
    EXPECT_TRUE(view().groupInSlist());
    redo();
    ASSERT_EQ(view().glist().size(), 6u);
    // Redo returns the graphics released the first time, in the same order and at the group's old
    // index.
    EXPECT_EQ(view().glist()[4].get(), released[0].get());
    EXPECT_EQ(view().glist()[5].get(), released[1].get());
}

TEST_F(Commands, UngroupOfAGroupAndARectangleDissolvesOnlyTheGroup) {
    fill(4);
    select({1, 2});
    view().group(nullptr);  // [G, 0, 3]
    // select() replaces the selection with graphic 3; the group is then added to it, so the
    // command meets one group and one plain graphic.
    select({3});
    view().glist().front()->select();
    view().getSelection();
    view().ungroup(nullptr);
    // The group's members stay in the group record; the page gets them in page places.
    ASSERT_EQ(view().glist().size(), 4u);
    // The released graphics are compared by bounds, back at (10, 5) and (20, 10) on the page where
    // the group stood. Graphics 0 and 3 are compared as objects, since the command must leave them
    // alone.
    EXPECT_EQ(view().glist()[0]->bounds(), (kit::Rect{10, 5, 20, 10}));
    EXPECT_EQ(view().glist()[1]->bounds(), (kit::Rect{20, 10, 20, 10}));
    EXPECT_EQ(view().glist()[2].get(), g[0].get());
    EXPECT_EQ(view().glist()[3].get(), g[3].get());
}

TEST_F(Commands, JoinPaths) {
    fill(3);
    auto a = kit::make<test::TestPath>(), b = kit::make<test::TestPath>();
    a->setBounds({0, 0, 10, 10});
    b->setBounds({20, 20, 10, 10});
    // The paths become numbers 3 and 4 in g, so the page [0, a, 1, 2, b] reads as 0, 3, 1, 2, 4.
    g.push_back(a);
    g.push_back(b);
    view().mutableGlist().insert(view().mutableGlist().begin() + 1, a);
    view().mutableGlist().push_back(b);  // [0, a, 1, 2, b]
    select({3, 4});
    std::string t;
    int tag;
    EXPECT_TRUE(view().validateCommand("joinPaths:", t, tag));

    // Validation looks at the kind of the graphics and still allows the command; the refusal comes
    // only from the join itself, which returns null when either path has joins off.
    b->joins = false;  // refuses: page and undo list unchanged
    view().joinPaths(nullptr);
    EXPECT_EQ(pageOrder(), (std::vector<int>{0, 3, 1, 2, 4}));
    EXPECT_EQ(done(), 0);

    b->joins = true;
    view().joinPaths(nullptr);
    // Two paths leave and one arrives, so five become four. The new path goes to the front, not to
    // index 1 where a was, and its bounds are the union of (0, 0, 10, 10) and (20, 20, 10, 10).
    ASSERT_EQ(view().glist().size(), 4u);
    EXPECT_EQ(view().glist().front()->bounds(), (kit::Rect{0, 0, 30, 30}));
    EXPECT_EQ(page.undoTitle(), "Undo Join Paths");
    undo();
    EXPECT_EQ(pageOrder(), (std::vector<int>{0, 3, 1, 2, 4}));
    redo();
    EXPECT_EQ(view().glist().size(), 4u);
}

TEST_F(Commands, EdgeAlignsStartFromTheFirstGraphic) {
    struct Case {
        void (GraphicView::*command)(const void*);
        std::vector<kit::Rect> before;
        std::vector<kit::Point> after;
    };
    // Coordinates far from zero or below it show a search that starts from a fixed number. Right
    // edges are at -90 and -30, so -30 wins and the first graphic moves to -30 - 10 = -40. Top
    // means the larger y: -90 and -20 give -20, hence -30 for the first. For centres, the first
    // graphic's middle is 25.5; the one 30 wide would start at 10.5 and lands on 10.
    const Case cases[] = {
        {&GraphicView::alignLeftEdges, {{12000, 0, 10, 10}, {11000, 50, 20, 10}}, {{11000, 0}, {11000, 50}}},
        {&GraphicView::alignRightEdges, {{-100, 0, 10, 10}, {-50, 50, 20, 10}}, {{-40, 0}, {-50, 50}}},
        {&GraphicView::alignBottomEdges, {{0, 12000, 10, 10}, {40, 11000, 10, 10}}, {{0, 11000}, {40, 11000}}},
        {&GraphicView::alignTopEdges, {{0, -100, 10, 10}, {40, -50, 10, 30}}, {{0, -30}, {40, -50}}},
        {&GraphicView::alignVerticalCenters, {{20, 0, 11, 10}, {40, 5, 30, 10}}, {{20, 0}, {10, 5}}},
        {&GraphicView::alignHorizontalCenters, {{0, 20, 10, 11}, {5, 40, 10, 30}}, {{0, 20}, {5, 10}}},
    };
    for (const Case& c : cases) {
        view().forgetGlist();
        view().mutableSlist().clear();
        g.clear();
        for (auto& r : c.before) g.push_back(box(r.origin.x, r.origin.y, r.size.width, r.size.height));
        for (auto it = g.rbegin(); it != g.rend(); ++it) view().mutableGlist().push_front(*it);
        select({0, 1});
        // Clears the edited mark, so that the mark checked below can only come from the align
        // command.
        page.manager.clean();
        (view().*c.command)(nullptr);
        for (std::size_t i = 0; i < g.size(); ++i) EXPECT_EQ(g[i]->origin(), c.after[i]) << i;
        EXPECT_TRUE(page.manager.isDirty());
        // These edge aligns change the document without an undo entry, so the edited mark is the
        // only record of them.
        EXPECT_EQ(done(), 0);
    }
}

TEST_F(Commands, UnrecordedEditsMarkTheDocumentEdited) {
    fill(3);
    select({0, 1});
    view().setGridSpacing(10);
    view().setGridEnabled(true);
    std::string t;
    int tag;
    EXPECT_TRUE(view().validateCommand("alignToGrid:", t, tag));
    // Setting up the grid must not count: the list is emptied here so that done() stays 0 unless
    // one of the cases records something.
    page.manager.reset();
    struct Case {
        const char* what;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"rotation", [&] { view().takeRotationValueFrom(30); }},
        {"radius", [&] { view().takeRadiusValueFrom(5); }},
        {"align to grid", [&] { view().alignToGrid(nullptr); }},
        {"size to grid", [&] { view().sizeToGrid(nullptr); }},
        {"aspect ratio", [&] { view().changeAspectRatio(nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases run one after another on the same two graphics, so the edited mark is cleared
        // before each one.
        page.manager.clean();
        c.run();
        EXPECT_TRUE(page.manager.isDirty());
        EXPECT_EQ(done(), 0);
    }
    // The rotation from the first case has to survive the four edits after it.
    EXPECT_EQ(g[0]->rotation(), 30);
}

TEST_F(Commands, MultipleChangeUndoesInReverseAndRedoesInOrder) {
    fill(3);
    auto multiple = MultipleChange::initChangeName(std::string("Service Call"));
    {
        // While the outer bracket is open, the moves are gathered in its change instead of
        // entering the undo list one by one. The inner scope ends the bracket, which is what makes
        // the single entry counted below.
        ChangeBracket outer(multiple.get(), &view());
        for (int i = 0; i < 3; ++i) {
            // Each move has a different graphic selected, and the three remain separate changes
            // inside the outer one.
            select({i});
            view().moveGraphicsByAndDraw({1.0f + i, 0}, true);
        }
    }
    EXPECT_EQ(done(), 1);
    EXPECT_EQ(multiple->changes().size(), 3u);
    EXPECT_EQ(page.undoTitle(), "Undo Service Call");
    // Each move checks on undo that the later ones are undone already.
    EXPECT_EQ(g[2]->origin().x, 23);
    undo();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(g[i]->origin().x, 10.0f * i) << i;
    redo();
    // Graphic i moves by 1 + i, so they go from 0, 10 and 20 to 1, 12 and 23.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(g[i]->origin().x, 10.0f * i + 1 + i) << i;

    auto empty = kit::make<MultipleChange>();
    {
        ChangeBracket b(empty.get(), &view());
    }
    // A bracket that closes with no changes inside still adds its entry.
    EXPECT_EQ(done(), 2);
    EXPECT_EQ(page.undoTitle(), "Undo ");
}

// Every value of an effect record, printed one by one.
std::vector<std::string> valuesOf(const PasteEffectsDetail::Effects& e) {
    std::vector<std::string> v;
    auto put = [&v](const auto& x) {
        std::ostringstream out;
        out << x;
        v.push_back(out.str());
    };
    // Colours are printed by their description, so two separate objects of the same colour compare
    // equal. A missing colour prints as a dash.
    auto c = [&v](const kit::Ref<kit::Color>& x) { v.push_back(x ? x->description() : "-"); };
    // The order of these loops fixes the index of each value, which the tests rely on. Five flag
    // words take 0 to 4 and eleven whole numbers 5 to 15, so lineWidth is value 16. A field added
    // before it moves that index.
    for (auto x : {e.gFlags, e.g2Flags, e.g3Flags, e.vxFlags, e.vx2Flags}) put(x);
    for (auto x : {e.effect, e.number, e.multipleStepMethod, e.outStepMethod, e.outlineNeonNumber,
                   e.outlineNeonStepMethod, e.fillMethod, e.fillDirection, e.numFillSteps, e.numberRoseCopies,
                   e.roseStepMethod})
        put(x);
    for (auto x : {e.lineWidth, e.miterLimit, e.flat, e.deltaX, e.deltaY, e.multipleReduction, e.outWidth, e.outEndWidth,
                   e.fillOffset.x, e.fillOffset.y, e.fillLineWidth, e.xShear, e.yShear, e.shadX, e.shadY, e.shadOff,
                   e.roseAngle, e.radius})
        put(x);
    for (const auto* x : {&e.color, &e.borderColor, &e.textColor, &e.bgColor, &e.multipleEndColor,
                          &e.multipleStartColor, &e.outColor, &e.outEndColor, &e.fillStartColor, &e.fillEndColor,
                          &e.fillUnderLineColor, &e.shadColor, &e.roseStartColor, &e.roseEndColor})
        c(*x);
    put(e.patternName);
    return v;
}

std::vector<std::string> effectValues(const Graphic& g) { return valuesOf(PasteEffectsDetail::read(g)); }

std::string effectsOf(const Graphic& g) {
    std::string s;
    for (const std::string& x : effectValues(g)) s += x + ' ';
    return s;
}

// An effect state whose every value depends on k: two values of k differ everywhere.
PasteEffectsDetail::Effects effectsNumbered(int k) {
    PasteEffectsDetail::Effects e;
    const float f = float(k);
    // k sets the blue part, 0.1 for k = 1 and 0.2 for k = 2, so colours with the same red and
    // green still differ between two states.
    auto rgb = [f](float r, float g) { return kit::Color::colorWithCalibratedRGB(r, g, f / 10); };
    // Fields made from k % 2 tell only odd from even. Two states meant to differ throughout need
    // one k of each kind, as 1 and 2 are.
    e.gFlags = GFlags::eofill * std::uint32_t(k % 2);
    e.g2Flags = k % 2 ? G2Flags::flipH : G2Flags::flipV;
    e.g3Flags = std::uint32_t(k) << G3Flags::transferShift;
    e.vxFlags = VXFlags::useOutline | VXFlags::useMultiple | (k % 2 ? VXFlags::useNeon : VXFlags::useShadow);
    e.vx2Flags = k % 2 ? VX2Flags::useBgColor : VX2Flags::clipWithLines;
    e.effect = k % 2;
    e.lineWidth = 1 + f;
    e.miterLimit = 4 + f;
    e.flat = 0.5f + f;
    // A text graphic's fill colour is its text colour and its line colour its outline's.
    e.textColor = rgb(0.3f, 0.4f);
    e.color = e.textColor;
    e.bgColor = rgb(0.4f, 0.5f);
    e.number = 2 + k;
    e.multipleStepMethod = k;
    e.deltaX = 3 + f;
    e.deltaY = -3 - f;
    e.multipleReduction = 0.1f * f;
    e.multipleEndColor = rgb(0.5f, 0.6f);
    e.multipleStartColor = rgb(0.6f, 0.7f);
    e.outStepMethod = k;
    e.outlineNeonNumber = 3 + k;
    e.outlineNeonStepMethod = k;
    e.outWidth = 2 + f;
    e.outEndWidth = 5 + f;
    e.outColor = rgb(0.7f, 0.8f);
    e.borderColor = e.outColor;
    e.outEndColor = rgb(0.8f, 0.9f);
    e.fillMethod = k;
    e.fillDirection = k % 2;
    e.numFillSteps = 4 + k;
    e.fillOffset = {0.1f * f, 0.2f * f};
    e.fillLineWidth = 0.5f + f;
    e.fillStartColor = rgb(0.9f, 0.1f);
    e.fillEndColor = rgb(0.1f, 0.9f);
    e.fillUnderLineColor = rgb(0.2f, 0.8f);
    e.xShear = 0.1f * f;
    e.yShear = -0.1f * f;
    e.shadX = 0.2f * f;
    e.shadY = -0.2f * f;
    e.shadColor = rgb(0.3f, 0.7f);
    e.shadOff = 1 + f;
    e.numberRoseCopies = 5 + k;
    e.roseStepMethod = k;
    e.roseAngle = 30 + f;
    e.roseStartColor = rgb(0.4f, 0.6f);
    e.roseEndColor = rgb(0.5f, 0.5f);
    e.radius = 10 + f;
    e.patternName = k % 2 ? "Stripes" : "Waves";
    return e;
}

// Source and target differ in every value of the record: Undo gives back each one the
// paste took, and each one it left (the rose angle, copies, colours and radius), exactly.
TEST_F(Commands, PasteEffectsUndoAndRedoTheWholeEffectState) {
    DefaultsTB::sharedInstance();  // the outline width new graphics take, as in the program
    auto font = kit::Font::fontWithName("Helvetica", 24);
    // The value the plain line width shows: an effect graphic keeps its outline width.
    constexpr std::size_t kLineWidth = 16;
    auto text = [&](int k) {
        auto t = Graphic::newGraphic<VXGraphic>();
        t->setFont(font.get());
        t->setBounds({40, 40, 0, 0});
        t->setStringValue("Rose");
        // Written last, once the graphic has its font and text, and then read back at once: the
        // undo checks further down mean nothing if the record loses a value on the way in or out.
        PasteEffectsDetail::write(*t, effectsNumbered(k));
        t->deselect();
        // The record writes and reads back every value it holds, as Undo needs.
        const auto wrote = valuesOf(effectsNumbered(k)), got = effectValues(*t);
        for (std::size_t i = 0; i < wrote.size(); ++i)
            if (i != kLineWidth) EXPECT_EQ(got.at(i), wrote[i]) << "value " << i;
        return t;
    };
    auto source = text(1);
    auto target = text(2);
    auto plain = box(0, 0);
    {
        // Every value differs between the two.
        const auto x = effectValues(*source), y = effectValues(*target);
        // The loop uses the indexes of x on y, so a difference in length must stop the test first.
        ASSERT_EQ(x.size(), y.size());
        for (std::size_t i = 0; i < x.size(); ++i)
            if (i != kLineWidth) EXPECT_NE(x[i], y[i]) << "value " << i;
    }
    for (auto& x : {kit::Ref<Graphic>(target), plain}) {
        view().mutableGlist().push_back(x);
        x->select();
    }
    view().getSelection();
    target->getReadyToDisplay();  // drawn, as the window leaves it: Undo draws it again
    // The graphic's own archive (which sets the flags of what it stores first): whatever
    // the record leaves out shows here.
    auto archived = [](const Graphic* x) { return kit::Archiver::archivedDataWithRootObject(x); };
    // Taken before the paste and compared byte for byte after Undo, this also covers state that
    // the effect record does not list.
    const kit::Bytes stored = archived(target.get());
    std::string before = effectsOf(*target), plainBefore = effectsOf(*plain);
    {
        auto change = kit::make<PasteEffectsChange>(&view());
        // The bracket opens before the first graphic takes the effects, while the old state can
        // still be read, and closing it at the end of the scope puts the change in the undo list.
        ChangeBracket bracket(change.get());
        view().graphicsPerform([&](Graphic& g) { g.takeEffectsFrom(source.get()); });
    }
    target->getReadyToDisplay();  // and drawn again
    const kit::Bytes pasted = archived(target.get());
    std::string after = effectsOf(*target), plainAfter = effectsOf(*plain);
    // Makes sure the paste really changed the target; otherwise the comparison after Undo would
    // hold without Undo doing anything.
    EXPECT_NE(after, before);
    EXPECT_EQ(target->effect(), source->effect());
    EXPECT_EQ(page.undoTitle(), "Undo Paste Effects");
    undo();
    EXPECT_EQ(effectsOf(*target), before);
    EXPECT_EQ(effectsOf(*plain), plainBefore);
    EXPECT_EQ(archived(target.get()), stored);
    redo();
    // Redo may share one colour object where the paste made two: the values saved match.
    auto reread = [](const kit::Bytes& bytes) {
        kit::Ref<kit::Object> o = kit::Unarchiver::unarchiveObjectWithData(bytes);
        return effectsOf(*kit::cast<Graphic>(o.get()));
    };
    EXPECT_EQ(reread(archived(target.get())), reread(pasted));
    EXPECT_EQ(effectsOf(*target), after);
    EXPECT_EQ(effectsOf(*plain), plainAfter);
}

// The counts are bounded together: Undo of a paste that traded copies for neon strokes
// on a long text puts back the copies in full, whatever order the record sets them in.
TEST_F(Commands, PasteEffectsUndoGivesBackCountsTheBoundWouldCutMidway) {
    auto font = kit::Font::fontWithName("Helvetica", 24);
    auto text = [&](int copies, int neon) {
        auto t = Graphic::newGraphic<VXGraphic>();
        t->setFont(font.get());
        t->setBounds({40, 40, 0, 0});
        t->setStringValue(std::string(60, 'W'));
        // All counts go down to 1 before the wanted ones are set. They share one bound, so a
        // larger starting count could cut the neon or copy count asked for.
        t->changeNumFillSteps(1);
        t->changeNumberRoseCopies(1);
        t->changeNumber(1);
        t->changeOutlineNeonNumber(neon);
        t->changeNumber(copies);
        return t;
    };
    // The largest count one effect can have while the others are 1, for a text with this many path
    // elements.
    const int most = int(MetaGraphic::kMaxDrawingCost / text(1, 1)->pathElementCount());
    ASSERT_GT(most, 10);
    auto target = text(most, 1);
    auto source = text(1, most);
    // Both counts must have been taken in full, or the test would start from values already cut.
    ASSERT_EQ(target->number(), most);
    ASSERT_EQ(source->outlineNeonNumber(), most);
    view().mutableGlist().push_back(target);
    target->select();
    view().getSelection();
    const std::string before = effectsOf(*target);
    {
        auto change = kit::make<PasteEffectsChange>(&view());
        ChangeBracket bracket(change.get());
        view().graphicsPerform([&](Graphic& g) { g.takeEffectsFrom(source.get()); });
    }
    EXPECT_EQ(target->outlineNeonNumber(), most);
    EXPECT_EQ(target->number(), 1);
    // Copies go from 1 back to most while neon goes from most to 1. Raising the copies first would
    // ask for most of both at once, over the bound, and the copies would be cut.
    undo();
    EXPECT_EQ(target->number(), most);
    EXPECT_EQ(target->outlineNeonNumber(), 1);
    EXPECT_EQ(effectsOf(*target), before);
    // Redo crosses the same point the other way, with neon rising as the copies fall.
    redo();
    EXPECT_EQ(target->number(), 1);
    EXPECT_EQ(target->outlineNeonNumber(), most);
}

}  // namespace
}  // namespace pellum
