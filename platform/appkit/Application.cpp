/*
 * Keeps track of windows and routes actions and modal runs among them, over one Qt application.
 * Windows report being made, ordered and gone; from these reports come windows_ and the
 * front-first order_, and the key and main windows decide where an action without a target goes.
 * Modal sessions form a stack: the last one begun is the one stopModal and abortModal act on, and
 * a window ordered out or gone aborts its own running sessions.
 */
#include "platform/appkit/Application.h"
#include "platform/appkit/FontPanel.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>

#include "platform/appkit/MenuItem.h"
#include "platform/appkit/Window.h"

namespace kit {

KIT_DEFINE_ABSTRACT_CLASS(Application, Responder, 0)

namespace {
Application* sharedApp = nullptr;

QApplication* ensureQtApplication() {
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return app;
    // Static because QApplication keeps a reference to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "Pellum";
    static char* argv[] = {name, nullptr};
    static QApplication* own = new QApplication(argc, argv);
    return own;
}
}  // namespace

Application& Application::shared() {
    if (!sharedApp) {
        ensureQtApplication();
        sharedApp = new Application();
        sharedApp->retain();  // never freed
    }
    return *sharedApp;
}

bool Application::exists() { return sharedApp != nullptr; }

Application::Application() { registerAction("terminate", &Application::terminate); }

Application::~Application() = default;

QApplication* Application::qtApplication() const { return qobject_cast<QApplication*>(QCoreApplication::instance()); }

int Application::run() {
    running_ = true;
    int rc = QApplication::exec();
    running_ = false;
    return rc;
}

void Application::terminate(Object*) {
    // A refusal leaves everything as it was; the delegate hears of the end only once it has
    // agreed.
    if (delegate_ && !delegate_->applicationShouldTerminate(this)) return;
    if (delegate_) delegate_->applicationWillTerminate(this);
    running_ = false;
    QCoreApplication::exit(0);
}

void Application::releaseAllWindows() {
    // Works on a copy, so a change to windows_ during a release cannot upset the loop.
    std::vector<Window*> all = windows_;
    for (Window* w : all) w->releaseWidget();
    key_ = main_ = nullptr;
    order_.clear();
    FontPanel::sharedFontPanel().releaseDialog();
}

std::vector<Window*> Application::orderedWindows() const {
    std::vector<Window*> out;
    for (Window* w : order_)
        if (w->isVisible()) out.push_back(w);
    return out;
}

Window* Application::windowWithNumber(int number) const {
    for (Window* w : windows_)
        if (w->windowNumber() == number) return w;
    return nullptr;
}

Responder* Application::targetForAction(std::string_view name) {
    if (respondsToAction(name)) return this;
    if (auto* d = dynamic_cast<Responder*>(delegate_)) return d->targetForAction(name);
    return nullptr;
}

Responder* Application::targetForActionFromKeyWindow(std::string_view action) {
    for (Window* w : {key_, main_}) {
        if (!w) continue;
        // Stops short of the window itself, which is asked next through targetInWindowOrDelegate.
        for (Responder* r = w->firstResponder(); r && r != w; r = r->nextResponder())
            if (r->respondsToAction(action)) return r;
        if (Responder* t = w->targetInWindowOrDelegate(action)) return t;
    }
    return targetForAction(action);
}

bool Application::sendAction(std::string_view action, Responder* target, Object* sender) {
    // When a target is given, the key window's chain is not searched, even if the target declines.
    if (target) return target->tryToPerform(action, sender);
    Responder* t = targetForActionFromKeyWindow(action);
    return t && t->perform(action, sender);
}

bool Application::validate(MenuItem* item) {
    if (!item) return false;
    Responder* t = item->target() ? item->target()->targetForAction(item->action())
                                  : targetForActionFromKeyWindow(item->action());
    // No target found means a disabled item, with validateMenuItem not called.
    bool ok = t && t->validateMenuItem(item);
    item->setEnabled(ok);
    return ok;
}

// Modal sessions ---------------------------------------------------------------------------------

ModalSession* Application::beginModalSession(Window* window) {
    auto s = std::make_unique<ModalSession>();
    s->window = window;
    s->result = RunContinues;
    if (window) {
        QWidget* w = window->widget();
        // Qt applies a changed modality only when a window is next shown, so a visible one is
        // hidden first.
        if (w->isVisible() && w->windowModality() != Qt::ApplicationModal) w->hide();
        w->setWindowModality(Qt::ApplicationModal);
        window->makeKeyAndOrderFront(nullptr);
    }
    // Held by pointer, so the session handed out stays put while nested ones grow the vector.
    sessions_.push_back(std::move(s));
    return sessions_.back().get();
}

int Application::runModalSession(ModalSession* session) {
    if (!session) return RunContinues;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return session->result;
}

int Application::runModalForWindow(Window* window) {
    ModalSession* session = beginModalSession(window);
    while (session->result == RunContinues) {
        if (modalHook_) modalHook_(window);
        // The hook may have ended the session, and then no further events are taken.
        if (session->result != RunContinues) break;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    // Read before endModalSession, which frees the session.
    int result = session->result;
    endModalSession(session);
    return result;
}

void Application::stopModal() {
    if (ModalSession* s = modalSession()) s->result = RunStopped;
}

void Application::abortModal() {
    if (ModalSession* s = modalSession()) s->result = RunAborted;
}

void Application::endModalSession(ModalSession* session) {
    auto it = std::find_if(sessions_.begin(), sessions_.end(), [session](auto& s) { return s.get() == session; });
    if (it == sessions_.end()) return;
    Window* window = (*it)->window;
    sessions_.erase(it);
    // windowGone clears the pointer of a window that went, and the list is checked as well before
    // the widget is touched.
    if (window && std::find(windows_.begin(), windows_.end(), window) != windows_.end()) {
        QWidget* w = window->widget();
        bool visible = w->isVisible();
        if (visible) w->hide();
        w->setWindowModality(Qt::NonModal);
        if (visible) w->show();
    }
}

// Windows ----------------------------------------------------------------------------------------

void Application::windowMade(Window* w) { windows_.push_back(w); }

void Application::cancelModalSessionsOf(Window* w) {
    // A result already set stands: a window ordered out after stopModal still answers RunStopped,
    // -1000, not RunAborted.
    for (auto& s : sessions_)
        if (w && s->window == w && s->result == RunContinues) s->result = RunAborted;
}

void Application::windowGone(Window* w) {
    std::erase(windows_, w);
    std::erase(order_, w);
    if (key_ == w) key_ = nullptr;
    if (main_ == w) main_ = nullptr;
    // Must come before the pointers are cleared, since it finds sessions by window.
    cancelModalSessionsOf(w);
    for (auto& s : sessions_)
        if (s->window == w) s->window = nullptr;
}

void Application::windowOrderedFront(Window* w) {
    // Erasing first keeps each window in order_ once.
    std::erase(order_, w);
    order_.insert(order_.begin(), w);
}

void Application::windowOrderedOut(Window* w) {
    // A modal window closed by its title bar ends its session as Cancel.
    cancelModalSessionsOf(w);
    std::erase(order_, w);
    if (key_ == w) {
        // Cleared before the calls, so setKeyWindow below finds no old window and w resigns only
        // once.
        key_ = nullptr;
        w->resignKeyWindow();
        // The front window that can take it becomes key.
        for (Window* o : order_)
            if (o->isVisible() && o->canBecomeKeyWindow()) {
                setKeyWindow(o);
                // Leaves at once, as the call may have changed order_ under the loop.
                break;
            }
    }
    if (main_ == w) {
        main_ = nullptr;
        w->resignMainWindow();
        for (Window* o : order_)
            if (o->isVisible() && o->canBecomeMainWindow()) {
                setMainWindow(o);
                break;
            }
    }
}

void Application::setKeyWindow(Window* w) {
    if (w == key_) return;
    Window* old = key_;
    // Set before either window is told, so both see the new key window when they ask.
    key_ = w;
    if (old) old->resignKeyWindow();
    if (w) w->becomeKeyWindow();
}

void Application::setMainWindow(Window* w) {
    if (w == main_) return;
    Window* old = main_;
    main_ = w;
    if (old) old->resignMainWindow();
    if (w) w->becomeMainWindow();
}

}  // namespace kit
