// The canvas list and selection, and the changes that create, delete, cut, paste and
// move graphics, driven in the order the commands use.
#include <gtest/gtest.h>

#include "CanvasFixture.h"
#include "canvas/changes/CreateGraphicsChange.h"
#include "canvas/changes/CutGraphicsChange.h"
#include "canvas/changes/DeleteGraphicsChange.h"
#include "canvas/changes/FillGraphicsChange.h"
#include "canvas/changes/GridChange.h"
#include "canvas/changes/MoveGraphicsChange.h"
#include "canvas/changes/PasteGraphicsChange.h"
#include "canvas/changes/SizeByGraphicsChange.h"
#include "canvas/changes/ViewNameChange.h"
#include "model/AppServices.h"
#include "paths/Arc.h"
#include "paths/MCurve.h"
#include "paths/Star.h"

namespace pellum {
namespace {

using test::box;
using test::indexesOf;
using test::Page;

// Fixture for canvas editing tests. Each graphic keeps its index in g for the whole test, and page
// order and selection are compared as lists of those indexes. The command helpers open a
// ChangeBracket around the edit, so its record goes to page.manager, where tests undo, redo and
// count it. Graphics must be appended to g before their indexes can be checked.
struct Canvas : ::testing::Test {
    Page page;
    std::vector<kit::Ref<Graphic>> g;
    GraphicView& view() { return page.view; }

