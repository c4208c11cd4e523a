// Menus: items validated by the responder that would take their action, sent along the
// chain with the item as sender, shown in Qt menus and a window's menu bar with shortcuts.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <string>
#include <vector>

#include "platform/appkit/Application.h"
#include "platform/appkit/Menu.h"
#include "platform/appkit/View.h"
#include "platform/appkit/Window.h"

using namespace kit;

namespace {

class FocusView : public View {
public:
    using View::View;
    bool acceptsFirstResponder() const override { return true; }
    // "lock:" is answered but unavailable; "copy:" is retitled while it validates.
    bool validateMenuItem(MenuItem* item) override {
        if (item->action() == "lock:") return false;
        if (item->action() == "copy:") item->setTitle(copyTitle);
        return true;
    }
    std::string copyTitle = "Copy";
};

struct MenuFixture : ::testing::Test {
    void SetUp() override {
        window = make<Window>(Rect(60, 80, 240, 160));
        view = make<FocusView>(Rect(0, 0, 240, 160));
        window->contentView()->addSubview(view.get());
        view->registerAction("copy:", [this](Object* s) { log.push_back(s); });
        view->registerAction("lock:", [this](Object* s) { log.push_back(s); });
        ASSERT_TRUE(window->makeFirstResponder(view.get()));
        window->makeKeyAndOrderFront();

        main = make<Menu>("Main");
        edit = main->addSubmenu(make<Menu>("Edit"));
        copy = edit->addItem("Copy", "copy:", "Ctrl+C");
        edit->addSeparator();
        lock = edit->addItem("Lock", "lock:", "Ctrl+L");
        missing = edit->addItem("Missing", "missing:", "Ctrl+M");
    }
    Ref<Window> window;
    Ref<FocusView> view;
    Ref<Menu> main;
    Menu* edit = nullptr;
    MenuItem *copy = nullptr, *lock = nullptr, *missing = nullptr;
    std::vector<Object*> log;

    // A key press as a program sends it: Qt tries the shortcuts first.
    void pressKey(int key) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::ControlModifier);
        QApplication::sendEvent(window->widget(), &e);
    }
};

TEST_F(MenuFixture, ItemsAreEnabledByTheResponderThatWouldTakeThem) {
    edit->update();
    EXPECT_TRUE(copy->isEnabled());
    EXPECT_FALSE(lock->isEnabled());     // answered, refused by validateMenuItem
    EXPECT_FALSE(missing->isEnabled());  // nobody answers it

    EXPECT_TRUE(edit->performActionForItem(copy));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], copy);  // the item is the sender
    EXPECT_FALSE(edit->performActionForItem(lock));
    EXPECT_FALSE(edit->performActionForItem(missing));
    EXPECT_EQ(log.size(), 1u);

    EXPECT_EQ(main->itemWithAction("lock:"), lock);
    EXPECT_EQ(main->itemWithTitle("Missing"), missing);
    EXPECT_EQ(main->submenuWithTitle("Edit"), edit);
}

TEST_F(MenuFixture, QtMenuShowsEveryItemAndRefreshesAsItOpens) {
    std::unique_ptr<QMenu> q(edit->makeQMenu(nullptr));
    QList<QAction*> actions = q->actions();
    ASSERT_EQ(actions.size(), 4);
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_EQ(actions[0]->text(), "Copy\tCtrl+C");

    view->copyTitle = "Copy Twice";
    emit q->aboutToShow();
    EXPECT_EQ(actions[0]->text(), "Copy Twice\tCtrl+C");
    EXPECT_TRUE(actions[0]->isEnabled());
    EXPECT_FALSE(actions[2]->isEnabled());
    // Disabled, not hidden.
    EXPECT_TRUE(actions[3]->isVisible());
    EXPECT_FALSE(actions[3]->isEnabled());

    actions[0]->trigger();
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(MenuFixture, MenuBarSitsAboveTheContentAndItsShortcutsSendTheActions) {
    Rect frameBefore = window->frame();
    QMenuBar* bar = main->installInWindow(window.get());
    ASSERT_TRUE(bar);
    EXPECT_EQ(window->menuBar(), bar);
    ASSERT_EQ(bar->actions().size(), 1);
    EXPECT_EQ(bar->actions()[0]->text(), "&Edit");
    // The content keeps its size and place; the widget grows by the bar.
    EXPECT_EQ(window->contentSize(), Size(240, 160));
    EXPECT_EQ(window->frame(), frameBefore);
    EXPECT_EQ(window->widget()->height(), 160 + bar->height());

    // A mouse press at a content point reaches the view at that point.
    std::vector<Point> presses;
    struct Probe : View {
        using View::View;
        std::vector<Point>* out = nullptr;
        void mouseDown(const Event& e) override { out->push_back(convertPointFromView(e.location, nullptr)); }
    };
    auto probe = make<Probe>(Rect(0, 0, 240, 160));
    probe->out = &presses;
    window->contentView()->addSubview(probe.get());
    QWidget* w = window->widget();
    QPointF at(30, w->height() - 20);
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    ASSERT_FALSE(presses.empty());
    EXPECT_NEAR(presses[0].x, 30, 0.5);
    EXPECT_NEAR(presses[0].y, 20, 0.5);
    probe->removeFromSuperview();

    // Put in again: still one shortcut per key (two would cancel each other).
    main->installInWindow(window.get());
    QApplication::setActiveWindow(window->widget());
    pressKey(Qt::Key_C);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], copy);
    // A shortcut of a disabled item does nothing.
    pressKey(Qt::Key_L);
    EXPECT_EQ(log.size(), 1u);
}

// Each menu of the bar opens with Alt and a letter of its own, and F10 opens the first.
TEST_F(MenuFixture, MenusOpenFromTheKeyboard) {
    for (const char* t : {"Font", "Path", "Page", "View"}) main->addSubmenu(make<Menu>(t));
    QMenuBar* bar = main->installInWindow(window.get());
    ASSERT_TRUE(bar);
    std::vector<std::string> titles;
    for (QAction* a : bar->actions()) titles.push_back(a->text().toStdString());
    EXPECT_EQ(titles, (std::vector<std::string>{"&Edit", "&Font", "&Path", "P&age", "&View"}));
    QApplication::setActiveWindow(window->widget());
    QKeyEvent f10(QEvent::KeyPress, Qt::Key_F10, Qt::NoModifier);
    QApplication::sendEvent(window->widget(), &f10);
    EXPECT_EQ(bar->activeAction(), bar->actions().front());
    if (QMenu* open = bar->actions().front()->menu()) open->hide();
}

}  // namespace
