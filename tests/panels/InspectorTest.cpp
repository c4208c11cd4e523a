// The inspector framework: panes made by name, the bay, the pane chosen for a selection,
// sticky panes, seeding new graphics, and the effect switches with undo.
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include "InspectorFixture.h"
#include "canvas/changes/SelectorChange.h"
#include "panels/NullInspector.h"
#include "paths/MRectangle.h"
#include "platform/foundation/Localized.h"

namespace pellum {

// A pane class for the tests, found by name as "ProbeInspector".
class ProbeInspector : public InspectorGV {
    // Lets a pane be compared with ProbeInspector::classObject() at run time, as the first test
    // does with isMemberOfClass.
    KIT_CLASS(ProbeInspector)
public:
    // Counts of the calls the controller makes on the pane. They are public so that a test can
    // read them through a plain cast pointer.
    int unloads = 0, loads = 0, finalInits = 0, seeded = 0;
    // Optional record of calls, not owned. While it is null, unload just counts.
    std::vector<std::string>* log = nullptr;
    void unload() override { ++unloads; if (log) log->push_back("unload"); }
    void finalInit() override { ++finalInits; }
    // Counts the call and then passes it on, so the base class still does its own loading and the
    // pane behaves like a real one.
    void loadInspectorIn(const GraphicList& s, GraphicView* v) override { ++loads; InspectorGV::loadInspectorIn(s, v); }
    // Notes that a seed was asked for and leaves the graphic as it is, so a test can tell whether
    // the controller chose this pane to seed from.
    void loadValuesIntoVXG(Graphic* graphic) override { ++seeded; (void)graphic; }
};
KIT_DEFINE_CLASS(ProbeInspector, InspectorGV, 0)

namespace {

using test::box;
using test::InspectorPage;

// Adds nothing to the base. It gives these tests a suite name of their own, while c, page, put,
// view and selectOnly come from InspectorPage.
struct Inspectors : InspectorPage {};

TEST_F(Inspectors, PanesAreMadeByNameAndUnknownNamesAnswerNil) {
    // The name is given without its ending: "Probe" yields a ProbeInspector, and inspectorName
    // answers the short form again.
    auto pane = c->allocInspectorChildBay("Probe", 1);
    ASSERT_TRUE(pane);
    EXPECT_TRUE(pane->isMemberOfClass(ProbeInspector::classObject()));
    EXPECT_EQ(pane->bayNumber(), 1);
    EXPECT_EQ(pane->inspectorName(), "Probe");
    EXPECT_EQ(pane->controller(), c.get());
    // Making a pane does not build its view. The seeding test further down depends on this to tell
    // a pane that was shown from one that was not.
    EXPECT_FALSE(pane->isViewLoaded());
    // An unknown name gives an empty reference, so callers have to test the result before using
    // it.
    EXPECT_FALSE(c->allocInspectorChildBay("NoSuchPane", 0));
    EXPECT_EQ(c->transfer(), nullptr);
    EXPECT_EQ(c->screen(), nullptr);
}

TEST_F(Inspectors, ShowingAPaneSwapsViewsOnceAndReloadsIt) {
    std::vector<std::string> log;
    auto a = c->allocInspectorChildBay("Probe", 0);
    auto* pa = static_cast<ProbeInspector*>(a.get());
    pa->log = &log;
    c->addInspectorTo(a.get(), c->bayOne());
    EXPECT_TRUE(pa->isViewLoaded());
    // finalInit belongs to the first showing. The count is read here, after the view has been
    // built and before the pane is added again.
    EXPECT_EQ(pa->finalInits, 1);
    EXPECT_EQ(pa->view()->parentWidget(), c->bayOne());
    EXPECT_EQ(pa->view()->pos(), QPoint(0, 0));
    c->addInspectorTo(a.get(), c->bayOne());  // already shown: no swap, no unload
    EXPECT_EQ(pa->unloads, 0);
    // Values are loaded on each call, even when the pane is already in the bay: one load for the
    // first showing and one for the repeat.
    EXPECT_EQ(pa->loads, 2);
    c->removeInspector(c->skew());  // not shown: nothing
    EXPECT_EQ(c->inspectorInBayOne(), a.get());
    // Null stands for the blank pane: null1 takes the place, the old pane gets its single unload,
    // and the title becomes the blank pane's name, one space.
    c->addInspectorTo(nullptr, c->bayOne());
    EXPECT_EQ(c->inspectorInBayOne(), c->null1());
    EXPECT_EQ(pa->unloads, 1);
    EXPECT_EQ(c->panelTitle(), " ");
    // The bay must hold exactly one direct child. A second one would mean that the view of the
    // replaced pane had stayed behind under the new one.
    EXPECT_EQ(c->bayOne()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(), 1);
    // empty() goes further than showing the blank pane, since the title changes from a space to
    // the localized word for the inspector.
    c->empty();
    EXPECT_EQ(c->panelTitle(), kit::localized("Pellum", "Inspector"));
}

TEST_F(Inspectors, ControlHelpers) {
    QButtonGroup m;
    QPushButton cells[4];
    for (int i = 0; i < 4; ++i) {
        cells[i].setCheckable(true);
        m.addButton(&cells[i], i);
    }
    // Button 2 stands for 2/3 and is matched with a tolerance: 0.001 above still checks it, while
    // 0.0011 above, tried below, checks nothing.
    Inspector::adjustMatrixTo(&m, 2.0f / 3.0f + 0.001f);
    EXPECT_EQ(m.checkedId(), 2);
    // A value between the steps must clear the group. Button 2 is still checked from the call
    // before, and an exclusive QButtonGroup does not let its checked button be switched off by
    // setChecked(false) alone.
    Inspector::adjustMatrixTo(&m, 0.5f);
    EXPECT_EQ(m.checkedId(), -1);
    Inspector::adjustMatrixTo(&m, 2.0f / 3.0f + 0.0011f);
    EXPECT_EQ(m.checkedId(), -1);
    Inspector::selectCellWithTagInMatrix(3, &m);
    EXPECT_EQ(m.checkedId(), 3);
    // No button has the id 10000, so the group ends with nothing checked instead of keeping button
    // 3.
    Inspector::selectCellWithTagInMatrix(10000, &m);
    EXPECT_EQ(m.checkedId(), -1);
    QLineEdit f;
    // Both 10000 and -1 leave the field blank, but 0 is a real value and must be written as "0".
    for (auto [v, text] : std::vector<std::pair<int, const char*>>{{10000, ""}, {-1, ""}, {0, "0"}, {42, "42"}}) {
        Inspector::setIntValueInField(v, &f);
        EXPECT_EQ(f.text().toStdString(), text) << v;
    }
    // The same limits as for the button group: a difference of 0.001 still counts as near, 0.0011
    // does not.
    EXPECT_TRUE(isNear(1.0f, 1.001f));
    EXPECT_FALSE(isNear(1.0f, 1.0011f));
    EXPECT_EQ(kit::make<NullInspector>()->inspectorName(), " ");
}

// Both a widget and a well: the QWidget side places it in the tree that is searched, the
// WellControl side receives the call.
struct Well : QWidget, WellControl {
    using QWidget::QWidget;
    int count = 0;
    void deactivate() override { ++count; }
};

TEST(InspectorWells, DeactivatesNestedWellsButNotTheirSubviews) {
    // The tree is root > box1 > box2 > w1 and root > w2 > inner. Root is on the stack and, as the
    // Qt parent, deletes all the others.
    QWidget root;
    auto* box1 = new QWidget(&root);
    auto* box2 = new QWidget(box1);
    auto* w1 = new Well(box2);
    auto* w2 = new Well(&root);
    auto* inner = new Well(w2);
    deactivateAllWells(&root);
    // The search goes down through plain widgets, here two levels, but stops at each well it
    // finds. That is why inner, a child of w2, is left alone.
    EXPECT_EQ(w1->count, 1);
    EXPECT_EQ(w2->count, 1);
    EXPECT_EQ(inner->count, 0);
}

TEST_F(Inspectors, PaneChoiceFollowsTheSelection) {
    Graphic* plain = put(box(0, 0));
    // A plain graphic opens on the scale and rotation pane (its first pane).
    c->loadInspectorsIn(view().selectedGraphics(), &view());
    EXPECT_EQ(c->inspectorInBayOne(), c->scaleRotInspector());
    // With the scale and rotation pane in the bay, nudger answers that same pane. It depends on
    // what is shown, not on the selection alone.
    EXPECT_EQ(c->nudger(), c->scaleRotInspector());
    // The line and fill pane is kept for any selection; nudger answers nil there.
    c->hideShowGraphics();
    Graphic* other = put(box(40, 0), false);
    selectOnly(other);
    EXPECT_EQ(c->inspectorInBayOne(), c->lineInspector()) << c->inspectorInBayOne()->inspectorName() << " / scale " << c->scaleRotInspector()->inspectorName() << " outline " << c->outline()->inspectorName();
    EXPECT_EQ(c->nudger(), nullptr);
    // The two button groups exclude each other here: the line pane checks button 1 of this one and
    // leaves the effect group with nothing checked.
    EXPECT_EQ(c->tagLineRotMatrix()->checkedId(), 1);
    EXPECT_EQ(c->modeMatrix()->checkedId(), -1);
    // The outline pane stays for a graphic that uses an outline, else the first pane.
    plain->changeUseOutline(true);
    // Loaded while other is the selected graphic, so the outline pane is remembered for other. The
    // last check of this test rests on that.
    c->loadOutlineInspector();
    EXPECT_EQ(c->modeMatrix()->checkedId(), 0);
    selectOnly(plain);
    EXPECT_EQ(c->inspectorInBayOne(), c->outline());
    other->changeUseOutline(false);
    selectOnly(other);
    // Without an outline it gets the pane it was last shown with: the outline pane, loaded
    // while it was selected.
    EXPECT_EQ(c->inspectorInBayOne(), c->outline());
}

TEST_F(Inspectors, AnEmptySelectionShowsThePagePaneTheSecondTime) {
    // Put on the page without being selected, so that the empty selections below agree with the
    // view.
    put(box(0, 0), false);
    c->hideShowGraphics();
    // The first empty selection leaves the line pane where it is. A second one in a row is needed
    // before the page pane takes over.
    c->loadInspectorsIn({}, &view());
    EXPECT_EQ(c->inspectorInBayOne(), c->lineInspector()) << c->inspectorInBayOne()->inspectorName() << " / scale " << c->scaleRotInspector()->inspectorName() << " outline " << c->outline()->inspectorName();
    c->loadInspectorsIn({}, &view());
    EXPECT_EQ(c->inspectorInBayOne(), c->viewInspector());
    EXPECT_TRUE(c->viewButton()->isChecked());
    c->hideShowGraphics();
    // Asks for the page pane in advance, so a single empty selection is now enough, although the
    // line pane has just been shown again.
    c->shouldLoadViewInspectorNextTime();
    c->loadInspectorsIn({}, &view());
    EXPECT_EQ(c->inspectorInBayOne(), c->viewInspector());
}

TEST_F(Inspectors, StickyPanesAreRememberedOnlyWhereTheyApply) {
    Graphic* plain = put(box(0, 0));
    c->setGraphicView(&view());
    c->loadSkewInspector();  // a plain graphic uses no skew: not remembered
    EXPECT_NE(plain->firstInspector(), c->skew());
    c->hideShowGraphics();
    // The line and fill pane does apply to a plain graphic, so showing it is remembered, unlike
    // the skew pane above.
    EXPECT_EQ(plain->firstInspector(), c->lineInspector());
    EXPECT_FALSE(c->appliesTo(c->null1(), plain));
    EXPECT_FALSE(c->appliesTo(c->viewInspector(), plain));
    EXPECT_FALSE(c->appliesTo(c->objectRadiusPane(), plain));
    // A null pane is a valid question and is answered with false.
    EXPECT_FALSE(c->appliesTo(nullptr, plain));
    EXPECT_TRUE(c->appliesTo(c->sizeLocInspector(), plain));
}

TEST_F(Inspectors, SecondPaneCountsTheSmallestScaling) {
    auto m = Graphic::newGraphic<MRectangle>();
    // A new rectangle that is neither turned nor scaled has no second pane, so callers must expect
    // null.
    EXPECT_EQ(c->findSecondAppropriateInspectorFor(m.get()), nullptr);
    float r = 15;
    m->changeRotation(&r);
    EXPECT_EQ(c->findSecondAppropriateInspectorFor(m.get()), c->scaleRotInspector());
    r = 0;
    m->changeRotation(&r);
    // 1.0001 lies well within the 0.001 that isNear allows, yet it must count as scaled. Using
    // isNear for this choice would break the test.
    float s = 1.0001f;
    m->changeXscale(&s);
    EXPECT_EQ(c->findSecondAppropriateInspectorFor(m.get()), c->scaleRotInspector());
    s = 1.0f;
    m->changeXscale(&s);
    // The flags are set one by one because a new effect graphic takes them from the panel's
    // switches. With these three off and the shadow on, the shadow pane comes first.
    m->changeUseFill(false);
    m->changeUseMultiple(false);
    m->changeUseOutline(false);
    m->changeUseShadow(true);
    EXPECT_EQ(c->findFirstAppropriateInspectorFor(m.get()), c->shadow());
}

TEST_F(Inspectors, NewPlainGraphicsAreSeededOnlyByPanesAlreadyShown) {
    auto probe = c->allocInspectorChildBay("Probe", 0);
    auto* p = static_cast<ProbeInspector*>(probe.get());
    Graphic* plain = put(box(0, 0));
    c->addInspectorTo(probe.get(), c->bayOne());  // shown once, so it has a view
    // The pane is set as the remembered one by hand, so that the choice does not depend on what
    // showing it did.
    plain->setLastFirstInspector(probe.get());
    auto fresh = box(5, 5);
    fresh->setLastFirstInspector(probe.get());
    // The pane remembered by fresh has a view by now, so it is asked for its values once.
    c->initializeGraphic(fresh.get());
    EXPECT_EQ(p->seeded, 1);
    // Same class, but never added to a bay, so it has no view and no values to give. Its count
    // must stay at 0.
    auto unseen = c->allocInspectorChildBay("Probe", 0);
    fresh->setLastFirstInspector(unseen.get());
    c->initializeGraphic(fresh.get());
    EXPECT_EQ(static_cast<ProbeInspector*>(unseen.get())->seeded, 0);
}

// ---- Effect switches ---------------------------------------------------------------------------

struct Switches : InspectorPage {
    // Two graphics, so that a test can start them with different flags and see that one switch
    // action reaches both.
    Graphic *a = nullptr, *b = nullptr;
    Switches() {
        a = put(Graphic::newGraphic<MRectangle>());
        b = put(Graphic::newGraphic<MRectangle>());
        c->setGraphicView(&view());
    }
    // The state is set before the action runs, because the action has no argument and must go by
    // the switch. setChecked does not emit clicked, so the action is called directly.
    void click(QCheckBox* s, bool state, void (VellixController::*action)()) {
        s->setChecked(state);
        (c.get()->*action)();
    }
};

TEST_F(Switches, EachSwitchIsOneUndoableChangeWithItsTitle) {
    // One line of the table for each effect: its switch, the action, the flag's getter and setter,
    // the undo title and the pane that must appear.
    struct Row {
        QCheckBox* sw;
        void (VellixController::*action)();
        bool (Graphic::*get)() const;
        void (Graphic::*set)(bool);
        const char* title;
        InspectorGV* pane;
    };
    const Row rows[] = {
        {c->outlineSwitch(), &VellixController::hideShowOutline, &Graphic::useOutline, &Graphic::changeUseOutline,
         "Use Outline", c->outline()},
        {c->useFillSwitch(), &VellixController::hideShowFill, &Graphic::useFill, &Graphic::changeUseFill, "Use Fill",
         c->fillObj()},
        {c->useMultipleSwitch(), &VellixController::hideShowMultiple, &Graphic::useMultiple,
         &Graphic::changeUseMultiple, "Use Multiple", c->multiple()},
        {c->useSkewSwitch(), &VellixController::hideShowSkew, &Graphic::useSkew, &Graphic::changeUseSkew, "Use Skew",
         c->skew()},
        {c->useShadowSwitch(), &VellixController::hideShowShadow, &Graphic::useShadow, &Graphic::changeUseShadow,
         "Use Shadow", c->shadow()},
    };
    // Each round ends with an undo that leaves its flag on for both graphics, so later rounds run
    // with the earlier effects still in use.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.title);
        (a->*r.set)(true);
        (b->*r.set)(false);
        // Counted after the direct setting of a to on and b to off, so that the difference
        // measures the click alone. Two graphics must still make one change.
        int before = page.manager.numberOfDoneChanges();
        click(r.sw, true, r.action);
        EXPECT_EQ(page.manager.numberOfDoneChanges(), before + 1);
        EXPECT_TRUE((a->*r.get)());
        EXPECT_TRUE((b->*r.get)());
        EXPECT_EQ(c->inspectorInBayOne(), r.pane);
        EXPECT_NE(page.undoTitle().find(operationTitle(r.title)), std::string::npos);
        page.manager.undoChange();
        EXPECT_TRUE((a->*r.get)());
        // Undo has to give back each graphic's own former state: a was on already and stays on, b
        // goes back to off. Restoring one common value would fail here.
        EXPECT_FALSE((b->*r.get)());
        page.manager.redoChange();
        EXPECT_TRUE((b->*r.get)());
        click(r.sw, false, r.action);
        EXPECT_FALSE((a->*r.get)());
        // The effect's own pane was in the bay, so switching the effect off leaves the blank pane
        // there.
        EXPECT_EQ(c->inspectorInBayOne(), c->null1());
        page.manager.undoChange();
        EXPECT_TRUE((a->*r.get)());
        EXPECT_TRUE((b->*r.get)());
    }
}

TEST_F(Switches, FillOffKeepsTheOutlinePane) {
    a->changeUseOutline(true);
    b->changeUseOutline(true);
    c->loadOutlineInspector();
    // The outline pane is in the bay, not the fill pane, so switching the fill off must not blank
    // it.
    click(c->useFillSwitch(), false, &VellixController::hideShowFill);
    EXPECT_EQ(c->inspectorInBayOne(), c->outline());
}

TEST_F(Switches, NewEffectGraphicsTakeTheSwitchesAndResetTurnsThemOff) {
    // The switches are set without running their actions, so a and b keep their flags. What is
    // tested is what a graphic made afterwards picks up.
    c->outlineSwitch()->setChecked(true);
    c->useShadowSwitch()->setChecked(true);
    auto m = Graphic::newGraphic<MRectangle>();
    EXPECT_TRUE(m->useOutline());
    EXPECT_TRUE(m->useShadow());
    EXPECT_FALSE(m->useSkew());
    // Selecting a graphic shows its flags on the switches.
    selectOnly(a);
    EXPECT_EQ(c->outlineSwitch()->isChecked(), a->useOutline());
    // Both pairs away from what the panes put back, so that each reset changes something.
    const kit::Point away{3, 4};
    a->changeShadXandY(&away);
    a->changeXShearAndY(&away);
    // Taken after the two direct changes above, so that the count covers what the reset does and
    // nothing else.
    int before = page.manager.numberOfDoneChanges();
    c->useSkewSwitch()->setChecked(true);
    c->resetDefaults();
    EXPECT_FALSE(c->useSkewSwitch()->isChecked());
    EXPECT_FALSE(c->outlineSwitch()->isChecked());
    // The skew and shadow panes put their pairs back, each as one change.
    EXPECT_EQ(page.manager.numberOfDoneChanges(), before + 2);
    // Setting the skew switch without its action never reached a, and the reset does not turn skew
    // on for it either.
    EXPECT_FALSE(a->useSkew());
}

TEST_F(Switches, WithoutTextEffectsNoNewOneIsMade) {
    // Either missing argument gives an empty result, and the controller is left usable for the
    // next call.
    EXPECT_FALSE(c->createNewTextEffectWithIn(nullptr, "abc", &view()));
    EXPECT_FALSE(c->createNewTextEffectWithIn("1", nullptr, &view()));
    // Without a view there is no graphic to answer, so newVXG gives null.
    c->setGraphicView(nullptr);
    EXPECT_EQ(c->newVXG(), nullptr);
}

// Plain graphics take the anti-alias setting as given.
TEST_F(Inspectors, AntiAliasSwitchOfAPaneIsOneChange) {
    Graphic* a = put(box(0, 0));
    Graphic* b = put(box(30, 0));
    c->setGraphicView(&view());
    c->hideShowGraphics();
    // Called on the pane itself, with no checkbox involved. Both boxes must take the setting under
    // a single undo title.
    c->lineInspector()->changeUseOfOverSample(true);
    EXPECT_TRUE(a->overSample());
    EXPECT_TRUE(b->overSample());
    EXPECT_NE(page.undoTitle().find(operationTitle("Anti-Alias")), std::string::npos);
    page.manager.undoChange();
    EXPECT_FALSE(a->overSample());
}

}  // namespace
}  // namespace pellum
