// The attribute panes driven through their widgets with two graphics selected: each
// edit reaches every graphic, is one undoable change with its title, and one undo gives
// each graphic its own former value back.
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "InspectorFixture.h"
#include "app/AppTamberDesign.h"
#include "canvas/changes/Change.h"
#include "panels/GraphicInspector.h"
#include "panels/ScaleRotInspector.h"
#include "panels/SizeLocInspector.h"
#include "panels/SliderDualActing.h"
#include "paths/MRectangle.h"
#include "platform/appkit/ColorWell.h"
#include "platform/foundation/UserDefaults.h"

namespace pellum {
namespace {

using test::InspectorPage;

// Puts the text in whole and then sends Return, which is what commits the entry. A bare setText
// leaves the text waiting in the field, and some tests below rely on that difference.
void type(QLineEdit* field, const QString& text) {
    field->setText(text);
    QTest::keyClick(field, Qt::Key_Return);
}

// A missing button ends this helper with a failure before the null pointer is used, but the test
// that called it runs on, since ASSERT_TRUE returns from the current function alone.
void click(QButtonGroup* m, int tag) {
    ASSERT_TRUE(m->button(tag)) << tag;
    m->button(tag)->click();
}

// The two rectangles get different bounds, so a value given back to the wrong graphic shows up as
// a mismatch. The view is handed to the controller last, after both graphics are in place.
struct Panes : InspectorPage {
    Graphic *a = nullptr, *b = nullptr;
    Panes() {
        a = put(Graphic::newGraphic<MRectangle>());
        b = put(Graphic::newGraphic<MRectangle>());
        a->setBounds({10, 20, 100, 50});
        b->setBounds({200, 300, 40, 30});
        c->setGraphicView(&view());
    }
    // Returns null, with a recorded failure, when the inspector is not of type P, so callers check
    // the result with ASSERT_TRUE before using it. The call to view() makes the pane count as
    // shown; its widgets are used after that.
    template <class P>
    P* pane(InspectorGV* p) {
        auto* typed = dynamic_cast<P*>(p);
        EXPECT_TRUE(typed);
        if (typed) typed->view();
        return typed;
    }
    // The changes recorded since the last call (the undo stack keeps ten).
    int done() {
        // The result is the manager's present count and not a difference, so callers keep one
        // value and compare the next with it, as in before + 1. A call that finds eight or more
        // clears the history and returns 0; changes made before such a call can no longer be
        // undone.
        int n = page.manager.numberOfDoneChanges();
        if (n >= 8) {
            page.manager.reset();
            n = 0;
        }
        return n;
    }
    bool titled(const char* key) const {
        // Looks for the operation's title anywhere in the undo title, so the words around it do
        // not matter. A title that is part of a longer one matches too.
        return page.undoTitle().find(operationTitle(key)) != std::string::npos;
    }
};

// One row: set each graphic's own value, edit through the widget, check all, undo, redo.
template <class V>
struct Row {
    const char* title;
    std::function<void(Graphic&, V)> set;
    std::function<V(Graphic&)> get;
    // The starting values of a and b, then the value both must have after the edit. They are
    // compared with EXPECT_EQ, without tolerance, also when V is float.
    V first, second, edited;
    std::function<void()> edit;
};

// Takes a row through set, edit, undo and redo. With the Fill Type row, a starts at 0 and b at 1,
// the click makes both 2, undo must give 0 and 1 again, and redo 2 and 2. The caller must already
// have both graphics selected and the pane shown.
template <class V>
void runRows(Panes& t, const std::vector<Row<V>>& rows) {
    t.page.manager.reset();
    for (const auto& r : rows) {
        SCOPED_TRACE(r.title);
        r.set(*t.a, r.first);
        r.set(*t.b, r.second);
        // Counted after the two setters have run, so anything they might record is not taken for
        // the edit's own change.
        int before = t.page.manager.numberOfDoneChanges();
        r.edit();
        EXPECT_EQ(t.page.manager.numberOfDoneChanges(), before + 1);
        EXPECT_TRUE(t.titled(r.title)) << t.page.undoTitle();
        EXPECT_EQ(r.get(*t.a), r.edited);
        EXPECT_EQ(r.get(*t.b), r.edited);
        t.page.manager.undoChange();
        EXPECT_EQ(r.get(*t.a), r.first);
        EXPECT_EQ(r.get(*t.b), r.second);
        t.page.manager.redoChange();
        EXPECT_EQ(r.get(*t.a), r.edited);
        EXPECT_EQ(r.get(*t.b), r.edited);
        // Emptying the history after each row keeps the count well below the stack's limit of ten;
        // on a full stack it could not rise by one.
        t.page.manager.reset();
    }
}

TEST_F(Panes, LineAndFillEditsAreOneChangeEach) {
    auto* p = pane<GraphicInspector>(c->lineInspector());
    ASSERT_TRUE(p);
    using G = Graphic;
    // Wraps a setter and a getter, given as member pointers, in the function types that Row
    // stores, so a table line can name them next to its values.
    auto ints = [](void (G::*set)(int), int (G::*get)() const) {
        return std::make_pair(std::function<void(G&, int)>([set](G& g, int v) { (g.*set)(v); }),
                              std::function<int(G&)>([get](G& g) { return (g.*get)(); }));
    };
    auto [setFill, getFill] = ints(&G::setFill, &G::fill);
    auto [setCap, getCap] = ints(&G::setLineCap, &G::lineCap);
    auto [setJoin, getJoin] = ints(&G::setLineJoin, &G::lineJoin);
    auto [setArrow, getArrow] = ints(&G::setLineArrow, &G::lineArrow);
    auto [setDash, getDash] = ints(&G::setDash, &G::dash);
    // The tag of the button clicked is also the value the graphics must end with, such as tag 5
    // for dash 5. In these rows the edited value differs from both starting values, so no check
    // can pass without the edit.
    runRows<int>(
        *this, {
                   {"Fill Type", setFill, getFill, 0, 1, 2, [&] { click(p->filledButton(), 2); }},
                   {"Line Cap", setCap, getCap, 0, 2, 1, [&] { click(p->lineCapButton(), 1); }},
                   {"Line Join", setJoin, getJoin, 2, 0, 1, [&] { click(p->lineJoinButton(), 1); }},
                   {"Arrow", setArrow, getArrow, 1, 2, 3, [&] { click(p->lineArrowButton(), 3); }},
                   {"Dash", setDash, getDash, 1, 2, 5, [&] { click(p->dashMatrix(), 5); }},
               });
    // These setters take a pointer to the value. The address passed is that of the lambda's own
    // parameter, which is valid just for the length of the call.
    auto fset = [](void (G::*set)(const float*)) {
        return std::function<void(G&, float)>([set](G& g, float v) { (g.*set)(&v); });
    };
    auto fget = [](float (G::*get)() const) {
        return std::function<float(G&)>([get](G& g) { return (g.*get)(); });
    };
    // Entries out of range are moved to the nearest limit and still count as a change: a miter of
    // 0 becomes 0.142 and 250 becomes 100, while a flatness of 0.1 becomes 0.2. The word "text"
    // ends at 0.2 as well, and 7.5 lies in range and is kept.
    runRows<float>(*this, {
                              {"Miter Limit", fset(&G::changeMiterLimit), fget(&G::miterLimit), 3,
                               4, 0.142f, [&] { type(p->miterField(), "0"); }},
                              {"Miter Limit", fset(&G::changeMiterLimit), fget(&G::miterLimit), 3,
                               4, 100, [&] { type(p->miterField(), "250"); }},
                              {"Line Flat", fset(&G::changeFlat), fget(&G::flat), 3, 4, 0.2f,
                               [&] { type(p->flatField(), "0.1"); }},
                              {"Line Flat", fset(&G::changeFlat), fget(&G::flat), 3, 4, 0.2f,
                               [&] { type(p->flatField(), "text"); }},
                              {"Line Flat", fset(&G::changeFlat), fget(&G::flat), 3, 4, 7.5f,
                               [&] { type(p->flatField(), "7.5"); }},
                          });
    // A bool has no third value, so b already starts at the edited one. For b these rows show that
    // the edit leaves true alone and that undo does not turn it to false.
    runRows<bool>(*this, {
                             {"Close Path", [](G& g, bool v) { g.changeClosePath(v); },
                              [](G& g) { return g.closePath(); }, false, true, true,
                              [&] { click(p->closePathButton(), 1); }},
                             // Filled rectangles take anti-aliasing (thin unfilled ones refuse it).
                             {"Anti-Alias",
                              [](G& g, bool v) {
                                  g.changeUseFill(true);
                                  g.changeOverSample(v);
                              },
                              [](G& g) { return g.overSample(); }, false, true, true,
                              [&] {
                                  // A click toggles the switch, so it is first put in the off
                                  // state; if it were on already, the click would send false.
                                  p->overSampleSwitch()->setChecked(false);
                                  p->overSampleSwitch()->click();
                              }},
                         });
    using Note = std::optional<std::string>;
    // b starts without any note, and undo has to bring back that absence, which is not the same as
    // an empty note.
    runRows<Note>(
        *this, {{"Name", [](G& g, Note v) { g.setNote(v); }, [](G& g) { return g.note(); },
                 Note("one"), std::nullopt, Note("both"), [&] { type(p->noteField(), "both"); }}});
    // A graphic without a color gives -1, which equals none of the grey levels in the row, so a
    // missing color fails the comparison and is never passed on as null. The levels 0.25, 0.5 and
    // 0.75 are exact in binary, which suits the comparison without tolerance.
    auto grey = [](G& g) { return g.color() ? kit::whiteComponent(g.color()) : -1.0f; };
    runRows<float>(
        *this,
        {{"Color",
          [](G& g, float w) { g.changeColor(kit::Color::colorWithCalibratedWhite(w).get()); }, grey,
          0.25f, 0.75f, 0.5f,
          [&] {
              p->fillColorWell()->takeColorFrom(kit::Color::colorWithCalibratedWhite(0.5f).get());
          }}});
}

// A refused entry puts back the graphic's value of now, not the one the pane loaded.
TEST_F(Panes, ARefusedMiterOrFlatnessShowsTheGraphicsCurrentValue) {
    auto* p = dynamic_cast<GraphicInspector*>(c->lineInspector());
    ASSERT_TRUE(p);
    p->view();
    selectOnly(a);
    // The pane loads here, before any entry is accepted, so the value it loaded is older than the
    // one the graphic has when the refusal comes.
    p->loadInspectorIn(view().selectedGraphics(), &view());
    struct Case {
        QLineEdit* field;
        const char* accepted;
        const char* refused;
    } cases[] = {{p->miterField(), "20", "nan"}, {p->flatField(), "4", "nan"}};
    // For the miter field, 20 is accepted and recorded, then "nan" must record nothing and leave
    // "20" in the field. The count is taken between the two entries, so the accepted one is not
    // part of the comparison.
    for (const Case& k : cases) {
        type(k.field, k.accepted);
        const int before = done();
        type(k.field, k.refused);
        EXPECT_EQ(done(), before);
        EXPECT_EQ(k.field->text(), k.accepted);
    }
}

TEST_F(Panes, LineAndFillRefusesNonNumbersShowsOneGraphicAndSeedsOnlyOnceShown) {
    auto* p = dynamic_cast<GraphicInspector*>(c->lineInspector());
    ASSERT_TRUE(p);
    auto fresh = Graphic::newGraphic<MRectangle>();
    // Kept as the reference for the pane that was never shown: initializing from it must leave the
    // flatness a new rectangle has by itself.
    float flat0 = fresh->flat();
    auto unseen = kit::make<GraphicInspector>();
    unseen->initializeGraphic(fresh.get());  // never shown: nothing seeded
    EXPECT_FLOAT_EQ(fresh->flat(), flat0);
    p->view();
    // 3e8 is a finite number and still refused, unlike 250, which is reduced to 100. A refusal
    // records no change and replaces the text typed.
    for (const char* bad : {"nan", "inf", "-inf", "3e8"}) {
        int before = done();
        type(p->miterField(), bad);
        EXPECT_EQ(done(), before) << bad;
        EXPECT_NE(p->miterField()->text(), bad);
    }
    selectOnly(a);
    a->setNote(std::nullopt);
    p->loadInspectorIn(view().selectedGraphics(), &view());
    EXPECT_EQ(p->noteField()->text(), "");
    float m = 7;
    a->changeMiterLimit(&m);
    // The miter was changed on the graphic directly, so the pane is loaded again before its field
    // is read.
    p->loadInspectorIn(view().selectedGraphics(), &view());
    EXPECT_EQ(p->miterField()->text(), "7");
    // Both texts are set without Return and so are not committed. The new graphic must then get 1
    // for flatness and miter, although typed edits may go down to 0.2 and 0.142. The dash of 3
    // comes from the button clicked.
    p->flatField()->setText("0.5");
    p->miterField()->setText("0.5");
    click(p->dashMatrix(), 3);
    p->initializeGraphic(fresh.get());
    EXPECT_FLOAT_EQ(fresh->flat(), 1);
    EXPECT_FLOAT_EQ(fresh->miterLimit(), 1);
    EXPECT_EQ(fresh->dash(), 3);
}

TEST_F(Panes, SizeFieldsAndNudges) {
    auto* p = pane<SizeLocInspector>(c->sizeLocInspector());
    ASSERT_TRUE(p);
    // Plain graphics: their bounds are exactly what is set.
    for (auto& x : g) x->deselect();
    a = put(test::box(10, 20, 100, 50));
    b = put(test::box(200, 300, 40, 30));
    // Removed before the conversion factor is read, so that a stored unit setting cannot affect
    // the sizes expected below. The factor turns a typed number into the units of bounds: 2 typed
    // must give a width of 2 * conv.
    kit::UserDefaults::standardUserDefaults().removeObjectForKey("RulerUnits");
    float conv = AppTamberDesign::conversion();
    c->loadNudgeInspectorIn(&view());
    EXPECT_EQ(p->sizeW()->text(), "");  // two selected: empty fields
    int before = done();
    type(p->sizeW(), "2");
    EXPECT_EQ(done(), before + 1);
    EXPECT_TRUE(titled("Change Width"));
    EXPECT_FLOAT_EQ(a->bounds().size.width, 2 * conv);
    EXPECT_FLOAT_EQ(b->bounds().size.width, 2 * conv);
    page.manager.undoChange();
    EXPECT_FLOAT_EQ(a->bounds().size.width, 100);
    EXPECT_FLOAT_EQ(b->bounds().size.width, 40);

    // A new width and then a new height in the height field: one "Resize".
    p->sizeW()->setText("1");
    type(p->sizeH(), "0.5");
    // The undo above took the count back to its earlier value, so before + 1 is again the number
    // expected.
    EXPECT_EQ(done(), before + 1);
    EXPECT_TRUE(titled("Resize"));
    EXPECT_FLOAT_EQ(a->bounds().size.width, conv);
    EXPECT_FLOAT_EQ(b->bounds().size.height, 0.5f * conv);
    page.manager.undoChange();

    // Invalid sizes change nothing.
    for (const char* bad : {"inf", "nan", "1e9"}) {
        type(p->sizeW(), bad);
        EXPECT_EQ(done(), before) << bad;
    }

    // Y is measured from the top of the page; setOrigin keeps the graphic on the page.
    selectOnly(a);
    c->loadNudgeInspectorIn(&view());
    float H = view().bounds().size.height;
    // The box starts at y 20 and is 50 high, so its top edge is at 70 and the field shows H - 70
    // in ruler units. The tolerance allows for the digits lost in the field's text.
    EXPECT_NEAR(p->originY()->text().toFloat(), (H - 20 - 50) / conv, 1e-3);
    // Here y alone changes, and the move is taken as typed: 0 puts the top edge at H and -1 puts
    // it one unit above the page.
    type(p->originY(), "0");
    EXPECT_TRUE(titled("Vertical Move"));
    EXPECT_FLOAT_EQ(a->bounds().maxY(), H);
    type(p->originY(), "-1");
    EXPECT_FLOAT_EQ(a->bounds().maxY(), H + conv);  // above the page
    // x is changed without Return and goes along with the y entry. With both changed, the same -1
    // ends with the top edge at H - 20 and not above the page.
    p->originX()->setText("0.5");
    type(p->originY(), "-1");  // x differs: setOrigin clamps the top edge
    EXPECT_TRUE(titled("Move"));
    EXPECT_FLOAT_EQ(a->bounds().maxY(), H - 20);
    EXPECT_FLOAT_EQ(a->bounds().origin.x, 0.5f * conv);

    // Nudge steps: 1 point, or 0.5 with "Extra_Precise".
    for (bool precise : {false, true}) {
        kit::UserDefaults::standardUserDefaults().setBoolForKey(precise, "Extra_Precise");
        // Read anew on each pass, because the pass before has already moved and resized the box.
        kit::Rect r = a->bounds();
        p->locNudger()->button(1)->click();
        EXPECT_FLOAT_EQ(a->bounds().origin.x, r.origin.x + (precise ? 0.5f : 1));
        // Taken after the move, so the count covers the resize alone.
        int n = done();
        p->sizeNudger()->button(2)->click();
        EXPECT_EQ(done(), n + 1);
        EXPECT_TRUE(titled("Resize"));
        EXPECT_FLOAT_EQ(a->bounds().size.height, r.size.height + (precise ? 0.5f : 1));
    }
    // Runs while "Extra_Precise" is still on from the last pass, and gives 0.25, half the step the
    // buttons just took.
    EXPECT_FLOAT_EQ(SizeLocInspector::nudgeStep(true), 0.25f);
    // The standard defaults are shared by the whole process, so the key is removed before other
    // tests can meet it.
    kit::UserDefaults::standardUserDefaults().removeObjectForKey("Extra_Precise");
}

TEST_F(Panes, ScaleAndRotation) {
    auto* p = pane<ScaleRotInspector>(c->scaleRotInspector());
    ASSERT_TRUE(p);
    // One axis of each graphic is changed beforehand, so undo has two different states to restore.
    // 150 typed is a percentage: both axes of both graphics become 1.5, and the two sliders follow
    // to 150.
    float half = 0.5f, two = 2;
    a->changeXscale(&half);
    b->changeYscale(&two);
    int before = done();
    type(p->scaleField(), "150");
    EXPECT_EQ(done(), before + 1);
    EXPECT_TRUE(titled("Scale"));
    for (Graphic* g : {a, b}) {
        EXPECT_FLOAT_EQ(g->xscale(), 1.5f);
        EXPECT_FLOAT_EQ(g->yscale(), 1.5f);
    }
    EXPECT_FLOAT_EQ(p->xScaleSlider()->floatValue(), 150);
    EXPECT_FLOAT_EQ(p->yScaleSlider()->floatValue(), 150);
    page.manager.undoChange();
    EXPECT_FLOAT_EQ(a->xscale(), 0.5f);
    EXPECT_FLOAT_EQ(b->yscale(), 2);
    // 6000 and -20 are out of range and fall back to 100 percent, a factor of 1, which still
    // counts as a change. 0, an empty entry and "nan" change nothing, and their factor is not
    // looked at.
    struct Typed {
        const char* text;
        bool changes;
        float factor;
    } typed[] = {
        {"6000", true, 1}, {"-20", true, 1}, {"0", false, 0}, {"", false, 0}, {"nan", false, 0}};
    for (const Typed& t : typed) {
        int n = done();
        type(p->scaleField(), t.text);
        EXPECT_EQ(done(), n + (t.changes ? 1 : 0)) << t.text;
        if (t.changes) {
            EXPECT_FLOAT_EQ(a->xscale(), t.factor);
            EXPECT_EQ(p->scaleField()->text(), "100");
            page.manager.undoChange();  // each entry from the same scales
        }
    }
    // 1500 % typed past either slider's soft maximum applies a factor of 10.
    struct Cap {
        SliderDualActing* slider;
        const char* title;
        float (Graphic::*scale)() const;
    } caps[] = {{p->xScaleSlider(), "X Scale", &Graphic::xscale}, {p->yScaleSlider(), "Y Scale", &Graphic::yscale}};
    for (const Cap& cap : caps) {
        // Plain conversion of 1500 would give 15, and the limit makes it 10.
        type(cap.slider->textPal(), "1500");
        EXPECT_TRUE(titled(cap.title));
        EXPECT_FLOAT_EQ((b->*cap.scale)(), 10) << cap.title;
    }
    // Whole degrees: 12.6 typed applies 12.
    type(p->rotSlider()->textPal(), "12.6");
    EXPECT_TRUE(titled("Rotation"));
    EXPECT_FLOAT_EQ(a->rotation(), 12);
    EXPECT_EQ(p->rotSlider()->textPal()->text(), "12");
    // A drag is one change from the first step to the release.
    a->setRotation(30);
    b->setRotation(-40);
    int n = done();
    SliderDualActing* s = p->rotSlider();
    // A fixed size keeps the mouse positions, x from 20 to 80 at y 10, inside the slider.
    s->resize(110, 20);
    QTest::mousePress(s, Qt::LeftButton, {}, QPoint(20, 10));
    for (int x : {30, 40, 60, 80}) {
        // A move event has no button of its own, so the held left button is passed as the button
        // state; that makes it a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(x, 10), QPointF(x, 10), Qt::NoButton,
                         Qt::LeftButton, {});
        QCoreApplication::sendEvent(s, &move);
    }
    QTest::mouseRelease(s, Qt::LeftButton, {}, QPoint(80, 10));
    EXPECT_EQ(done(), n + 1);
    EXPECT_FLOAT_EQ(a->rotation(), b->rotation());
    page.manager.undoChange();
    EXPECT_FLOAT_EQ(a->rotation(), 30);
    EXPECT_FLOAT_EQ(b->rotation(), -40);
    // Scale up: x and y come back together.
    a->changeXscaleAndYscale(2, 3);
    p->scaleUp();
    EXPECT_TRUE(titled("Scale By"));
    page.manager.undoChange();
    EXPECT_FLOAT_EQ(a->xscale(), 2);
    EXPECT_FLOAT_EQ(a->yscale(), 3);
    p->resetTo100percent();
    EXPECT_TRUE(titled("Reset All"));
    EXPECT_FLOAT_EQ(a->xscale(), 1);
}

TEST_F(Panes, ScaleRotationSeedsOnlyTextEffectGraphics) {
    auto* p = pane<ScaleRotInspector>(c->scaleRotInspector());
    ASSERT_TRUE(p);
    // The slider holds 33, so a rectangle that was seeded by mistake would show that angle and not
    // 0.
    p->rotSlider()->setFloatValue(33);
    auto rect = Graphic::newGraphic<MRectangle>();
    p->initializeGraphic(rect.get());
    EXPECT_FLOAT_EQ(rect->rotation(), 0);
}

}  // namespace
}  // namespace pellum
