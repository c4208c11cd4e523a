// The undo records of the canvas over real paths: point and handle drags, the point
// commands and moves at several zooms come back exactly.
#include <gtest/gtest.h>

#include "CanvasFixture.h"
#include "app/DefaultsPL.h"
#include "canvas/changes/AddPointChange.h"
#include "canvas/changes/CollapsePointsChange.h"
#include "canvas/changes/DeletePointChange.h"
#include "canvas/GraphicViewTamberDesign.h"
#include "canvas/changes/JointDragChange.h"
#include "canvas/changes/LoosenPointsChange.h"
#include "canvas/changes/MoveBezierPoints.h"
#include "canvas/changes/MovePointChange.h"
#include "canvas/changes/ReversePathChange.h"
#include "canvas/changes/TightenPointsChange.h"
#include "model/AppServices.h"
#include "paths/MBezier.h"
#include "paths/MPolyBez.h"
#include "paths/MPolyLine.h"
#include "paths/Path.h"

namespace pellum {
namespace {

using test::Page;

// Everything about a path that an undo has to restore. The floats are compared for equality with
// no tolerance, so an undo that comes back with a rounding error fails.
struct Snapshot {
    int length;
    std::vector<float> points;
    std::vector<std::uint8_t> ops;
    kit::Rect bounds;
    bool operator==(const Snapshot&) const = default;
};

Snapshot snap(const Graphic& g) {
    Snapshot s;
    g.copyLengthPointsOps(s.length, s.points, s.ops);
    s.bounds = g.bounds();
    return s;
}

struct ZoomApp : AppServices {
    float z = 1;
    float zoom() const override { return z; }
};

struct PathChanges : ::testing::Test {
    Page page;
    ZoomApp app;
    void SetUp() override {
        DefaultsPL::initialize();
        AppServices::setShared(&app);
    }
    // The shared pointer refers to a member of this fixture, so it must be cleared before the
    // fixture is destroyed.
    void TearDown() override { AppServices::setShared(nullptr); }

