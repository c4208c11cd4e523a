// The pane controls: the soft limits and modifier rules of the two-speed slider, its
// archive, the field coupling and up action, the dial, and the line width strip with
// its custom panel.
#include <gtest/gtest.h>

#include <QColorDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

#include "canvas/changes/SelectorChange.h"
#include "panels/InspectorGV.h"
#include "panels/LineView.h"
#include "panels/RotSliderView.h"
#include "panels/SliderDualActing.h"
#include "paths/MRectangle.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/ColorWell.h"
#include "platform/appkit/Panel.h"
#include "platform/foundation/Archiver.h"

namespace pellum {

// The rendering compared with a reference picture, within a tolerance per channel.
void expectPicture(QWidget& w, const char* name) {
    // A new QImage holds undefined pixels, and render() changes only what the widget paints, so it
    // is cleared first. Alpha is compared too, which makes the unpainted parts count.
    QImage actual(w.size(), QImage::Format_ARGB32);
    actual.fill(Qt::transparent);
    w.render(&actual);
    QImage expected(QString(PELLUM_TEST_DATA "/panels/") + name);
    // With no reference picture the check fails, but the drawing is saved in the build directory
    // under the same name for someone to look at.
    if (expected.isNull()) actual.save(QString(PELLUM_BINARY_DIR "/") + name);
    // A failed ASSERT leaves only this function, so the calling test goes on with its next
    // picture.
    ASSERT_FALSE(expected.isNull()) << name;
    expected = expected.convertToFormat(QImage::Format_ARGB32);
    // The loop reads both images at the same coordinates, so their sizes must agree first.
    ASSERT_EQ(actual.size(), expected.size()) << name;
    int bad = 0;
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x) {
            QRgb a = actual.pixel(x, y), e = expected.pixel(x, y);
            // One channel more than 40 off makes the pixel bad; a difference of exactly 40 still
            // passes.
            if (std::abs(qRed(a) - qRed(e)) > 40 || std::abs(qGreen(a) - qGreen(e)) > 40 ||
                std::abs(qBlue(a) - qBlue(e)) > 40 || std::abs(qAlpha(a) - qAlpha(e)) > 40)
                ++bad;
        }
    if (bad > actual.width() * actual.height() / 100)
        actual.save(QString(PELLUM_BINARY_DIR "/") + name);
    // One percent of the pixels may differ. A 64 x 64 picture has 4096 of them, so 40 are allowed,
    // the division rounding down.
    EXPECT_LE(bad, actual.width() * actual.height() / 100)
        << name << ": " << bad << " pixels differ";
}

