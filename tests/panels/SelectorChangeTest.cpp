// SelectorChange and FlipSelChange: each value type code saved before the edit, given
// back on undo and redone with the value read at undo time.
#include <gtest/gtest.h>

#include "canvas/changes/SelectorChange.h"
#include "tests/canvas/CanvasFixture.h"

namespace pellum {
namespace {

using test::box;
using test::Page;

// A graphic with attributes of every value kind, answered only by its own class.
class Probe : public Graphic {
    KIT_CLASS(Probe)
public:
    // These starting values differ from the ones the edits write, so a check after undo cannot
    // pass on a value the edit left behind.
    kit::Size size{1, 2};
    kit::Point point{3, 4};
    kit::Rect rect{1, 2, 3, 4};
    // Optional, so that having no string at all can be saved and told apart from an empty one.
    std::optional<std::string> cstring = std::string("abc");
    kit::Ref<kit::Object> object;
    std::optional<std::string> string = std::string("title");
};
KIT_DEFINE_CLASS(Probe, Graphic, 0)

template <class T>
SelectorFunctions probeField(T Probe::*field) {
    // The field pointer is captured by value in both functions, so they stay usable after this
    // helper returns and for as long as the change keeps them.
    SelectorFunctions f;
    // Both functions cast to Probe without a check, so they may run only on graphics of the class
    // named here.
    f.answeringClass = &Probe::classObject();
    f.get = [field](Graphic& g) -> SelectorValue { return static_cast<Probe&>(g).*field; };
    // std::get throws if the value holds another type, so the setter must be given the same kind
    // of value that the getter of this field returned.
    f.set = [field](Graphic& g, const SelectorValue& v) { static_cast<Probe&>(g).*field = std::get<T>(v); };
    return f;
}

// gtest builds a new fixture for each test, so every test starts with its own page, change manager
// and empty list of graphics.
struct Selector : ::testing::Test {
    Page page;
    std::vector<kit::Ref<Graphic>> g;
    GraphicView& view() { return page.view; }

