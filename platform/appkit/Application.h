// The application: the Qt application underneath, the list of windows, the key and main
// windows, actions sent through the responder chain, and modal sessions.
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/appkit/Responder.h"

class QApplication;

namespace kit {

class MenuItem;
class Window;

class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    // NO keeps the application running.
    virtual bool applicationShouldTerminate(class Application* app) { (void)app; return true; }
    virtual void applicationWillTerminate(class Application* app) { (void)app; }
};

// A modal session over a window, from beginModalSession to endModalSession.
struct ModalSession {
    Window* window = nullptr;
    int result = 0;
};

class Application : public Responder {
    KIT_CLASS(Application)
public:
    // What runModalSession answers while the session goes on.
    static constexpr int RunContinues = -1002;

    // The single application, made on first use over the Qt application (one is made
    // when there is none).
    static Application& shared();
    // Whether the single application exists.
    static bool exists();

    QApplication* qtApplication() const;

    // Runs the event loop until terminate; answers its exit code.
    int run();
    bool isRunning() const { return running_; }
    // Asks the delegate, then ends the event loop.
    void terminate(Object* sender);
    // The Qt side of every window that is left, deleted while the Qt application stands.
    void releaseAllWindows();

    ApplicationDelegate* delegate() const { return delegate_; }
    // Not owned; a delegate that is also a Responder follows the application in the chain.
    void setDelegate(ApplicationDelegate* delegate) { delegate_ = delegate; }

    // Every window, in the order made.
    const std::vector<Window*>& windows() const { return windows_; }
    // The visible windows, front to back.
    std::vector<Window*> orderedWindows() const;
    Window* windowWithNumber(int number) const;
    Window* keyWindow() const { return key_; }
    Window* mainWindow() const { return main_; }

    // Sends the action to the target, or with none along the chains of the key window's
    // first responder, then the main window's, then the application; NO when nothing
    // took it.
    bool sendAction(std::string_view action, Responder* target, Object* sender);
    // The responder that sendAction would reach; null when none.
    Responder* targetForActionFromKeyWindow(std::string_view action);
    // Enables the item by what its target answers; NO when no responder answers it.
    bool validate(MenuItem* item);
    // The application, then its delegate.
    Responder* targetForAction(std::string_view name) override;

    // Modal sessions: begin shows the window application-modal; each run gives the event
    // loop one turn; end lifts the modality.
    ModalSession* beginModalSession(Window* window);
    int runModalSession(ModalSession* session);
    void endModalSession(ModalSession* session);
    ModalSession* modalSession() const { return sessions_.empty() ? nullptr : sessions_.back().get(); }
    // Ends as Cancel (aborted) every session still running over the window: its title
    // bar closed it, Escape was pressed in it, or it went.
    void cancelModalSessionsOf(Window* window);
    // Runs a modal session over the window until stopModal or abortModal; answers
    // RunStopped or RunAborted.
    static constexpr int RunStopped = -1000;
    static constexpr int RunAborted = -1001;
    int runModalForWindow(Window* window);
    void stopModal();
    void abortModal();
    // Tests: called once per turn of a modal run, to end it.
    void setModalTestHook(std::function<void(Window*)> hook) { modalHook_ = std::move(hook); }

    // Bookkeeping of the windows.
    void windowMade(Window* window);
    void windowGone(Window* window);
    void windowOrderedFront(Window* window);
    void windowOrderedOut(Window* window);
    void setKeyWindow(Window* window);
    void setMainWindow(Window* window);
    int nextWindowNumber() { return ++lastNumber_; }

private:
    Application();
    ~Application() override;

    ApplicationDelegate* delegate_ = nullptr;
    std::vector<Window*> windows_;
    std::vector<Window*> order_;  // visible, front first
    Window* key_ = nullptr;
    Window* main_ = nullptr;
    bool running_ = false;
    int lastNumber_ = 0;
    std::vector<std::unique_ptr<ModalSession>> sessions_;
    std::function<void(Window*)> modalHook_;
};

}  // namespace kit