namespace {

// Members are destroyed in reverse order, so the cell, which is told of the field, goes before it.
struct Cell : ::testing::Test {
    QLineEdit field;
    kit::Ref<SliderCellFine> cell = kit::make<SliderCellFine>();
    Cell() { cell->setTextPal(&field); }
};

// From 99.5 a step of 1 would reach 100.5. With the side closed, value, limit and text all stay;
// with it open, the limit moves to 100.5 along with the value. The lower side mirrors this from
// 0.5 to -0.5.
TEST_F(Cell, StepsPastALimitMoveItOnlyWhenItsSideIsOpen) {
    struct Row {
        bool open;
        float start;
        bool up;
        float value, limit;
        QString text;
    } rows[] = {
        {false, 99.5f, true, 99.5f, 100, "old"}, {true, 99.5f, true, 100.5f, 100.5f, "100.5"},
        {false, 0.5f, false, 0.5f, 0, "old"},    {true, 0.5f, false, -0.5f, -0.5f, "-0.5"},
        {false, 50, true, 51, 100, "51"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.start);
        cell->setMaxAllowHigherMinAllowLower(100, r.open, 0, r.open);
        // The default given here is also the value the step starts from; no setFloatValue comes
        // between. Whole numbers are off, so that halves survive.
        cell->setAltStepWholeDefault(1, false, r.start);
        // A text no number would produce, so a field that was not written to can be recognised.
        field.setText("old");
        r.up ? cell->increment() : cell->decrement();
        EXPECT_FLOAT_EQ(cell->floatValue(), r.value);
        EXPECT_FLOAT_EQ(r.up ? cell->maxValue() : cell->minValue(), r.limit);
        EXPECT_EQ(field.text(), r.text);
    }
}

// A refused value is answered with the current one, 50. An open side accepts 150 and moves the
// limit to it, but not a number, infinity and 2e7 are refused even with both sides open, and then
// the limits stay as they were.
TEST_F(Cell, CheckValueTakesMovesOrRefuses) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Row {
        bool higher, lower;
        float v, answer, min, max;
    } rows[] = {
        {false, false, 40, 40, 0, 100},  {false, false, 150, 50, 0, 100},
        {true, false, 150, 150, 0, 150}, {false, false, -5, 50, 0, 100},
        {false, true, -5, -5, -5, 100},  {true, true, std::nanf(""), 50, 0, 100},
        {true, true, inf, 50, 0, 100},   {true, true, 2e7f, 50, 0, 100},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.v);
        cell->setMaxAllowHigherMinAllowLower(100, r.higher, 0, r.lower);
        cell->setAltStepWholeDefault(1, true, 50);
        EXPECT_FLOAT_EQ(cell->checkValue(r.v), r.answer);
        EXPECT_FLOAT_EQ(cell->minValue(), r.min);
        EXPECT_FLOAT_EQ(cell->maxValue(), r.max);
    }
}

TEST_F(Cell, CommandRestoresDefaultAndNonZeroLimitsAlternateStepsFiner) {
    cell->setMaxAllowHigherMinAllowLower(300, true, 0, true);
    cell->setAltStepWholeDefault(4, false, 100);
    // These two calls push the open limits out to 900 and -20, so there is something for Command
    // to restore.
    cell->checkValue(900);
    cell->checkValue(-20);
    EXPECT_FLOAT_EQ(cell->maxValue(), 900);
    SliderModifiers command;
    command.command = true;
    cell->setFloatValue(250);
    // The mouse position 10 is ignored while Command is held, and the answer true keeps the
    // tracking going.
    EXPECT_TRUE(cell->continueTracking(10, command));
    EXPECT_FLOAT_EQ(cell->floatValue(), 100);
    EXPECT_FLOAT_EQ(cell->maxValue(), 300);
    EXPECT_FLOAT_EQ(cell->minValue(), -20);  // a limit of 0 is not restored
    EXPECT_FALSE(cell->isDecimal());
    EXPECT_EQ(field.text(), "100");

    struct Row {
        bool shift, control;
        float step;
    } rows[] = {{false, false, 4}, {true, false, 2}, {true, true, 1}};
    // Shift halves the step of 4 and Control with Shift quarters it. The mouse stops 0.6 of a step
    // past 100, at 102.4 for the full step, and the value goes the whole step to 104.
    for (const Row& r : rows) {
        SliderModifiers alt;
        alt.alternate = true;
        alt.shift = r.shift;
        alt.control = r.control;
        cell->setFloatValue(100);
        cell->startTracking();
        cell->continueTracking(100 + r.step * 0.6f, alt);
        EXPECT_FLOAT_EQ(cell->altIncrementValue(), r.step);
        EXPECT_FLOAT_EQ(cell->floatValue(), 100 + r.step);
        EXPECT_TRUE(cell->isDecimal());
    }
    cell->continueTracking(100.257f, SliderModifiers{true, true, true, true});  // Command wins
    EXPECT_FLOAT_EQ(cell->floatValue(), 100);
}

