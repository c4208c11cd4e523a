// The effect panes through their controls, with two effect graphics and a plain rectangle
// selected: what each control sets, on which graphics, under which undo title, and what
// one undo and redo give back; what shows when; what is refused; and the seeding of new
// graphics.
#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <sstream>

#include "InspectorFixture.h"
#include "app/DefaultsPL.h"
#include "model/Rectangle.h"
#include "panels/FillInspector.h"
#include "panels/FillOffsetView.h"
#include "panels/LineView.h"
#include "panels/MultipleInspector.h"
#include "panels/MultipleView.h"
#include "panels/ObjectRadiusInspector.h"
#include "panels/OutlineInspector.h"
#include "panels/Pattern.h"
#include "panels/ShadowInspector.h"
#include "panels/ShadowView.h"
#include "panels/SkewInspector.h"
#include "panels/SkewView.h"
#include "panels/SliderDualActing.h"
#include "paths/MRectangle.h"
#include "paths/MRoundBox.h"
#include "paths/VXGraphic.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/ColorWell.h"
#include "platform/foundation/Localized.h"

namespace pellum {
namespace {

using test::InspectorPage;

// A stream prints a float with six significant digits, so 4.5 becomes "4.5" and 0.2f becomes
// "0.2". Values that differ only beyond the sixth digit come out as the same text, which suits the
// comparisons made before and after an undo.
std::string str(float v) {
    std::ostringstream s;
    s << v;
    return s.str();
}
// A null colour gets a text of its own, so a graphic without a colour can be compared like any
// other.
std::string str(const kit::Color* c) { return c ? c->description() : "none"; }
std::string str(const kit::Ref<kit::Color>& c) { return str(c.get()); }
std::string str(kit::Point p) { return str(p.x) + "," + str(p.y); }

// A value typed into a field, then Return.
void type(QLineEdit* field, const QString& text) {
    // The field is cleared first because the typed keys would otherwise join the text already
    // there. With an empty text no key is sent but the Return.
    field->clear();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}
void typeInto(SliderDualActing* s, const QString& text) { type(s->textPal(), text); }
// A click on the strip where its value is v (the strip picks whole widths).
void clickStrip(LineWidthView* strip, float v) {
    // At 125 pixels the strip has 5 pixels for each of its 25 widths. The added half aims at the
    // middle of a width: for v = 5 the click is at 5.5 * 5 = 27.5, cut to 27, inside the 25 to 29
    // that belong to 5.
    strip->resize(125, 24);
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(int((v + 0.5f) * strip->width() / 25), 12));
}

struct EffectPanes : InspectorPage {
    MetaGraphic* a = nullptr;
    MetaGraphic* b = nullptr;
    Graphic* rect = nullptr;

    EffectPanes() {
        DefaultsPL::initialize();
        c->setGraphicView(&view());
    }
    // Two effect graphics whose settings differ and a plain rectangle, all selected.
    void selectThree(bool roundBoxes = false) {
        // Both kinds are returned as the common base, so the settings below can be made without
        // knowing which of the two was asked for.
        auto make = [&]() -> kit::Ref<MetaGraphic> {
            if (roundBoxes) return Graphic::newGraphic<MRoundBox>();
            return Graphic::newGraphic<MRectangle>();
        };
        auto first = make(), second = make();
        first->setDrawRect({10, 10, 100, 60});
        first->getReadyToDisplay();
        second->setDrawRect({150, 10, 80, 80});
        second->getReadyToDisplay();
        // Several setters take the address of their value, so the numbers need named variables to
        // point at.
        const float w = 3, shear = 0.4f, off = 6, r = 12;
        const kit::Point d{5, -5}, shadow{0.5f, -0.7f}, skew{0.2f, 0.9f}, hi{0.8f, 0.1f};
        // The second graphic gets a value of its own for nearly every attribute the panes set,
        // while the first stays close to the defaults. An undo that gave both graphics one shared
        // value back would then be caught.
        second->changeOutWidth(&w);
        second->changeOutEndWidth(&w);
        second->changeOutColor(kit::Color::red().get());
        second->changeOutEndColor(kit::Color::blue().get());
        second->changeUseNeon(true);
        second->changeOutlineNeonNumber(7);
        second->changeOutlineNeonStepMethod(2);
        second->changeFillIfNeeded(true);
        second->changeOutlineTopCopy(true);
        second->changeFillStartColor(kit::Color::red().get());
        second->changeFillEndColor(kit::Color::blue().get());
        second->changeFillUnderLineColor(kit::Color::yellow().get());
        second->changeFillMethod(3);
        second->changeFillDirection(2);
        second->changeNumFillSteps(9);
        second->changeFillLineWidth(&w);
        second->changeFillOffset(&hi);
        second->changeClipWithLines(true);
        second->changeFillUnderLines(true);
        second->changeFillTopCopy(true);
        second->changeNumber(6);
        second->changeDeltaXandY(&d);
        second->changeMultipleStartColor(kit::Color::red().get());
        second->changeMultipleEndColor(kit::Color::blue().get());
        second->changeMultipleStepMethod(1);
        second->changeShadXandY(&shadow);
        second->changeShadOff(&off);
        second->changeUseShadowOffset(true);
        second->changeShadowTopCopy(true);
        second->changeXShearAndY(&skew);
        second->changeXShear(&shear);
        second->changeRadius(&r);
        a = static_cast<MetaGraphic*>(put(first));
        b = static_cast<MetaGraphic*>(put(second));
        // The second graphic has both top-copy switches on, so they are turned off here
        // explicitly; the two differ whatever the defaults are.
        first->changeOutlineTopCopy(false);
        first->changeFillTopCopy(false);
        // This is a plain Rectangle and not a MetaGraphic. It stands in the selection to show that
        // an effect change passes it by.
        rect = put(Graphic::newGraphic<Rectangle>());
        rect->setBounds({300, 10, 40, 40});
    }
    // The text covers the origin, line width and two colours. A change of the rectangle's size
    // alone would not show in it.
    std::string rectState() const {
        return str(rect->bounds().origin) + str(rect->lineWidth()) + str(rect->color()) + str(rect->borderColor());
    }
    template <class P>
    P* shown(InspectorGV* pane) {
        c->loadInspector(pane);
        auto* p = dynamic_cast<P*>(pane);
        // The view is shown so that the clicks and keys sent later go to a visible pane. If the
        // pane has another class the result is null, which the tests here mostly stop on with an
        // assertion.
        if (p) p->view()->show();
        return p;
    }
    int done() const { return page.manager.numberOfDoneChanges(); }

