// Undo then redo of every kind of change restores the page exactly: the graphics, their
// order and their bounds, over a random run of edits on a small page.
#include <gtest/gtest.h>

#include <random>

#include "CanvasFixture.h"
#include "canvas/changes/AlignGraphicsChange.h"
#include "canvas/changes/CreateGraphicsChange.h"
#include "canvas/changes/CutGraphicsChange.h"
#include "canvas/changes/DeleteGraphicsChange.h"
#include "canvas/changes/FillGraphicsChange.h"
#include "canvas/changes/MoveToGraphicsChange.h"
#include "canvas/changes/PasteGraphicsChange.h"
#include "canvas/changes/SizeToGraphicsChange.h"

namespace pellum {
namespace {

// Builds a small page and drives it through a long chain of random edits, photographing the page
// around each one. A step picks a random selection, performs one edit, then compares the page
// after undo and after redo with the photographs. The page itself carries over from step to step,
// so later edits start from whatever earlier ones left, while the undo history is cleared every
// time.
struct Shot {
    // Compared by address and never followed, so undoing a delete must bring back the same object,
    // not an equal copy.
    const Graphic* graphic;
    kit::Rect bounds;
    int fill;
    bool operator==(const Shot&) const = default;
};

std::vector<Shot> shoot(const GraphicView& v) {
    std::vector<Shot> out;
    for (auto& g : v.glist()) out.push_back({g.get(), g->bounds(), g->fill()});
    return out;
}

TEST(UndoRoundTrip, RandomEditsRestoreThePageExactly) {
    test::Page page;
    GraphicView& v = page.view;
    // The fixed seed makes a failing step come back on the next run.
    std::mt19937 rng(7);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    // Quarter steps from 0 to 399.75, which a float holds exactly, so the exact comparison of
    // bounds is not upset by rounding.
    auto coord = [&] { return static_cast<float>(pick(400)) + 0.25f * pick(4); };
    for (int i = 0; i < 6; ++i) v.mutableGlist().push_back(test::box(coord(), coord()));

    auto selectSome = [&] {
        for (auto& g : v.glist()) (pick(2) ? g->select() : g->deselect());
        v.getSelection();
    };
    int checked = 0;
    for (int step = 0; step < 200; ++step) {
        selectSome();
        const auto before = shoot(v);
        const int kind = pick(7);
        SCOPED_TRACE("step " + std::to_string(step) + " kind " + std::to_string(kind));
        // Declared outside the switch so that the change outlives the bracket, which closes at the
        // end of its case, before the second photograph.
        kit::Ref<Change> change;
        switch (kind) {
        case 0: {
            auto g = test::box(coord(), coord());
            change = CreateGraphicsChange::make(&v, g.get());
            ChangeBracket b(change.get());
            v.insertGraphicWithDeselectOthers(g.get());
            break;
        }
        case 1:
        case 2: {
            if (kind == 1) change = kit::make<DeleteGraphicsChange>(&v);
            else change = kit::make<CutGraphicsChange>(&v);
            ChangeBracket b(change.get());
            // Hands over a copy, so the removal does not walk the view's own selection while that
            // changes.
            v.removeGraphics(GraphicList(v.selectedGraphics()));
            break;
        }
        case 3: {
            GraphicList list{test::box(coord(), coord()), test::box(coord(), coord())};
            change = kit::make<PasteGraphicsChange>(&v, list);
            ChangeBracket b(change.get(), &v);
            v.addGraphicsReverseOrder(list, false);
            break;
        }
        case 4:
            // No change object is made here; anything that can be undone was recorded by the call
            // itself.
            v.moveGraphicsByAndDraw({coord() - 200, coord() - 200}, true);
            break;
        case 5: {
            kit::Size s{1.0f + pick(90), 1.0f + pick(90)};
            change = kit::make<SizeToGraphicsChange>(&v, s);
            ChangeBracket b(change.get());
            v.graphicsPerformAndDraw([&](Graphic& g) { g.sizeTo(s); }, true);
            break;
        }
        case 6: {
            change = kit::make<AlignGraphicsChange>(&v);
            ChangeBracket b(change.get());
            float left = coord();
            v.graphicsPerformAndDraw([&](Graphic& g) { g.moveLeftEdgeTo(&left); }, true);
            break;
        }
        }
        const auto after = shoot(v);
        // With nothing selected, for instance, a delete leaves both photographs equal and there is
        // nothing to check.
        if (!page.manager.canUndo() || before == after) {
            page.manager.reset();
            continue;
        }
        ++checked;
        page.manager.undoChange();
        EXPECT_EQ(shoot(v), before);
        page.manager.redoChange();
        EXPECT_EQ(shoot(v), after);
        // Keep runs of merged moves short so each step is checked on its own.
        page.manager.reset();
    }
    EXPECT_GT(checked, 100);  // most steps really changed the page
}

}  // namespace
}  // namespace pellum