TEST_F(Cell, ArchiveRoundTripsAtBothVersions) {
    cell->setMaxAllowHigherMinAllowLower(12, true, -3, false);
    cell->setAltStepWholeDefault(0.25f, false, 0.15f);
    cell->setAlwaysSendUpAction(true);
    for (int version : {420, 299}) {
        SCOPED_TRACE(version);
        kit::Archiver a;
        // The version has to be set before encoding, since it is written with the class. Reading
        // then goes by the version found in the archive, and both forms must give back the same
        // flags and numbers.
        a.overrideVersion("SliderCellFine", version);
        a.encodeRootObject(cell.get());
        kit::Unarchiver u(a.archiverData());
        auto back = kit::cast<SliderCellFine>(u.decodeObject());
        EXPECT_EQ(u.versionForClassName("SliderCellFine"), version);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->scfFlags(), cell->scfFlags());
        EXPECT_FLOAT_EQ(back->altStep(), 0.25f);
        EXPECT_FLOAT_EQ(back->defaultValue(), 0.15f);
        EXPECT_FLOAT_EQ(back->maxValue(), 12);
        EXPECT_FLOAT_EQ(back->minValue(), -3);
    }
}

struct Slider : ::testing::Test {
    QLineEdit field;
    SliderDualActing slider;
    int actions = 0, ups = 0;
    Slider() {
        // With a width of 110, the drag test's run from x 5 to x 105 covers the whole range from 0
        // to 100.
        slider.resize(110, 20);
        slider.setTextPal(&field);
        slider.finalInit();
        // Limits and default are set after finalInit, so they hold whatever it sets up.
        slider.setMaxAllowHigherMinAllowLower(100, false, 0, false);
        slider.setAltStepWholeDefault(1, true, 50);
        slider.setAction([this](SliderDualActing*) { ++actions; });
        slider.setUpAction([this](SliderDualActing*) { ++ups; });
    }
};

TEST_F(Slider, TypedValuesGoThroughTheLimitsAndSendTheUpAction) {
    field.setText("70");
    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_FLOAT_EQ(slider.floatValue(), 70);
    EXPECT_EQ(ups, 1);
    // -4 lies below the closed lower limit, and the others are not finite or far too large. The
    // slider stays at 70 and the field is written back to match it.
    for (const char* bad : {"-4", "nan", "inf", "1e30"}) {
        field.setText(bad);
        QTest::keyClick(&field, Qt::Key_Return);
        EXPECT_FLOAT_EQ(slider.floatValue(), 70) << bad;
        EXPECT_EQ(field.text(), "70") << bad;
    }
    field.setText("abc");  // no number reads as 0, inside the limits
    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_FLOAT_EQ(slider.floatValue(), 0);
    // Typing sends only the up action; the plain action belongs to dragging.
    EXPECT_EQ(actions, 0);
}

TEST_F(Slider, ADragSendsTheActionEachStepAndTheUpActionOnce) {
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(5, 10));
    QTest::mouseMove(&slider, QPoint(55, 10));
    // This event states the held left button itself and is delivered at once, so the last drag
    // position is sure to arrive.
    QMouseEvent move(QEvent::MouseMove, QPointF(105, 10), QPointF(105, 10), Qt::NoButton,
                     Qt::LeftButton, {});
    QCoreApplication::sendEvent(&slider, &move);
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(105, 10));
    // How many moves arrive may vary, so only a lower bound is checked, while the up action must
    // come exactly once.
    EXPECT_GE(actions, 2);
    EXPECT_EQ(ups, 1);
    EXPECT_FLOAT_EQ(slider.floatValue(), 100);
    EXPECT_EQ(field.text(), "100");
    slider.increment();  // closed at 100
    EXPECT_FLOAT_EQ(slider.floatValue(), 100);
    // A step that the closed limit stops still sends the up action.
    EXPECT_EQ(ups, 2);
}

