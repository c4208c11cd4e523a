// A new document's window with its menu bar, opened menus and key presses as the user
// makes them.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

#include "app/AppVellix.h"
#include "app/DefaultsTB.h"
#include "app/DocumentVellix.h"
#include "canvas/GraphicViewTamberDesign.h"
#include "platform/appkit/Window.h"

namespace pellum::testing_support {

struct MenuBarWindow : ::testing::Test {
    void SetUp() override {
        DefaultsTB::sharedInstance();
        if (!AppVellix::shared()) app = kit::make<AppVellix>();
        doc = DocumentVellix::newDocument();
        ASSERT_TRUE(doc && doc->window() && doc->canvas());
        doc->window()->makeKeyAndOrderFront();
        QApplication::setActiveWindow(doc->window()->widget());
        bar = doc->window()->widget()->findChild<QMenuBar*>();
        ASSERT_TRUE(bar);
    }
    void TearDown() override {
        if (doc) doc->closeWindowNow();
    }
    // The Qt menu of the bar with the title, opened (so validated) as the user would.
    QMenu* open(const QString& title) {
        for (QAction* a : bar->actions())
            if (QString(a->text()).remove(QLatin1Char('&')) == title && a->menu()) {  // without the mnemonic
                emit a->menu()->aboutToShow();
                return a->menu();
            }
        return nullptr;
    }
    QAction* action(QMenu* menu, const QString& title) {
        for (QAction* a : menu->actions())
            if (a->text().section('\t', 0, 0) == title) return a;
        return nullptr;
    }
    // A key press sent to the window as Qt delivers it.
    void pressKey(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent e(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(doc->window()->widget(), &e);
    }
    kit::Ref<AppVellix> app;
    kit::Ref<DocumentVellix> doc;
    QMenuBar* bar = nullptr;
};

}  // namespace pellum::testing_support
