// The change protocol and the change manager: recording, refusing, merging, nesting,
// the undo depth, the edited state, the menu titles and the fault codes.
#include <gtest/gtest.h>

#include <stdexcept>

#include "CanvasFixture.h"
#include "canvas/changes/Change.h"
#include "canvas/changes/ZoomChange.h"
#include "canvas/ChangeManager.h"
#include "platform/foundation/Assertion.h"

namespace pellum {
namespace {

// A change that counts what the manager sends it.
class CountingChange : public Change {
public:
    // merges is the answer to subsumeChange, for a change that would be absorbed into this
    // finished one; nests is the answer to incorporateChange, for a change started while this one
    // is in progress.
    explicit CountingChange(std::string name = "Thing", bool merges = false, bool nests = false)
        : merges_(merges), name_(std::move(name)), nests_(nests) {}
    std::string changeName() const override { return name_; }
    void saveBeforeChange() override { ++before; }
    void saveAfterChange() override { ++after; }
    // Counting alone is not enough: the base call flips the state behind hasBeenDone(), which the
    // fault tests rely on when they call this directly.
    void undoChange() override { ++undone; Change::undoChange(); }
    void redoChange() override { ++redone; Change::redoChange(); }
    bool subsumeChange(Change*) override { return merges_; }
    bool incorporateChange(Change*) override { return nests_; }
    void finishChange() override { ++finished; }
    int before = 0, after = 0, undone = 0, redone = 0, finished = 0;
    // Public so that a test can turn merging on after other changes have been recorded.
    bool merges_;

private:
    std::string name_;
    bool nests_;
};

// Records a change in the manager through the application's search.
struct Manager : ::testing::Test {
    ChangeManager m;
    // startChange() takes no manager; a change finds it through this static target, so it must be
    // set before the first change starts.
    void SetUp() override { ChangeManager::setApplicationTarget(&m); }
    // The target outlives the fixture. Left set, it would point at a destroyed manager, and
    // ChangeWithoutManager would find one.
    void TearDown() override { ChangeManager::setApplicationTarget(nullptr); }
    // The returned reference is a hold of the test's own, so the change can still be examined
    // after the manager has dropped it.
    kit::Ref<CountingChange> record(std::string name = "Thing", bool merges = false) {
        auto c = kit::make<CountingChange>(std::move(name), merges);
        c->startChange();
        c->endChange();
        return c;
    }
    std::string title(const char* action) const {
        std::string t;
        m.validateMenuItem(action, t);
        return t;
    }
};

TEST(ChangeWithoutManager, RunsUnrecorded) {
    auto c = kit::make<CountingChange>();
    // Without a manager the edit may still go ahead, so starting answers true; ending answers
    // false because nothing was recorded, and no state was saved either.
    EXPECT_TRUE(c->startChange());
    EXPECT_FALSE(c->endChange());
    EXPECT_EQ(c->before, 0);
    EXPECT_EQ(c->retainCount(), 1);  // nobody else holds it
}

TEST_F(Manager, RecordsUndoesAndRedoes) {
    auto c = kit::make<CountingChange>("Move");
    EXPECT_TRUE(c->startChange());
    EXPECT_EQ(c->before, 1);
    EXPECT_EQ(m.currentChange(), c.get());
    EXPECT_TRUE(c->endChange());
    EXPECT_EQ(c->after, 1);
    EXPECT_TRUE(c->hasBeenDone());
    EXPECT_EQ(m.numberOfDoneChanges(), 1);
    EXPECT_TRUE(m.isDirty());
    EXPECT_EQ(title("undoChange:"), "Undo Move");
    // With nothing to redo the title is the bare verb, without a change name.
    EXPECT_EQ(title("redoChange:"), "Redo");

    m.undoChange();
    EXPECT_EQ(c->undone, 1);
    EXPECT_EQ(c->finished, 1);
    EXPECT_FALSE(c->hasBeenDone());
    // The undone change was the sole one, so the document is back in the state it began in, which
    // counts as unedited.
    EXPECT_FALSE(m.isDirty());
    EXPECT_EQ(title("undoOrRedoChange:"), "Redo Move");
    EXPECT_EQ(title("undoChange:"), "Undo");
    m.redoChange();
    EXPECT_EQ(c->redone, 1);
    EXPECT_EQ(title("undoOrRedoChange:"), "Undo Move");
    // Changes are refused while an undo runs; a count of 0 here shows that neither the undo nor
    // the redo left the manager disabled.
    EXPECT_EQ(m.changesDisabled(), 0);
}

TEST_F(Manager, MenuWithNothingDone) {
    std::string t = "whatever";
    EXPECT_FALSE(m.validateMenuItem("undoOrRedoChange:", t));
    EXPECT_EQ(t, "Undo");
    // An action that is not the manager's own is allowed, and its title is left as it was: still
    // "Undo" from the call before.
    EXPECT_TRUE(m.validateMenuItem("copy:", t));
    EXPECT_EQ(t, "Undo");
}

TEST_F(Manager, KeepsTenChangesAndForgetsTheSavedState) {
    std::vector<kit::Ref<CountingChange>> all;
    // One change more than the list keeps: C0 falls off the front and C1 becomes the oldest.
    for (int i = 0; i < 11; ++i) all.push_back(record("C" + std::to_string(i)));
    EXPECT_EQ(m.changeList().size(), 10u);
    EXPECT_EQ(m.changeList().front().get(), all[1].get());
    EXPECT_EQ(all[0]->retainCount(), 1);  // dropped by the list
    for (int i = 0; i < 10; ++i) {
        m.undoChange();
        // Still edited even after the tenth undo: C0 can no longer be undone, so the unedited
        // state before it is out of reach.
        EXPECT_TRUE(m.isDirty());
    }
    EXPECT_FALSE(m.canUndo());
    m.clean();
    EXPECT_FALSE(m.isDirty());
}

TEST_F(Manager, NewChangeAfterUndoDropsRedoAndForgetsCleanState) {
    record("A");
    record("B");
    // The saved state is A and B together. Recording C after undoing B drops B, so no run of undos
    // or redos leads back to it; undoing C leaves A alone, which is still edited.
    m.clean();
    m.undoChange();
    record("C");
    EXPECT_FALSE(m.canRedo());
    EXPECT_EQ(m.changeList().size(), 2u);
    EXPECT_TRUE(m.someChangesForgotten());
    m.undoChange();
    EXPECT_TRUE(m.isDirty());
}

TEST_F(Manager, SaveChangeUndoIsClean) {
    m.clean();
    record();
    EXPECT_TRUE(m.isDirty());
    m.undoChange();
    EXPECT_FALSE(m.isDirty());
    // Marks the document edited although no change is done at this point.
    m.dirty();
    EXPECT_TRUE(m.isDirty());
}

TEST_F(Manager, DisabledManagerRefusesAndFreesTheChange) {
    m.disableChanges();
    auto c = kit::make<CountingChange>();
    EXPECT_FALSE(c->startChange());
    EXPECT_TRUE(c->disabled());
    // A refused change may still be ended, so callers need not branch on the answer of
    // startChange(); it answers false and nobody keeps a hold on the change.
    EXPECT_FALSE(c->endChange());
    EXPECT_EQ(c->retainCount(), 1);
    EXPECT_EQ(m.numberOfDoneChanges(), 0);
    m.enableChanges();
    m.enableChanges();  // never below 0
    EXPECT_EQ(m.changesDisabled(), 0);
    EXPECT_TRUE(record()->hasBeenDone());
}

TEST_F(Manager, NestedChangesAreIncorporatedOrRefused) {
    auto outer = kit::make<CountingChange>("Outer", false, true);
    outer->startChange();
    auto inner = kit::make<CountingChange>("Inner");
    EXPECT_TRUE(inner->startChange());
    EXPECT_FALSE(inner->endChange());  // a sub-change does not reach the list
    // The incorporated change is still sent both save calls, though the list receives the outer
    // change alone.
    EXPECT_EQ(inner->before, 1);
    EXPECT_EQ(inner->after, 1);
    EXPECT_TRUE(outer->endChange());
    EXPECT_EQ(m.changeList().size(), 1u);

    auto refusing = kit::make<CountingChange>("Refusing");
    refusing->startChange();
    auto stray = kit::make<CountingChange>();
    // The change in progress answers false to incorporateChange, so the newcomer is turned away.
    // The one in progress is unharmed and becomes the second entry, after Outer.
    EXPECT_FALSE(stray->startChange());
    EXPECT_FALSE(stray->endChange());
    EXPECT_TRUE(refusing->endChange());
    EXPECT_EQ(m.changeList().size(), 2u);
}

TEST_F(Manager, MergedChangeLeavesRedoAvailable) {
    auto a = record("A");
    record("B");
    m.undoChange();
    // Set this late on purpose: had A merged from the start, it would have absorbed B too, and
    // there would be nothing to redo.
    a->merges_ = true;
    auto c = kit::make<CountingChange>("C");
    // Being absorbed gives the same false as being refused. Since no new entry is made, the undone
    // B stays in the list and A stays the last change.
    EXPECT_FALSE(c->startChange());  // A absorbs it
    c->endChange();
    ASSERT_TRUE(m.canRedo());
    EXPECT_EQ(m.nextChange()->changeName(), "B");
    EXPECT_EQ(m.lastChange(), a.get());
}

TEST_F(Manager, ChangesStartedDuringUndoAreRefused) {
    struct Reentrant : CountingChange {
        void undoChange() override {
            auto inner = kit::make<CountingChange>();
            innerAccepted = inner->startChange();
            inner->endChange();
            CountingChange::undoChange();
        }
        // Starts as true so that the test also fails if undoChange() is not reached.
        bool innerAccepted = true;
    };
    auto c = kit::make<Reentrant>();
    c->startChange();
    c->endChange();
    m.undoChange();
    EXPECT_FALSE(c->innerAccepted);
    // An accepted inner change would have been added to the list or dropped the undone one; the
    // single entry is still there to redo.
    EXPECT_EQ(m.changeList().size(), 1u);
    EXPECT_TRUE(m.canRedo());
}

TEST_F(Manager, ExceptionInsideTheBracketLeavesTheManagerUsable) {
    try {
        auto c = kit::make<CountingChange>("Broken");
        // Declared after c and so destroyed before it: unwinding ends the bracket while the change
        // it points to still exists. The catch lies outside this scope, so the checks below run
        // after that.
        ChangeBracket bracket(c.get());
        throw std::runtime_error("edit failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(m.currentChange(), nullptr);
    EXPECT_EQ(m.numberOfDoneChanges(), 0);
    EXPECT_TRUE(record("After")->hasBeenDone());
    EXPECT_EQ(m.numberOfDoneChanges(), 1);
}

TEST_F(Manager, BracketEndsNormally) {
    auto c = kit::make<CountingChange>("Ok");
    {
        // The inner scope makes the bracket end the change before the check below.
        ChangeBracket bracket(c.get());
        EXPECT_TRUE(bracket.started());
    }
    EXPECT_EQ(m.lastChange(), c.get());
}

// A manager whose state a test may break.
class BreakableManager : public ChangeManager {
public:
    // Changes the counts without touching the list, so the two disagree.
    void setCounts(int done, int undone) { numberOfDoneChanges_ = done; numberOfUndoneChanges_ = undone; }
    void setNext(Change* c) { nextChange_ = c; }
};

// Gives the fault's text, or "no fault" so that a missing fault shows up as a readable mismatch.
// Other exceptions pass through and fail the test.
std::string faultOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const kit::AssertionFailure& e) {
        return e.what();
    }
    return "no fault";
}

std::string code(int n) { return "Fault in Undo system: Code " + std::to_string(n); }

// Each misuse spoils the manager's state, so reset() follows before the next one. Codes 1 to 3
// concern the change to be undone, 4 to 6 the same three misuses of the change to be redone, and 7
// to 9 a change handed straight to changeComplete().
TEST(ChangeManagerFaults, EachCodeFiresOnItsMisuse) {
    BreakableManager m;
    ChangeManager::setApplicationTarget(&m);
    auto a = kit::make<CountingChange>("A");
    a->startChange();
    a->endChange();

    // 1: the last change is started again and still in progress.
    a->startChange();
    EXPECT_EQ(faultOf([&] { m.canUndo(); }), code(1));
    m.reset();

    auto b = kit::make<CountingChange>();
    b->startChange();
    b->endChange();
    b->disable();
    EXPECT_EQ(faultOf([&] { m.canUndo(); }), code(2));
    m.reset();

    auto c = kit::make<CountingChange>();
    c->startChange();
    c->endChange();
    c->undoChange();  // undone behind the manager's back
    EXPECT_EQ(faultOf([&] { m.canUndo(); }), code(3));
    m.reset();

    auto d = kit::make<CountingChange>();
    d->startChange();
    d->endChange();
    m.undoChange();
    // Undone first, so that it is the next change to redo, then started again and left in
    // progress.
    d->startChange();
    EXPECT_EQ(faultOf([&] { m.canRedo(); }), code(4));
    m.reset();

    auto e = kit::make<CountingChange>();
    e->startChange();
    e->endChange();
    m.undoChange();
    e->disable();
    EXPECT_EQ(faultOf([&] { m.canRedo(); }), code(5));
    m.reset();

    auto f = kit::make<CountingChange>();
    f->startChange();
    f->endChange();
    m.undoChange();
    f->redoChange();  // redone behind the manager's back
    EXPECT_EQ(faultOf([&] { m.canRedo(); }), code(6));
    m.reset();

    auto g = kit::make<CountingChange>();
    g->startChange();
    EXPECT_EQ(faultOf([&] { m.changeComplete(g.get()); }), code(7));
    m.reset();

    auto h = kit::make<CountingChange>();
    h->disable();
    EXPECT_EQ(faultOf([&] { m.changeComplete(h.get()); }), code(8));
    auto i = kit::make<CountingChange>();
    // Neither started nor disabled, unlike the two before it.
    EXPECT_EQ(faultOf([&] { m.changeComplete(i.get()); }), code(9));

    // 10 to 12: counts that no longer match the list.
    auto recordOne = [&] {
        // Starts the change but leaves ending it to the caller, so that the counts can be
        // falsified in between; the fault then comes from endChange().
        auto x = kit::make<CountingChange>();
        x->startChange();
        return x;
    };
    auto j = recordOne();
    // Claims ten done and one undone, although no change has been completed since the reset.
    m.setCounts(10, 1);
    EXPECT_EQ(faultOf([&] { j->endChange(); }), code(10));
    m.reset();
    auto k = recordOne();
    m.setCounts(10, 0);
    // The counts say nothing is undone, yet a next change is set.
    m.setNext(k.get());
    EXPECT_EQ(faultOf([&] { k->endChange(); }), code(12));
    m.reset();
    ChangeManager::setApplicationTarget(nullptr);
}

TEST(ChangeManagerFaults, CodeElevenWhenUndoneCountIsWrongAtTen) {
    // Code 11 guards the same state as code 10 after the undone changes were dropped;
    // a subclass that reports undone changes without list entries reaches it.
    class Odd : public ChangeManager {
    public:
        void prime() { numberOfDoneChanges_ = 10; numberOfUndoneChanges_ = 0; }
        void undoneWithoutEntries() { numberOfUndoneChanges_ = -1; }
    };
    Odd m;
    ChangeManager::setApplicationTarget(&m);
    auto x = kit::make<CountingChange>();
    x->startChange();
    m.prime();
    // Must follow prime(), which sets the undone count to 0; the -1 is what leads to code 11
    // instead of 10.
    m.undoneWithoutEntries();
    EXPECT_EQ(faultOf([&] { x->endChange(); }), code(11));
    ChangeManager::setApplicationTarget(nullptr);
}

// A zoom is undone like an edit but leaves the document as it was saved.
TEST(ZoomEditedState, AZoomDoesNotMarkTheDocumentEdited) {
    test::Page page;
    ChangeManager& m = page.manager;
    GraphicView& v = page.view;
    // The view was given this manager directly, but the edits below look for it through the
    // application target; both must reach the same one.
    ChangeManager::setApplicationTarget(&m);
    auto edit = [] {
        auto c = kit::make<CountingChange>("Move");
        c->startChange();
        c->endChange();
    };
    v.setZoom(2);
    EXPECT_TRUE(m.canUndo());
    EXPECT_FALSE(m.isDirty());
    m.undoChange();
    EXPECT_EQ(v.zoom(), 1);
    EXPECT_FALSE(m.isDirty());

    // Saved after an edit and a zoom: undoing the zoom keeps it saved, undoing the edit not.
    edit();
    v.setZoom(2);
    m.clean();
    m.undoChange();
    EXPECT_FALSE(m.isDirty());
    // The list is now the first edit and this one. The saved state moves back to just after the
    // first edit, since the dropped zoom did not alter the document: one undo is clean, a second
    // goes past it.
    edit();  // drops the zoom undone, which stood between the saved state and here
    EXPECT_TRUE(m.isDirty());
    m.undoChange();
    EXPECT_FALSE(m.isDirty());
    m.undoChange();
    EXPECT_TRUE(m.isDirty());

    // More zooms than the list holds do not lose the saved state.
    m.reset();
    // Alternates 2 and 1, starting from zoom 1, so that each call really changes the zoom.
    for (int i = 0; i < ChangeManager::maxChanges + 2; ++i) v.setZoom(i % 2 ? 1.0f : 2.0f);
    EXPECT_FALSE(m.isDirty());
    edit();
    EXPECT_TRUE(m.isDirty());
    ChangeManager::setApplicationTarget(nullptr);
}

}  // namespace
}  // namespace pellum