TEST(RotSlider, StepsWrapAndAnglesFollowTheQuadrants) {
    QLineEdit field;
    RotSliderView dial;
    dial.setTextPal(&field);
    dial.finalInit();
    int ups = 0;
    dial.setUpAction([&](RotSliderView*) { ++ups; });
    // Going up from 179.5 passes 180 and comes out at -180; going down from -179 would give -180,
    // which is shown as 180.
    struct Row {
        float start;
        bool up;
        float result;
    } rows[] = {{179.5f, true, -180}, {178, true, 179}, {-179, false, 180}, {-178, false, -179}};
    for (const Row& r : rows) {
        dial.setFloatValue(r.start);
        r.up ? dial.increment() : dial.decrement();
        EXPECT_FLOAT_EQ(dial.floatValue(), r.result) << r.start;
    }
    // Four steps, four up actions: setting the value directly sends none.
    EXPECT_EQ(ups, 4);
    EXPECT_EQ(field.text(), "-179");
    struct A {
        float dx, dy, deg;
    } angles[] = {{1, 0, 0}, {0, 1, 90}, {0, -1, -90}, {-1, 0, 180}, {-1, -1, -135}, {1, 1, 45}};
    // Here dy grows upward, unlike widget coordinates, so (0, 1) is 90 degrees. Straight left
    // gives 180, not -180.
    for (const A& a : angles)
        EXPECT_NEAR(RotSliderView::angleOf(a.dx, a.dy), a.deg, 1e-3) << a.dx << "," << a.dy;
    EXPECT_FALSE(dial.dialImage().isNull());
    EXPECT_FALSE(dial.ballImage().isNull());
}

TEST(RotSlider, DraggingTheBallFollowsTheMouseAndCommandResets) {
    QLineEdit field;
    RotSliderView dial;
    dial.resize(64, 64);
    dial.setTextPal(&field);
    dial.finalInit();
    int ups = 0;
    dial.setUpAction([&](RotSliderView*) { ++ups; });
    // Each drag presses 28 pixels right of the centre (32, 32) without modifiers; only the move
    // and the release carry them.
    auto drag = [&](QPoint to, Qt::KeyboardModifiers m) {
        QTest::mousePress(&dial, Qt::LeftButton, {}, QPoint(60, 32));
        QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(to), Qt::NoButton, Qt::LeftButton,
                         m);
        QCoreApplication::sendEvent(&dial, &move);
        QTest::mouseRelease(&dial, Qt::LeftButton, m, to);
    };
    drag(QPoint(32, 4), {});  // straight up
    EXPECT_FLOAT_EQ(dial.floatValue(), 90);
    EXPECT_EQ(field.text(), "90");
    drag(QPoint(4, 32), Qt::AltModifier);  // left, one degree per step toward it
    // Without Alternate the dial would jump to 180. With it, the value goes from 90 by single
    // degrees, two of them in this drag.
    EXPECT_FLOAT_EQ(dial.floatValue(), 92);
    // The point is down and to the left, which would read as -135, so 0 can only come from the
    // reset.
    drag(QPoint(4, 60), Qt::ControlModifier);
    EXPECT_FLOAT_EQ(dial.floatValue(), 0);
    EXPECT_EQ(ups, 3);
}

TEST(RotSlider, DialPicture) {
    RotSliderView dial;
    dial.resize(64, 64);
    dial.setFloatValue(45);
    expectPicture(dial, "dial45.png");
}

TEST(LineWidth, StripSamplesValuesAndLabel) {
    LineWidthView strip;
    strip.setFrameSize(135, 24);
    EXPECT_EQ(strip.sampleCount(), 25);
    strip.setFrameSize(136, 24);
    // One pixel more doubles the samples: up to 135 wide the strip shows 25, from 136 on 50.
    EXPECT_EQ(strip.sampleCount(), 50);
    strip.setValue(QPointF(0, 5));
    // The left edge gives the thinnest line, 0.15, and not 0.
    EXPECT_FLOAT_EQ(strip.floatValue(), 0.15f);
    strip.setValue(QPointF(68, 5));
    // 68 is half of 136, so it picks 25 of 50. In the same way the click at 30 gives 50 * 30 / 136
    // = 11.03, which becomes 11.
    EXPECT_FLOAT_EQ(strip.floatValue(), 25);
    EXPECT_FLOAT_EQ(strip.labelX(), 136 - 39);
    strip.setFloatValue(9.5f);
    EXPECT_FLOAT_EQ(strip.labelX(), 136 - 32);
    int sent = 0;
    strip.setAction([&](LineWidthView*) { ++sent; });
    QTest::mouseClick(&strip, Qt::LeftButton, {}, QPoint(30, 10));
    EXPECT_FLOAT_EQ(strip.floatValue(), 11);
    EXPECT_EQ(sent, 1);
}

