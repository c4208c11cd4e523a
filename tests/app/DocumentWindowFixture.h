// A real document window on the live event source, driven by posted Qt mouse events: the
// whole drag is posted before the loop runs, so the press starts the canvas's tracking loop,
// which takes the drags and the release from its nested event loop.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <string>

#include "app/AppVellix.h"
#include "app/DefaultsTB.h"
#include "app/DocumentVellix.h"
#include "canvas/GraphicViewTamberDesign.h"
#include "platform/appkit/Window.h"

namespace pellum::testing_support {

struct DocumentWindowFixture : testing::Test {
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
    void drag(kit::Point from, kit::Point to, int steps = 2) {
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
    std::string undoTitle() const {
        std::string t;
        doc->ChangeManager::validateMenuItem("undoChange:", t);
        return t;
    }

    kit::Ref<AppVellix> app;
    kit::Ref<DocumentVellix> doc;
    GraphicViewTamberDesign* canvas = nullptr;
    kit::Rect vis;
};

}  // namespace pellum::testing_support