    // Builds a path from raw floats and puts it front-most, unselected. The length is one less
    // than the number of point groups: an MBezier has 6 floats for each point, so 12 floats give
    // 12 / 6 - 1 = 1 curve. The rectangles are updated after the points are set, since bounds() is
    // part of each Snapshot. It goes straight into the list, not through insertGraphic.
    template <class T>
    kit::Ref<T> onPage(const std::vector<float>& f, kit::Point origin, const std::vector<std::uint8_t>& ops = {}) {
        auto g = Graphic::newGraphic<T>();
        g->setTranslation(origin);
        g->setLengthPointsOps(int(f.size()) / g->floatsPerSegment() - 1, f.data(), ops.empty() ? nullptr : ops.data());
        g->updateAllRects();
        g->deselect();
        page.view.mutableGlist().push_front(g);
        return g;
    }
    // Undo and redo a few times, each coming back to the state before and after.
    void expectUndoRedo(const Graphic& g, const Snapshot& before, const std::string& what) {
        const Snapshot after = snap(g);
        // A change that did nothing would pass every comparison below, so it is ruled out first.
        ASSERT_NE(before, after) << what;
        // Several rounds show an error that grows with each undo and redo. The loop ends on a
        // redo, so the path is left in its changed state for the next step of a test.
        for (int i = 0; i < 3; ++i) {
            page.manager.undoChange();
            EXPECT_EQ(snap(g), before) << what << " undo " << i;
            page.manager.redoChange();
            EXPECT_EQ(snap(g), after) << what << " redo " << i;
        }
    }
};

TEST_F(PathChanges, PointAndHandleDragsUndoExactly) {
    // Each point is stored as handle, anchor, handle. The second anchor is (100, 50) in the path
    // and, with the translation (20, 20), (120, 70) on the page.
    auto b = onPage<MBezier>({0, 0, 10, 10, 20, 10, 90, 50, 100, 50, 110, 50}, {20, 20});
    b->select();
    // The anchor: the record takes the point.
    ASSERT_EQ(b->knobHit({120, 70}), 8);
    Snapshot before = snap(*b);
    // The record must be started before the point moves and ended after the rectangles are
    // updated: it takes the old state at the start and the new one at the end. An earlier end
    // would leave redo with old bounds.
    auto c = kit::make<MoveBezierPoints>(&page.view, b.get());
    c->startChange();
    b->moveCornerToConstrain(8, {127, 61}, false);
    b->updateAllRects();  // as the drag loop ends
    c->endChange();
    expectUndoRedo(*b, before, "anchor");

    // A handle: the record takes both handles (the partner turned with it).
    ASSERT_EQ(b->knobHit({137, 61}), 8);
    // The handle gives the same knob number, 8, as its anchor, and handleMoved() tells the two
    // apart. It lay at (110, 50) + (20, 20) = (130, 70) and followed the anchor's move by (7, -9)
    // to (137, 61).
    ASSERT_TRUE(b->handleMoved());
    // Taken again, because the path now holds the moved anchor and undoing the handle drag must
    // come back to that, not to the first shape.
    before = snap(*b);
    auto h = kit::make<MoveBezierPoints>(&page.view, b.get());
    h->startChange();
    b->moveCornerToConstrain(8, {140, 90}, false);
    b->updateAllRects();
    h->endChange();
    expectUndoRedo(*b, before, "handle");

    auto p = onPage<MPolyLine>({0, 0, 30, 0, 30, 30}, {50, 50});
    p->select();
    // The middle point (30, 0) lies at (80, 50) on the page after the translation (50, 50).
    ASSERT_EQ(p->knobHit({80, 50}), 3);
    before = snap(*p);
    auto m = kit::make<MovePointChange>(&page.view, p.get());
    m->startChange();
    p->moveCornerToConstrain(3, {90, 44}, false);
    p->updateAllRects();
    m->endChange();
    expectUndoRedo(*p, before, "polyline point");
}

// The point commands on the selected paths, each in its record.
TEST_F(PathChanges, PointCommandsUndoExactly) {
    // A point command and the record that goes with it. The two are separate because the graphic's
    // method does not register an undo itself: the test brackets run with the record's start and
    // end.
    struct Command {
        const char* name;
        kit::Ref<PointsChange> (*record)(GraphicView*);
        void (*run)(Graphic&);
    };
    // The lambdas capture nothing, so they convert to plain function pointers. Their return type
    // is written out because it must be exactly kit::Ref<PointsChange>, not a reference to the
    // derived record.
    const Command commands[] = {
        {"add", [](GraphicView* v) -> kit::Ref<PointsChange> { return kit::make<AddPointChange>(v); },
         [](Graphic& g) { g.addPoint(); }},
        {"delete", [](GraphicView* v) -> kit::Ref<PointsChange> { return kit::make<DeletePointChange>(v); },
         [](Graphic& g) { g.deletePoint(); }},
        {"collapse", [](GraphicView* v) -> kit::Ref<PointsChange> { return kit::make<CollapsePointsChange>(v); },
         [](Graphic& g) { g.collapse(); }},
        {"loosen", [](GraphicView* v) -> kit::Ref<PointsChange> { return kit::make<LoosenPointsChange>(v); },
         [](Graphic& g) { g.loosen(); }},
        {"tighten", [](GraphicView* v) -> kit::Ref<PointsChange> { return kit::make<TightenPointsChange>(v); },
         [](Graphic& g) { g.tighten(); }},
        {"reverse", [](GraphicView* v) -> kit::Ref<PointsChange> { return kit::make<ReversePathChange>(v); },
         [](Graphic& g) { g.reversePath(); }},
    };
    for (const Command& c : commands) {
        // Each command starts with an empty page and an empty history, so an undo cannot reach the
        // record of the command before it.
        page.view.forgetGlist();
        page.manager.reset();
        auto b = onPage<MPolyBez>({-5, -5, 0, 0, 5, 5, 20, 0, 30, 10, 40, 20, 60, 0, 60, 0, 60, 0, 80, 10, 90, 20, 100, 30},
                                  {10, 10}, {1, 5, 3, 5});
        b->select();
        b->setActivePoint(8);
        // The path was selected directly, not through the view, so the view has to gather its
        // selection again. The record is given only the view and finds the path there.
        page.view.getSelection();
        const Snapshot before = snap(*b);
        auto r = c.record(&page.view);
        r->startChange();
        c.run(*b);
        r->endChange();
        expectUndoRedo(*b, before, c.name);
    }
}

TEST_F(PathChanges, MovesOfPathsUndoAtEveryZoom) {
    // Fractional zooms together with a fractional translation are where a move is likely to be
    // rounded. Undo must still give the very same floats.
    for (float z : {0.75f, 1.25f, 2.0f}) {
        SCOPED_TRACE(z);
        app.z = z;
        page.view.forgetGlist();
        page.manager.reset();
        auto b = onPage<MBezier>({0, 0, 10, 10, 20, 10, 90, 50, 100, 50, 110, 50}, {20.5f, 20.25f});
        auto p = onPage<MPolyLine>({0, 0, 30, 0, 30, 30}, {50, 50});
        b->select();
        p->select();
        page.view.getSelection();
        const kit::Point bo = b->translation(), po = p->translation();
        const Snapshot bs = snap(*b), ps = snap(*p);
        page.view.moveGraphicsByAndDraw({5, -3}, true);
        const kit::Point moved = b->translation();
        // Only a difference is asked for, as the exact distance may depend on the zoom. The redo
        // below must then return to this same position.
        EXPECT_NE(moved, bo);
        page.manager.undoChange();
        EXPECT_EQ(b->translation(), bo);
        EXPECT_EQ(p->translation(), po);
        EXPECT_EQ(snap(*b), bs);
        EXPECT_EQ(snap(*p), ps);
        page.manager.redoChange();
        EXPECT_EQ(b->translation(), moved);
    }
}

// A chain of two curves on the page, joined at (50, 20) + origin.
kit::Ref<Path> joinedOnPage(Page& page, kit::Point origin) {
    auto curve = [](std::vector<float> f, kit::Point at) {
        auto g = Graphic::newGraphic<MBezier>();
        g->setTranslation(at);
        g->setLengthPointsOps(int(f.size()) / 6 - 1, f.data(), nullptr);
        g->updateAllRects();
        return g;
    };
    // The first curve ends at (50, 20) and the second one, placed at origin + (50, 20), starts at
    // its own (0, 0), so the two ends meet in one page point.
    auto path = Path::pathWithList({curve({0, 0, 0, 0, 10, 5, 40, 25, 50, 20, 50, 20}, origin),
                                    curve({0, 0, 0, 0, 10, -10, 30, 0, 40, 0, 40, 0}, {origin.x + 50, origin.y + 20})});
    page.view.mutableGlist().push_front(path);
    return path;
}

std::vector<Snapshot> snapMembers(const Path& path) {
    std::vector<Snapshot> out;
    for (const auto& m : path.components()) out.push_back(snap(*m));
    return out;
}

TEST_F(PathChanges, JointDragsOfJoinedPathsUndoExactly) {
    auto path = joinedOnPage(page, {10, 10});
    path->select();
    // This canvas only answers which record a resize of a joined path gets. The drag below uses
    // the view of the page, whose manager keeps the history.
    GraphicViewTamberDesign canvas(kit::Rect(0, 0, 100, 100));
    EXPECT_TRUE(kit::cast<JointDragChange>(canvas.resizeChangeFor(path.get())));
    const std::vector<Snapshot> before = snapMembers(*path);
    const kit::Rect frame = path->bounds();
    // The joint is at (50, 20) + (10, 10) = (60, 30) on the page.
    const int k = path->knobHit({60, 30});
    ASSERT_EQ(k, 2);
    auto c = kit::make<JointDragChange>(&page.view, path.get());
    c->startChange();
    path->moveCornerToConstrain(k, {70, 90}, false);
    // Must run before endChange, so that the record sees the final frame of the whole path as well
    // as the moved curves.
    path->afterResize();
    c->endChange();
    const std::vector<Snapshot> after = snapMembers(*path);
    const kit::Rect grown = path->bounds();
    ASSERT_NE(before, after);
    ASSERT_NE(frame, grown);
    for (int i = 0; i < 2; ++i) {
        page.manager.undoChange();
        EXPECT_EQ(snapMembers(*path), before);
        EXPECT_EQ(path->bounds(), frame);
        page.manager.redoChange();
        EXPECT_EQ(snapMembers(*path), after);
        EXPECT_EQ(path->bounds(), grown);
    }
    // The loop ended on a redo, so the joint drag is again the next change to undo and its title
    // can be read.
    EXPECT_EQ(page.undoTitle(), "Undo Resize");
}

TEST_F(PathChanges, MovesOfJoinedPathsUndoAtEveryZoom) {
    for (float z : {0.75f, 1.25f, 2.0f}) {
        SCOPED_TRACE(z);
        app.z = z;
        page.view.forgetGlist();
        page.manager.reset();
        auto path = joinedOnPage(page, {20.5f, 20.25f});
        path->select();
        page.view.getSelection();
        const std::vector<Snapshot> members = snapMembers(*path);
        const kit::Rect frame = path->bounds();
        const kit::Point first = path->firstPoint();
        page.view.moveGraphicsByAndDraw({5, -3}, true);
        const kit::Point moved = path->firstPoint();
        EXPECT_NE(moved, first);
        // The curves have to move along with the frame of the path. These are differences of
        // floats, so they get a small tolerance, unlike the undo comparisons.
        EXPECT_NEAR(path->components()[0]->bounds().origin.x - members[0].bounds.origin.x,
                    path->bounds().origin.x - frame.origin.x, 1e-4);
        page.manager.undoChange();
        EXPECT_EQ(path->bounds(), frame);
        EXPECT_EQ(path->firstPoint(), first);
        EXPECT_EQ(snapMembers(*path), members);
        page.manager.redoChange();
        EXPECT_EQ(path->firstPoint(), moved);
    }
}

}  // namespace
}  // namespace pellum
