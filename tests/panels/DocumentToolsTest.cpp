// The document window with its tool strip and the inspector, as the program starts them:
// buttons choose the class, drags on the canvas make graphics of it, and the selection
// shows its panes.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QShortcut>
#include <QToolButton>
#include <QWidget>
#include <memory>

#include "app/AppVellix.h"
#include "app/DefaultsTB.h"
#include "app/DocumentVellix.h"
#include "app/ToolStripProvider.h"
#include "canvas/CanvasInspector.h"
#include "canvas/TiledScrollView.h"
#include "model/Circle.h"
#include "model/Rectangle.h"
#include "model/RoundBox.h"
#include "paths/MCircle.h"
#include "paths/MRectangle.h"
#include "paths/MRoundBox.h"
#include "panels/DataLinkPanel.h"
#include "panels/LayerInspector.h"
#include "panels/PanelsStartup.h"
#include "panels/ToolStripWindowView.h"
#include "panels/VellixController.h"
#include "platform/appkit/Panel.h"
#include "platform/appkit/ScriptedEventSource.h"
#include "platform/appkit/Window.h"

namespace pellum {
namespace {

using kit::Event;
using kit::EventType;

struct DocumentTools : ::testing::Test {
    kit::Ref<AppVellix> app;
    kit::Ref<kit::Object> panels;
    kit::Ref<DocumentVellix> doc;
    ToolStripWindowView* strip = nullptr;
    kit::ScriptedEventSource* source = nullptr;
    double t = 1.0;

    void SetUp() override {
        DefaultsTB::sharedInstance();
        if (!AppVellix::shared()) app = kit::make<AppVellix>();
        AppServices::setShared(AppVellix::shared());
        GraphicViewTamberDesign::currentGraphicHook() = [] {
            AppVellix* a = AppVellix::shared();
            return a ? a->currentGraphic() : nullptr;
        };
        panels = registerPanels();
        VellixController::secondTime() = false;
        doc = DocumentVellix::newDocument();
        strip = ToolStripWindowView::inWindow(doc->window());
        ASSERT_NE(strip, nullptr);
        auto s = std::make_unique<kit::ScriptedEventSource>();
        source = s.get();
        source->setWindow(doc->window());
        doc->window()->setEventSource(std::move(s));
    }
    void TearDown() override {
        if (doc) doc->closeWindowNow();
        doc = nullptr;
        panels = nullptr;
        GraphicViewTamberDesign::currentGraphicHook() = nullptr;
        AppServices::setShared(nullptr);
    }
    VellixController* controller() { return dynamic_cast<VellixController*>(AppVellix::shared()->inspector()); }
    GraphicViewTamberDesign* canvas() { return doc->canvas(); }
    ToolMatrix* tools() { return strip->toolBar()->tools(); }

