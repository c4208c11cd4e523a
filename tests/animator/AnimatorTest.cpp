// The animation panel, loaded from the staged bundle: its curves, its controls and frame
// box, playing on the page, frame files and parameter files.
#include <gtest/gtest.h>

#include <QImage>
#include <QLineEdit>
#include <QCheckBox>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include "app/PlugInPanel.h"
#include "bundles/animator/Animator.h"
#include "canvas/GraphicViewVellix.h"
#include "canvas/changes/Change.h"
#include "model/Rectangle.h"
#include "model/TimeMonitor.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/Beep.h"
#include "platform/appkit/ColorWell.h"
#include "platform/appkit/OpenPanel.h"
#include "platform/appkit/ScriptedEventSource.h"
#include "platform/foundation/Archiver.h"
#include "platform/foundation/FileAccess.h"
#include "platform/foundation/Task.h"
#include "platform/graphics/Bitmap.h"
#include "tests/app/DocumentWindowFixture.h"
#include "tests/support/SeedCorpus.h"

namespace pellum {
namespace {

namespace fs = std::filesystem;

// Answers a path in the test's temporary folder with nothing at it; it creates nothing itself.
// Permissions are added first so that a read-only folder left there can be removed, and errors are
// dropped because usually nothing is there. TEST_TMPDIR must be set.
std::string scratch(const std::string& name) {
    const fs::path p = fs::path(getenv("TEST_TMPDIR")) / name;
    std::error_code ec;
    fs::permissions(p, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(p, ec);
    return p.string();
}

// A graphic whose copy fails, as a damaged or exotic graphic might.
class UncopyableRect : public Rectangle {
    KIT_CLASS(UncopyableRect)
public:
    kit::Ref<Graphic> deepCopy() const override { throw std::runtime_error("no copy"); }
};
KIT_DEFINE_CLASS(UncopyableRect, Rectangle, 0)

struct AnimatorFixture : testing_support::DocumentWindowFixture {
    Animator* a = nullptr;
    // The alerts asked for since SetUp, caught by the hook in place of being shown. A test that
    // expects several clears the list in between.
    std::vector<kit::AlertRequest> alerts;
    // The paths the file panel hook answers with; a test sets them before the action that asks for
    // a file.
    std::vector<std::string> panelAnswer;

    void SetUp() override {
        DocumentWindowFixture::SetUp();
        // Must come before loadAnimator, which takes the bundle from this folder.
        setBundlesFolderForTesting(std::string(PELLUM_BINARY_DIR) + "/stage/lib/pellum/Bundles");
        doc->window()->makeKeyAndOrderFront();
        kit::setAlertHook([this](const kit::AlertRequest& r) {
            alerts.push_back(r);
            return int(kit::AlertDefaultReturn);
        });
        kit::setFilePanelHook([this](const kit::FilePanelRequest&) { return panelAnswer; });
        AppVellix::shared()->loadAnimator(nullptr);
        a = Animator::sharedInstance();
        ASSERT_TRUE(a->panel());
        // Every test starts from the same controls, with no selection.
        a->setVariables(nullptr);
        setControls({});
        canvas->deselectAll();
        // An empty script in place of real input, so that playing sees no events unless a test
        // supplies them.
        w()->setEventSource(std::make_unique<kit::ScriptedEventSource>());
    }
    void TearDown() override {
        w()->setEventSource(nullptr);
        // The panel is a shared instance and the observers capture a test's local variables by
        // reference, so none may stay behind when the test ends.
        a->stepObserver() = nullptr;
        kit::setAlertHook(nullptr);
        kit::setFilePanelHook(nullptr);
        DocumentWindowFixture::TearDown();
    }
    kit::Window* w() const { return doc->window(); }

    // The values setControls writes. The defaults describe ten frames in which nothing moves,
    // grows or turns, so a test names only what it wants to differ.
    struct Controls {
        int frames = 10, first = 1;
        float box[4] = {100, 100, 40, 30};
        float sx0 = 100, sy0 = 100, sx1 = 100, sy1 = 100;  // percent
        float tx0 = 0, ty0 = 0, tx1 = 0, ty1 = 0;
        float r0 = 0, r1 = 0;
        int method = 0;
        bool alpha = false, continuous = false;
    };
    // Writes the values into the panel's fields as if typed. The direction switch is not touched
    // here; a test that depends on it sets it afterwards.
    void setControls(const Controls& c) {
        a->numberFramesField->setText(QString::number(c.frames));
        a->startNumField->setText(QString::number(c.first));
        for (int i = 0; i < 4; ++i) a->frameForm.setFloatValueAt(i, c.box[i]);
        a->scaleStartForm.setFloatValueAt(0, c.sx0);
        a->scaleStartForm.setFloatValueAt(1, c.sy0);
        a->scaleEndForm.setFloatValueAt(0, c.sx1);
        a->scaleEndForm.setFloatValueAt(1, c.sy1);
        a->transStartForm.setFloatValueAt(0, c.tx0);
        a->transStartForm.setFloatValueAt(1, c.ty0);
        a->transEndForm.setFloatValueAt(0, c.tx1);
        a->transEndForm.setFloatValueAt(1, c.ty1);
        a->rotationStartField->setText(QString::number(c.r0));
        a->rotationEndField->setText(QString::number(c.r1));
        for (AnimatorMatrix* m : {&a->scaleMethodMatrix, &a->transMethodMatrix, &a->rotationMethodMatrix})
            m->selectCellWithTag(c.method);
        a->alphaSwitch->setChecked(c.alpha);
        a->continuousSwitch->setChecked(c.continuous);
        // Slow play and the loops are not part of Controls and are cleared on each call, so a test
        // switches them on after setControls, not before.
        a->slowSwitch->setChecked(false);
        for (QCheckBox* b : {a->scaleLoopButton, a->scaleLoopYButton, a->transLoopButton, a->transLoopYButton,
                             a->rotationLoopButton})
            b->setChecked(false);
        a->bgColorWell->setColor(kit::Color::white().get());
        // Comes last: it reads the fields just written into the panel's own variables.
        a->getVariables();
    }
    // The page keeps the graphic, so the plain pointer answered stays good only as long as the
    // graphic is on the page. The blue fill makes it stand out from the white page and the yellow
    // box in the pixel tests.
    Rectangle* addRect(kit::Rect r, bool selected = false) {
        auto g = Graphic::newGraphic<Rectangle>();
        g->deselect();
        g->setBounds(r);
        g->setFill(2);
        g->setFillColor(kit::Color::colorWithCalibratedRGB(0, 0, 1).get());
        canvas->insertGraphic(g.get());
        if (selected) g->select();
        canvas->getSelection();
        return g.get();
    }
    // A record that only moves sideways, from tx0 to tx1: scales stay at 1, rotation at 0 and the
    // switches are off. Tests tell records apart by their frame count and these two values.
    static kit::Ref<AnimationRecord> record(int frames, float tx0, float tx1, int first = 1) {
        auto r = kit::make<AnimationRecord>();
        r->initBBox({0, 0, 50, 50}, kit::Color::white().get(), frames, first, 1, 1, 1, 1, tx0, 0, tx1, 0, 0, 0, false,
                    false, false, false, false, false, false, 0, 0, 0);
        return r;
    }
};

// ---- Curves -------------------------------------------------------------------------------

TEST_F(AnimatorFixture, CurvesFollowTheMethodLoopAndRelativeSwitches) {
    // Method 1 follows half a sine wave: over five frames the angles are 0, 45, 90, 135 and 180
    // degrees, which gives 0, s, 1, s, 0.
    const float s = float(std::sin(M_PI / 4));
    // Relative curves hold the step of each frame rather than its value: 0 to 100 over four frames
    // is 25 each time, and looped it is 50 twice and then back by 50 twice. With t from 0 to 1,
    // method 2 follows (10^t - 1) / 9, so its middle value from 0 to 9 is about 2.16, and method 3
    // follows log10(1 + 9t), about 0.74 in the middle. The unknown method 9 gives the straight
    // line of method 0. A single frame takes the end value, or the whole difference when relative.
    struct Case {
        int num;
        float start, end;
        int method;
        bool loop, relative;
        std::vector<float> want;
    } cases[] = {
        {5, 0, 100, 0, false, false, {0, 25, 50, 75, 100}},
        {5, 0, 100, 0, true, false, {0, 50, 100, 50, 0}},
        {4, 0, 100, 0, true, false, {0, 100, 100, 0}},
        {4, 0, 100, 0, false, true, {25, 25, 25, 25}},
        {4, 0, 100, 0, true, true, {50, 50, -50, -50}},
        {5, 0, 1, 1, false, false, {0, s, 1, s, 0}},
        {12, 0, 1, 1, true, false, {0, s, 1, 1, s, 0, 0, s, 1, 1, s, 0}},
        {4, 0, 1, 1, true, false, {1, 1, 1, 1}},
        {5, 0, 100, 9, false, false, {0, 25, 50, 75, 100}},
        {3, 0, 9, 2, false, false, {0, float((std::sqrt(10.0) - 1) / 9 * 9), 9}},
        {3, 0, 1, 3, false, false, {0, float(std::log10(5.5)), 1}},
        {1, 3, 7, 0, false, false, {7}},
        {1, 3, 7, 0, false, true, {4}},
        // A count below one plays as one frame.
        {0, 3, 7, 0, false, false, {7}},
        {-5, 3, 7, 0, false, true, {4}},
    };
    for (const Case& c : cases) {
        // One element more than the curve needs, all set to a value no case produces. The last one
        // must still hold it afterwards, which shows that nothing was written past the count, also
        // for counts of 0 and -5.
        std::vector<float> got(std::max<std::size_t>(c.want.size(), 1) + 1, -999.0f);
        a->fillFloatArrayNumStartEndMethodAndLoopLoopIsRelative(got.data(), c.num, c.start, c.end, c.method, c.loop,
                                                                 c.relative);
        for (std::size_t i = 0; i < c.want.size(); ++i)
            EXPECT_NEAR(got[i], c.want[i], 1e-4) << "num " << c.num << " method " << c.method << " i " << i;
        EXPECT_EQ(got[c.want.size()], -999.0f) << "wrote past the count " << c.num;
    }
}

TEST_F(AnimatorFixture, RotationFollowsTheDirectionAndARecordAndThePanelGiveEqualArrays) {
    // Turning clockwise from 0 to 90 has to go down, so the 0 becomes 360; turning the other way
    // from 90 to 0 has to go up, so the end becomes 360. The other two turns need no change. Equal
    // angles mean no turning, and then there is no rotation array at all.
    struct Case {
        float r0, r1;
        bool clockwise;
        float first, last;
        bool used;
    } cases[] = {
        {0, 90, true, 360, 90, true},  {90, 0, false, 90, 360, true}, {0, 90, false, 0, 90, true},
        {90, 0, true, 90, 0, true},    {30, 30, false, 0, 0, false},
    };
    for (const Case& c : cases) {
        Controls k;
        k.frames = 5;
        k.r0 = c.r0;
        k.r1 = c.r1;
        k.sx0 = 50;
        k.sy1 = 200;
        k.tx1 = 40;
        k.ty0 = -8;
        setControls(k);
        a->clockWiseSwitch->setChecked(c.clockwise);
        a->scaleLoopYButton->setChecked(true);
        // Called after both switches are set, so that the panel's variables and the record hold
        // the same settings before each fills its own arrays.
        kit::Ref<AnimationRecord> r = a->animationRecord();  // reads the controls
        a->fillArrays();
        r->fillArrays(*a);
        ASSERT_EQ(a->rotations() != nullptr, c.used);
        if (c.used) {
            EXPECT_FLOAT_EQ(a->rotations()[0], c.first);
            EXPECT_FLOAT_EQ(a->rotations()[4], c.last);
        }
        for (int i = 0; i < 5; ++i) {
            EXPECT_FLOAT_EQ(a->scaleXs()[i], r->scaleXs()[i]);
            EXPECT_FLOAT_EQ(a->scaleYs()[i], r->scaleYs()[i]);
            EXPECT_FLOAT_EQ(a->transXs()[i], r->transXs()[i]);
            EXPECT_FLOAT_EQ(a->transYs()[i], r->transYs()[i]);
            if (c.used) {
                EXPECT_FLOAT_EQ(a->rotations()[i], r->rotations()[i]);
            }
        }
        EXPECT_FLOAT_EQ(a->scaleYs()[4], 1.0f);  // looped: back at the start
        a->freeArrays();
        EXPECT_EQ(a->scaleXs(), nullptr);
    }
}

// ---- The bundle and the panel ---------------------------------------------------------------

TEST_F(AnimatorFixture, TheBundleLoadsOnceAndThePanelFloats) {
    // Compared as a difference, so beeps from before this point do not count.
    const int beeps = kit::beepCount();
    AppVellix::shared()->loadAnimator(nullptr);
    AppVellix::shared()->loadAnimator(nullptr);
    EXPECT_EQ(kit::beepCount(), beeps);
    EXPECT_EQ(dynamic_cast<Animator*>(plugInPanelNamed("Animator")), a);
    // Asking for a new panel answers the one already there.
    EXPECT_EQ(Animator::new_(), a);
    EXPECT_TRUE(a->panel()->isFloatingPanel());
    EXPECT_TRUE(a->panel()->isVisible());
    // The panel's texts come from the bundle's own table.
    EXPECT_EQ(Animator::text("Save Frames..."), "Save Frames...");
    EXPECT_TRUE(fs::exists(std::string(PELLUM_BINARY_DIR) +
                           "/stage/lib/pellum/Bundles/Animator.bundle/Resources/Animator.strings"));
}

TEST_F(AnimatorFixture, ControlsAreReadAsThePanelShowsThem) {
    // A scale of 0 is replaced by 10 percent, in the field as well as in the record, while 0.5
    // percent is small but not zero and stays as 0.005. No frames become one frame, and 10.7 in
    // the box is cut to 10.
    Controls k;
    k.sx0 = 0;
    k.sy0 = 0.5f;
    k.frames = 0;
    k.box[0] = 10.7f;
    setControls(k);
    EXPECT_EQ(a->scaleStartForm.cellAt(0)->text(), "10");
    EXPECT_FLOAT_EQ(a->animationRecord()->sxStart(), 0.1f);
    EXPECT_FLOAT_EQ(a->animationRecord()->syStart(), 0.005f);
    EXPECT_EQ(a->numberFramesField->text(), "1");
    EXPECT_EQ(a->bbox().origin.x, 10);
    // Arrows: width 0 only beeps; x may go below 0.
    a->frameForm.setFloatValueAt(0, 0);
    // The arrows treat the fields differently: a width of 0 cannot go lower and beeps, whereas x
    // is a place on the page and goes on to -1.
    a->frameForm.setFloatValueAt(2, 0);
    const int beeps = kit::beepCount();
    a->decrementBBox(2);
    EXPECT_EQ(kit::beepCount(), beeps + 1);
    EXPECT_EQ(a->frameForm.intValueAt(2), 0);
    a->decrementBBox(0);
    EXPECT_EQ(a->bbox().origin.x, -1);
    a->incrementBBox(3);
    EXPECT_EQ(a->bbox().size.height, k.box[3] + 1);
    // 'Current' with nothing selected alerts; with a selection takes its box.
    a->updateFrame(a);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Animation");
    addRect({20, 30, 40, 50}, true);
    a->updateFrame(a);
    EXPECT_EQ(a->bbox(), kit::Rect(20, 30, 40, 50));
}

TEST_F(AnimatorFixture, TheFrameBoxLiesOnEveryCanvasWhileThePanelIsUp) {
    // A second open document, to show that the box is drawn on each canvas and not just on that of
    // the key window.
    kit::Ref<DocumentVellix> other = DocumentVellix::newDocument();
    Controls k;
    k.box[0] = 200, k.box[1] = 200, k.box[2] = 60, k.box[3] = 60;
    setControls(k);
    a->bgColorWell->setColor(kit::Color::colorWithCalibratedRGB(1, 1, 0).get());
    a->changeColor(a);
    addRect({220, 220, 20, 20});
    // Draws the canvas anew into its cache and reads one point of it. Image rows run down from the
    // top while canvas y runs up, hence the flip: with a height of 800 and a zoom of 2, y 205 is
    // row 1190.
    auto pixel = [](GraphicViewTamberDesign* c, float x, float y) {
        c->cache(c->bounds());
        const QImage& im = c->cacheImage();
        const float z = c->zoom();
        return QColor(im.pixel(int(x * z), int((c->bounds().size.height - y) * z)));
    };
    for (GraphicViewTamberDesign* c : {canvas, other->canvas()}) {
        // The box runs from 200 to 260 and the graphic from 220 to 240, so (205, 205) shows the
        // box's own colour. The outlines lie outside the box's left edge, red next to it and black
        // beyond. The red test allows for blending at the edge by comparing channels rather than
        // asking for an exact colour.
        EXPECT_EQ(pixel(c, 205, 205), QColor(255, 255, 0)) << "the box's background";
        EXPECT_LT(qGray(pixel(c, 197.5f, 230).rgb()), 160) << "the black outline";
        const QColor red = pixel(c, 199.5f, 230);
        EXPECT_GT(red.red(), red.green() + 60) << "the red outline";
    }
    EXPECT_NE(pixel(canvas, 230, 230), QColor(255, 255, 0)) << "the page's graphic over the box";
    a->windowWillClose(a->panel());
    EXPECT_TRUE(a->aboutToClose());
    for (GraphicViewTamberDesign* c : {canvas, other->canvas()}) EXPECT_EQ(pixel(c, 205, 205), QColor(255, 255, 255));
    a->orderFront(nullptr);
    EXPECT_EQ(pixel(canvas, 205, 205), QColor(255, 255, 0));
    // Made an icon, the box goes; shown again, it comes back with the next redraw only.
    a->panel()->widget()->setWindowState(Qt::WindowMinimized);
    EXPECT_TRUE(a->aboutToClose());
    // Read straight from the cache, not through pixel, which would redraw first. This shows that
    // minimizing had already redrawn the canvas without the box.
    const QImage& cache = canvas->cacheImage();
    const int px = int(205 * canvas->zoom()), py = int((canvas->bounds().size.height - 205) * canvas->zoom());
    EXPECT_EQ(QColor(cache.pixel(px, py)), QColor(255, 255, 255));
    a->panel()->widget()->setWindowState(Qt::WindowNoState);
    EXPECT_FALSE(a->aboutToClose());
    // Still white although the panel is back: restoring it does not redraw. The pixel call on the
    // next line does, and the box returns.
    EXPECT_EQ(QColor(canvas->cacheImage().pixel(px, py)), QColor(255, 255, 255));
    EXPECT_EQ(pixel(canvas, 205, 205), QColor(255, 255, 0));
    other->closeWindowNow();
}

// ---- Playing --------------------------------------------------------------------------------

TEST_F(AnimatorFixture, ThePlayModeFollowsTheSelection) {
    Rectangle* plain = addRect({10, 10, 10, 10});
    Rectangle* front = addRect({40, 10, 10, 10});
    Rectangle* back = addRect({70, 10, 10, 10});
    front->setAnimationRecord(record(4, 0, 40).get());
    back->setAnimationRecord(record(6, 0, 10).get());
    // With nothing selected the mode is 1 and the page's animated graphics play. It is 2 when
    // several graphics are selected and each has a record. It is 0 for a single graphic, or when
    // one of the selected has no record, as plain has none.
    struct Case {
        std::vector<Graphic*> selected;
        int mode;
        std::vector<Graphic*> list;
    } cases[] = {
        {{}, 1, {back, front}},
        {{front}, 0, {front}},
        {{front, plain}, 0, {front, plain}},
        {{back, front}, 2, {back, front}},
    };
    for (const Case& c : cases) {
        canvas->deselectAll();
        for (Graphic* g : c.selected) g->select();
        ASSERT_TRUE(a->getBottomAndPlayList(canvas));
        EXPECT_EQ(a->noneWereSelected(), c.mode);
        std::vector<Graphic*> got;
        for (auto& g : a->playList()) got.push_back(g.get());
        // Page order, front first: the inserted last is in front.
        std::vector<Graphic*> want = c.list;
        // Sorts the expected graphics by their place on the page, so the cases can name them in
        // any order. In mode 0 only the number of graphics is compared, not their order.
        if (c.mode != 0) std::sort(want.begin(), want.end(), [&](Graphic* x, Graphic* y) {
            auto pos = [&](Graphic* g) {
                return std::find_if(canvas->glist().begin(), canvas->glist().end(), [&](auto& r) { return r.get() == g; }) -
                       canvas->glist().begin();
            };
            return pos(x) < pos(y);
        });
        EXPECT_EQ(got.size(), want.size()) << c.mode;
        if (c.mode != 0) {
            EXPECT_EQ(got, want);
            // The back-most record drives the pass and shows in the panel.
            EXPECT_EQ(a->numFrames(), a->playList().back()->animationRecord()->numFrames());
        }
    }
    // Nothing selected and nothing animated: play beeps.
    front->setAnimationRecord(nullptr);
    back->setAnimationRecord(nullptr);
    canvas->deselectAll();
    const int beeps = kit::beepCount();
    a->animateTest(a);
    EXPECT_EQ(kit::beepCount(), beeps + 1);
}

TEST_F(AnimatorFixture, AShortRecordRepeatsUnderALongOneAndIsPutBackOnce) {
    Rectangle* moving = addRect({100, 100, 20, 20});
    Rectangle* bottom = addRect({300, 300, 20, 20});
    // The back-most graphic (inserted first here is behind) drives 10 frames.
    canvas->bringGraphicsToFront({kit::Ref<Graphic>(moving)});
    moving->setAnimationRecord(record(4, 0, 40).get());
    bottom->setAnimationRecord(record(10, 0, 0).get());
    canvas->deselectAll();
    moving->select();
    canvas->getSelection();
    // Playing works on the page itself for a while, so its list, the selection, the undo list and
    // the last change are noted here and must be the same afterwards.
    const GraphicList pageBefore = canvas->glist();
    const std::size_t undoBefore = doc->changeList().size();
    Change* lastBefore = doc->lastChange();
    // With nothing selected both animated graphics play, each by its own record.
    canvas->deselectAll();
    std::vector<float> dx;
    // The page's graphics keep their places while playing, so the observer looks at the ones being
    // moved. Width 20 and y 100 pick out the moving one, since the other lies at y 300.
    a->stepObserver() = [&](int) {
        for (auto& g : a->graphics())
            if (g->bounds().size.width == 20 && g->bounds().origin.y == 100) dx.push_back(g->bounds().origin.x - 100);
    };
    a->animateTest(a);
    // The short record moves 40 / 4 = 10 a frame. After its fourth frame the graphic goes back to
    // its start and begins again, but this happens only once: the second run passes 40 and goes on
    // to 50 and 60 until the ten frames of the long record are over.
    EXPECT_EQ(dx, (std::vector<float>{10, 20, 30, 40, 10, 20, 30, 40, 50, 60}));
    EXPECT_EQ(canvas->glist(), pageBefore);
    EXPECT_TRUE(canvas->selectedGraphics().empty());
    EXPECT_EQ(moving->bounds(), kit::Rect(100, 100, 20, 20));
    EXPECT_TRUE(moving->isVisible());
    EXPECT_EQ(doc->changeList().size(), undoBefore);
    EXPECT_EQ(doc->lastChange(), lastBefore);
    // Each switching off of change recording was matched by switching it on again; a count left
    // above zero would show here.
    EXPECT_EQ(doc->changesDisabled(), 0);
}

TEST_F(AnimatorFixture, AClickStopsContinuousPlayAndIsTaken) {
    Rectangle* g = addRect({100, 100, 20, 20}, true);
    Controls k;
    k.frames = 5;
    k.tx1 = 50;
    k.continuous = true;
    setControls(k);
    a->slowSwitch->setChecked(true);  // each frame waits a second on the scripted clock
    auto source = std::make_unique<kit::ScriptedEventSource>();
    kit::ScriptedEventSource* events = source.get();
    // The first frame is shown at second 0 and each waits one second, so the thirteenth is shown
    // at 12 and its wait runs to 13. The press at 12.5 falls into that wait, which makes 5 + 5 + 3
    // steps.
    events->append(kit::Event::mouse(kit::EventType::LeftMouseDown, {5, 5}, 12.5, 0, w(), 1));
    events->append(kit::Event::mouse(kit::EventType::LeftMouseUp, {5, 5}, 12.6, 0, w(), 1));
    w()->setEventSource(std::move(source));
    int steps = 0;
    a->stepObserver() = [&](int) { ++steps; };
    const GraphicList selected = canvas->selectedGraphics();
    a->animateTest(a);
    EXPECT_EQ(steps, 13) << "two passes and part of a third";
    // The press was taken; the release after it is still there.
    auto next = w()->nextEvent(kit::AnyEventMask, 1);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->type, kit::EventType::LeftMouseUp);
    // The click only ends the playing; it must not reach the canvas, where it could change the
    // selection.
    EXPECT_EQ(canvas->selectedGraphics(), selected);
    EXPECT_EQ(g->bounds(), kit::Rect(100, 100, 20, 20));
    EXPECT_EQ(canvas->glist().size(), 1u);
}

TEST_F(AnimatorFixture, AGraphicThatCannotBeCopiedLeavesThePageAsItWas) {
    Rectangle* good = addRect({10, 10, 20, 20}, true);
    // Made by hand because addRect builds only plain rectangles. The local reference keeps it
    // alive for the checks at the end.
    auto bad = Graphic::newGraphic<UncopyableRect>();
    bad->setBounds({50, 50, 20, 20});
    canvas->insertGraphic(bad.get());
    good->select();
    bad->select();
    canvas->getSelection();
    ASSERT_EQ(canvas->selectedGraphics().size(), 2u);
    const GraphicList pageBefore = canvas->glist();
    const GraphicList selectionBefore = canvas->selectedGraphics();
    const std::size_t undoBefore = doc->changeList().size();
    Controls k;
    k.tx1 = 30;
    setControls(k);
    // deepCopy throws while the animation is being set up. The exception has to be dealt with
    // inside animateTest, since it would otherwise end the test here.
    a->animateTest(a);
    EXPECT_EQ(canvas->glist(), pageBefore);
    EXPECT_EQ(canvas->selectedGraphics(), selectionBefore);
    // Playing hides the originals behind their copies, so after a failure partway neither may be
    // left hidden.
    EXPECT_TRUE(good->isVisible());
    EXPECT_TRUE(bad->isVisible());
    EXPECT_FALSE(a->inMovie());
    EXPECT_EQ(doc->changesDisabled(), 0);
    EXPECT_EQ(doc->changeList().size(), undoBefore);
    // The curve arrays are freed on the failing path as well, not only after a full pass.
    EXPECT_EQ(a->scaleXs(), nullptr);
    EXPECT_EQ(a->transXs(), nullptr);
}

// ---- Frame files ------------------------------------------------------------------------------

struct FrameFiles : AnimatorFixture {
    std::string fakeOpener;  // what the stand-in xdg-open was given
    std::string oldPath;
    void SetUp() override {
        AnimatorFixture::SetUp();
        // A stand-in for the desktop's opener that notes its arguments.
        const std::string bin = scratch("bin");
        fs::create_directories(bin);
        fakeOpener = bin + "/opened";
        // Writes each argument on a line of its own and appends, so several calls can be told
        // apart and a path split at a space would show as two lines.
        std::ofstream(bin + "/xdg-open") << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\" >> " << fakeOpener << "; done\n";
        fs::permissions(bin + "/xdg-open", fs::perms::owner_all);
        // The environment belongs to the whole process, so the old value is kept and put back in
        // TearDown.
        oldPath = getenv("PATH");
        setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
        // Something selected to animate; without it saving would have nothing to move through the
        // frames.
        addRect({110, 110, 10, 10}, true);
    }
    void TearDown() override {
        setenv("PATH", oldPath.c_str(), 1);
        AnimatorFixture::TearDown();
    }
    // Runs a whole save: sets the controls, picks GIF (tag 0) or TIFF (tag 1), and lets the file
    // panel answer with the folder. The graphic moves 10 points to the right over the frames,
    // however many there are.
    void save(const std::string& folder, bool gif, int first = 1, int frames = 3, bool alpha = false) {
        Controls k;
        k.frames = frames;
        k.first = first;
        k.tx1 = 10;
        k.alpha = alpha;
        setControls(k);
        a->saveAsGIFMatrix.selectCellWithTag(gif ? 0 : 1);
        panelAnswer = {folder};
        a->saveTiffs(a);
    }
};

TEST_F(FrameFiles, FramesAreNumberedByTheirType) {
    // The files take their name from the folder without its extension. TIFF numbers are written
    // plainly, as in wave.1.tiff, and GIF numbers with at least two digits, as in wave.01.gif; the
    // third save starts at 100 to show that longer numbers are not cut.
    const std::string tiffs = scratch("wave.anim"), gifs = scratch("wave.gifAnim"), hundred = scratch("h.gifAnim");
    save(tiffs, false);
    save(gifs, true);
    save(hundred, true, 100, 1);
    // The message is built only when the check fails, so alerts[0] is not touched while the list
    // is empty.
    EXPECT_TRUE(alerts.empty()) << alerts[0].message;
    for (int i = 1; i <= 3; ++i) {
        EXPECT_TRUE(fs::is_regular_file(tiffs + "/wave." + std::to_string(i) + ".tiff")) << i;
        const std::string gif = gifs + "/wave.0" + std::to_string(i) + ".gif";
        ASSERT_TRUE(fs::is_regular_file(gif)) << i;
        EXPECT_FALSE(fs::exists(gifs + "/wave.0" + std::to_string(i) + ".tiff"));
        // Has an outside program read the GIF, so the file is judged by something other than the
        // code that wrote it. Its output starts with the PPM mark and then width and height, and
        // the eight characters compared cover just that. The program must be installed.
        kit::Task giftopnm("giftopnm", {gif});
        ASSERT_TRUE(giftopnm.run(20000));
        EXPECT_EQ(giftopnm.terminationStatus(), 0);
        EXPECT_EQ(giftopnm.standardOutput().substr(0, 8), "P6\n40 30") << "the frame box's size";
    }
    EXPECT_EQ(fs::directory_iterator(tiffs) == fs::directory_iterator(), false);
    EXPECT_TRUE(fs::is_regular_file(hundred + "/h.100.gif"));
    // Each GIF folder went to the opener, alone, as one argument.
    std::ifstream opened(fakeOpener);
    std::string line1, line2;
    // The TIFF folder was saved first, so a first line that names the GIF folder also shows that
    // TIFF folders are not opened.
    std::getline(opened, line1);
    std::getline(opened, line2);
    EXPECT_EQ(line1, gifs);
    EXPECT_EQ(line2, hundred);
}

TEST_F(FrameFiles, StopInTheProgressPanelEndsTheSaveLikeAClick) {
    const std::string folder = scratch("stop.anim");
    const GraphicList page = canvas->glist();
    // Steps count from 0, so this stops during the second frame. That frame is still written, as
    // the stop takes effect before the next one; hence files 1 and 2 exist and 3 does not.
    a->stepObserver() = [&](int step) {
        if (step == 1) a->frameMonitor()->stop(nullptr);
    };
    save(folder, false, 1, 5);
    // Stopping is the user's choice, not a failure, and brings no alert.
    EXPECT_TRUE(alerts.empty());
    EXPECT_TRUE(fs::exists(folder + "/stop.1.tiff"));
    EXPECT_TRUE(fs::exists(folder + "/stop.2.tiff"));
    EXPECT_FALSE(fs::exists(folder + "/stop.3.tiff"));
    EXPECT_EQ(canvas->glist(), page);
    EXPECT_FALSE(a->frameMonitor()->window()->isVisible());
}

TEST_F(FrameFiles, AlphaLeavesTheOutsideTransparentElseTheBackground) {
    for (bool alpha : {true, false}) {
        const std::string folder = scratch(alpha ? "a.anim" : "b.anim");
        save(folder, false, 1, 1, alpha);
        std::string error;
        kit::Ref<kit::Bitmap> frame =
            kit::Bitmap::bitmapWithTIFFFile(folder + "/" + (alpha ? "a" : "b") + ".1.tiff", &error);
        ASSERT_TRUE(frame) << error;
        // A format with an alpha channel whatever the file held, so that qAlpha can be asked in
        // both rounds.
        const QImage im = frame->image().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(im.size(), QSize(40, 30));
        // Pixel (1, 1) lies clear of the graphic. That one starts at x 110 and moves 10 to the
        // right, so within the box at 100 it covers columns 20 to 30, and rows 10 to 20 of the 30;
        // (25, 15) is its middle.
        const QRgb corner = im.pixel(1, 1);
        if (alpha) EXPECT_EQ(qAlpha(corner), 0);
        else EXPECT_EQ(corner, qRgb(255, 255, 255));
        // The graphic, moved by the one frame's whole step, is drawn opaque.
        EXPECT_EQ(qAlpha(im.pixel(25, 15)), 255);
    }
}

TEST_F(FrameFiles, AThinBoxRefusesAndAFolderThatTakesNothingAlerts) {
    Controls k;
    // Less than one pixel wide, so there is no picture to write. The refusal comes before the
    // folder is made, which the last check of this part confirms.
    k.box[2] = 0.5f;
    setControls(k);
    // Set by hand rather than through save, which would put the box back to its usual size.
    panelAnswer = {scratch("thin.anim")};
    a->saveTiffs(a);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].message.find("width and/or height"), std::string::npos);
    EXPECT_FALSE(fs::exists(panelAnswer[0]));

