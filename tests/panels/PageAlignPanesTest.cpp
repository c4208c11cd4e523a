// The page and grid pane and the align pane, driven through their widgets.
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include "InspectorFixture.h"
#include "app/AppTamberDesign.h"
#include "canvas/GraphicViewTamberDesign.h"
#include "model/BackgroundImageAttributes.h"
#include "panels/AlignInspector.h"
#include "panels/ViewInspector.h"
#include "platform/appkit/ColorWell.h"
#include "platform/foundation/UserDefaults.h"

namespace pellum {

// Defined in PaneControlsTest.cpp, so both files must be linked into one test program. It stands
// outside the unnamed namespace because names in there are private to their file.
void expectPicture(QWidget& w, const char* name);

namespace {

using test::InspectorPage;

// Puts the page view into the inspector and fetches its pane. A constructor cannot use ASSERT, so
// p stays null if the cast fails and each test checks it first.
struct PagePane : InspectorPage {
    ViewInspector* p = nullptr;
    PagePane() {
        // The unit is set before the pane is fetched, so that field texts can be compared with
        // spacings in points. The defaults are shared by the whole program, which is why the
        // destructor removes the key again.
        kit::UserDefaults::standardUserDefaults().setIntegerForKey(2, "RulerUnits");  // points
        c->setGraphicView(&view());
        p = dynamic_cast<ViewInspector*>(c->viewInspector());
        if (p) p->view();
    }
    ~PagePane() override {
        kit::UserDefaults::standardUserDefaults().removeObjectForKey("RulerUnits");
    }
    // setText alone does not count as finishing an edit; the Return key makes the field commit its
    // text.
    void type(QLineEdit* f, const char* text) {
        f->setText(text);
        QTest::keyClick(f, Qt::Key_Return);
    }
    // Ends with the change done again, so a test goes on from the edited state.
    void undoRedo(const std::function<void()>& checkBefore,
                  const std::function<void()>& checkAfter) {
        page.manager.undoChange();
        checkBefore();
        page.manager.redoChange();
        checkAfter();
    }
};

TEST_F(PagePane, TitleColourAndGridEditsUndo) {
    ASSERT_TRUE(p);
    view().setPageTitle(std::nullopt);
    // The title was set on the view directly, behind the pane's back, so the pane has to load
    // again before its field can be trusted to match.
    p->loadInspectorIn({}, &view());
    EXPECT_EQ(p->pageTitleField()->text(), "");
    type(p->pageTitleField(), "Cover");
    EXPECT_EQ(view().pageTitle(), std::optional<std::string>("Cover"));
    // The undo title is searched rather than compared, since it may hold more words than the
    // operation's name.
    EXPECT_NE(page.undoTitle().find(operationTitle("Page Name")), std::string::npos);
    undoRedo([&] { EXPECT_FALSE(view().pageTitle()); },
             [&] { EXPECT_EQ(*view().pageTitle(), "Cover"); });

    // The grey cell tagged 1 gives a page of white level 1/3 in one change.
    view().setBgColor(kit::Color::white().get());
    p->bgGrayMatrix()->button(1)->click();
    EXPECT_NEAR(kit::whiteComponent(view().bgColor()), 1.0 / 3, 1e-4);
    EXPECT_NE(page.undoTitle().find(operationTitle("Page Color")), std::string::npos);
    undoRedo([&] { EXPECT_FLOAT_EQ(kit::whiteComponent(view().bgColor()), 1); },
             [&] { EXPECT_NEAR(kit::whiteComponent(view().bgColor()), 1.0 / 3, 1e-4); });

    // A colour without a grey level selects no grey cell.
    view().setBgColor(kit::Color::colorWithCalibratedRGB(1, 0, 0).get());
    p->loadInspectorIn({}, &view());
    // QButtonGroup answers -1 when none of its buttons is checked.
    EXPECT_EQ(p->bgGrayMatrix()->checkedId(), -1);

    view().setGridVisible(false);
    // Page and switch are both put in the off state first, so the click is certain to turn the
    // grid on.
    p->gridVisibleSwitch()->setChecked(false);
    p->gridVisibleSwitch()->click();
    EXPECT_TRUE(view().gridIsVisible());
    EXPECT_NE(page.undoTitle().find(operationTitle("Grid Change")), std::string::npos);
    undoRedo([&] { EXPECT_FALSE(view().gridIsVisible()); },
             [&] { EXPECT_TRUE(view().gridIsVisible()); });

    view().setGridSpacing(10);
    type(p->gridSizeField(), "24");
    EXPECT_FLOAT_EQ(view().gridSpacingRegardless(), 24);
    page.manager.undoChange();
    EXPECT_FLOAT_EQ(view().gridSpacingRegardless(), 10);
    // The first two parse as floats but are not finite; the others are finite but out of range.
    // Each leaves the spacing at 10 and puts the text back to 10.
    for (const char* bad : {"nan", "inf", "0", "2e9"}) {
        type(p->gridSizeField(), bad);
        EXPECT_FLOAT_EQ(view().gridSpacingRegardless(), 10) << bad;
        EXPECT_EQ(p->gridSizeField()->text(), "10") << bad;
    }
    EXPECT_FALSE(p->dissolveSlider()->isEnabled());  // no background image
}

TEST_F(PagePane, GridStepsFollowTheTable) {
    ASSERT_TRUE(p);
    struct Row {
        int from;
        bool up;
        int to;
    } rows[] = {{36, true, 72}, {255, true, 255}, {10, true, 11},  {4, false, 1},
                {1, false, 1},  {10, false, 9},   {144, true, 255}};
    // The steps are not even: 10 goes up to 11, but 36 goes to 72 and 144 to 255. The ends hold,
    // so 255 stays when raised and 1 stays when lowered.
    for (const Row& r : rows) {
        view().setGridSpacing(static_cast<float>(r.from));
        p->loadInspectorIn({}, &view());
        (r.up ? p->increaseButton() : p->decreaseButton())->click();
        EXPECT_FLOAT_EQ(view().gridSpacingRegardless(), static_cast<float>(r.to))
            << r.from << (r.up ? " up" : " down");
        EXPECT_EQ(p->gridSizeField()->text().toFloat(), r.to);
    }
    // In inches the field keeps enough digits for each step to move on.
    kit::UserDefaults::standardUserDefaults().setIntegerForKey(0, "RulerUnits");
    // 10 points are about 0.1389 inch. Rounded to 0.14 the field would read back as 10.08 points,
    // so a short text could throw the next step off the table.
    view().setGridSpacing(10);
    p->loadInspectorIn({}, &view());
    for (int to : {11, 12, 14}) {
        p->increaseButton()->click();
        EXPECT_FLOAT_EQ(view().gridSpacingRegardless(), static_cast<float>(to));
    }
}

TEST_F(PagePane, GreyDragChangesTheWellReleaseMakesOneChange) {
    ASSERT_TRUE(p);
    view().setGridColor(kit::Color::black().get());
    // Clears what the setup may have recorded, so the counts below cover the drag alone.
    page.manager.reset();
    QSlider* s = p->gridGraySlider();
    // A value set while the slider is down counts as part of a drag: the well shows it, but the
    // page keeps its colour until the release.
    s->setSliderDown(true);
    s->setValue(400);
    s->setValue(500);
    EXPECT_NEAR(kit::whiteComponent(p->gridColorWell()->color()), 0.5, 1e-4);
    EXPECT_FLOAT_EQ(kit::whiteComponent(view().gridColor()), 0);
    EXPECT_EQ(page.manager.numberOfDoneChanges(), 0);
    // Letting go emits sliderReleased, and the last value, 500 of 1000, becomes grey 0.5 in a
    // single change. Undo therefore returns straight to black and not to the 0.4 passed on the
    // way.
    s->setSliderDown(false);
    EXPECT_NEAR(kit::whiteComponent(view().gridColor()), 0.5, 1e-4);
    EXPECT_EQ(page.manager.numberOfDoneChanges(), 1);
    page.manager.undoChange();
    EXPECT_FLOAT_EQ(kit::whiteComponent(view().gridColor()), 0);
}

// A page with a background image.
class Backdrop : public DissolveAttributes {
public:
    float dissolve() const override { return opacity; }
    void setDissolve(float o) override { opacity = o; }
    float opacity = 0.8f;
};
// A view that can also supply a background image. The image is a plain pointer that the page does
// not own, and null means there is none.
class BackdropPage : public GraphicView, public BackgroundImageHost {
public:
    using GraphicView::GraphicView;
    DissolveAttributes* backgroundImage() const override { return image; }
    DissolveAttributes* image = nullptr;
};

TEST_F(PagePane, BackgroundOpacityIsOneChangeThatUndoesTheImage) {
    ASSERT_TRUE(p);
    // Declared before the canvas so that it is destroyed after it; the canvas keeps a pointer to
    // it.
    Backdrop image;
    BackdropPage canvas(kit::Rect(0, 0, 612, 792));
    // The canvas records into the fixture's manager, which is where the test counts and undoes the
    // change.
    canvas.setChangeManager(&page.manager);
    c->setGraphicView(&canvas);
    p->loadInspectorIn({}, &canvas);
    EXPECT_FALSE(p->dissolveSlider()->isEnabled());
    canvas.image = &image;
    p->loadInspectorIn({}, &canvas);
    EXPECT_TRUE(p->dissolveSlider()->isEnabled());
    // The slider runs in thousandths, so the opacity 0.8 shows as 800 and 300 below means 0.3.
    EXPECT_EQ(p->dissolveSlider()->value(), 800);
    page.manager.reset();
    QSlider* s = p->dissolveSlider();
    s->setSliderDown(true);
    s->setValue(300);
    EXPECT_FLOAT_EQ(image.opacity, 0.8f);
    s->setSliderDown(false);
    EXPECT_NEAR(image.opacity, 0.3f, 1e-4);
    EXPECT_EQ(page.manager.numberOfDoneChanges(), 1);
    EXPECT_NE(page.undoTitle().find(operationTitle("Change Opacity")), std::string::npos);
    page.manager.undoChange();
    EXPECT_FLOAT_EQ(image.opacity, 0.8f);
    page.manager.redoChange();
    EXPECT_NEAR(image.opacity, 0.3f, 1e-4);
    // The canvas is local to this test, so the inspector gets the fixture's view back before the
    // canvas goes away.
    c->setGraphicView(&view());
}

// Gives the pane a canvas of its own and replaces the two canvas commands with counters. The
// commands are static and capture this fixture, so the destructor must clear them or they would
// outlive it.
struct Align : InspectorPage {
    GraphicViewTamberDesign canvas{kit::Rect(0, 0, 612, 792)};
    AlignInspector* p = nullptr;
    std::vector<kit::Ref<Graphic>> graphics;
    int aligned = 0, distributed = 0;
    Align() {
        canvas.setChangeManager(&page.manager);
        c->setGraphicView(&canvas);
        p = dynamic_cast<AlignInspector*>(c->alignInspector());
        if (p) p->view();
        AlignInspector::setCanvasCommands([this](GraphicView*) { ++aligned; },
                                          [this](GraphicView*) { ++distributed; });
    }
    ~Align() override { AlignInspector::setCanvasCommands({}, {}); }
    // Leaves exactly n boxes selected. Earlier boxes stay on the canvas but are deselected, and
    // getSelection runs after both steps so that the canvas gathers its selection anew.
    void select(int n) {
        for (auto& g : graphics) g->deselect();
        canvas.getSelection();
        for (int i = 0; i < n; ++i) {
            auto g = test::box(10.0f * i, 0);
            g->select();
            graphics.push_back(g);
            canvas.mutableGlist().push_back(g);
        }
        canvas.getSelection();
    }
};

// Do it needs a code other than 0 on some axis and enough graphics: three to distribute, two to
// align, or one when the grid is on. The grid choice is open only for aligning with the grid on,
// so two graphics with codes 0 and 0 enable it while Do it stays off.
TEST_F(Align, ButtonsEnableByCountModeCodesAndGrid) {
    ASSERT_TRUE(p);
    struct Row {
        bool distribute;
        int n;
        int h, v;
        bool snaps;
        bool doIt, toGrid;
    } rows[] = {
        {true, 2, 1, 0, false, false, false}, {true, 3, 0, 0, false, false, false},
        {true, 3, 0, 2, true, true, false},   {false, 1, 1, 0, false, false, false},
        {false, 1, 1, 0, true, true, true},   {false, 2, 0, 0, true, false, true},
        {false, 2, 3, 3, false, true, false},
    };
    // The rows share one pane, and the last one leaves it aligning two graphics with codes 3 and
    // 3. The checks after the loop start from that state, so a row added at the end would change
    // them.
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message()
                     << r.distribute << " n=" << r.n << " " << r.h << r.v << " snaps " << r.snaps);
        select(r.n);
        canvas.setGridEnabled(r.snaps);
        p->alignOrDistributeMatrix()->button(r.distribute ? 1 : 0)->click();
        p->leftRightMatrix()->button(r.h)->click();
        p->topBottomMatrix()->button(r.v)->click();
        EXPECT_EQ(p->doItButton()->isEnabled(), r.doIt);
        EXPECT_EQ(p->toWhatMatrix()->isEnabled(), r.toGrid);
        EXPECT_EQ(p->alignView()->isDistribute(), r.distribute);
        EXPECT_EQ(p->alignView()->leftRight(), r.h);
    }
    // Do it copies the settings into the canvas and starts its command.
    p->toWhatMatrix()->setChecked(true);
    p->doItButton()->click();
    EXPECT_EQ(aligned, 1);
    EXPECT_EQ(canvas.alignLeftRight(), 3);
    EXPECT_EQ(canvas.alignTopBottom(), 3);
    EXPECT_EQ(canvas.alignToWhat(), 1);
    // Another canvas shows its own settings.
    GraphicViewTamberDesign other(kit::Rect(0, 0, 100, 100));
    other.setAlignLeftRight(2);
    other.setAlignTopBottom(0);
    // Loading alone replaces what the buttons show, so the codes 3 and 3 of the first canvas must
    // give way to 2 and 0.
    p->loadInspectorIn({}, &other);
    EXPECT_EQ(p->leftRightMatrix()->checkedId(), 2);
    EXPECT_EQ(p->topBottomMatrix()->checkedId(), 0);
    EXPECT_FALSE(p->toWhatMatrix()->isChecked());
}

TEST(AlignPreview, MarksAndPictures) {
    auto m = AlignView::alignMarks(0, 3, 40, 30);
    EXPECT_EQ(m.S, QPointF(40, 90));
    EXPECT_EQ(m.s, QPointF(120, 96));
    m = AlignView::alignMarks(1, 2, 40, 30);
    EXPECT_EQ(m.s, QPointF(34, 60));
    m = AlignView::distributeMarks(3, 0, 40, 30);
    EXPECT_EQ(m.s, QPointF(86, 75));
    AlignView v;
    v.setLeftRightTopBottomIsDistribute(1, 1, false);
    expectPicture(v, "align11.png");
    // The same view is used again, so this picture also shows that nothing of the first setting
    // remains.
    v.setLeftRightTopBottomIsDistribute(0, 3, true);
    expectPicture(v, "distribute03.png");
}

}  // namespace
}  // namespace pellum