TEST(LineWidth, StripPictures) {
    for (int width : {125, 250}) {
        LineWidthView strip;
        strip.setFrameSize(width, 24);
        strip.setFloatValue(width == 125 ? 4 : 12);
        expectPicture(strip, width == 125 ? "strip25.png" : "strip50.png");
    }
}

TEST(LineWidth, CustomPanelCancelOkNegativeAndReturn) {
    LineWidthView strip;
    strip.setFrameSize(125, 24);
    strip.setFloatValue(3);
    int sent = 0;
    strip.setAction([&](LineWidthView*) { ++sent; });
    LineWidthCustom& custom = LineWidthCustom::shared();
    auto& app = kit::Application::shared();
    // The rows build on each other: the value carries over and sent counts up. Cancel keeps 3, -2
    // becomes 0 and is sent, while nan and 1e30 leave 5 and send nothing even though the panel was
    // confirmed.
    struct Row {
        const char* typed;
        bool ok;
        bool byReturn;
        float value;
        int sent;
    } rows[] = {{"7", false, false, 3, 0},  {"37.5", true, false, 37.5f, 1},
                {"-2", true, false, 0, 2},  {"5", true, true, 5, 3},
                {"nan", true, false, 5, 3}, {"1e30", true, true, 5, 3}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.typed);
        bool shownWithValue = false;
        // The panel is modal and would wait for a user; the hook acts in the user's place while it
        // is up. The text is compared before typing, since the shared panel must show the strip's
        // present width and not what was typed last time.
        app.setModalTestHook([&](kit::Window*) {
            shownWithValue = custom.field()->text() == QString::number(strip.floatValue());
            custom.field()->setText(r.typed);
            if (r.byReturn)
                QTest::keyClick(custom.field(), Qt::Key_Return);
            else
                (r.ok ? custom.okButton() : custom.cancelButton())->click();
        });
        EXPECT_TRUE(strip.handleDoubleClick());
        // This also fails if the hook never ran.
        EXPECT_TRUE(shownWithValue);
        EXPECT_FLOAT_EQ(strip.floatValue(), r.value);
        EXPECT_EQ(sent, r.sent);
    }
    // The application object outlives this test, and the hook refers to variables of the loop, so
    // it must not stay installed.
    app.setModalTestHook({});
}

}  // namespace
}  // namespace pellum

