// AppDelegatePellum: the launch of the program. The heavy start-up (splash panel, art
// folders, inspector, the untitled document, start-up panels) runs once, at the first of
// the end of launching (unless "DontActivate"), the first activation, the first request
// to open a file and the first services request; the paths of the command line are
// opened right after it. The first of these events also registers, once, for the
// desktop's log-out or shutdown request, on which the application cleans up.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QObject;

namespace pellum {

class AppDelegatePellum {
public:
    AppDelegatePellum();
    ~AppDelegatePellum();
    // The delegate of the process.
    static AppDelegatePellum& shared();

    void setArguments(std::vector<std::string> arguments) { arguments_ = std::move(arguments); }
    const std::vector<std::string>& arguments() const { return arguments_; }

    void applicationDidFinishLaunching() { initApp(nullptr); }
    void applicationDidBecomeActive() { initApp(this); }
    // A request to open a file (the desktop, a second launch): opened after the start-up.
    bool applicationOpenFile(const std::string& path);
    // Services requests reach the start-up too.
    void servicesRequest() { initApp(this); }
    // The deferred launch; sender null for the end of launching.
    void initApp(const void* sender);
    void openCommandLineFiles();
    bool startedByDoubleClick() const { return startedByDoubleClick_; }
    bool inited() const { return inited_; }
    bool restInited() const { return restInited_; }

    // The splash sequence.
    void runSplashSequence();
    // The step titles shown, in order, and the steps left out because their panels do
    // not exist in this build.
    const std::vector<std::string>& stepsShown() const { return steps_; }
    const std::vector<std::string>& stepsSkipped() const { return skipped_; }

    // The clean-up on log-out or shutdown (the application's cleanUpWorld).
    static std::function<void()>& powerOffHandler();

private:
    void registerForPowerOff();
    // The Qt application's change to the active state is the activation.
    void registerForActivation();
    void step(float progress, const char* title);

    bool inited_ = false;
    bool restInited_ = false;
    bool startedByDoubleClick_ = false;
    std::vector<std::string> arguments_;
    std::vector<std::string> steps_, skipped_;
    void* monitor_ = nullptr;
    std::unique_ptr<QObject> activation_;
};

}  // namespace pellum
