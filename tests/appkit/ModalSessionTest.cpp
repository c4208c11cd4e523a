// Modal sessions end however their window closes: a button's stop, the title bar's close
// or Escape (both Cancel); and what Escape answers in an alert.
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "platform/appkit/Alert.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/Window.h"

using namespace kit;

namespace {

// Runs the window modally while `act` runs once the loop is up; a stuck loop is aborted
// after a while so that the test fails instead of hanging.
int runWith(Window* w, const std::function<void()>& act) {
    bool stuck = false;
    QTimer::singleShot(0, act);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        stuck = true;
        Application::shared().abortModal();
    });
    guard.start(5000);
    int result = Application::shared().runModalForWindow(w);
    EXPECT_FALSE(stuck) << "the modal loop went on";
    return result;
}

}  // namespace

TEST(ModalSession, EndsAsCancelWhenClosedByTheTitleBarOrEscape) {
    struct Case {
        const char* how;
        std::function<void(QWidget*)> close;
        int result;
    } cases[] = {
        {"the title bar", [](QWidget* w) {
             QCloseEvent e;
             QCoreApplication::sendEvent(w, &e);
         }, Application::RunAborted},
        {"Escape", [](QWidget* w) {
             QKeyEvent e(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QCoreApplication::sendEvent(w, &e);
         }, Application::RunAborted},
        {"a key that is not Escape", [](QWidget* w) {
             QKeyEvent e(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
             QCoreApplication::sendEvent(w, &e);
             Application::shared().stopModal();
         }, Application::RunStopped},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.how);
        Ref<Window> w = make<Window>(Rect(100, 100, 200, 100));
        QWidget* widget = w->widget();
        EXPECT_EQ(runWith(w.get(), [&] { k.close(widget); }), k.result);
        EXPECT_EQ(Application::shared().modalSession(), nullptr);
    }
}

TEST(ModalSession, EscapeInAnAlertPressesCancelOrChoosesNothing) {
    struct Case {
        AlertRequest alert;
        int escape;
    } cases[] = {
        {{"Remove Page", "Really?", "OK", "Cancel", ""}, AlertAlternateReturn},
        {{"Close", "Save?", "Save", "Don't Save", "Cancel"}, AlertOtherReturn},
        {{"Open", "Cancel it?", "Cancel", "Open", ""}, AlertDefaultReturn},
        {{"Open", "Can't open file.", "OK", "", ""}, AlertDefaultReturn},
        {{"", "Contents, icon or button?", "File Contents", "File Icon", "Link Button"}, AlertErrorReturn},
        {{"Close", "Save?", "Save", "Don't Save", ""}, AlertErrorReturn},
    };
    for (const Case& k : cases) EXPECT_EQ(alertEscapeAnswer(k.alert), k.escape) << k.alert.message;
}