    // A row is one action together with the way to read what it sets. The read function returns
    // text, so numbers, points, colours and several attributes joined together can all go through
    // the same comparison.
    struct Row {
        const char* title;
        std::function<void()> act;
        std::function<std::string(MetaGraphic&)> read;
        bool rectAnswers = false;  // a setter every graphic answers
    };
    // Each row: one change of its title that sets the attribute alike on both effect
    // graphics and leaves the rectangle alone; undo gives each its own value back.
    void runRows(const std::vector<Row>& rows) {
        for (const Row& r : rows) {
            SCOPED_TRACE(r.title);
            page.manager.reset();  // the list keeps ten changes
            // The starting values are read for each row and not once for the whole list, because a
            // row ends with a redo: its new values stay and are the start of the next row.
            const std::string wasA = r.read(*a), wasB = r.read(*b), wasRect = rectState();
            const int before = done();
            r.act();
            // If the action recorded nothing, or more than one change, the function returns here.
            // The undo below would otherwise be tried against some other state and give misleading
            // failures.
            ASSERT_EQ(done(), before + 1);
            EXPECT_NE(page.undoTitle().find(operationTitle(r.title)), std::string::npos) << page.undoTitle();
            const std::string nowA = r.read(*a), nowB = r.read(*b);
            EXPECT_EQ(nowA, nowB);
            // One of the two graphics may already have had the new value, as with a switch that is
            // on in one and off in the other, so it is enough that either changed.
            EXPECT_TRUE(nowA != wasA || nowB != wasB) << "nothing changed";
            if (!r.rectAnswers) EXPECT_EQ(rectState(), wasRect);
            page.manager.undoChange();
            EXPECT_EQ(r.read(*a), wasA);
            EXPECT_EQ(r.read(*b), wasB);
            if (!r.rectAnswers) EXPECT_EQ(rectState(), wasRect);
            // The redo must give both graphics the new value again, and it also leaves them in
            // that state for the rows and checks that follow.
            page.manager.redoChange();
            EXPECT_EQ(r.read(*a), nowA);
            EXPECT_EQ(r.read(*b), nowB);
        }
    }
};

TEST_F(EffectPanes, TheControllerMakesEveryPaneOfItsClassWithItsTitleAndBay) {
    struct Pane {
        InspectorGV* pane;
        const char* cls;
        const char* title;
        int bay;
    };
    const Pane panes[] = {
        {c->outline(), "OutlineInspector", "Outline", 0},   {c->fillObj(), "FillInspector", "Fill", 1},
        {c->multiple(), "MultipleInspector", "Multiple", 0}, {c->shadow(), "ShadowInspector", "Shadow", 0},
        {c->skew(), "SkewInspector", "Skew", 1},
        {c->objectRadiusPane(), "ObjectRadiusInspector", "ObjectRadius", 1},
    };
    for (const Pane& p : panes) {
        SCOPED_TRACE(p.cls);
        ASSERT_TRUE(p.pane);
        EXPECT_EQ(p.pane->className(), p.cls);
        EXPECT_EQ(p.pane->inspectorName(), p.title);
        EXPECT_EQ(p.pane->bayNumber(), p.bay);
        // The layout fits the bay with every optional control shown.
        QWidget* v = p.pane->view();
        // The optional controls are all brought in before the size is measured, as a pane asks for
        // more room with them than without. The next blocks do the same for the groups that belong
        // to the fill and outline panes alone.
        p.pane->hideShowTopOnly(true);
        p.pane->hideShowFillTop(true);
        if (auto* f = dynamic_cast<FillInspector*>(p.pane)) {
            f->hideShowLineView(true);
            f->hideShowOffsetView(true);
            f->hideShowUnderColor(true);
        }
        if (auto* o = dynamic_cast<OutlineInspector*>(p.pane)) o->hideShowNeonAcc(true);
        // The panel opens at the size its controls ask for; the bay is what is left of it.
        QWidget* controls = c->bayOne()->parentWidget();
        ASSERT_TRUE(controls);
        // The bay's x is the margin on the left, and the same is taken off on the right: with a
        // hint of 300 and x = 10 there are 280 left. The height loses only what lies above the
        // bay.
        const int bayWidth = controls->sizeHint().width() - 2 * c->bayOne()->x();
        const int bayHeight = controls->sizeHint().height() - c->bayOne()->y();
        EXPECT_LE(v->sizeHint().width(), bayWidth);
        EXPECT_LE(v->sizeHint().height(), bayHeight);
    }
    auto box = Graphic::newGraphic<MRoundBox>();
    // A rounded box names the corner radius pane as its first inspector, and it must be the very
    // pane object the controller holds.
    EXPECT_EQ(box->firstInspector(), c->objectRadiusPane());
}

TEST_F(EffectPanes, OutlineControls) {
    selectThree();
    auto* p = shown<OutlineInspector>(c->outline());
    ASSERT_TRUE(p);
    // The rows below use controls inside these optional groups, so the groups are brought in
    // first, whatever the selection would have shown.
    p->hideShowNeonAcc(true);
    p->hideShowFillTop(true);
    p->hideShowTopOnly(true);
    kit::Ref<kit::Color> green = kit::Color::colorWithCalibratedRGB(0, 1, 0);
    // The values differ from what b holds, so a row cannot pass without a change: width 5 and neon
    // width 2 against 3, step method 3 against 2, 60 neon strokes against 7, green against red and
    // blue.
    runRows({
        {"Outline Width", [&] { clickStrip(p->lineWidthView(), 5); }, [](MetaGraphic& g) { return str(g.outWidth()); }},
        {"Neon Width", [&] { clickStrip(p->startLineWidthView(), 2); },
         [](MetaGraphic& g) { return str(g.outEndWidth()); }},
        {"Outline Color", [&] { p->startColorWell()->takeColorFrom(green.get()); },
         [](MetaGraphic& g) { return str(g.outColor()); }},
        {"Neon Color", [&] { p->endColorWell()->takeColorFrom(green.get()); },
         [](MetaGraphic& g) { return str(g.outEndColor()); }},
        {"Outline Step Method", [&] { p->stepMethodMatrix()->button(3)->click(); },
         [](MetaGraphic& g) { return str(float(g.outlineNeonStepMethod())); }},
        {"Neon Number", [&] { typeInto(p->neonNumberSlider(), "60"); },
         [](MetaGraphic& g) { return str(float(g.outlineNeonNumber())); }},
        {"Use Neon", [&] { p->neonSwitch()->click(); }, [](MetaGraphic& g) { return str(float(g.useNeon())); }},
        {"Fill Outline", [&] { p->fillTopIfNeededSwitch()->click(); },
         [](MetaGraphic& g) { return str(float(g.fillIfNeeded())); }},
        {"Outline Top Copy", [&] { p->onlyTopOutlinedSwitch()->click(); },
         [](MetaGraphic& g) { return str(float(g.outlineTopCopy())); }},
    });
    // The plain colour goes to every graphic that has a colour, the rectangle too.
    a->changeColor(kit::Color::white().get());
    // The two start from white and black, so the undo has to give each its own colour back.
    b->changeColor(kit::Color::black().get());
    // The last member is true here: the rectangle takes this colour as well, so the check that it
    // stays as it was has to be left out.
    runRows({{"Color", [&] { p->plainColorWell()->takeColorFrom(green.get()); },
              [](MetaGraphic& g) { return str(g.color()); }, true}});
    // The row ended with its redo, so the rectangle still has the new colour.
    EXPECT_EQ(str(rect->color()), str(green));
}

TEST_F(EffectPanes, FillControls) {
    selectThree();
    auto* p = shown<FillInspector>(c->fillObj());
    ASSERT_TRUE(p);
    // As in the outline test, the optional groups are brought in before the rows that use the line
    // width strip, the highlight pad, the top-copy switch and the under colour.
    p->hideShowLineView(true);
    p->hideShowOffsetView(true);
    p->hideShowTopOnly(true);
    p->hideShowUnderColor(true);
    kit::Ref<kit::Color> green = kit::Color::colorWithCalibratedRGB(0, 1, 0);
    a->changeUsePattern(false);
    // The graphics start on opposite sides, so the last row, which turns patterns off, has b to
    // change whatever a holds.
    b->changeUsePattern(true);
    // The highlight row sets the pad's point and then calls changeTheOffset itself, in place of a
    // drag. The row for the pattern switch comes last, so the fill rows run while the two graphics
    // still differ in it.
    runRows({
        {"Fill Start Color", [&] { p->startColorWell()->takeColorFrom(green.get()); },
         [](MetaGraphic& g) { return str(g.fillStartColor()); }},
        {"Fill End Color", [&] { p->endColorWell()->takeColorFrom(green.get()); },
         [](MetaGraphic& g) { return str(g.fillEndColor()); }},
        {"Fill Under Color", [&] { p->underColorWell()->takeColorFrom(green.get()); },
         [](MetaGraphic& g) { return str(g.fillUnderLineColor()); }},
        {"Fill Method", [&] { p->fillMethodMatrix()->button(1)->click(); },
         [](MetaGraphic& g) { return str(float(g.fillMethod())); }},
        {"Fill Top Copy", [&] { p->onlyTopFilledSwitch()->click(); },
         [](MetaGraphic& g) { return str(float(g.fillTopCopy())); }},
        {"Fill Under Lines", [&] { p->fillUnderLinesSwitch()->click(); },
         [](MetaGraphic& g) { return str(float(g.fillUnderLines())); }},
        {"Fill Type", [&] { p->fillLineMatrix()->button(0)->click(); },
         [](MetaGraphic& g) { return str(float(g.clipWithLines())); }},
        {"Fill Direction", [&] { p->vertHorzRadMatrix()->button(3)->click(); },
         [](MetaGraphic& g) { return str(float(g.fillDirection())); }},
        {"Fill Steps", [&] { typeInto(p->numStepsSlider(), "500"); },
         [](MetaGraphic& g) { return str(float(g.numFillSteps())); }},
        {"Fill Line Width", [&] { clickStrip(p->fillLineWidthView(), 6); },
         [](MetaGraphic& g) { return str(g.fillLineWidth()); }},
        {"Fill Highlight", [&] { p->fillOffsetView()->setPoint({0.25f, 0.75f}); p->changeTheOffset(); },
         [](MetaGraphic& g) { return str(*g.fillOffset()); }},
        {"Use Pattern", [&] { p->fillOrPatternMatrix()->button(0)->click(); },
         [](MetaGraphic& g) { return str(float(g.usePattern())); }},
    });
}

TEST_F(EffectPanes, PatternNamesAreCheckedAgainstTheLibrary) {
    selectThree();
    auto* p = shown<FillInspector>(c->fillObj());
    ASSERT_TRUE(p);
    float box[4] = {0, 0, 8, 8};
    auto known = kit::make<Pattern>();
    known->initPatternNameBboxTilingTypeXStepYStepAndGraphics("EffectPaneTestPattern", box, 1, 8, 8,
                                                              kit::Array::array());
    // The library is one table for the whole program, looked up by name. The entry is taken out
    // again at the end so that later tests do not find it.
    Pattern::patternHash()["EffectPaneTestPattern"] = known;
    std::vector<kit::AlertRequest> alerts;
    // The hook collects each request and answers with the default button, so the test runs on
    // without a dialog waiting for a person. It holds a reference to the local list and therefore
    // must be removed before this function ends.
    kit::setAlertHook([&](const kit::AlertRequest& r) {
        alerts.push_back(r);
        return int(kit::AlertDefaultReturn);
    });
    // A pattern that takes a name back: the name, the pattern and the fill switches.
    a->changeUseFill(false);
    // With the fill of one graphic off and the pattern name of the other set, the two start from
    // different states, and the undo has to bring back both.
    b->setPatternName("Other");
    // The name and the two switches are read as one text, so an undo that restored the name but
    // left a switch behind would fail the row.
    runRows({{"Pattern Change", [&] { type(p->patternNameField(), "EffectPaneTestPattern"); },
              [](MetaGraphic& g) {
                  return g.patternName() + str(float(g.usePattern())) + str(float(g.useFill()));
              }}});
    EXPECT_TRUE(alerts.empty());
    // Unknown names and an empty field are refused with the alert, nothing recorded.
    for (const char* name : {"NoSuchPattern", ""}) {
        SCOPED_TRACE(name);
        // The count is taken again for each name, after the accepted change above, so the
        // comparison concerns the refusal alone.
        const int before = done();
        type(p->patternNameField(), name);
        p->changePatternName();  // an empty field sends no Return of its own
        EXPECT_EQ(done(), before);
        // The list must not be empty before back() is read. The last entry is the one of interest,
        // since typing with Return and the direct call may each have raised an alert.
        ASSERT_FALSE(alerts.empty());
        EXPECT_EQ(alerts.back().title, kit::localized("Pellum", "Pattern Name"));
        // For the empty name the message has to carry the localised text for a missing value, as
        // there is no name it could quote.
        EXPECT_NE(alerts.back().message.find(*name ? name : kit::localized("Pellum", "no value given")),
                  std::string::npos)
            << alerts.back().message;
        // The refused names leave a with the pattern that the redo at the end of the accepted row
        // gave it.
        EXPECT_EQ(a->patternName(), "EffectPaneTestPattern");
    }
    // Leaving the field with Tab does nothing; the edit button waits for the editor.
    const std::size_t seen = alerts.size();
    p->patternNameField()->setText("NoSuchPattern");
    p->controlTextDidEndEditing(17);
    // The refusals above have already filled the list, so the check is that it has not grown.
    EXPECT_EQ(alerts.size(), seen);
    EXPECT_FALSE(p->editPatternButton()->isEnabled());
    // Without this the hook would go on pointing at a list that is gone once the test returns.
    kit::setAlertHook({});
    Pattern::patternHash().erase("EffectPaneTestPattern");
}

TEST_F(EffectPanes, MultipleControls) {
    selectThree();
    auto* p = shown<MultipleInspector>(c->multiple());
    ASSERT_TRUE(p);
    kit::Ref<kit::Color> green = kit::Color::colorWithCalibratedRGB(0, 1, 0);
    // In the first offset row setText only fills the y field; the Return in the x field then sends
    // both, giving (4.5, -3). The second row types 9 for y and finds 4.5 still in the x field,
    // giving (4.5, 9).
    runRows({
        {"Multiple Copies", [&] { typeInto(p->numberSlider(), "80"); },
         [](MetaGraphic& g) { return str(float(g.number())); }},
        {"Multiple Start Color", [&] { p->startColorWell()->takeColorFrom(green.get()); },
         [](MetaGraphic& g) { return str(g.multipleStartColor()); }},
        {"Multiple End Color", [&] { p->endColorWell()->takeColorFrom(green.get()); },
         [](MetaGraphic& g) { return str(g.multipleEndColor()); }},
        {"Multiple Interpolation", [&] { p->stepMethodMatrix()->button(2)->click(); },
         [](MetaGraphic& g) { return str(float(g.multipleStepMethod())); }},
        // Either field sets both offsets from the two fields.
        {"Multiple Offset", [&] { p->yOffsetText()->setText("-3"); type(p->xOffsetText(), "4.5"); },
         [](MetaGraphic& g) { return str(*g.deltaXAndY()); }},
        {"Multiple Offset", [&] { type(p->yOffsetText(), "9"); }, [](MetaGraphic& g) { return str(*g.deltaXAndY()); }},
    });
    // Both offset rows ended with a redo, so the graphics stand at the last pair, with x from the
    // first row and y from the second.
    EXPECT_FLOAT_EQ(a->deltaX(), 4.5f);
    EXPECT_FLOAT_EQ(a->deltaY(), 9);
    // The pad must show the typed offset as well, although no mouse event reached it.
    EXPECT_FLOAT_EQ(p->multipleView()->deltaX(), 4.5f);
}

TEST_F(EffectPanes, ShadowAndSkewControls) {
    selectThree();
    auto* s = shown<ShadowInspector>(c->shadow());
    ASSERT_TRUE(s);
    // The first row fills y without sending it and lets the Return in x send the pair (1.5, -2).
    // The offset of -45 differs from b's 6, and the two switches start as on in b.
    runRows({
        {"Shadow", [&] { s->yOffsetText()->setText("-2"); type(s->xOffsetText(), "1.5"); },
         [](MetaGraphic& g) { return str(g.shadX()) + str(g.shadY()); }},
        {"Shadow Offset", [&] { typeInto(s->offsetSlider(), "-45"); },
         [](MetaGraphic& g) { return str(g.shadOff()); }},
        {"Use Shadow Offset", [&] { s->useOffsetSwitch()->click(); },
         [](MetaGraphic& g) { return str(float(g.useShadowOffset())); }},
        {"Shadow Top Copy", [&] { s->topCopySwitch()->click(); },
         [](MetaGraphic& g) { return str(float(g.shadowTopCopy())); }},
    });
    EXPECT_FLOAT_EQ(s->shadowView()->xShear(), 1.5f);  // the pad follows the fields
    // The slider's lower limit ends up at the typed -45, so the slider can show the value it was
    // given.
    EXPECT_FLOAT_EQ(s->offsetSlider()->cell().minValue(), -45);

    auto* k = shown<SkewInspector>(c->skew());
    ASSERT_TRUE(k);
    // Both terms are joined in one text, so a button that should touch one term is still checked
    // for undoing the other.
    auto skew = [](MetaGraphic& g) { return str(g.xShear()) + "," + str(g.yShear()); };
    // The buttons are found by the localised text they carry. The cast at the end gives both
    // return statements the same type, which the lambda needs, and a title that no button has
    // gives null.
    auto button = [&](const char* title) {
        for (QPushButton* b : k->view()->findChildren<QPushButton*>())
            if (b->text() == QString::fromStdString(kit::localized("Pellum", title))) return b;
        return static_cast<QPushButton*>(nullptr);
    };
    // The order of the rows counts, as each starts where the last one ended. Filling the x field
    // with 0.3 records nothing by itself; the click on Reflect X takes the number from the field,
    // so the row is still one change.
    runRows({
        {"Skew", [&] { k->yOffsetText()->setText("1"); type(k->xOffsetText(), "0.5"); }, skew},
        {"Skew X", [&] { k->xOffsetText()->setText("0.3"); button("Reflect X")->click(); }, skew},
        {"Skew Y", [&] { button("Reflect Y")->click(); }, skew},
        {"Skew", [&] { button("Mirror")->click(); }, skew},
        {"Skew", [&] { button("Reset")->click(); }, skew},
    });
    // The reflections negate one term and keep the other.
    button("Mirror")->click();
    k->xOffsetText()->setText("0.3");
    button("Reflect X")->click();
    // The 0.3 from the field comes out as -0.3, and y keeps the -1 that Mirror left.
    EXPECT_FLOAT_EQ(a->xShear(), -0.3f);
    EXPECT_FLOAT_EQ(a->yShear(), -1);
    EXPECT_NE(page.undoTitle().find(operationTitle("Skew X")), std::string::npos);
}

TEST_F(EffectPanes, CornerRadiusInPointsAndInPercent) {
    // The boxes must differ in size for this test: drawn at 100 by 60 and 80 by 80, half their
    // shorter sides are 30 and 40, so an equal percentage means different radii in points.
    selectThree(true);
    auto* p = shown<ObjectRadiusInspector>(c->objectRadiusPane());
    ASSERT_TRUE(p);
    runRows({{"Radius", [&] { typeInto(p->radiusSlider(), "15"); }, [](MetaGraphic& g) { return str(g.radius()); }}});
    // In points the radius is the typed number itself, whatever the size of the box.
    EXPECT_FLOAT_EQ(a->radius(), 15);
    // In percent the radius is a share of half the shorter side of each box.
    p->absoluteRelativeMatrix()->button(1)->click();
    EXPECT_NEAR(a->radiusToRelative(), 0.15f, 1e-4);  // the slider's 15 taken as percent
    // Now the same field is read as percent: 50 gives a share of 0.5 in both boxes, which is about
    // 15 points in the first and about 20 in the second.
    typeInto(p->radiusSlider(), "50");
    EXPECT_NEAR(a->radiusToRelative(), 0.5f, 1e-4);
    EXPECT_NEAR(b->radiusToRelative(), 0.5f, 1e-4);
    EXPECT_NE(a->radius(), b->radius());
    // The undo takes back the typed 50 and stops at 0.15, so the change to percent was a change of
    // its own, before it.
    page.manager.undoChange();
    EXPECT_NEAR(a->radiusToRelative(), 0.15f, 1e-4);
    // A box whose radius is a quarter of half its shorter side shows 25.
    const float r = static_cast<MRoundBox*>(a)->relativeToRadius(0.25f);
    // The radius is given in points, worked out from the box's own size, and then marked as
    // relative. The pane has to turn it back into a percentage by itself.
    a->changeRadius(&r);
    a->changeRadiusIsRelative(true);
    // The graphic was changed behind the pane's back, so the pane is loaded again to read it, with
    // a as the one graphic selected.
    selectOnly(a);
    c->loadInspector(p);
    EXPECT_EQ(p->absoluteRelativeMatrix()->checkedId(), 1);
    EXPECT_FLOAT_EQ(p->radiusSlider()->floatValue(), 25);
}

TEST_F(EffectPanes, SwappingColoursDrawsOnceAndUndoesAsOne) {
    selectThree();
    struct Flip {
        // The pane is kept with its title and actions because it has to be loaded again before its
        // own swap.
        InspectorGV* pane;
        const char* title;
        std::function<void()> press;
        std::function<std::string(MetaGraphic&)> read;
    };
    // The three panes are fetched before the table is built, since the functions in the table hold
    // on to these pointers.
    auto* o = shown<OutlineInspector>(c->outline());
    auto* f = shown<FillInspector>(c->fillObj());
    auto* m = shown<MultipleInspector>(c->multiple());
    const Flip flips[] = {
        {o, "Flip Outline Colors", [&] { o->swapButton()->click(); },
         [](MetaGraphic& g) { return str(g.outColor()) + "/" + str(g.outEndColor()); }},
        {f, "Flip Fill Colors", [&] { f->swapButton()->click(); },
         [](MetaGraphic& g) { return str(g.fillStartColor()) + "/" + str(g.fillEndColor()); }},
        {m, "Flip Multiple Colors", [&] { m->swapButton()->click(); },
         [](MetaGraphic& g) { return str(g.multipleStartColor()) + "/" + str(g.multipleEndColor()); }},
    };
    for (const Flip& x : flips) {
        SCOPED_TRACE(x.title);
        // Loading the pane again makes its wells read the selected graphics. The button takes its
        // colours from the wells, so stale ones would be written into both graphics.
        c->loadInspector(x.pane);
        // The wells show red and blue; the graphics take them swapped.
        auto wells = x.pane->view()->findChildren<kit::ColorWell*>();
        // A swap needs two wells. The fill and outline panes have more, so the test asks for at
        // least two and does not count exactly.
        ASSERT_GE(wells.size(), 2);
        const std::string wasA = x.read(*a), wasB = x.read(*b);
        const int before = done();
        // The list is emptied right before the press, so the single entry afterwards stands for
        // both graphics drawn in one pass and not one pass for each.
        page.view.redrawn.clear();
        x.press();
        EXPECT_EQ(page.view.redrawn.size(), 1u);
        ASSERT_EQ(done(), before + 1);
        EXPECT_NE(page.undoTitle().find(operationTitle(x.title)), std::string::npos);
        // Both graphics receive the one pair of colours from the wells, so they end alike even
        // though they started with different pairs; the undo below has to separate them again.
        EXPECT_EQ(x.read(*a), x.read(*b));
        page.manager.undoChange();
        EXPECT_EQ(x.read(*a), wasA);
        EXPECT_EQ(x.read(*b), wasB);
    }
    // Red outline, blue neon: swapped, blue outline and red neon.
    c->loadInspector(o);
    // The colours are put into the wells directly, to have a known pair at the start: after the
    // press the first must be found in the second place, and the other way round.
    o->startColorWell()->setColor(kit::Color::red().get());
    o->endColorWell()->setColor(kit::Color::blue().get());
    o->swapButton()->click();
    EXPECT_EQ(str(a->outColor()), str(kit::Color::blue()));
    EXPECT_EQ(str(a->outEndColor()), str(kit::Color::red()));
    // The wells change places too, so a second press would swap the colours back.
    EXPECT_EQ(str(o->startColorWell()->color()), str(kit::Color::blue()));
}

TEST_F(EffectPanes, ASenderNoControlMatchesChangesNothingAndSaysSo) {
    selectThree();
    struct Pane {
        // The functions take the sender, so the same stranger can be handed to the different
        // panes. The shadow entry ignores it and sends null to its well method.
        std::function<void(QObject*)> send;
        const char* line;
    };
    auto* o = shown<OutlineInspector>(c->outline());
    auto* f = shown<FillInspector>(c->fillObj());
    auto* m = shown<MultipleInspector>(c->multiple());
    auto* s = shown<ShadowInspector>(c->shadow());
    const Pane panes[] = {
        {[&](QObject* x) { o->loadValueOfControl(x); }, "someone called, but no one answereed\n"},
        {[&](QObject* x) { f->loadValueOfControl(x); }, "FILL: someone ignored...\n"},
        {[&](QObject* x) { m->loadValueOfControl(x); }, "multiple: no one answereed\n"},
        {[&](QObject*) { s->loadValueOfWell(nullptr); }, "shadow: no one answereed\n"},
    };
    QObject stranger;
    for (const Pane& p : panes) {
        const int before = done();
        ::testing::internal::CaptureStdout();
        p.send(&stranger);
        // The call returns what was printed and ends the capture, which has to happen before the
        // next one may begin. The whole line is compared, spelling and line end included, so any
        // change of the text in a pane has to be made here as well.
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), p.line);
        EXPECT_EQ(done(), before);
    }
}

