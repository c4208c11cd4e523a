// The document window on the live event source: mouse events posted to its widget make
// a rectangle with the current tool, and the window shows the edited state.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

#include "app/AppVellix.h"
#include "app/DefaultsTB.h"
#include "app/DocumentVellix.h"
#include "canvas/GraphicViewTamberDesign.h"
#include "model/Rectangle.h"
#include "platform/appkit/Window.h"

namespace pellum {
namespace {

struct DocumentWindow : testing::Test {
    void SetUp() override {
        DefaultsTB::sharedInstance();
        if (!AppVellix::shared()) app = kit::make<AppVellix>();
        GraphicViewTamberDesign::currentGraphicHook() = [] { return AppVellix::shared()->currentGraphic(); };
        doc = DocumentVellix::newDocument();
        ASSERT_TRUE(doc && doc->window() && doc->canvas());
        doc->window()->orderFront();
    }
    void TearDown() override {
        AppVellix::shared()->setCurrentGraphic(nullptr);
        GraphicViewTamberDesign::currentGraphicHook() = nullptr;
        if (doc) doc->closeWindowNow();
    }
    // Widget coordinates (y down) of a page point.
    QPointF widgetPoint(float x, float y) const {
        kit::Point w = doc->canvas()->hostView()->convertPointToView({x, y}, nullptr);
        return {w.x, doc->window()->widget()->height() - w.y};
    }
    // The whole drag is posted before the loop runs: the press starts the canvas's tracking
    // loop, which takes the drags and the release from its nested event loop.
    void drag(kit::Point from, kit::Point to) {
        QWidget* w = doc->window()->widget();
        auto post = [w](QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons buttons) {
            QCoreApplication::postEvent(w, new QMouseEvent(type, p, w->mapToGlobal(p), button, buttons, Qt::NoModifier));
        };
        kit::Point mid{(from.x + to.x) / 2, (from.y + to.y) / 2};
        post(QEvent::MouseButtonPress, widgetPoint(from.x, from.y), Qt::LeftButton, Qt::LeftButton);
        post(QEvent::MouseMove, widgetPoint(mid.x, mid.y), Qt::NoButton, Qt::LeftButton);
        post(QEvent::MouseMove, widgetPoint(to.x, to.y), Qt::NoButton, Qt::LeftButton);
        post(QEvent::MouseButtonRelease, widgetPoint(to.x, to.y), Qt::LeftButton, Qt::NoButton);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    std::string undoTitle() const {
        std::string t;
        doc->ChangeManager::validateMenuItem("undoChange:", t);
        return t;
    }
    kit::Ref<AppVellix> app;
    kit::Ref<DocumentVellix> doc;
};

TEST_F(DocumentWindow, DragWithTheRectangleToolCreatesOneUndoableRectangle) {
    AppVellix::shared()->setCurrentGraphic(&Rectangle::classObject());
    GraphicViewTamberDesign* canvas = doc->canvas();
    kit::Rect vis = canvas->visibleRect();
    kit::Point from{vis.minX() + 40, vis.minY() + 40}, to{vis.minX() + 140, vis.minY() + 100};
    EXPECT_FALSE(doc->isDocumentEdited());
    drag(from, to);

    ASSERT_EQ(canvas->glist().size(), 1u);
    Graphic* g = canvas->glist().front().get();
    EXPECT_TRUE(g->isKindOfClass(Rectangle::classObject()));
    EXPECT_NEAR(g->bounds().minX(), from.x, 1);
    EXPECT_NEAR(g->bounds().minY(), from.y, 1);
    EXPECT_NEAR(g->bounds().size.width, 100, 1);
    EXPECT_NEAR(g->bounds().size.height, 60, 1);
    EXPECT_EQ(undoTitle(), "Undo New " + g->title());
    EXPECT_TRUE(doc->isDocumentEdited());

    doc->undoChange();
    EXPECT_TRUE(canvas->glist().empty());
    EXPECT_FALSE(doc->isDocumentEdited());
    doc->redoChange();
    EXPECT_EQ(canvas->glist().size(), 1u);
}

TEST_F(DocumentWindow, DirtyAndCleanShowInTheWindow) {
    doc->dirty();
    EXPECT_TRUE(doc->isDocumentEdited());
    doc->clean();
    EXPECT_FALSE(doc->isDocumentEdited());
}

TEST_F(DocumentWindow, RubberBandWithThePointerSelectsWhatItTouches) {
    GraphicViewTamberDesign* canvas = doc->canvas();
    kit::Rect vis = canvas->visibleRect();
    AppVellix::shared()->setCurrentGraphic(&Rectangle::classObject());
    drag({vis.minX() + 40, vis.minY() + 40}, {vis.minX() + 80, vis.minY() + 70});
    AppVellix::shared()->setCurrentGraphic(nullptr);
    ASSERT_EQ(canvas->glist().size(), 1u);
    canvas->deselectAll();

    // The band starts on empty page and ends over the rectangle.
    drag({vis.minX() + 200, vis.minY() + 200}, {vis.minX() + 60, vis.minY() + 60});
    EXPECT_EQ(canvas->selectedGraphics().size(), 1u);
}

}  // namespace
}  // namespace pellum