    // Frames that cannot be written (a folder where a frame goes) end in one alert.
    alerts.clear();
    const std::string taken = scratch("taken.anim");
    // The folders are not empty, so they can be neither overwritten nor simply replaced by a file.
    // All three frames fail, and the one alert has to list them all.
    for (int i = 1; i <= 3; ++i) fs::create_directories(taken + "/taken." + std::to_string(i) + ".tiff/x");
    save(taken, false);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].message.find(taken), std::string::npos);
    EXPECT_NE(alerts[0].message.find("1, 2, 3"), std::string::npos);

    // A folder that cannot be made (its parent is a file) alerts with its name.
    alerts.clear();
    const std::string file = scratch("plainfile");
    std::ofstream(file) << "x";
    save(file + "/sub.anim", false);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].message.find(file + "/sub.anim"), std::string::npos);
}

// ---- Parameters -----------------------------------------------------------------------------

TEST_F(AnimatorFixture, StoringOnGraphicsIsOneStepThatUndoGivesBack) {
    Rectangle* first = addRect({10, 10, 10, 10}, true);
    Rectangle* second = addRect({40, 10, 10, 10}, true);
    first->select();
    canvas->getSelection();
    ASSERT_EQ(canvas->selectedGraphics().size(), 2u);
    kit::Ref<AnimationRecord> old = record(7, 1, 2);
    first->setAnimationRecord(old.get());
    Controls k;
    k.frames = 12;
    k.tx1 = 5;
    setControls(k);
    // Taken after the old record was put on the graphic directly, so only what saveParams records
    // is counted.
    const std::size_t before = doc->changeList().size();
    // With graphics selected the settings go onto them; with none selected the same action writes
    // a file.
    a->saveParams(a);
    ASSERT_EQ(doc->changeList().size(), before + 1);
    EXPECT_EQ(doc->lastChange()->changeName(), "Animation Settings");
    ASSERT_TRUE(first->animationRecord() && second->animationRecord());
    EXPECT_EQ(first->animationRecord()->numFrames(), 12);
    EXPECT_TRUE(first->animationRecord()->isEqual(second->animationRecord()));
    doc->undoChange();
    // Undo gives each graphic back what it had before: the first its old record, the second none
    // at all.
    ASSERT_TRUE(first->animationRecord());
    EXPECT_TRUE(first->animationRecord()->isEqual(old.get()));
    EXPECT_EQ(second->animationRecord(), nullptr);
    doc->redoChange();
    EXPECT_EQ(second->animationRecord()->numFrames(), 12);
    // The same settings again change nothing and record nothing.
    const std::size_t stored = doc->changeList().size();
    Change* last = doc->lastChange();
    a->saveParams(a);
    EXPECT_EQ(doc->changeList().size(), stored);
    EXPECT_EQ(doc->lastChange(), last);
    // Reset removes them, one step of the same name.
    a->resetVariables(a);
    EXPECT_EQ(first->animationRecord(), nullptr);
    EXPECT_EQ(second->animationRecord(), nullptr);
    EXPECT_EQ(doc->lastChange()->changeName(), "Animation Settings");
    // Fetch with the one selected graphic shows its record.
    canvas->deselectAll();
    second->setAnimationRecord(record(33, 0, 9).get());
    second->select();
    canvas->getSelection();
    a->loadParams(a);
    EXPECT_EQ(a->numberFramesField->text(), "33");
}