// ---- What shows when ------------------------------------------------------------------------

TEST_F(EffectPanes, TheOutlinePlainColourWellShowsOverItsSwitches) {
    auto* p = shown<OutlineInspector>(c->outline());
    ASSERT_TRUE(p);
    auto g = Graphic::newGraphic<MRectangle>();
    g->setDrawRect({10, 10, 50, 50});
    g->getReadyToDisplay();
    put(g);
    // The well sits in a row of its own, and that row is what is brought in or taken out, so the
    // checks look at the row and not at the well.
    QWidget* wellRow = p->plainColorWell()->parentWidget();
    // Shown exactly with no step fill, the fill switch on, and top-only hidden or off.
    for (int bits = 0; bits < 16; ++bits) {
        // The four conditions are the bits of one counter, so all 16 combinations are met. For 5
        // the step fill is off, the multiple and the fill switch are on and top-only is off, so
        // the well shows; 13 adds top-only and hides it.
        const bool multiple = bits & 1, fill = bits & 2, fillIf = bits & 4, top = bits & 8;
        SCOPED_TRACE(::testing::Message() << "multiple " << multiple << " fill " << fill << " fillIf " << fillIf
                                          << " top " << top);
        g->changeUseMultiple(multiple);
        g->changeUseFill(fill);
        g->changeFillIfNeeded(fillIf);
        g->changeOutlineTopCopy(top);
        // The graphic was changed directly, so the pane is told to read it again before its
        // controls are looked at.
        p->takeValuesFromVXG(g.get());
        EXPECT_EQ(EffectInspector::isShownIn(wellRow, p->fillTopSuper()), !fill && fillIf && !(multiple && top));
        // The two switches follow simpler rules than the well: the fill switch shows while there
        // is no step fill, and the top-only switch shows while there are multiples.
        EXPECT_EQ(EffectInspector::isShownIn(p->fillTopIfNeededSwitch(), p->fillTopSuper()), !fill);
        EXPECT_EQ(EffectInspector::isShownIn(p->onlyTopOutlinedSwitch(), p->onlyTopSuper()), multiple);
    }
    // The switches keep it so: top-only on hides it, the neon switch shows its settings.
    g->changeUseMultiple(true);
    g->changeUseFill(false);
    g->changeFillIfNeeded(true);
    g->changeOutlineTopCopy(false);
    g->changeUseNeon(false);
    p->takeValuesFromVXG(g.get());
    // The clicks below are judged by the well going away and coming back, so it has to be there at
    // the start.
    ASSERT_TRUE(EffectInspector::isShownIn(wellRow, p->fillTopSuper()));
    p->onlyTopOutlinedSwitch()->click();
    EXPECT_FALSE(EffectInspector::isShownIn(wellRow, p->fillTopSuper()));
    p->onlyTopOutlinedSwitch()->click();
    EXPECT_TRUE(EffectInspector::isShownIn(wellRow, p->fillTopSuper()));
    // Top-only is off again at this point, so the well can only have gone because of the fill
    // switch.
    p->fillTopIfNeededSwitch()->click();
    EXPECT_FALSE(EffectInspector::isShownIn(wellRow, p->fillTopSuper()));
    EXPECT_FALSE(EffectInspector::isShownIn(p->neonAcc(), p->neonSuper()));
    const int before = done();
    p->neonSwitch()->click();
    EXPECT_TRUE(EffectInspector::isShownIn(p->neonAcc(), p->neonSuper()));
    EXPECT_TRUE(g->useNeon());
    EXPECT_EQ(done(), before + 1);
    // A hidden control leaves no hole: its container closes up, and it comes back.
    p->neonSwitch()->click();
    // The container must ask for no height at all, not just hide what is in it, or the pane would
    // show a gap where the neon settings were.
    EXPECT_EQ(p->neonSuper()->sizeHint().height(), 0);
    p->neonSwitch()->click();
    EXPECT_GT(p->neonSuper()->sizeHint().height(), 0);
    // Shown in the panel, the pane grows with it: nothing is squeezed.
    c->makeKeyAndOrderFront();
    // Qt posts layout requests as events, and handling one can post another for the parent, so a
    // few rounds are run before the heights are read.
    for (int i = 0; i < 4; ++i) QApplication::processEvents();
    EXPECT_GE(p->neonAcc()->height(), p->neonAcc()->sizeHint().height());
    EXPECT_GE(p->view()->height(), p->view()->sizeHint().height());
    // The settings must be back inside their own container and not left as a widget without a
    // parent.
    EXPECT_EQ(p->neonAcc()->parentWidget(), p->neonSuper());
}

