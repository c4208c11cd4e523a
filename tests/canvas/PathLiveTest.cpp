// A Bezier path drawn with its tool button on a real window through the live event
// source, then a handle dragged and the drag undone.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <cmath>

#include "app/DefaultsTB.h"
#include "canvas/ChangeManager.h"
#include "canvas/GraphicViewTamberDesign.h"
#include "canvas/TiledScrollView.h"
#include "model/AppServices.h"
#include "model/InspectorServices.h"
#include "panels/ToolBar.h"
#include "paths/MBezier.h"
#include "paths/Arc.h"
#include "paths/MLine.h"
#include "paths/Star.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/Archiver.h"

namespace pellum {
namespace {

// One page of 612 by 792 points in its own window. The mouse helpers only post Qt events, so a
// test queues a whole gesture first and then delivers it in order with sendPostedEvents and
// processEvents.
struct LivePage {
    // The canvas gets a plain pointer to this manager. Declared first, it is destroyed last, after
    // the references to the window and the views are let go.
    ChangeManager manager;
    kit::Ref<kit::Window> window;
    kit::Ref<TiledScrollView> scroll;
    kit::Ref<GraphicViewTamberDesign> canvas;

    LivePage() {
        DefaultsTB::sharedInstance();
        window = kit::make<kit::Window>(kit::Rect(0, 0, 612, 792));
        scroll = kit::make<TiledScrollView>(kit::Rect(0, 0, 612, 792));
        canvas = kit::make<GraphicViewTamberDesign>(kit::Rect(0, 0, 612, 792));
        canvas->setChangeManager(&manager);
        scroll->setDocumentView(canvas->hostView());
        window->setContentView(scroll.get());
        window->orderFront();
        // Key events go to the first responder, so the Escape that ends a path needs the canvas
        // here.
        window->makeFirstResponder(canvas->hostView());
    }
    ~LivePage() {
        // The hook is static and outlives the page; left set, it would give the next test this
        // one's tool.
        GraphicViewTamberDesign::currentGraphicHook() = nullptr;
        window->orderOut();
    }
    // Widget coordinates (y down) of a page point.
    QPointF at(float x, float y) const {
        const kit::Point w = canvas->hostView()->convertPointToView({x, y}, nullptr);
        // 792 is the window height set in the constructor, and both have to agree. A window point
        // at y 100 lands at widget y 692.
        return {w.x, 792 - w.y};
    }
    void post(QEvent::Type type, kit::Point p, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
        QWidget* w = window->widget();
        const QPointF q = at(p.x, p.y);
        // The event queue takes ownership of a posted event and deletes it after delivery, so it
        // is made with new and not deleted here.
        QCoreApplication::postEvent(w, new QMouseEvent(type, q, w->mapToGlobal(q), button, buttons, modifiers));
    }
    void click(kit::Point p) const {
        post(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        // Qt's buttons value is the state after the event, hence the left button on the press and
        // none on the release.
        post(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    }
    void drag(kit::Point from, kit::Point to) const {
        post(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        // A stop halfway makes the gesture more than one jump: from (200, 200) to (240, 200) it
        // passes (220, 200). Moves name no button as their cause but report the left one as held.
        post(QEvent::MouseMove, {(from.x + to.x) / 2, (from.y + to.y) / 2}, Qt::NoButton, Qt::LeftButton);
        post(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        post(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }
};

TEST(PathLive, ABezierPathIsDrawnWithItsToolAndAHandleDragUndoes) {
    LivePage page;
    // The hook below looks the class up by the same name, so a wrong lookup is caught here, before
    // any drawing.
    ASSERT_EQ(ToolBar::classForImageName("MBezier"), &MBezier::classObject());
    GraphicViewTamberDesign::currentGraphicHook() = [] { return ToolBar::classForImageName("MBezier"); };
    page.click({100, 100});
    page.click({200, 100});
    page.drag({200, 200}, {240, 200});  // the third point pulls out its handles
    // Queued behind the drag, the Escape ends the path within the same delivery.
    QCoreApplication::postEvent(page.window->widget(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();

    ASSERT_EQ(page.canvas->glist().size(), 1u);
    auto* path = kit::cast<MBezier>(page.canvas->glist().front());
    ASSERT_TRUE(path);
    // The length counts segments: three points make two.
    ASSERT_EQ(path->length(), 2);
    // The stored values are relative to the translation, so it is added to get page coordinates.
    const kit::Point o = path->translation();
    const float* p = path->points();
    // A point takes six floats: in-handle, anchor, out-handle. The anchor of point i starts at 6i
    // + 2, so the first is at 2 and the third at 14, with its out-handle at 16.
    EXPECT_EQ((kit::Point{p[2] + o.x, p[3] + o.y}), (kit::Point{100, 100}));
    EXPECT_EQ((kit::Point{p[14] + o.x, p[15] + o.y}), (kit::Point{200, 200}));
    EXPECT_EQ((kit::Point{p[16] + o.x, p[17] + o.y}), (kit::Point{240, 200}));
    EXPECT_TRUE(page.manager.canUndo());

    // Select the last point, then drag its out-handle.
    GraphicViewTamberDesign::currentGraphicHook() = [] { return static_cast<const kit::Class*>(nullptr); };
    // The knob is named by the value index of its x: 14 is the third anchor, as in the array
    // above.
    ASSERT_EQ(path->knobHit({200, 200}), 14);
    int length;
    std::vector<float> before;
    std::vector<std::uint8_t> ops;
    // A copy is taken because the drag and the undo change the path's own values.
    path->copyLengthPointsOps(length, before, ops);
    // The drag starts where the drawing left the out-handle of the third point.
    page.drag({240, 200}, {250, 230});
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    std::vector<float> after;
    path->copyLengthPointsOps(length, after, ops);
    // Without this check a drag that moved nothing would still pass the undo comparison.
    ASSERT_NE(after, before);
    // The translation is read again here, since the earlier one dates from before the drag.
    EXPECT_EQ(after[16] + path->translation().x, 250);
    EXPECT_EQ(after[17] + path->translation().y, 230);
    page.manager.undoChange();
    std::vector<float> undone;
    path->copyLengthPointsOps(length, undone, ops);
    // The floats are compared exactly, so the undo has to put back the saved values and not merely
    // come close.
    EXPECT_EQ(undone, before);
    page.manager.redoChange();
    std::vector<float> redone;
    path->copyLengthPointsOps(length, redone, ops);
    EXPECT_EQ(redone, after);
}

// A free-hand line drawn with its tool is replaced by its fitted curve, unless Command
// was held; the creation undoes either way.
TEST(PathLive, AFreeHandLineIsKeptAsItsCurve) {
    for (bool command : {false, true}) {
        LivePage page;
        GraphicViewTamberDesign::currentGraphicHook() = [] { return ToolBar::classForImageName("MScribble"); };
        // Qt reports the Command key of macOS as ControlModifier. The press, moves and release all
        // carry it, so the result does not hang on which event the tool looks at.
        const Qt::KeyboardModifiers mods = command ? Qt::ControlModifier : Qt::NoModifier;
        page.post(QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton, Qt::LeftButton, mods);
        // A sine wave 40 points high in steps of 6 points: i = 30 gives x = 280, the x of the
        // release.
        for (int i = 1; i <= 30; ++i)
            page.post(QEvent::MouseMove, {100.0f + 6 * i, 100.0f + 40 * std::sin(i / 5.0f)}, Qt::NoButton,
                      Qt::LeftButton, mods);
        page.post(QEvent::MouseButtonRelease, {280, 100}, Qt::LeftButton, Qt::NoButton, mods);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        ASSERT_EQ(page.canvas->glist().size(), 1u) << command;
        Graphic* g = page.canvas->glist().front().get();
        EXPECT_EQ(g->className(), command ? "MScribble" : "MBezier");
        EXPECT_TRUE(g->isSelected());
        // One undo has to empty the page, so replacing the line by its curve must not need an undo
        // of its own.
        page.manager.undoChange();
        EXPECT_TRUE(page.canvas->glist().empty()) << command;
    }
}

// An inspector that seeds every new graphic with the most copies a short path allows.
struct ManyCopies : InspectorServices {
    InspectorPane* graphicInspector() override { return nullptr; }
    InspectorPane* graphicInspector2() override { return nullptr; }
    bool appliesTo(InspectorPane*, Graphic*) override { return false; }
    InspectorServices* initializeGraphic(Graphic* g) override {
        // The other two counts go to 1, which leaves the million copies as the one large count to
        // be cut.
        g->changeNumFillSteps(1);
        g->changeOutlineNeonNumber(1);
        g->changeNumber(1000000);
        return this;
    }
};
struct ManyCopiesApp : AppServices {
    ManyCopies panes;
    InspectorServices* inspector() override { return &panes; }
};

// A free-hand line drawn with counts a dot could take keeps its counts within the drawing
// cost of the line drawn, so that it reopens as it was saved.
TEST(PathLive, AFreeHandLineDrawnWithManyCopiesKeepsTheDrawingCost) {
    ManyCopiesApp app;
    // Set before the drawing starts, so that the new line is seeded by this inspector.
    AppServices::setShared(&app);
    for (bool command : {false, true}) {
        LivePage page;
        GraphicViewTamberDesign::currentGraphicHook() = [] { return ToolBar::classForImageName("MScribble"); };
        const Qt::KeyboardModifiers mods = command ? Qt::ControlModifier : Qt::NoModifier;
        page.post(QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton, Qt::LeftButton, mods);
        // A longer and busier line than in the test above: 120 points, x up to 460, and about nine
        // and a half waves, as 120 / 2 is 60 radians.
        for (int i = 1; i <= 120; ++i)
            page.post(QEvent::MouseMove, {100.0f + 3 * i, 100.0f + 40 * std::sin(i / 2.0f)}, Qt::NoButton,
                      Qt::LeftButton, mods);
        page.post(QEvent::MouseButtonRelease, {460, 100}, Qt::LeftButton, Qt::NoButton, mods);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        ASSERT_EQ(page.canvas->glist().size(), 1u) << command;
        // The result is an MBezier or an MScribble, so the counts are read through the base class
        // they share.
        auto* line = dynamic_cast<MetaGraphic*>(page.canvas->glist().front().get());
        ASSERT_TRUE(line) << command;
        // Together the bounds show that the copies were lowered to fit, neither reset to one nor
        // left at the limit for a single count.
        EXPECT_GT(line->number(), 1) << command;
        EXPECT_LT(line->number(), MetaGraphic::kMaxEffectCount) << command;  // cut to the line
        EXPECT_LE(line->drawingCost(), MetaGraphic::kMaxDrawingCost) << command;
        kit::Unarchiver coder(kit::Archiver::archivedDataWithRootObject(line));
        kit::Ref<Graphic> back(kit::cast<Graphic>(coder.decodeObject()));
        ASSERT_TRUE(back) << command;
        // A count of zero means that the decoder had nothing to correct in what was saved.
        EXPECT_EQ(coder.mendedCount(), 0) << command;
    }
    // The shared pointer refers to a local object, so it is cleared before that object goes.
    AppServices::setShared(nullptr);
}

// A window that loses the focus while a path is drawn ends the drawing: the loss comes
// as a kit-defined event.
TEST(PathLive, LosingTheFocusEndsThePath) {
    LivePage page;
    GraphicViewTamberDesign::currentGraphicHook() = [] { return ToolBar::classForImageName("MBezier"); };
    page.click({100, 100});
    page.click({200, 100});
    QWidget* w = page.window->widget();
    // Queued behind the clicks; the window is not the active one, so this is a loss.
    ASSERT_FALSE(w->isActiveWindow());
    QCoreApplication::postEvent(w, new QEvent(QEvent::ActivationChange));
    // Then a click (a new path of one point, refused) and a key that ends it.
    page.click({200, 200});
    // Ends the path that the third click began, so that no drawing is left open when the checks
    // run.
    QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    ASSERT_EQ(page.canvas->glist().size(), 1u);
    auto* path = kit::cast<MBezier>(page.canvas->glist().front());
    ASSERT_TRUE(path);
    // Two clicks make one segment. Had the loss of focus been ignored, the third click would have
    // joined this path and the length would be 2.
    EXPECT_EQ(path->length(), 1);
}

// Effect lines are drawn with their buttons; Command gives their plain twins, and the
// creation undoes.
TEST(PathLive, LinesAreDrawnWithTheirTools) {
    // A row names the button, whether Command is held, and the class name the finished graphic
    // must report.
    struct Case {
        const char* tool;
        bool command;
        const char* made;
    };
    const Case cases[] = {{"MLine", false, "MLine"},          {"MLine", true, "Line"},
                          {"MCurve", false, "MCurve"},        {"MCurve", true, "Curve2"},
                          {"MStraightLine", false, "MStraightLine"}, {"PaintBrush", false, "PaintBrush"}};
    for (const Case& c : cases) {
        LivePage page;
        // The lambda for the hook captures nothing, so the name reaches it through a static that
        // is set anew for each row.
        static const char* tool;
        tool = c.tool;
        ASSERT_NE(ToolBar::classForImageName(tool), nullptr) << tool;
        GraphicViewTamberDesign::currentGraphicHook() = [] { return ToolBar::classForImageName(tool); };
        const Qt::KeyboardModifiers mods = c.command ? Qt::ControlModifier : Qt::NoModifier;
        page.post(QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton, Qt::LeftButton, mods);
        page.post(QEvent::MouseMove, {150, 120}, Qt::NoButton, Qt::LeftButton, mods);
        page.post(QEvent::MouseMove, {200, 160}, Qt::NoButton, Qt::LeftButton, mods);
        page.post(QEvent::MouseButtonRelease, {200, 160}, Qt::LeftButton, Qt::NoButton, mods);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        ASSERT_EQ(page.canvas->glist().size(), 1u) << c.tool << c.command;
        Graphic* g = page.canvas->glist().front().get();
        EXPECT_EQ(g->className(), c.made);
        EXPECT_TRUE(g->isSelected());
        // The bounds are checked for graphics that cast to MLine; the plain twins and other
        // classes pass by.
        if (auto* line = kit::cast<MLine>(g)) {
            const bool straight = std::string(c.tool) == "MStraightLine";
            // The drag covers 100 by 60 points. The straight line keeps the longer direction and
            // is flat, yet its bounds are 1 high, not 0.
            EXPECT_EQ(line->bounds(), straight ? (kit::Rect{100, 100, 100, 1}) : (kit::Rect{100, 100, 100, 60}));
        }
        page.manager.undoChange();
        EXPECT_TRUE(page.canvas->glist().empty()) << c.tool;
    }
}

// The star and arc buttons make their figures: a star by one drag, an arc by two.
TEST(PathLive, StarsAndArcsAreDrawnWithTheirTools) {
    {
        // The blocks keep the pages apart: this one clears the hook and hides its window before
        // the next is made.
        LivePage page;
        GraphicViewTamberDesign::currentGraphicHook() = [] { return ToolBar::classForImageName("Star"); };
        page.drag({100, 100}, {160, 200});
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        ASSERT_EQ(page.canvas->glist().size(), 1u);
        auto* star = kit::cast<Star>(page.canvas->glist().front());
        ASSERT_TRUE(star);
        // The drag is 60 wide and 100 high, and the star takes the smaller side for its height.
        EXPECT_NEAR(star->drawRect().size.height, 60, 2);  // square by default
        page.manager.undoChange();
        EXPECT_TRUE(page.canvas->glist().empty());
    }
    {
        LivePage page;
        GraphicViewTamberDesign::currentGraphicHook() = [] { return ToolBar::classForImageName("Arc"); };
        // The first drag sets the centre (200, 200), the radius 60 and the start angle 0. The
        // second goes on from its end to a point straight above the centre, as page y runs up,
        // which makes the end angle 90.
        page.drag({200, 200}, {260, 200});
        page.drag({260, 200}, {200, 260});
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        ASSERT_EQ(page.canvas->glist().size(), 1u);
        auto* arc = kit::cast<Arc>(page.canvas->glist().front());
        ASSERT_TRUE(arc);
        EXPECT_NEAR(arc->radius(), 60, 1e-3);
        EXPECT_NEAR(arc->startAngle(), 0, 1e-3);
        EXPECT_NEAR(arc->endAngle(), 90, 1e-3);
        EXPECT_TRUE(arc->closePath());
        EXPECT_TRUE(arc->isSelected());
    }
}

}  // namespace
}  // namespace pellum
