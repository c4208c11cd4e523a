// The changes that give the selection one value: the edit, its undo title, undo back to
// the exact page and redo to the edited one, for each kind; attribute changes that would
// change nothing record nothing; line widths merge.
#include <gtest/gtest.h>

#include <functional>

#include "CanvasFixture.h"
#include "canvas/changes/ArrowGraphicsChange.h"
#include "canvas/changes/LineCapGraphicsChange.h"
#include "canvas/changes/LineJoinGraphicsChange.h"
#include "canvas/changes/LineWidthGraphicsChange.h"
#include "canvas/changes/MoveToGraphicsChange.h"
#include "canvas/changes/MoveXGraphicsChange.h"
#include "canvas/changes/MoveYGraphicsChange.h"
#include "canvas/changes/SizeHeightGraphicsChange.h"
#include "canvas/changes/SizeToGraphicsChange.h"
#include "canvas/changes/SizeWidthGraphicsChange.h"

namespace pellum {
namespace {

// Runs a table of edits, each paired with the change that records it, on a page of two boxes of
// which one is selected. The table row supplies both halves, and the page helper opens the change
// around the edit. One test walks all rows through undo and redo, another repeats the attribute
// rows on a box that already has the value, and the last follows three line widths through a
// single undo. Every row gets a new page, so no undo history leaks from one to the next.
struct State {
    kit::Rect bounds;
    int arrow, cap, join;
    float width;
    bool operator==(const State&) const = default;
};

std::vector<State> stateOf(const GraphicView& v) {
    std::vector<State> out;
    for (auto& g : v.glist())
        out.push_back({g->bounds(), g->lineArrow(), g->lineCap(), g->lineJoin(), g->lineWidth()});
    return out;
}

// The change and the edit are written separately but must carry the same value: the first row has
// 77.25 in both. If they drift apart, the page after redo need no longer match the page after the
// edit.
struct Case {
    const char* undoTitle;
    std::function<kit::Ref<Change>(GraphicView*)> make;
    std::function<void(Graphic&)> edit;
    bool attribute;  // records nothing when every graphic already has the value
};

// Named constants because some setters take a pointer, and the lambdas in the table, which capture
// nothing, need an object whose address they can pass.
const kit::Point kCorner{40.5f, 300};
const kit::Size kSize{33, 44};
const float kWidth = 3.5f;

// Each value must differ from what the selected box starts with, or the first test stops at its
// check that the edit changed something.
const Case kCases[] = {
    {"Undo Horizontal Move", [](GraphicView* v) { return kit::Ref<Change>(kit::make<MoveXGraphicsChange>(v, 77.25f)); },
     [](Graphic& g) { g.setXTo(77.25f); }, false},
    {"Undo Vertical Move", [](GraphicView* v) { return kit::Ref<Change>(kit::make<MoveYGraphicsChange>(v, 250.5f)); },
     [](Graphic& g) { g.setUpperYTo(250.5f); }, false},
    {"Undo Change Width", [](GraphicView* v) { return kit::Ref<Change>(kit::make<SizeWidthGraphicsChange>(v, 61.f)); },
     [](Graphic& g) { g.setWidthTo(61.f); }, false},
    {"Undo Change Height", [](GraphicView* v) { return kit::Ref<Change>(kit::make<SizeHeightGraphicsChange>(v, 52.f)); },
     [](Graphic& g) { g.setHeightTo(52.f); }, false},
    {"Undo Move", [](GraphicView* v) { return kit::Ref<Change>(kit::make<MoveToGraphicsChange>(v, kCorner)); },
     [](Graphic& g) { g.moveUpperLeftTo(&kCorner); }, false},
    {"Undo Resize", [](GraphicView* v) { return kit::Ref<Change>(kit::make<SizeToGraphicsChange>(v, kSize)); },
     [](Graphic& g) { g.sizeTo(kSize); }, false},
    {"Undo Arrows", [](GraphicView* v) { return kit::Ref<Change>(kit::make<ArrowGraphicsChange>(v, 2)); },
     [](Graphic& g) { g.setLineArrow(2); }, true},
    {"Undo Line Cap", [](GraphicView* v) { return kit::Ref<Change>(kit::make<LineCapGraphicsChange>(v, 1)); },
     [](Graphic& g) { g.setLineCap(1); }, true},
    {"Undo Line Join", [](GraphicView* v) { return kit::Ref<Change>(kit::make<LineJoinGraphicsChange>(v, 2)); },
     [](Graphic& g) { g.setLineJoin(2); }, true},
    {"Undo Line Width", [](GraphicView* v) { return kit::Ref<Change>(kit::make<LineWidthGraphicsChange>(v, kWidth)); },
     [](Graphic& g) { g.setLineWidth(&kWidth); }, true},
};

// A selected and an unselected box on a page.
struct TwoBoxes : test::Page {
    TwoBoxes() {
        view.mutableGlist().push_back(test::box(10.25f, 20, 30, 15));
        view.mutableGlist().push_back(test::box(200, 400));
        view.glist()[0]->select();
        // The box was selected directly, so the view is asked for its selection before an edit
        // relies on it.
        view.getSelection();
    }
    void perform(const Case& c) {
        kit::Ref<Change> change = c.make(&view);
        // Opened before the edit and closed on return. The change is declared first, so it is
        // destroyed after the bracket that points to it.
        ChangeBracket b(change.get());
        view.graphicsPerformAndDraw(c.edit, true);
    }
};

TEST(ValueGraphicsChange, UndoRestoresAndRedoReappliesTheValue) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.undoTitle);
        TwoBoxes page;
        const auto before = stateOf(page.view);
        page.perform(c);
        const auto after = stateOf(page.view);
        // Without a real difference the undo and redo comparisons below would pass without proving
        // anything.
        ASSERT_NE(after, before);
        EXPECT_EQ(after[1], before[1]);  // the unselected box is left alone
        ASSERT_TRUE(page.manager.canUndo());
        EXPECT_EQ(page.undoTitle(), c.undoTitle);
        page.manager.undoChange();
        EXPECT_EQ(stateOf(page.view), before);
        page.manager.redoChange();
        EXPECT_EQ(stateOf(page.view), after);
        // The second undo shows that redo leaves the change ready to be undone again.
        page.manager.undoChange();
        EXPECT_EQ(stateOf(page.view), before);
    }
}