TEST_F(EffectPanes, TheFillPaneShowsItsGroupsByFillKindDirectionAndLines) {
    auto* p = shown<FillInspector>(c->fillObj());
    ASSERT_TRUE(p);
    auto g = Graphic::newGraphic<MRectangle>();
    g->setDrawRect({10, 10, 50, 50});
    g->getReadyToDisplay();
    put(g);
    // The clicks in the second half work on the selected graphics, so g has to be the one they
    // reach.
    selectOnly(g.get());
    auto shownIn = [](QWidget* w, QWidget* in) { return EffectInspector::isShownIn(w, in); };
    struct Kind {
        bool pattern;
        int direction;
        bool lines, under;
    };
    // Direction 3 is the one that brings in the highlight pad. The last entry has a pattern as
    // well as lines, and the groups inside the fill part are still expected in their own
    // containers: whether a group is in is asked of its nearest container, even when the whole
    // part is out.
    const Kind kinds[] = {{false, 0, false, false}, {false, 3, false, false}, {false, 1, true, false},
                          {false, 3, true, true},   {true, 3, true, true}};
    for (const Kind& k : kinds) {
        SCOPED_TRACE(::testing::Message() << k.pattern << k.direction << k.lines << k.under);
        g->changeUsePattern(k.pattern);
        g->changeFillDirection(k.direction);
        g->changeClipWithLines(k.lines);
        g->changeFillUnderLines(k.under);
        p->takeValuesFromVXG(g.get());
        // The pattern group and the fill group share one container and exclude each other, so both
        // are checked; the colours have a container of their own and follow the fill group.
        EXPECT_EQ(shownIn(p->patternSuper(), p->superDuper()), k.pattern);
        EXPECT_EQ(shownIn(p->allFillSuper(), p->superDuper()), !k.pattern);
        EXPECT_EQ(shownIn(p->colorSuper(), p->colorSuperDuper()), !k.pattern);
        EXPECT_EQ(shownIn(p->fillOffsetView(), p->fillOffsetSuper()), k.direction == 3);
        EXPECT_EQ(shownIn(p->fillLineStuff(), p->fillLineSuper()), k.lines);
        EXPECT_EQ(shownIn(p->underColorWell()->parentWidget(), p->underColorSuper()), k.under);
    }
    // The controls do the same as they change the graphic.
    struct Click {
        std::function<void()> press;
        std::function<bool()> shows;
    };
    // The last kind left the pattern, direction 3, the lines and the under colour on, and the
    // clicks start from there. Their order matters: each one moves away from the state before it,
    // so a click without effect is noticed.
    const Click clicks[] = {
        {[&] { p->fillOrPatternMatrix()->button(0)->click(); }, [&] { return shownIn(p->allFillSuper(), p->superDuper()); }},
        {[&] { p->vertHorzRadMatrix()->button(0)->click(); }, [&] { return !shownIn(p->fillOffsetView(), p->fillOffsetSuper()); }},
        {[&] { p->vertHorzRadMatrix()->button(3)->click(); }, [&] { return shownIn(p->fillOffsetView(), p->fillOffsetSuper()); }},
        {[&] { p->fillLineMatrix()->button(0)->click(); }, [&] { return !shownIn(p->fillLineStuff(), p->fillLineSuper()); }},
        {[&] { p->fillLineMatrix()->button(1)->click(); }, [&] { return shownIn(p->fillLineStuff(), p->fillLineSuper()); }},
        {[&] { p->fillUnderLinesSwitch()->click(); },
         [&] { return shownIn(p->underColorWell()->parentWidget(), p->underColorSuper()) == g->fillUnderLines(); }},
        {[&] { p->fillOrPatternMatrix()->button(1)->click(); }, [&] { return shownIn(p->patternSuper(), p->superDuper()); }},
    };
    for (const Click& x : clicks) {
        x.press();
        EXPECT_TRUE(x.shows());
    }
    // The last click chose the pattern, and the graphic itself must have it, not only the pane.
    EXPECT_TRUE(g->usePattern());
}