    // The graphic is selected and listed before getSelection is called, so that the view's
    // selection takes it in. The copy in g lets a test reach its graphics by the order they were
    // put.
    void put(kit::Ref<Graphic> graphic) {
        graphic->select();
        g.push_back(graphic);
        view().mutableGlist().push_back(graphic);
        view().getSelection();
    }
    // One recorded edit: the change brackets the operation on every selected graphic.
    void edit(kit::Ref<SelectorChange> change, const std::function<void(Graphic&)>& op) {
        // The bracket is a local object: it opens before the operation runs and closes when edit
        // returns, so the old values can be read before the operation overwrites them.
        ChangeBracket b(change.get());
        view().graphicsPerformAndDraw(op, false);
    }
};

// The two graphics start with different widths, caps, locks and colours. An undo that gave one
// shared value to both would therefore fail on one of them.
TEST_F(Selector, NamedPairsOfTheTableUndoAndRedoEachGraphicsOwnValue) {
    put(box(0, 0));
    put(box(30, 0));
    float w0 = 1, w1 = 3;
    g[0]->setLineWidth(&w0);
    g[1]->setLineWidth(&w1);
    g[0]->setLineCap(0);
    g[1]->setLineCap(1);
    g[0]->setLocked(false);
    g[1]->setLocked(true);
    g[0]->changeColor(kit::Color::red().get());
    g[1]->changeColor(kit::Color::blue().get());

    float w = 7;
    edit(kit::make<SelectorChange>(&view(), "lineWidth", "setLineWidth:", 2, "Line Width"),
         [&](Graphic& x) { x.setLineWidth(&w); });
    edit(kit::make<SelectorChange>(&view(), "lineCap", "setLineCap:", 1, "Line Cap"),
         [&](Graphic& x) { x.setLineCap(2); });
    edit(kit::make<SelectorChange>(&view(), "isLocked", "setLocked:", 3, "Lock"),
         [&](Graphic& x) { x.setLocked(true); });
    edit(kit::make<SelectorChange>(&view(), "color", "changeColor:", 4, "Color"),
         [&](Graphic& x) { x.changeColor(kit::Color::yellow().get()); });
    EXPECT_EQ(page.manager.numberOfDoneChanges(), 4);

    // Undo runs backwards through the four edits: colour, lock, cap, then width.
    page.manager.undoChange();
    EXPECT_TRUE(g[0]->color()->isEqual(kit::Color::red().get()));
    EXPECT_TRUE(g[1]->color()->isEqual(kit::Color::blue().get()));
    page.manager.undoChange();
    EXPECT_FALSE(g[0]->isLocked());
    // This graphic was locked before the edit, so undo must leave it locked. Merely reversing the
    // edit would unlock it.
    EXPECT_TRUE(g[1]->isLocked());
    page.manager.undoChange();
    EXPECT_EQ(g[0]->lineCap(), 0);
    EXPECT_EQ(g[1]->lineCap(), 1);
    page.manager.undoChange();
    EXPECT_EQ(g[0]->lineWidth(), 1);
    EXPECT_EQ(g[1]->lineWidth(), 3);

    for (int i = 0; i < 4; ++i) page.manager.redoChange();
    for (auto& x : g) {
        EXPECT_EQ(x->lineWidth(), 7);
        EXPECT_EQ(x->lineCap(), 2);
        EXPECT_TRUE(x->isLocked());
        EXPECT_TRUE(x->color()->isEqual(kit::Color::yellow().get()));
    }
}

TEST_F(Selector, TitleIsTheLocalizedKey) {
    put(box(0, 0));
    g[0]->changeUseFill(true);  // filled and unframed: no outline yet
    // The change is kept in a variable because its name is read before the edit records it.
    auto c = kit::make<SelectorChange>(&view(), "useOutline", "changeUseOutline:", 3, "Use Outline");
    EXPECT_EQ(c->changeName(), operationTitle("Use Outline"));
    edit(c, [](Graphic& x) { x.changeUseOutline(true); });
    // The title is searched and not compared whole, since it may hold more than the operation's
    // name.
    EXPECT_NE(page.undoTitle().find(operationTitle("Use Outline")), std::string::npos);
}

// Each of the six edits writes a different field under its own code, 6 to 11, so a value restored
// to the wrong field shows up in the checks.
TEST_F(Selector, FunctionPairsCarryTheOtherCodes) {
    auto p = kit::make<Probe>();
    put(p);
    auto obj = kit::make<kit::Object>();
    edit(kit::make<SelectorChange>(&view(), probeField(&Probe::size), 6, "Resize"),
         [](Graphic& x) { static_cast<Probe&>(x).size = {9, 9}; });
    edit(kit::make<SelectorChange>(&view(), probeField(&Probe::point), 7, "Move"),
         [](Graphic& x) { static_cast<Probe&>(x).point = {8, 8}; });
    edit(kit::make<SelectorChange>(&view(), probeField(&Probe::rect), 8, "Rect"),
         [](Graphic& x) { static_cast<Probe&>(x).rect = {5, 5, 5, 5}; });
    edit(kit::make<SelectorChange>(&view(), probeField(&Probe::cstring), 9, "Name"),
         [](Graphic& x) { static_cast<Probe&>(x).cstring.reset(); });
    edit(kit::make<SelectorChange>(&view(), probeField(&Probe::object), 10, "Font Change"),
         [&](Graphic& x) { static_cast<Probe&>(x).object = obj; });
    edit(kit::make<SelectorChange>(&view(), probeField(&Probe::string), 11, "Title"),
         [](Graphic& x) { static_cast<Probe&>(x).string = "new"; });

    for (int i = 0; i < 6; ++i) page.manager.undoChange();
    EXPECT_EQ(p->size, kit::Size(1, 2));
    EXPECT_EQ(p->point, kit::Point(3, 4));
    EXPECT_EQ(p->rect, kit::Rect(1, 2, 3, 4));
    EXPECT_EQ(p->cstring, std::optional<std::string>("abc"));
    // The object was null before the edit, so undo has to put null back over the object that was
    // set.
    EXPECT_EQ(p->object.get(), nullptr);
    EXPECT_EQ(p->string, std::optional<std::string>("title"));

    for (int i = 0; i < 6; ++i) page.manager.redoChange();
    EXPECT_EQ(p->size, kit::Size(9, 9));
    EXPECT_EQ(p->point, kit::Point(8, 8));
    EXPECT_EQ(p->rect, kit::Rect(5, 5, 5, 5));
    EXPECT_FALSE(p->cstring.has_value());  // a null is saved and given back as null
    // Pointers are compared: redo must give back the very same object, not an equal copy.
    EXPECT_EQ(p->object.get(), obj.get());
    EXPECT_EQ(p->string, std::optional<std::string>("new"));
}

// The plain box goes in first, so its detail is the one at index 0, ahead of the Probe's.
TEST_F(Selector, AGraphicThatDoesNotAnswerKeepsAnEmptyValueAndIsLeftAlone) {
    auto plain = box(0, 0);
    auto p = kit::make<Probe>();
    put(plain);
    put(p);
    // The operation runs on the box as well, so it casts with a check and skips what is not a
    // Probe.
    edit(kit::make<SelectorChange>(&view(), probeField(&Probe::point), 7, "Move"),
         [](Graphic& x) { if (auto* q = kit::cast<Probe>(&x)) q->point = {8, 8}; });
    auto* c = kit::cast<SelectorChange>(page.manager.lastChange());
    ASSERT_NE(c, nullptr);
    // Both selected graphics get a detail, including the one that has no such value; its saved
    // value is then the empty monostate.
    ASSERT_EQ(c->changeDetails().size(), 2u);
    auto* d0 = kit::cast<SelectorDetail>(c->changeDetails()[0]);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(d0->oldValue()));
    page.manager.undoChange();
    EXPECT_EQ(p->point, kit::Point(3, 4));
}

// The width goes from 2 to 5 under code 12. The edit still counts as done, yet undoing it leaves 5
// in place.
TEST_F(Selector, CodesOutsideTheTableRecordButChangeNothing) {
    put(box(0, 0));
    float w = 2;
    g[0]->setLineWidth(&w);
    float nw = 5;
    edit(kit::make<SelectorChange>(&view(), "lineWidth", "setLineWidth:", 12, "Odd"),
         [&](Graphic& x) { x.setLineWidth(&nw); });
    EXPECT_EQ(page.manager.numberOfDoneChanges(), 1);
    page.manager.undoChange();
    EXPECT_EQ(g[0]->lineWidth(), 5);
    // A type code that does not fit the named pair: the pair is not used.
    edit(kit::make<SelectorChange>(&view(), "lineWidth", "setLineWidth:", 1, "Mismatch"),
         [&](Graphic& x) { x.setLineWidth(&w); });
    // Code 1 went with the line cap above, while the line width uses 2. The edit set the width to
    // 2, and the undo does not bring back 5.
    page.manager.undoChange();
    EXPECT_EQ(g[0]->lineWidth(), 2);
}

// A graphic whose colour setter adjusts what it receives.
class Dimmer : public Graphic {
    KIT_CLASS(Dimmer)
public:
    void changeColor(const kit::Color* c) override {
        // White is stored as light grey; other colours, and null, go on to Graphic unchanged.
        Graphic::changeColor(c && c->isEqual(kit::Color::white().get()) ? kit::Color::lightGray().get() : c);
    }
};
KIT_DEFINE_CLASS(Dimmer, Graphic, 0)

TEST_F(Selector, RedoGivesBackWhatTheEditProducedAndEditsDoNotMerge) {
    // Black is set before the edits, so it is what two undos must return to. The edits then ask
    // for white, which is stored as light grey, and for yellow.
    auto d = kit::make<Dimmer>();
    d->changeColor(kit::Color::black().get());
    put(d);
    for (const kit::Color* c : {kit::Color::white().get(), kit::Color::yellow().get()})
        edit(kit::make<SelectorChange>(&view(), "color", "changeColor:", 4, "Color"),
             [c](Graphic& x) { x.changeColor(c); });
    // Two edits of the same attribute on the same graphic stay two entries, so each can be undone
    // alone.
    EXPECT_EQ(page.manager.numberOfDoneChanges(), 2);
    page.manager.undoChange();
    page.manager.undoChange();
    EXPECT_TRUE(d->color()->isEqual(kit::Color::black().get()));
    // One redo repeats just the first of the two edits, so light grey is expected and not yet
    // yellow.
    page.manager.redoChange();
    EXPECT_TRUE(d->color()->isEqual(kit::Color::lightGray().get()));
}

TEST_F(Selector, FlipSwapsBothColoursBackAndForth) {
    auto a = kit::make<Probe>();
    put(a);
    // Plain graphics answer the fill pair with fixed values; use the outline pair.
    auto c = kit::make<FlipSelChange>(&view(), "color", "borderColor", "changeColor:", "changeBorderColor:", 3,
                                      "Flip Fill Colors");
    // The colours are set after the change object is made but before its bracket opens, and undo
    // must return to exactly these: red inside, blue for the border.
    a->changeColor(kit::Color::red().get());
    a->changeBorderColor(kit::Color::blue().get());
    edit(c, [](Graphic& x) {
        // Both colours are held in references before either is set. The first setter replaces the
        // graphic's own colour, which the second one still needs.
        kit::Ref<kit::Color> f(x.color()), b(x.borderColor());
        x.changeColor(b.get());
        x.changeBorderColor(f.get());
    });
    EXPECT_TRUE(a->color()->isEqual(kit::Color::blue().get()));
    page.manager.undoChange();
    EXPECT_TRUE(a->color()->isEqual(kit::Color::red().get()));
    EXPECT_TRUE(a->borderColor()->isEqual(kit::Color::blue().get()));
    // Redo must swap the pair again, giving blue inside and a red border as after the edit.
    page.manager.redoChange();
    EXPECT_TRUE(a->color()->isEqual(kit::Color::blue().get()));
    EXPECT_TRUE(a->borderColor()->isEqual(kit::Color::red().get()));
}

// No graphic is put on the page, so the operation has nothing to act on, and the bracketed change
// must not be left as an entry that undoes nothing.
TEST_F(Selector, NothingSelectedLeavesNoUndoEntry) {
    edit(kit::make<SelectorChange>(&view(), "useOutline", "changeUseOutline:", 3, "Use Outline"),
         [](Graphic& x) { x.changeUseOutline(true); });
    EXPECT_EQ(page.manager.numberOfDoneChanges(), 0);
}

}  // namespace
}  // namespace pellum