TEST(ValueGraphicsChange, AttributeAlreadySetRecordsNothing) {
    for (const Case& c : kCases) {
        // Only attribute rows promise to record nothing; moves and resizes are left out.
        if (!c.attribute) continue;
        SCOPED_TRACE(c.undoTitle);
        TwoBoxes page;
        // Sets the value directly, outside any change, so it leaves no undo record. The edit in
        // perform then sets it again, such as arrow 2 over arrow 2.
        c.edit(*page.view.glist()[0]);
        page.perform(c);
        EXPECT_FALSE(page.manager.canUndo());
    }
}

TEST(ValueGraphicsChange, ConsecutiveLineWidthsMergeIntoOneUndo) {
    TwoBoxes page;
    Graphic* g = page.view.glist()[0].get();
    const float original = g->lineWidth();
    // Three separate changes, each with its own bracket, so any merging happens between finished
    // changes.
    for (float w : {2.f, 5.f, 7.5f}) {
        kit::Ref<Change> change = kit::make<LineWidthGraphicsChange>(&page.view, w);
        ChangeBracket b(change.get());
        page.view.graphicsPerformAndDraw([&](Graphic& x) { x.setLineWidth(&w); }, true);
    }
    page.manager.undoChange();
    EXPECT_EQ(g->lineWidth(), original);
    // One undo went from 7.5 past 5 and 2 to the original width, and no record of the steps
    // between is left.
    EXPECT_FALSE(page.manager.canUndo());
    page.manager.redoChange();
    // The merged record redoes to the newest width, not to the first one, 2.
    EXPECT_EQ(g->lineWidth(), 7.5f);
}

}  // namespace
}  // namespace pellum