TEST_F(AnimatorFixture, ParameterFilesOfBothLayoutsRestoreEveryControl) {
    // The values within each group differ from one another and from the defaults, so a field that
    // is lost or swapped with its neighbour makes the records unequal.
    Controls k;
    k.frames = 17;
    k.first = 4;
    k.box[0] = 11, k.box[1] = 12, k.box[2] = 13, k.box[3] = 14;
    k.sx0 = 30, k.sy0 = 40, k.sx1 = 150, k.sy1 = 160;
    k.tx0 = 1, k.ty0 = 2, k.tx1 = 3, k.ty1 = 4;
    k.r0 = 10, k.r1 = 20;
    k.method = 2;
    k.alpha = true;
    setControls(k);
    a->bgColorWell->setColor(kit::Color::colorWithCalibratedRGB(0.5f, 0.25f, 0.125f).get());
    a->transLoopYButton->setChecked(true);
    a->clockWiseSwitch->setChecked(false);
    // Read once the loop and direction switches are set too, since this takes the settings as the
    // controls stand now.
    kit::Ref<AnimationRecord> want = a->animationRecord();
    const std::string file = scratch("s.pmovie"), plain = scratch("plain.pmovie");
    panelAnswer = {file};
    a->saveParams(a);  // nothing selected: to a file
    ASSERT_TRUE(fs::is_regular_file(file));
    // The second layout, written by the record itself; the file from saveParams is the first.
    want->writeAnimationToFile(plain);
    for (const std::string& path : {file, plain}) {
        setControls({});
        // Makes sure the controls really were reset; otherwise a load that did nothing would pass
        // the checks below.
        ASSERT_FALSE(a->animationRecord()->isEqual(want.get()));
        panelAnswer = {path};
        const int beeps = kit::beepCount();
        a->loadParams(a);
        EXPECT_EQ(kit::beepCount(), beeps) << path;
        EXPECT_TRUE(a->animationRecord()->isEqual(want.get())) << path;
        // Checks the fields as well as the variables: a load must also show its values in the
        // panel.
        EXPECT_EQ(a->frameForm.cellAt(2)->text(), "13");
        EXPECT_TRUE(a->transLoopYButton->isChecked());
    }
}

