// The text-effects panes and new text effects: the Super Text pane's text and text path,
// the rose and radius panes' edits with undo, and newVXG and createNewTextEffect.
#include <functional>

#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>

#include "InspectorFixture.h"
#include "canvas/changes/AddPointChange.h"
#include "canvas/changes/SelectorChange.h"
#include "panels/TextEffectPanes.h"
#include "paths/MPolyLine.h"
#include "paths/VXGraphic.h"
#include "platform/foundation/Archiver.h"

namespace pellum {
namespace {

using test::InspectorPage;

// Fixture for the text-effect tests. The tests count on put leaving each graphic selected: after
// two calls of text(), one edit in a pane reaches both graphics.
struct TextEffectPanes : InspectorPage {
    TextEffectPanes() { c->setGraphicView(&view()); }
    VXGraphic* text(const std::string& s) {
        auto t = Graphic::newGraphic<VXGraphic>();
        t->setStringValue(s);
        // The drawing rectangle depends on the string, so it is worked out after the string is set
        // and before the graphic goes on the page.
        t->getDrawRectFromScratch();
        return static_cast<VXGraphic*>(put(t));
    }
    // Gives the pane as its own class, or null if it is of another class; the callers use the
    // result without a check.
    template <class P>
    P* shown(InspectorGV* pane) {
        auto* p = kit::cast<P>(pane);
        if (p) p->view();  // its controls exist once it has been shown
        return p;
    }
    std::string undoTitle() { return page.undoTitle(); }
};

TEST_F(TextEffectPanes, ThePanesAreFoundByNameAndKeptOnlyForTextEffects) {
    EXPECT_TRUE(kit::cast<FontKernInspector>(c->fontKern()));
    EXPECT_TRUE(kit::cast<RoseInspector>(c->roseObj()));
    EXPECT_TRUE(kit::cast<RadiusInspector>(c->radiusObj()));
    auto rect = Graphic::newGraphic<Graphic>();
    for (InspectorGV* p : {c->fontKern(), c->roseObj(), c->radiusObj()}) {
        EXPECT_FALSE(p->canInspect(rect.get()));
        EXPECT_TRUE(p->canInspect(text("a")));
    }
}

TEST_F(TextEffectPanes, RoseAndRadiusEditsAreUndoableAndRefuseValuesOutOfRange) {
    VXGraphic* a = text("one");
    VXGraphic* b = text("two");
    auto* rose = shown<RoseInspector>(c->roseObj());
    auto* radius = shown<RadiusInspector>(c->radiusObj());
    // Read before any edit. It also serves as the starting angle of the second text, which is made
    // the same way.
    const float angleA = a->roseAngle();
    // Three rows are accepted, in the order angle, petals, radius, and the undo steps below rely
    // on that order. The angle -360 is still in range while 400 is not.
    struct Case {
        QLineEdit* field;
        const char* typed;
        bool accepted;
    } cases[] = {
        {rose->angleField(), "400", false}, {rose->angleField(), "-360", true}, {rose->numberField(), "0", false},
        {rose->numberField(), "40", true},  {radius->radiusField(), "5", true}, {radius->radiusField(), "-1", false},
    };
    for (const Case& k : cases) {
        const int before = page.manager.numberOfDoneChanges();
        k.field->setText(k.typed);
        // Setting a field's text from code does not fire its editing signals, so the pane's action
        // is called by hand, picked by the field the row names.
        if (k.field == rose->angleField()) rose->changeAngle();
        else if (k.field == rose->numberField()) rose->changeNumber();
        else radius->setRadius();
        // A refused value must add nothing to the undo list, and the pane must also replace the
        // typed text in the field.
        EXPECT_EQ(page.manager.numberOfDoneChanges() > before, k.accepted) << k.typed;
        if (!k.accepted) EXPECT_NE(k.field->text().toStdString(), k.typed) << "the old value stays";
    }
    EXPECT_EQ(a->roseAngle(), -360);
    EXPECT_EQ(b->numberRoseCopies(), 40);
    EXPECT_EQ(a->radius(), 5);
    // The refused radius -1 came after the accepted 5, so this title also shows that a refusal
    // leaves the top of the undo list alone.
    EXPECT_EQ(undoTitle(), "Undo Radius");
    page.manager.undoChange();  // radius
    page.manager.undoChange();  // petals
    page.manager.undoChange();  // angle
    EXPECT_EQ(a->roseAngle(), angleA);
    EXPECT_EQ(b->roseAngle(), angleA);

    radius->autoCenterSwitch()->setChecked(!a->autoCenter());
    // Read after the switch is set but before the action runs. The test therefore needs setChecked
    // alone to leave the graphic unchanged, with setAutoCenter doing the edit.
    const bool was = a->autoCenter();
    radius->setAutoCenter();
    EXPECT_NE(a->autoCenter(), was);
    page.manager.undoChange();
    EXPECT_EQ(a->autoCenter(), was);
}

TEST_F(TextEffectPanes, AFontSizeEditUndoesToTheSizeBefore) {
    VXGraphic* a = text("size");
    const float before = a->fontSize();
    auto* fk = shown<FontKernInspector>(c->fontKern());
    fk->fontSizeField()->setText("50");
    fk->getNewFontSize();
    EXPECT_EQ(a->fontSize(), 50);
    EXPECT_EQ(undoTitle(), "Undo Font Size");
    page.manager.undoChange();
    EXPECT_EQ(a->fontSize(), before);
    // Redo shows that the change holds the new size as well as the old one.
    page.manager.redoChange();
    EXPECT_EQ(a->fontSize(), 50);
}

TEST_F(TextEffectPanes, TheTextPathShowsItsPaneAndTypingChangesOrMakesText) {
    VXGraphic* a = text("before");
    auto* fk = shown<FontKernInspector>(c->fontKern());
    // The tag of the chosen mode becomes the graphic's effect number: tag 1 gives effect 1, and
    // the rose pane, which edits that effect, moves into the first bay.
    fk->selectModeTag(1);
    fk->setTextPath();
    EXPECT_EQ(a->effect(), 1);
    EXPECT_EQ(undoTitle(), "Undo Text Path");
    EXPECT_EQ(c->inspectorInBayOne(), c->roseObj());

    // Return with one graphic selected replaces its text as one change.
    fk->setText("after");
    // The argument tells the two keys apart: false is Return, which replaces the selected text,
    // and true is Enter, which makes a new graphic.
    fk->theTextDidEnd(false);
    EXPECT_EQ(a->string(), "after");
    EXPECT_EQ(undoTitle(), "Undo Text Change");
    // Enter makes a new graphic and leaves the selected one alone.
    const std::size_t before = view().glist().size();
    fk->setText("new one");
    fk->theTextDidEnd(true);
    EXPECT_EQ(a->string(), "after");
    ASSERT_EQ(view().glist().size(), before + 1);
}

TEST_F(TextEffectPanes, NewTextEffectsTakeTheirPanesValuesAndUndoAsOneCreation) {
    auto* rose = shown<RoseInspector>(c->roseObj());
    auto* radius = shown<RadiusInspector>(c->radiusObj());
    // The page is still empty here, so these edits change no graphic. They only leave values in
    // the panes for new text effects to pick up.
    rose->numberField()->setText("9");
    rose->changeNumber();
    radius->radiusField()->setText("77");
    radius->setRadius();
    // The effect is the number the string starts with: "3x" gives 3, and "none" gives 0. A -1
    // means the pane's value must not be taken over, so effect 1 gets the 9 petals but not the
    // radius 77, effect 3 the reverse, and effect 0 neither.
    struct Case {
        const char* effect;
        int tag, petals;
        float radius;
    } cases[] = {{"1", 1, 9, -1}, {"3x", 3, -1, 77}, {"none", 0, -1, -1}};
    for (const Case& k : cases) {
        const std::size_t before = view().glist().size();
        ASSERT_TRUE(c->createNewTextEffectWithIn(k.effect, "abc", &view())) << k.effect;
        ASSERT_EQ(view().glist().size(), before + 1) << k.effect;
        // A new graphic goes to the front of the list.
        auto* made = kit::cast<VXGraphic>(view().glist().front().get());
        ASSERT_TRUE(made) << k.effect;
        EXPECT_EQ(made->string(), "abc");
        EXPECT_EQ(made->effect(), k.tag) << k.effect;
        if (k.petals > 0) EXPECT_EQ(made->numberRoseCopies(), k.petals);
        else EXPECT_NE(made->numberRoseCopies(), 9) << k.effect;
        if (k.radius > 0) EXPECT_EQ(made->radius(), k.radius);
        else EXPECT_NE(made->radius(), 77) << k.effect;
        EXPECT_TRUE(made->isSelected());
        // Only the start of the title is checked: rfind from position 0 returns 0 exactly when the
        // title begins with "Undo ".
        EXPECT_EQ(undoTitle().rfind("Undo ", 0), 0u);
        page.manager.undoChange();
        EXPECT_EQ(view().glist().size(), before) << "the creation is one undo step";
    }
}

TEST_F(TextEffectPanes, KerningFollowsTheTextSelectionAndIsNotRecorded) {
    VXGraphic* a = text("abcd");
    auto* fk = shown<FontKernInspector>(c->fontKern());
    // Loads the text "abcd" into the pane, so that selections made in its text view stand for
    // characters of the graphic.
    fk->takeValuesFromVXG(a);
    const int before = page.manager.numberOfDoneChanges();
    // All of it selected: every character but the first.
    fk->theText()->selectAll();
    fk->kernIn();
    ASSERT_TRUE(a->kernArray());
    // Entry i is the space before character i, so the first entry stays 0. One kernIn lowers each
    // of the others by 1.
    EXPECT_EQ(*a->kernArray(), (std::vector<float>{0, -1, -1, -1}));
    EXPECT_TRUE(a->useKern());
    // A caret at index 2: only the value before character 2.
    fk->theText()->setCursorPosition(2);
    fk->kernField()->setText("3.5");
    fk->kern();
    // The typed value replaces the old one rather than adding to it: -1 becomes 3.5, not 2.5.
    EXPECT_EQ(*a->kernArray(), (std::vector<float>{0, -1, 3.5f, -1}));
    EXPECT_EQ(fk->kernField()->text().toFloat(), 3.5f);
    EXPECT_EQ(page.manager.numberOfDoneChanges(), before);
    // A one-character text: 0 to 0 whatever is selected.
    fk->setText("x");
    fk->theText()->selectAll();
    fk->updateRange();
    EXPECT_EQ(fk->kernStart(), 0);
    EXPECT_EQ(fk->kernEnd(), 0);
    // Reset turns kerning off and the field shows nothing.
    fk->resetKernArray(c.get());
    EXPECT_FALSE(a->useKern());
    EXPECT_TRUE(fk->kernField()->text().isEmpty());
}

// Turns a graphic into its saved bytes, so that comparing two strings compares everything the
// archive holds. The archiver takes a non-const root, hence the cast.
std::string archived(const Graphic& g) {
    const kit::Bytes b = kit::Archiver::archivedDataWithRootObject(const_cast<Graphic*>(&g));
    return std::string(b.begin(), b.end());
}

// An edit that makes an effect graphic's path longer keeps its drawing cost: the counts
// are cut back within the same edit, so the graphic reopens as saved, and one Undo gives
// back the path and the counts as they were.
TEST_F(TextEffectPanes, EditsThatLengthenTheEffectPathCutTheCountsAndUndoGivesThemBack) {
    auto* fk = shown<FontKernInspector>(c->fontKern());
    // The texts start with 40 letters, so 60 of the same letter must give a longer path.
    const std::string longer(60, 'W');
    // Brings a graphic up to the cost limit. With fill steps and neon number at 1, the copies use
    // up the budget: the limit divided by the path's elements, rounded down. Little room is then
    // left, and a longer path forces the count down. The cast holds because the callers pass only
    // effect graphics.
    auto atTheBound = [&](Graphic* m) {
        auto* e = static_cast<MetaGraphic*>(m);
        e->changeNumFillSteps(1);
        e->changeOutlineNeonNumber(1);
        e->changeNumber(int(MetaGraphic::kMaxDrawingCost / e->pathElementCount()));
        return e;
    };
    auto textAt = [&](const char* face) {
        auto t = Graphic::newGraphic<VXGraphic>();
        auto f = kit::Font::fontWithName(face, 24);
        t->setFont(f.get());
        t->setBounds({40, 40, 0, 0});
        t->setStringValue(std::string(40, 'W'));
        return atTheBound(put(t));
    };
    // Builds a path of the given number of segments. The loop includes its end value, since n
    // segments need n + 1 points: 999 segments take 1000 points. They run in rows of 50, so point
    // 51 is (1, 1) and point 999 is (49, 19).
    auto polyAt = [&](int points) {
        auto p = Graphic::newGraphic<MPolyLine>();
        std::vector<float> xy;
        for (int i = 0; i <= points; ++i) xy.insert(xy.end(), {float(i % 50), float(i / 50)});
        p->setBounds({40, 40, 50, 50});
        p->setLengthPointsOps(points, xy, {});
        return atTheBound(put(p));
    };
    // The edit must record exactly one change. The last function checks that the edit itself
    // survived, so that the limit is met by cutting counts and not by giving up the edit.
    struct Case {
        const char* what;
        std::function<MetaGraphic*()> make;
        std::function<void(MetaGraphic&)> edit;
        std::function<bool(const MetaGraphic&)> editKept;
    } cases[] = {
        {"text typed into the pane", [&] { return textAt("Helvetica"); },
         [&](MetaGraphic&) {
             fk->setText(longer);
             fk->theTextDidEnd(false);
         },
         [&](const MetaGraphic& m) { return static_cast<const VXGraphic&>(m).string() == longer; }},
        {"another font face", [&] { return textAt("Helvetica"); },
         [&](MetaGraphic&) {
             auto f = kit::Font::fontWithName("Times-Roman", 24);
             auto change = SelectorChange::initGraphicViewGetSetTypeName(&view(), "font", "setFont:", 10, "Font Change");
             // The bracket encloses the edit until the lambda ends. It is declared after the
             // change, so it is destroyed first, while the change still exists.
             ChangeBracket bracket(change.get());
             view().graphicsPerform([&](Graphic& g) { g.changeFont(f.get()); });
         },
         [&](const MetaGraphic& m) { return static_cast<const VXGraphic&>(m).font()->name() == "Times-Roman"; }},
        {"a point added to the path", [&] { return polyAt(999); },
         [&](MetaGraphic& m) {
             auto change = kit::make<AddPointChange>(&view());
             ChangeBracket bracket(change.get());
             m.addPoint();
         },
         [&](const MetaGraphic& m) { return static_cast<const MPolyLine&>(m).length() == 1000; }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The page and the selection are emptied so that the edit meets only this case's graphic.
        // Changes from earlier cases stay on the undo list, which is why the count is compared
        // with a value read afresh.
        view().mutableSlist().clear();
        view().mutableGlist().clear();
        g.clear();
        MetaGraphic* m = k.make();
        const int copies = m->number();
        // With a single copy there would be nothing to cut, and the check for a smaller count
        // below could not hold.
        ASSERT_GT(copies, 1);
        const std::string before = archived(*m);
        const int done = page.manager.numberOfDoneChanges();
        k.edit(*m);
        // Exactly one more change: the cut belongs to the edit, so one Undo takes both back.
        EXPECT_EQ(page.manager.numberOfDoneChanges(), done + 1);
        EXPECT_TRUE(k.editKept(*m));
        EXPECT_LT(m->number(), copies);
        EXPECT_LE(m->drawingCost(), MetaGraphic::kMaxDrawingCost);
        const std::string after = archived(*m);
        kit::Unarchiver coder(kit::Bytes(after.begin(), after.end()));
        kit::Ref<Graphic> back(kit::cast<Graphic>(coder.decodeObject()));
        ASSERT_TRUE(back);
        // Zero mended values means the reader found nothing to correct. Saving the graphic again
        // must then give the same bytes, so nothing shifts between saving and reopening.
        EXPECT_EQ(coder.mendedCount(), 0);
        EXPECT_TRUE(archived(*back) == after) << "saved again differs";
        page.manager.undoChange();
        EXPECT_EQ(m->number(), copies);
        EXPECT_TRUE(archived(*m) == before) << "undo differs";
        page.manager.redoChange();
        // Redo has to restore the cut counts along with the edit, as the bytes cover both.
        EXPECT_TRUE(archived(*m) == after) << "redo differs";
    }
}

// Joining an effect path at the bound with another gives the joined path the first one's
// counts cut to the longer path; undo gives back both paths as they were.
TEST_F(TextEffectPanes, AJoinedEffectPathKeepsTheDrawingCost) {
    // As polyAt, but with a vertical offset: the first path fills rows 0 to 19, and the second
    // starts at row 30, so they share no point.
    auto poly = [&](int points, float y) {
        auto p = Graphic::newGraphic<MPolyLine>();
        std::vector<float> xy;
        for (int i = 0; i <= points; ++i) xy.insert(xy.end(), {float(i % 50), y + float(i / 50)});
        p->setBounds({40, 40, 50, 50});
        p->setLengthPointsOps(points, xy, {});
        p->changeNumFillSteps(1);
        p->changeOutlineNeonNumber(1);
        p->changeNumber(int(MetaGraphic::kMaxDrawingCost / p->pathElementCount()));
        return static_cast<MPolyLine*>(put(p));
    };
    MPolyLine* first = poly(999, 0);
    // With only 10 segments, this path has room for far more copies than the first. The joined
    // count is therefore compared with the first path's smaller one.
    MPolyLine* second = poly(10, 30);
    const int copies = first->number();
    const std::string before1 = archived(*first), before2 = archived(*second);
    view().joinPaths(nullptr);
    // Both paths were selected when they were made; afterwards the joined path alone is selected.
    ASSERT_EQ(view().selectedGraphics().size(), 1u);
    auto* joined = dynamic_cast<MetaGraphic*>(view().selectedGraphics().front().get());
    ASSERT_TRUE(joined);
    EXPECT_LT(joined->number(), copies);
    EXPECT_LE(joined->drawingCost(), MetaGraphic::kMaxDrawingCost);
    const std::string after = archived(*joined);
    kit::Unarchiver coder(kit::Bytes(after.begin(), after.end()));
    kit::Ref<Graphic> back(kit::cast<Graphic>(coder.decodeObject()));
    ASSERT_TRUE(back);
    EXPECT_EQ(coder.mendedCount(), 0);
    page.manager.undoChange();
    EXPECT_EQ(view().glist().size(), 2u);
    // The raw pointers are read again after the join and the undo, so both original objects have
    // to stay alive in between.
    EXPECT_TRUE(archived(*first) == before1);
    EXPECT_TRUE(archived(*second) == before2);
}

}  // namespace
}  // namespace pellum
