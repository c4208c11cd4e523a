// A real document window driven by Qt key events: the arrows nudge the selection, the
// Arrange menu validates against the canvas, and Ctrl+Z puts back the very same picture.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

#include "app/AppVellix.h"
#include "app/DefaultsTB.h"
#include "app/DocumentVellix.h"
#include "canvas/GraphicViewTamberDesign.h"
#include "MenuBarWindow.h"
#include "model/Rectangle.h"
#include "platform/appkit/Window.h"

namespace pellum {
namespace {

struct LiveKeyboard : testing_support::MenuBarWindow {
    // The key press and what it leads to.
    void pressKey(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        MenuBarWindow::pressKey(key, mods);
        QCoreApplication::processEvents();
    }
    QImage screen() {
        doc->window()->display();
        return doc->window()->backingImage().copy();
    }
};

TEST_F(LiveKeyboard, ArrowsNudgeAndUndoRestoresThePicture) {
    GraphicViewTamberDesign* canvas = doc->canvas();
    kit::Rect vis = canvas->visibleRect();
    auto r = Graphic::newGraphic<Rectangle>();
    r->setBounds({vis.minX() + 50, vis.minY() + 50, 60, 40});
    r->setFill(1);
    r->select();
    canvas->insertGraphic(r.get());
    canvas->getSelection();
    canvas->setGridEnabled(false);
    doc->ChangeManager::reset();
    QImage before = screen();

    QMenu* arrange = open("Arrange");
    ASSERT_TRUE(arrange);
    EXPECT_FALSE(action(arrange, "Bring to Front")->isEnabled());  // the whole page is selected
    EXPECT_TRUE(action(arrange, "Lock")->isEnabled());
    EXPECT_FALSE(action(arrange, "Unlock")->isEnabled());

    pressKey(Qt::Key_Right);
    pressKey(Qt::Key_Up);
    EXPECT_EQ(r->bounds().origin, (kit::Point{vis.minX() + 51, vis.minY() + 51}));
    QImage moved = screen();
    EXPECT_NE(moved, before);

    pressKey(Qt::Key_Z, Qt::ControlModifier);  // the two nudges are one move
    EXPECT_EQ(r->bounds().origin, (kit::Point{vis.minX() + 50, vis.minY() + 50}));
    EXPECT_EQ(screen(), before);
}

}  // namespace
}  // namespace pellum