TEST_F(AnimatorFixture, DamagedFilesAndOtherRootsBeepAndChangeNothing) {
    Controls k;
    // Differs from the good record in frame count and distance, so any part of a file that got
    // through would be noticed.
    k.tx1 = 25;
    k.frames = 8;
    kit::Ref<AnimationRecord> good = record(5, 0, 10);
    const std::string whole = scratch("whole.pmovie"), plainWhole = scratch("plainwhole.pmovie");
    {
        const kit::Bytes data = kit::Archiver::archivedDataWithRootObject(good.get());
        // The stream is a temporary and closes at the end of the statement, so the whole file is
        // on disk before cut reads it.
        std::ofstream(whole, std::ios::binary) << std::string(data.begin(), data.end());
    }
    good->writeAnimationToFile(plainWhole);
    // Copies a file without its last six bytes, so that its beginning reads well and the damage
    // shows only at the end. The source must be at least that long.
    auto cut = [](const std::string& from, const std::string& to) {
        std::ifstream in(from, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        std::ofstream(to, std::ios::binary) << bytes.substr(0, bytes.size() - 6);
        return to;
    };
    // An undamaged archive whose root is a colour and not an animation record, so it can be read
    // but must still be refused.
    const std::string other = scratch("color.pmovie");
    {
        kit::Bytes data = kit::Archiver::archivedDataWithRootObject(kit::Color::red().get());
        std::ofstream(other, std::ios::binary) << std::string(data.begin(), data.end());
    }
    const std::string folder = scratch("folder.pmovie");
    fs::create_directories(folder);
    const std::string text = scratch("text.pmovie");
    std::ofstream(text) << "not a parameter file\n";
    const std::string cutWhole = cut(whole, scratch("cut.pmovie")), cutPlain = cut(plainWhole, scratch("cutplain.pmovie"));
    // Gives these files to the seed corpus, the whole ones along with the damaged. The folder and
    // the missing file have no bytes to give.
    for (const std::string& seed : {whole, plainWhole, other, text, cutWhole, cutPlain}) {
        const kit::Bytes bytes = kit::readFile(seed);
        writeSeed("pmovie", fs::path(seed).filename().string(), bytes);
    }
    for (const std::string& path : {cutWhole, cutPlain, other, folder, text,
                                    scratch("missing.pmovie")}) {
        setControls(k);
        // Taken anew for each file, so a change made by one load cannot hide behind the next.
        kit::Ref<AnimationRecord> before = a->animationRecord();
        panelAnswer = {path};
        const int beeps = kit::beepCount();
        a->loadParams(a);
        // Exactly one beep for each file, and no alert: the list is still empty when the failed
        // write is tested below.
        EXPECT_EQ(kit::beepCount(), beeps + 1) << path;
        EXPECT_TRUE(a->animationRecord()->isEqual(before.get())) << path;
    }
    // A write that cannot be made alerts and names the file.
    panelAnswer = {scratch("nofolder") + "/x.pmovie"};
    // Nothing is selected, so this writes to a file. scratch only clears a path and makes no
    // folder, so the parent is missing and the write fails.
    a->saveParams(a);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Save Parameters");
    EXPECT_NE(alerts[0].message.find(panelAnswer[0]), std::string::npos);
}

}  // namespace
}  // namespace pellum