namespace pellum {
namespace {

TEST(ColorWells, ThePanelServesOneWellAndPanesDeactivateTheirs) {
    QWidget pane;
    auto* layout = new QVBoxLayout(&pane);
    // The first well sits one level deeper than the second, so deactivating the pane's wells has
    // to search nested widgets too.
    auto* box = new QWidget;
    auto* inner = new QVBoxLayout(box);
    auto* a = new kit::ColorWell;
    auto* b = new kit::ColorWell;
    inner->addWidget(a);
    layout->addWidget(box);
    layout->addWidget(b);
    int sentA = 0, sentB = 0;
    a->setAction([&](kit::ColorWell*) { ++sentA; });
    b->setAction([&](kit::ColorWell*) { ++sentB; });
    a->activate();
    kit::ColorPanel::shared().colorChosen(kit::Color::red().get());
    EXPECT_EQ(sentA, 1);
    // Activating one well takes the panel away from the other, so the next colour reaches b alone.
    b->activate();
    EXPECT_FALSE(a->isActive());
    kit::ColorPanel::shared().colorChosen(kit::Color::blue().get());
    EXPECT_EQ(sentA, 1);
    EXPECT_EQ(sentB, 1);
    a->activate();
    deactivateAllWells(&pane);
    EXPECT_FALSE(a->isActive());
    EXPECT_FALSE(b->isActive());
    kit::ColorPanel::shared().colorChosen(kit::Color::yellow().get());
    EXPECT_EQ(sentA + sentB, 2);  // no well is connected
    // The panel is shared and outlasts the test, so its dialog is not left on the screen.
    kit::ColorPanel::shared().dialog()->hide();
}

// A pane that counts what its line view tells it.
class LineProbe : public InspectorGV {
public:
    // Only counts, so the test can see how often the line view reports a new value.
    void loadValueOf(kit::Object*) override { ++told; }
    int told = 0;
};

TEST(LineViews, TheSliderDrivesThePreviewAndTellsThePane) {
    QLineEdit field;
    SliderDualActing slider;
    slider.setTextPal(&field);
    slider.finalInit();
    LineView line;
    line.setSlider(&slider);
    auto pane = kit::make<LineProbe>();
    line.setUndoTargPositionAutoChange(pane.get(), 2, false);
    // Run after the slider is ready and the pane is set. The preview then starts at a width of
    // 0.15, before any value is typed.
    line.finalInit();
    EXPECT_FLOAT_EQ(line.lineWidth(), 0.15f);
    field.setText("30");  // past the soft maximum of 12
    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_FLOAT_EQ(line.lineWidth(), 30);
    EXPECT_EQ(pane->told, 1);
    field.setText("-1");  // the lower side is closed
    QTest::keyClick(&field, Qt::Key_Return);
    // The refused value leaves the preview at 30, so it follows what the slider accepted and not
    // what the field held.
    EXPECT_FLOAT_EQ(line.lineWidth(), 30);
    // An unknown image name gives a null image that callers can test for.
    EXPECT_TRUE(controlImage("NoSuchControl.tiff").isNull());
}

// Every getter/setter pair that the panes record resolves for a graphic that has it.
TEST(PanePairs, ResolveInSelectorChange) {
    // A rectangle serves as the sample graphic because it answers to all the pairs in the table.
    auto g = Graphic::newGraphic<MRectangle>();
    struct Row {
        const char* get;
        const char* set;
        int type;
    } rows[] = {
        {"color", "changeColor:", 4},
        {"fill", "setFill:", 1},
        {"lineCap", "setLineCap:", 1},
        {"lineArrow", "setLineArrow:", 1},
        {"lineJoin", "setLineJoin:", 1},
        {"closePath", "changeClosePath:", 3},
        {"miterLimitPtr", "changeMiterLimit:", 2},
        {"flatPtr", "changeFlat:", 2},
        {"dash", "setDash:", 1},
        {"overSample", "changeOverSample:", 3},
        {"rotationPtr", "changeRotation:", 2},
        {"xscalePtr", "changeXscale:", 2},
        {"yscalePtr", "changeYscale:", 2},
        {"borderColor", "changeBorderColor:", 4},
        {"graphicType", "setGraphicType:", 1},
        {"graphicStyle", "setGraphicStyle:", 1},
        {"textColor", "changeTextColor:", 4},
        {"textAlignment", "setTextAlignment:", 1},
    };
    // The names are plain strings that the compiler cannot check, so a renamed getter or setter
    // would break undo without a build error. The change is never applied; only its lookup is
    // asked, which is why it needs no target.
    for (const Row& r : rows) {
        SelectorChange change(nullptr, r.get, r.set, r.type, "x");
        EXPECT_TRUE(change.access()->answersGetter(*g)) << r.get;
        EXPECT_TRUE(change.access()->answersSetter(*g)) << r.set;
    }
}

}  // namespace
}  // namespace pellum