// ---- Refusals -------------------------------------------------------------------------------

TEST_F(EffectPanes, ValuesADocumentCouldNotReadBackAreRefused) {
    selectThree();
    auto* o = shown<OutlineInspector>(c->outline());
    auto* f = shown<FillInspector>(c->fillObj());
    auto* m = shown<MultipleInspector>(c->multiple());
    auto* s = shown<ShadowInspector>(c->shadow());
    auto* k = shown<SkewInspector>(c->skew());
    // b draws 9 fill steps and 7 neon strokes: 20,000 copies would be 1,260,000 strokes.
    struct Typed {
        const char* what;
        QLineEdit* field;
        const char* text;
        std::function<float()> read;
    };
    // The limits apply to products as well as to single counts. For b, 50,000 fill steps with 6
    // copies and 7 neon strokes would be 2,100,000 strokes, so the field is refused although it
    // holds a plain count.
    const Typed refused[] = {
        {"neon below 1", o->neonNumberSlider()->textPal(), "0", [&] { return float(b->outlineNeonNumber()); }},
        {"steps below 1", f->numStepsSlider()->textPal(), "0", [&] { return float(b->numFillSteps()); }},
        {"copies below 1", m->numberSlider()->textPal(), "0", [&] { return float(b->number()); }},
        {"copies past a count", m->numberSlider()->textPal(), "200000", [&] { return float(b->number()); }},
        {"copies past the work", m->numberSlider()->textPal(), "20000", [&] { return float(b->number()); }},
        {"steps past the work", f->numStepsSlider()->textPal(), "50000", [&] { return float(b->numFillSteps()); }},
        {"shadow offset past a size", s->offsetSlider()->textPal(), "2e7", [&] { return b->shadOff(); }},
        {"skew not a number", k->xOffsetText(), "nan", [&] { return b->xShear(); }},
        {"skew past a size", k->yOffsetText(), "1e9", [&] { return b->yShear(); }},
        {"shadow infinite", s->xOffsetText(), "inf", [&] { return b->shadX(); }},
        {"offset past a size", m->xOffsetText(), "-3e7", [&] { return b->deltaX(); }},
    };
    for (const Typed& t : refused) {
        SCOPED_TRACE(t.what);
        // The text, the stored value and the number of changes are all taken before typing, since
        // a refusal must leave the three of them as they were.
        const QString shownBefore = t.field->text();
        const float was = t.read();
        const int before = done();
        type(t.field, t.text);
        EXPECT_EQ(done(), before);
        // The value is compared exactly, as a refused entry must not even be stored and put back
        // in a rounded form.
        EXPECT_EQ(t.read(), was);
        EXPECT_EQ(t.field->text(), shownBefore);  // the old value is back
    }
    // Within the bounds the open limits move.
    const int before = done();
    // For b, 1,000 copies with 9 fill steps and 7 neon strokes are 63,000 strokes, which is
    // accepted.
    type(m->numberSlider()->textPal(), "1000");
    EXPECT_EQ(done(), before + 1);
    EXPECT_EQ(b->number(), 1000);
    // The slider's upper limit has moved up to the accepted number, so the slider can show it.
    EXPECT_FLOAT_EQ(m->numberSlider()->cell().maxValue(), 1000);
}