    // n graphics on the page, g[0] front-most, recorded as nothing.
    void fill(int n) {
        // Clears g only, not the page. A test that fills again has to empty the page itself, or
        // the earlier graphics stay on it without an index.
        g.clear();
        for (int i = 0; i < n; ++i) g.push_back(box(10.0f * i, 5.0f * i));
        // Each push lands in front of the last one, so going from n - 1 down to 0 leaves g[0] at
        // the front and page order reads 0, 1, 2 and so on.
        for (int i = n - 1; i >= 0; --i) view().mutableGlist().push_front(g[i]);
    }
    std::vector<int> pageOrder() { return indexesOf(view().glist(), g); }
    std::vector<int> selection() { return indexesOf(view().selectedGraphics(), g); }
    // Only adds to the selection: graphics already marked stay marked. The flags are set first and
    // getSelection is called once afterwards, so the view's selection list agrees with them.
    void select(std::initializer_list<int> which) {
        for (int i : which) g[i]->select();
        view().getSelection();
    }
    void create(kit::Ref<Graphic> graphic) {
        // Appended, not put in front, so older indexes stay valid. After fill(3) the new graphic
        // is 3 even though it becomes front-most on the page.
        g.push_back(graphic);
        auto c = CreateGraphicsChange::make(&view(), graphic.get());
        ChangeBracket b(c.get());
        graphic->select();
        view().insertGraphicWithDeselectOthers(graphic.get());
    }
    void del() {
        auto c = kit::make<DeleteGraphicsChange>(&view());
        ChangeBracket b(c.get());
        // Works on a copy of the selection, because removing the graphics also empties the view's
        // own selection list.
        view().removeGraphics(GraphicList(view().selectedGraphics()));
    }
    void cut() {
        auto c = kit::make<CutGraphicsChange>(&view());
        ChangeBracket b(c.get());
        // Runs inside the cut's open bracket, so one cut adds one entry, titled Cut, and a single
        // undo brings the graphics back.
        del();  // the delete command's own record is refused
    }
    void paste(const GraphicList& list) {
        for (auto& x : list) g.push_back(x);
        auto c = kit::make<PasteGraphicsChange>(&view(), list);
        ChangeBracket b(c.get(), &view());
        // With false the list keeps its order on the page, first item front-most, ahead of what
        // was there.
        view().addGraphicsReverseOrder(list, false);
    }
};

// The steps form one running history, so each row depends on the rows before it and cannot be
// reordered or dropped alone. New graphics take the next free index: the create makes 3, the paste
// 4 and 5, the create in the last row 6. Pasting after the cut was undone discards the cut from
// the redo side, so the count goes from 2 to 3 and the redo title is plain again.
TEST_F(Canvas, SequenceOfEditsUndoAndRedo) {
    fill(3);
    struct Step {
        const char* what;
        std::function<void(Canvas&)> run;
        std::vector<int> page, selection;
        int done;
        bool dirty;
        const char* undo;
        const char* redo;
    };
    // Selection order is part of what is expected. A paste leaves {5, 4}, but redoing it leaves
    // {4, 5}, and undoing it leaves nothing selected although 0 and 2 were selected before it. In
    // the last row the graphic does reach the page, while the done count, the clean state and the
    // pending redo stay as they were.
    const std::vector<Step> steps = {
        {"create", [](Canvas& t) { t.create(box(300, 300)); }, {3, 0, 1, 2}, {3}, 1, true, "Undo New Graphic", "Redo"},
        {"delete", [](Canvas& t) { t.del(); }, {0, 1, 2}, {}, 2, true, "Undo Delete", "Redo"},
        {"undo", [](Canvas& t) { t.page.manager.undoChange(); }, {3, 0, 1, 2}, {3}, 1, true, "Undo New Graphic", "Redo Delete"},
        {"redo", [](Canvas& t) { t.page.manager.redoChange(); }, {0, 1, 2}, {}, 2, true, "Undo Delete", "Redo"},
        {"cut", [](Canvas& t) { t.select({0, 2}); t.cut(); }, {1}, {}, 3, true, "Undo Cut", "Redo"},
        {"undo cut", [](Canvas& t) { t.page.manager.undoChange(); }, {0, 1, 2}, {0, 2}, 2, true, "Undo Delete", "Redo Cut"},
        {"paste", [](Canvas& t) { t.paste({box(1, 1), box(2, 2)}); }, {4, 5, 0, 1, 2}, {5, 4}, 3, true, "Undo Paste", "Redo"},
        {"undo paste", [](Canvas& t) { t.page.manager.undoChange(); }, {0, 1, 2}, {}, 2, true, "Undo Delete", "Redo Paste"},
        {"redo paste", [](Canvas& t) { t.page.manager.redoChange(); }, {4, 5, 0, 1, 2}, {4, 5}, 3, true, "Undo Paste", "Redo"},
        {"undo all", [](Canvas& t) { for (int i = 0; i < 3; ++i) t.page.manager.undoChange(); }, {0, 1, 2}, {}, 0, false, "Undo", "Redo New Graphic"},
        {"disabled", [](Canvas& t) { t.page.manager.disableChanges(); t.create(box(50, 50)); t.page.manager.enableChanges(); }, {6, 0, 1, 2}, {6}, 0, false, "Undo", "Redo New Graphic"},
    };
    for (const Step& s : steps) {
        // Names the failing row, since all of them share the same expectation lines.
        SCOPED_TRACE(s.what);
        s.run(*this);
        EXPECT_EQ(pageOrder(), s.page);
        EXPECT_EQ(selection(), s.selection);
        EXPECT_EQ(page.manager.numberOfDoneChanges(), s.done);
        EXPECT_EQ(page.manager.isDirty(), s.dirty);
        EXPECT_EQ(page.undoTitle(), s.undo);
        EXPECT_EQ(page.redoTitle(), s.redo);
    }
}

TEST_F(Canvas, UndoOfDeleteRestoresPageOrderWhateverTheSelectionOrder) {
    fill(10);
    // A selection not in page order, as addGraphics leaves it.
    for (int i : {6, 1, 4}) {
        g[i]->select();
        // Flag and list are both set by hand to get the order 6, 1, 4, which differs from page
        // order.
        view().mutableSlist().push_back(g[i]);
    }
    del();
    EXPECT_EQ(pageOrder(), (std::vector<int>{0, 2, 3, 5, 7, 8, 9}));
    page.manager.undoChange();
    EXPECT_EQ(pageOrder(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // The selection comes back in page order, 1, 4, 6, not in the order it was made.
    EXPECT_EQ(selection(), (std::vector<int>{1, 4, 6}));
    // A second round shows that redo leaves the change able to put each graphic back in its place
    // again.
    page.manager.redoChange();
    page.manager.undoChange();
    EXPECT_EQ(pageOrder(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(Canvas, DeleteOfNothingIsNotRecorded) {
    fill(2);
    // Nothing is selected, so the bracket opens and closes around the removal of an empty list.
    del();
    EXPECT_EQ(page.manager.numberOfDoneChanges(), 0);
}

TEST_F(Canvas, MovesOfTheSameSelectionMerge) {
    fill(2);
    select({0, 1});
    view().moveGraphicsByAndDraw({5, 0}, true);
    view().moveGraphicsByAndDraw({0, 3}, true);
    // Must stop the test on failure: the static_cast below is unchecked and relies on the one
    // entry being the merged move.
    ASSERT_EQ(page.manager.numberOfDoneChanges(), 1);
    auto* move = static_cast<MoveGraphicsChange*>(page.manager.lastChange());
    // The merged entry holds the sum, {5, 0} plus {0, 3}. One undo therefore takes both moves
    // back, and one redo carries g[1] from (10, 5) to (15, 8).
    EXPECT_EQ(move->redoVector(), (kit::Point{5, 3}));
    EXPECT_EQ(g[0]->bounds().origin, (kit::Point{5, 3}));
    page.manager.undoChange();
    EXPECT_EQ(g[0]->bounds().origin, (kit::Point{0, 0}));
    EXPECT_EQ(g[1]->bounds().origin, (kit::Point{10, 5}));
    page.manager.redoChange();
    EXPECT_EQ(g[1]->bounds().origin, (kit::Point{15, 8}));

    // Another selection: a new step.
    view().deselectAll(&view());
    select({0});
    view().moveGraphicsByAndDraw({1, 1}, true);
    EXPECT_EQ(page.manager.numberOfDoneChanges(), 2);
}

TEST_F(Canvas, MoveUndoIsExactAtEveryZoom) {
    struct Zoomed : AppServices {
        float z = 1;
        float zoom() const override { return z; }
    } app;
    // The shared services point at a local object, so they are set back to null before it goes out
    // of scope.
    AppServices::setShared(&app);
    for (float z : {0.75f, 1.0f, 1.25f, 1.5f, 2.0f}) {
        SCOPED_TRACE(z);
        app.z = z;
        fill(1);
        // Quarter and half fractions are exact in float, so plain equality can be asked for after
        // the undo.
        g[0]->setBounds({10.5f, 20.25f, 30, 40});
        select({0});
        view().moveGraphicsByAndDraw({5, -3}, true);
        // Read back instead of computed, so the redo check holds whatever rounding the zoom brings
        // to the move.
        kit::Point moved = g[0]->bounds().origin;
        page.manager.undoChange();
        EXPECT_EQ(g[0]->bounds().origin, (kit::Point{10.5f, 20.25f}));
        page.manager.redoChange();
        EXPECT_EQ(g[0]->bounds().origin, moved);
        // Empties the history, the page and then the selection, so the next zoom starts with one
        // graphic and no earlier move to merge with.
        page.manager.reset();
        view().forgetGlist();
        view().getSelection();
    }
    AppServices::setShared(nullptr);
}

// Lines, arcs and stars, which round their moves to screen pixels, come back exactly.
TEST_F(Canvas, MoveUndoOfFiguresIsExactAtEveryZoom) {
    struct Zoomed : AppServices {
        float z = 1;
        float zoom() const override { return z; }
    } app;
    AppServices::setShared(&app);
    for (float z : {0.75f, 1.25f, 2.0f}) {
        SCOPED_TRACE(z);
        app.z = z;
        auto line = Graphic::newGraphic<MCurve>();
        line->setBounds({10.5f, 20.25f, 30, 40});
        line->updateRects();
        auto arc = Graphic::newGraphic<Arc>();
        arc->updateRadiusCenter(20, 100.5f, 80.25f);
        arc->setEndAngle(90);
        auto star = Graphic::newGraphic<Star>();
        star->setBounds({200.25f, 40.5f, 50, 50});
        // The star keeps a translation apart from its bounds. Both start at the same point here,
        // and both are checked after the undo.
        star->setTranslation({200.25f, 40.5f});
        star->insertPoints();
        star->updateRects();
        g = {line, arc, star};
        for (int i = 2; i >= 0; --i) view().mutableGlist().push_front(g[std::size_t(i)]);
        std::vector<kit::Rect> before;
        for (auto& f : g) before.push_back(f->bounds());
        const kit::Point starAt = star->translation();
        select({0, 1, 2});
        // Neither distance is a whole number of pixels at these zooms: 5.3 points is 3.975 pixels
        // at 0.75, 6.625 at 1.25 and 10.6 at 2. Rounding therefore comes into play each time.
        view().moveGraphicsByAndDraw({5.3f, -3.7f}, true);
        std::vector<kit::Rect> moved;
        for (auto& f : g) moved.push_back(f->bounds());
        // Without this, a move that rounded away to nothing would let the undo check pass without
        // testing it.
        EXPECT_NE(moved[0], before[0]);
        page.manager.undoChange();
        for (std::size_t i = 0; i < g.size(); ++i) EXPECT_EQ(g[i]->bounds(), before[i]) << i;
        EXPECT_EQ(star->translation(), starAt);
        EXPECT_EQ(arc->drawRect(), before[1]);
        page.manager.redoChange();
        for (std::size_t i = 0; i < g.size(); ++i) EXPECT_EQ(g[i]->bounds(), moved[i]) << i;
        page.manager.reset();
        view().forgetGlist();
        view().getSelection();
    }
    AppServices::setShared(nullptr);
}

TEST_F(Canvas, ChangeIsRecordedInTheCanvasDocumentNotTheKeyWindows) {
    ChangeManager other;
    // Installs a second manager as the application's target, to show that a move made through the
    // view still goes to the page's own. It is a local, so the target is cleared at the end.
    ChangeManager::setApplicationTarget(&other);
    fill(1);
    select({0});
    view().moveGraphicsByAndDraw({1, 0}, true);
    EXPECT_EQ(page.manager.numberOfDoneChanges(), 1);
    EXPECT_EQ(other.numberOfDoneChanges(), 0);
    ChangeManager::setApplicationTarget(nullptr);
}

TEST_F(Canvas, FillThatChangesNothingIsNotRecorded) {
    fill(2);
    select({0, 1});
    // Both boxes come from the same helper and share a fill, so applying that of g[0] alters
    // neither. startChange reports this by returning false, and endChange is still called and must
    // add no entry.
    auto same = kit::make<FillGraphicsChange>(&view(), g[0]->fill());
    EXPECT_FALSE(same->startChange());
    same->endChange();
    EXPECT_EQ(page.manager.numberOfDoneChanges(), 0);
}

TEST_F(Canvas, SizeByUndoShrinksAgain) {
    fill(1);
    select({0});
    kit::Point delta{2, 0};
    auto c = kit::make<SizeByGraphicsChange>(&view(), delta);
    c->startChange();
    // The change object does not resize anything while recording; the caller does, between start
    // and end. The width goes 20 to 22, back to 20 on undo and to 22 again on redo.
    g[0]->changeSizeBy(&delta);
    c->endChange();
    page.manager.undoChange();
    EXPECT_EQ(g[0]->bounds().size.width, 20);
    page.manager.redoChange();
    EXPECT_EQ(g[0]->bounds().size.width, 22);
}

TEST_F(Canvas, AddGraphicsKeepsOrReversesTheList) {
    fill(1);
    auto a = box(1, 1), b = box(2, 2), c = box(3, 3);
    g.insert(g.end(), {a, b, c});
    view().addGraphicsReverseOrder({a, b, c}, false);
    EXPECT_EQ(pageOrder(), (std::vector<int>{1, 2, 3, 0}));
    // Taken off first so that the same three graphics are not on the page twice when they are
    // added in the other order.
    view().removeGraphics({a, b, c});
    view().addGraphicsReverseOrder({a, b, c}, true);
    EXPECT_EQ(pageOrder(), (std::vector<int>{3, 2, 1, 0}));
}

TEST_F(Canvas, SelectionOperations) {
    fill(3);
    g[1]->lockGraphic();
    view().selectAll();
    // The locked graphic is passed over, yet the select-all flag is still set. With two graphics
    // selected there is no single selectedGraphic, so that returns null.
    EXPECT_EQ(selection(), (std::vector<int>{0, 2}));
    EXPECT_TRUE(view().selectAllFlag());
    EXPECT_EQ(view().selectedGraphic(), nullptr);
    view().selectGraphic(g[2].get());
    EXPECT_EQ(view().selectedGraphic(), g[2].get());
    EXPECT_FALSE(g[0]->isSelected());
    view().resetLockedFlag();
    // g[1] is locked but not selected, so the flag reflects the graphics on the page and not just
    // the selection.
    EXPECT_TRUE(view().isLocked());
}

TEST_F(Canvas, PlaceGraphicBringsItOntoThePage) {
    auto sticking = box(600, 100, 32, 10);
    // Measured on the extended bounds, which is what has to fit the 612 point page width. The
    // origin moves left by exactly this amount.
    float past = sticking->extendedBounds().maxX() - 612;  // what sticks out
    g.push_back(sticking);
    view().placeGraphic(sticking.get());
    EXPECT_EQ(sticking->bounds().origin.x, 600 - past);
    EXPECT_EQ(sticking->extendedBounds().maxX(), 612);
    EXPECT_EQ(pageOrder(), (std::vector<int>{0}));
    EXPECT_EQ(page.undoTitle(), "Undo New Graphic");
    // A graphic wider than the page makes placeGraphic consult this static hook. Keeping the size
    // centres it instead: half of 612 is 306, with a point of tolerance.
    GraphicView::setScaleQuestion([](Graphic*) { return GraphicView::ScaleAnswer::DontScale; });
    auto wide = box(0, 0, 700, 10);
    view().placeGraphic(wide.get());
    EXPECT_NEAR(wide->extendedBounds().midX(), 306, 1);
    EXPECT_EQ(wide->bounds().size.width, 700);

    GraphicView::setScaleQuestion([](Graphic*) { return GraphicView::ScaleAnswer::Scale; });
    auto image = box(0, 0, 2000, 1000);
    view().placeGraphic(image.get());
    // 581.4 is 0.95 of the page width. The height takes the same factor, 0.2907, which keeps the
    // proportions.
    EXPECT_EQ(image->bounds().size, (kit::Size{581, 290}));  // 581.4 by 290.7, floored to points

    GraphicView::setScaleQuestion([](Graphic*) { return GraphicView::ScaleAnswer::Cancel; });
    int done = page.manager.numberOfDoneChanges();
    EXPECT_EQ(view().placeGraphic(box(0, 0, 2000, 1000).get()), nullptr);
    EXPECT_EQ(page.manager.numberOfDoneChanges(), done);
    // The hook is shared by all views, so it is cleared for the tests that follow.
    GraphicView::setScaleQuestion(nullptr);
}

TEST_F(Canvas, GridSnapsAndBuildsItsPath) {
    // Even with snapping off the point is rounded to whole numbers; with it on, each coordinate
    // goes to the nearest multiple of 10.
    EXPECT_EQ(view().grid({14.9f, 15.1f}), (kit::Point{15, 15}));  // snapping is off at first
    view().setGridEnabled(true);
    EXPECT_EQ(view().grid({14.9f, 15.1f}), (kit::Point{10, 20}));
    view().resetGUP();
    // The page is 612 by 792, so a spacing of 10 fits 61 vertical and 79 horizontal lines. Those
    // 140 lines have two ends each: 280 ops and 560 coordinates. The first point, (0, 10), starts
    // a horizontal line one step in from the edge.
    EXPECT_EQ(view().gupLength(), 560);
    EXPECT_EQ(view().gupOps().size(), 280u);
    EXPECT_EQ(view().gupCoords()[0], 0);
    EXPECT_EQ(view().gupCoords()[1], 10);
    EXPECT_EQ(view().getBBoxOfArray({}).size, (kit::Size{0, 0}));
}

TEST_F(Canvas, GridEditsLeaveOneEntry) {
    view().setGridSpacing(8);
    page.manager.reset();
    view().setGridSpacing(12);
    view().setGridSpacing(16);
    EXPECT_EQ(page.manager.numberOfDoneChanges(), 1);
    EXPECT_EQ(page.undoTitle(), "Undo Grid Change");
    page.manager.undoChange();
    // The single entry goes back one edit, to 12, and not to the 8 set before the reset. It stays
    // in the list after the undo so that it can be redone.
    EXPECT_EQ(view().gridSpacingRegardless(), 12);
    EXPECT_EQ(page.manager.changeList().size(), 1u);
    page.manager.redoChange();
    EXPECT_EQ(view().gridSpacingRegardless(), 16);
    // Zero and negative spacings are ignored, leaving 16 in force.
    view().setGridSpacing(0);
    view().setGridSpacing(-3);
    EXPECT_EQ(view().gridSpacingRegardless(), 16);
}

TEST_F(Canvas, SnappingOffUndoRedoKeepsSpacing) {
    view().setGridSpacing(8);
    view().setGridEnabled(true);
    page.manager.reset();
    view().setGridEnabled(false);
    page.manager.undoChange();
    EXPECT_TRUE(view().gridIsEnabled());
    page.manager.redoChange();
    EXPECT_FALSE(view().gridIsEnabled());
    // Read through gridSpacingRegardless because snapping is off here, and the spacing must
    // survive being switched off, on and off again.
    EXPECT_EQ(view().gridSpacingRegardless(), 8);
}

TEST_F(Canvas, PageNameAndZoom) {
    auto c = kit::make<ViewNameChange>(&view());
    c->startChange();
    view().setPageTitle(std::string("Cover"));
    c->endChange();
    page.manager.undoChange();
    // Undo restores the absence of a title, which is distinct from an empty one.
    EXPECT_FALSE(view().pageTitle().has_value());
    page.manager.redoChange();
    EXPECT_EQ(view().pageTitle().value_or(""), "Cover");

    view().setZoom(2.0f);
    // The cached image is sized in zoomed pixels: 612 by 792 doubled. setZoom records its own
    // change, so no bracket is needed here.
    EXPECT_EQ(view().cacheImage().width(), 1224);
    EXPECT_EQ(view().cacheImage().height(), 1584);
    page.manager.undoChange();
    EXPECT_EQ(view().zoom(), 1.0f);
    page.manager.redoChange();
    EXPECT_EQ(view().zoom(), 2.0f);
}

}  // namespace
}  // namespace pellum