    // Clicks the strip's button with the image name, as the user does.
    void choose(const std::string& name) {
        for (int col = 0; col < tools()->numberOfColumns(); ++col)
            if (tools()->imageNameAt(0, col) == name) {
                tools()->buttonAt(0, col)->click();
                return;
            }
        ADD_FAILURE() << "no button " << name;
    }
    // Window point of a point of the visible part of the page, from its top left.
    kit::Point at(float dx, float dy) {
        kit::Rect v = canvas()->hostView()->visibleRect();
        float y = canvas()->hostView()->isFlipped() ? v.minY() + dy : v.maxY() - dy;
        return canvas()->hostView()->convertPointToView({v.minX() + dx, y}, nullptr);
    }
    // A press, drags and the release, sent to the window as its events.
    void drag(kit::Point from, kit::Point to, std::uint32_t flags = 0) {
        kit::Window* w = doc->window();
        source->setNow(t);
        for (int i = 1; i <= 3; ++i) {
            kit::Point p{from.x + (to.x - from.x) * i / 3, from.y + (to.y - from.y) * i / 3};
            source->append(Event::mouse(i == 3 ? EventType::LeftMouseUp : EventType::LeftMouseDragged, p, t + 0.1 * i, flags, w, 1));
        }
        w->sendEvent(Event::mouse(EventType::LeftMouseDown, from, t, flags, w, 1));
        t += 1.0;
    }
};

TEST_F(DocumentTools, TheStripSitsAboveTheCanvasAndFollowsTheWindow) {
    QWidget* container = strip->toolBar()->toolsContainer();
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->parentWidget(), doc->window()->widget());
    // The strip sits right below the menu bar, never over it.
    EXPECT_EQ(container->y(), doc->window()->menuBarHeight());
    if (QWidget* bar = doc->window()->menuBar()) EXPECT_GE(container->y(), bar->geometry().bottom() + 1);
    EXPECT_EQ(doc->scrollView()->superview(), strip);
    kit::Size content = doc->window()->contentSize();
    EXPECT_FLOAT_EQ(doc->scrollView()->frame().size.height, content.height - ToolBar::height());
    doc->window()->setContentSize({content.width + 40, content.height + 30});
    EXPECT_EQ(container->width(), int(content.width + 40));
    EXPECT_FLOAT_EQ(doc->scrollView()->frame().size.height, content.height + 30 - ToolBar::height());
    // A click in the strip's band reaches no canvas.
    EXPECT_EQ(strip->hitTest({10, doc->window()->contentSize().height - 5}), strip);
}

TEST_F(DocumentTools, ButtonsCreateTheirGraphicsWithTheMouseAndTheSelectionShowsItsPanes) {
    struct Row {
        const char* button;
        const kit::Class* chosen;
        std::uint32_t flags;
        const kit::Class* made;
    };
    // The shapes are effect graphics, which take a dash; with Command held, their plain twins.
    const Row rows[] = {
        {"MRectangle", &MRectangle::classObject(), 0, &MRectangle::classObject()},
        {"MCircle", &MCircle::classObject(), 0, &MCircle::classObject()},
        {"MRoundBox", &MRoundBox::classObject(), 0, &MRoundBox::classObject()},
        {"MRectangle", &MRectangle::classObject(), kit::CommandKeyMask, &Rectangle::classObject()},
    };
    VellixController* c = controller();
    ASSERT_NE(c, nullptr);
    // Effect switches are for effect graphics: a plain graphic made here ignores them.
    c->useFillSwitch()->setChecked(true);
    float y = 20;
    std::vector<Graphic*> made;
    for (const Row& r : rows) {
        choose(r.button);
        EXPECT_EQ(doc->currentGraphic(), r.chosen) << r.button;
        EXPECT_EQ(AppVellix::shared()->currentGraphic(), r.chosen) << r.button;
        std::size_t before = canvas()->glist().size();
        drag(at(20, y), at(120, y + 50), r.flags);
        ASSERT_EQ(canvas()->glist().size(), before + 1) << r.button;
        Graphic* g = canvas()->glist().front().get();
        EXPECT_EQ(g->isa(), r.made) << r.button;
        EXPECT_TRUE(g->isSelected()) << r.button;
        EXPECT_GT(g->bounds().size.width, 90) << r.button;
        EXPECT_GT(g->bounds().size.height, 40) << r.button;
        EXPECT_EQ(g->useFill(), r.made != &Rectangle::classObject()) << r.button;
        g->setDash(2);
        EXPECT_EQ(g->dash(), r.made == &Rectangle::classObject() ? 0 : 2) << r.button;
        g->setDash(0);
        // The new graphic is the selection; the inspector shows its first pane.
        EXPECT_EQ(c->selectedGraphic(), g) << r.button;
        // The fill switch was on: an effect shape shows its fill pane.
        EXPECT_EQ(c->inspectorInBayOne(), r.made == &Rectangle::classObject() ? c->scaleRotInspector() : c->fillObj())
            << r.button;
        made.push_back(g);
        y += 80;
    }
    // The selection tool: a click on the first rectangle selects it and shows its pane; the
    // line and fill pane, once chosen, stays for the next selection.
    choose("pointer");
    EXPECT_EQ(doc->currentGraphic(), nullptr);
    drag(at(60, 40), at(60, 40));
    Graphic* first = canvas()->glist().back().get();
    ASSERT_EQ(first->isa(), &MRectangle::classObject());
    EXPECT_TRUE(first->isSelected());
    EXPECT_EQ(canvas()->selectedGraphics().size(), 1u);
    EXPECT_EQ(c->selectedGraphic(), first);
    EXPECT_EQ(c->inspectorInBayOne(), c->scaleRotInspector());
    c->hideShowGraphics();
    drag(at(60, 200), at(60, 200));
    Graphic* box = made[2];
    EXPECT_TRUE(box->isSelected());
    EXPECT_FALSE(first->isSelected());
    EXPECT_EQ(c->selectedGraphic(), box);
    EXPECT_EQ(c->inspectorInBayOne(), c->lineInspector());
    // A click on the empty page: the page pane the second time.
    drag(at(400, 300), at(400, 300));
    EXPECT_TRUE(canvas()->selectedGraphics().empty());
    drag(at(400, 300), at(400, 300));
    EXPECT_EQ(c->inspectorInBayOne(), c->viewInspector());
}

TEST_F(DocumentTools, ClearingTheToolShowsThePointerOnTheStrip) {
    choose("MCircle");
    EXPECT_NE(tools()->selectedColumn(), 0);
    AppVellix::shared()->setCurrentGraphic(nullptr);
    EXPECT_EQ(doc->currentGraphic(), nullptr);
    EXPECT_EQ(tools()->selectedColumn(), 0);
    EXPECT_EQ(tools()->selectedRow(), 0);
}

bool takesUndoAndQuit(kit::Window* panel) {
    bool undo = false, quit = false;
    for (QShortcut* s : panel->widget()->findChildren<QShortcut*>()) {
        undo |= s->key() == QKeySequence(QStringLiteral("Ctrl+Z"));
        quit |= s->key() == QKeySequence(QStringLiteral("Ctrl+Q"));
    }
    return undo && quit;
}

// The inspector panel answers the menu's key equivalents too, so Ctrl+Z undoes while it is key.
TEST_F(DocumentTools, TheInspectorPanelTakesTheMenuShortcuts) {
    VellixController* c = controller();
    ASSERT_TRUE(c && c->inspectorPanel() && c->inspectorPanel()->widget());
    EXPECT_TRUE(takesUndoAndQuit(c->inspectorPanel()));
}

// So do the panels loaded on first use (the links and layers panels).
TEST_F(DocumentTools, OwnedPanelsTakeTheMenuShortcuts) {
    for (KPPanelOwner* owner : {static_cast<KPPanelOwner*>(DataLinkPanel::instance()),
                                static_cast<KPPanelOwner*>(LayerInspector::instance())}) {
        owner->loadPanel();
        ASSERT_TRUE(owner->panel() && owner->panel()->widget()) << owner->className();
        EXPECT_TRUE(takesUndoAndQuit(owner->panel())) << owner->className();
    }
}

}  // namespace
}  // namespace pellum