// Stores counts as a crafted file would; it archives as a VXGraphic.
struct RawCountText : VXGraphic {
    // The fields are written directly and not through the change methods, so counts that a pane
    // would refuse can be stored and then archived.
    void setCounts(int copies, int fillSteps, int neon) {
        numCopies_ = copies;
        numFillSteps_ = fillSteps;
        outlineNeonNumber_ = neon;
    }
};

// A long text within the work bound: the panes take a count exactly when the document,
// read back with it, keeps it as it is.
TEST_F(EffectPanes, CountsTheReaderWouldCutBackAreRefused) {
    // The probe further down uses this same font and the same text as t, because the outlines of
    // the letters decide how many path elements there are, and these enter the limit.
    auto font = kit::Font::fontWithName("Helvetica", 24);
    auto t = kit::make<RawCountText>();
    t->init();
    t->setFont(font.get());
    t->setBounds({40, 40, 0, 0});
    t->setStringValue(std::string(100, 'W'));
    t->setCounts(2, 3, 4);
    put(t);
    auto* o = shown<OutlineInspector>(c->outline());
    auto* f = shown<FillInspector>(c->fillObj());
    auto* m = shown<MultipleInspector>(c->multiple());
    // The elements are counted once the font and the text are set, as the largest allowed count is
    // worked out from this number.
    const std::int64_t elements = t->pathElementCount();
    // These repeat the counts given to t above and have to stay equal to them: the limits and the
    // values expected after a refusal are worked out from them.
    const int counts[3] = {2, 3, 4};
    struct Typed {
        const char* what;
        QLineEdit* field;
        int which;  // 0 copies, 1 fill steps, 2 neon strokes
    } cases[] = {
        {"copies", m->numberSlider()->textPal(), 0},
        {"fill steps", f->numStepsSlider()->textPal(), 1},
        {"neon strokes", o->neonNumberSlider()->textPal(), 2},
    };
    // A probe with one count replaced is archived and read back. The reader counts what it had to
    // correct, so a count of 0 means that the document keeps n as it is.
    auto readKeeps = [&](int which, int n) {
        auto probe = kit::make<RawCountText>();
        probe->init();
        probe->setFont(font.get());
        probe->setStringValue(t->string());
        int k[3] = {counts[0], counts[1], counts[2]};
        k[which] = n;
        probe->setCounts(k[0], k[1], k[2]);
        kit::Unarchiver coder(kit::Archiver::archivedDataWithRootObject(probe.get()));
        // The error output is captured around the reading so that what the reader reports about a
        // cut count does not fill the test's output.
        testing::internal::CaptureStderr();
        coder.decodeObject();
        testing::internal::GetCapturedStderr();
        return coder.mendedCount() == 0;
    };
    for (const Typed& x : cases) {
        // This is the product of the two counts that stay: 24 / 2 = 12 for the copies, 24 / 3 = 8
        // for the fill steps and 24 / 4 = 6 for the neon strokes.
        const int others = 2 * 3 * 4 / counts[x.which];
        // The cost is elements times the three counts, and the division rounds down, so this is
        // the largest n that stays within the limit. With a limit of 1,000 and a product of 300 it
        // would be 3, as 4 gives 1,200.
        const int most = int(MetaGraphic::kMaxDrawingCost / (elements * others));
        // The bound on strokes must not be reached at this count, or it would decide the outcome
        // and the test would say nothing about the drawing cost.
        ASSERT_LT(std::int64_t(most) * others, MetaGraphic::kMaxEffectWork);  // within the work bound
        for (int n : {most, most + 1}) {
            SCOPED_TRACE(std::string(x.what) + " " + std::to_string(n));
            // The reader is asked first, and the pane is then held to the same answer, so the two
            // limits cannot drift apart unnoticed.
            const bool kept = readKeeps(x.which, n);
            EXPECT_EQ(kept, n == most);
            const int before = done();
            type(x.field, QString::number(n));
            const int now[3] = {t->number(), t->numFillSteps(), t->outlineNeonNumber()};
            EXPECT_EQ(done(), before + (kept ? 1 : 0));
            EXPECT_EQ(now[x.which], kept ? n : counts[x.which]);
            // An accepted count is taken back, since the next number and the next case count on t
            // having 2, 3 and 4 again. A refused one has changed nothing, and an undo would then
            // reach back too far.
            if (kept) page.manager.undoChange();
        }
    }
}

