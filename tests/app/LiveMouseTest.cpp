// The document window driven through Qt's own mouse events, as a user drives it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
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

struct LiveMouse : testing::Test {
    void SetUp() override {
        DefaultsTB::sharedInstance();
        if (!AppVellix::shared()) app = kit::make<AppVellix>();
        GraphicViewTamberDesign::currentGraphicHook() = [] { return AppVellix::shared()->currentGraphic(); };
        doc = DocumentVellix::newDocument();
        ASSERT_TRUE(doc && doc->window() && doc->canvas());
        doc->window()->orderFront();
        canvas = doc->canvas();
        vis = canvas->visibleRect();
    }
    void TearDown() override {
        AppVellix::shared()->setCurrentGraphic(nullptr);
        GraphicViewTamberDesign::currentGraphicHook() = nullptr;
        if (doc) doc->closeWindowNow();
    }
    QPointF widgetPoint(kit::Point p) const {
        kit::Point w = canvas->hostView()->convertPointToView(p, nullptr);
        return {w.x, doc->window()->widget()->height() - w.y};
    }
    void post(QEvent::Type type, kit::Point p, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QWidget* w = doc->window()->widget();
        QPointF q = widgetPoint(p);
        QCoreApplication::postEvent(w, new QMouseEvent(type, q, w->mapToGlobal(q), button, buttons, Qt::NoModifier));
    }
    // A press, `steps` drags evenly spaced up to `to`, a release there; all posted first.
    void drag(kit::Point from, kit::Point to, int steps) {
        post(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        for (int i = 1; i <= steps; ++i)
            post(QEvent::MouseMove, {from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps},
                 Qt::NoButton, Qt::LeftButton);
        post(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    // The same, each event arriving 30 ms after the one before, while the loops run.
    void timedDrag(kit::Point from, kit::Point to, int steps) {
        int ms = 0;
        auto later = [&](QEvent::Type type, kit::Point p, Qt::MouseButton b, Qt::MouseButtons bs) {
            QTimer::singleShot(ms += 30, [=, this] { post(type, p, b, bs); });
        };
        later(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        for (int i = 1; i <= steps; ++i)
            later(QEvent::MouseMove, {from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps},
                  Qt::NoButton, Qt::LeftButton);
        later(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        QEventLoop loop;
        QTimer::singleShot(ms + 100, &loop, &QEventLoop::quit);
        loop.exec();
    }
    kit::Point page(float dx, float dy) const { return {vis.minX() + dx, vis.minY() + dy}; }

    kit::Ref<AppVellix> app;
    kit::Ref<DocumentVellix> doc;
    GraphicViewTamberDesign* canvas = nullptr;
    kit::Rect vis;
};

TEST_F(LiveMouse, MoveFollowsTheMouseToTheRelease) {
    AppVellix::shared()->setCurrentGraphic(&Rectangle::classObject());
    drag(page(40, 40), page(140, 100), 3);
    AppVellix::shared()->setCurrentGraphic(nullptr);
    ASSERT_EQ(canvas->glist().size(), 1u);
    Graphic* g = canvas->glist().front().get();
    kit::Rect before = g->bounds();

    // Press on the left edge and move 100 to the right in five steps.
    drag(page(40, 70), page(140, 70), 5);
    EXPECT_NEAR(g->bounds().minX(), before.minX() + 100, 1);
    EXPECT_NEAR(g->bounds().minY(), before.minY(), 1);

    // Events that come one by one, as from a real mouse, after a click that selects.
    timedDrag(page(140, 70), page(140, 70), 0);
    timedDrag(page(140, 70), page(40, 70), 5);
    EXPECT_NEAR(g->bounds().minX(), before.minX(), 1);
    EXPECT_NEAR(g->bounds().minY(), before.minY(), 1);
}

}  // namespace
}  // namespace pellum