// ---- Seeding --------------------------------------------------------------------------------

TEST_F(EffectPanes, NewGraphicsTakeThePanesShownAndTheModelsDefaultsElsewhere) {
    // This one is made before any switch or pane is touched and serves as the measure for the
    // plain defaults.
    auto plain = Graphic::newGraphic<MRectangle>();
    // Panes never shown give nothing, even with their switches on.
    c->outlineSwitch()->setChecked(true);
    c->useShadowSwitch()->setChecked(true);
    c->useMultipleSwitch()->setChecked(true);
    auto fresh = Graphic::newGraphic<MRectangle>();
    // The switches are on, but the panes behind them have not been shown yet, so the new rectangle
    // must equal the one made before.
    EXPECT_FLOAT_EQ(fresh->outWidth(), plain->outWidth());
    EXPECT_FLOAT_EQ(fresh->shadX(), plain->shadX());
    EXPECT_EQ(fresh->number(), plain->number());
    // Shown panes seed what they show; a pane whose switch is off gives nothing.
    auto* o = shown<OutlineInspector>(c->outline());
    auto* s = shown<ShadowInspector>(c->shadow());
    auto* m = shown<MultipleInspector>(c->multiple());
    auto* k = shown<SkewInspector>(c->skew());
    // No graphic has been put on the page in this test, so the controls just hold these values
    // until the next graphic is made.
    clickStrip(o->lineWidthView(), 9);
    o->neonNumberSlider()->setFloatValue(12);
    s->setShear(0.5f, -0.5f);
    m->numberSlider()->setFloatValue(11);
    // The skew pane gets values and has been shown, but its switch was not turned on, so these
    // numbers must not turn up in the new rectangle.
    k->setShear(0.7f, 0.6f);
    auto seeded = Graphic::newGraphic<MRectangle>();
    EXPECT_FLOAT_EQ(seeded->outWidth(), 9);
    EXPECT_EQ(seeded->outlineNeonNumber(), 12);
    EXPECT_FLOAT_EQ(seeded->shadX(), 0.5f);
    EXPECT_FLOAT_EQ(seeded->shadY(), -0.5f);
    EXPECT_EQ(seeded->number(), 11);
    // The skew is compared with the first rectangle and not with a fixed number, so the test holds
    // whatever the default is.
    EXPECT_FLOAT_EQ(seeded->xShear(), plain->xShear());  // the skew switch is off
    // A rounded box takes the corner radius pane's radius, in points, once it was shown.
    auto before = Graphic::newGraphic<MRoundBox>();
    // One rounded box is made before this pane is shown and one after it, with no switch turned on
    // in between: having been shown is what lets the pane give its radius.
    auto* r = shown<ObjectRadiusInspector>(c->objectRadiusPane());
    r->radiusSlider()->setFloatValue(33);
    auto box = Graphic::newGraphic<MRoundBox>();
    // The earlier box shows that 33 is not simply the default, without which the next check would
    // prove nothing.
    EXPECT_NE(before->radius(), 33);
    EXPECT_FLOAT_EQ(box->radius(), 33);
    EXPECT_FALSE(box->radiusIsRelative());
}

}  // namespace
}  // namespace pellum
