// AppDelegatePellum: the deferred launch, the splash steps and the command line.
#include "app/AppDelegatePellum.h"

#include "panels/LayerInspector.h"
#include "panels/PatternPalette.h"

#include <QGuiApplication>
#include <QtGui/qevent.h>
#include <QGuiApplication>
#include <QSessionManager>
#include <cstdio>

#include "app/AppTamberDesign.h"
#include "app/DefaultsTB.h"
#include "app/FileOpening.h"
#include "canvas/GraphicView.h"
#include "model/DefaultsAccess.h"
#include "model/InspectorServices.h"
#include "model/SplashTimeMonitor.h"
#include "platform/appkit/ColorWell.h"
#include "platform/foundation/Localized.h"

namespace pellum {

AppDelegatePellum::AppDelegatePellum() = default;
AppDelegatePellum::~AppDelegatePellum() = default;

AppDelegatePellum& AppDelegatePellum::shared() {
    static AppDelegatePellum delegate;
    return delegate;
}

// Hands out a reference to one function-local handler, so a caller can assign another. The lambda
// connected in registerForPowerOff fetches it when the signal arrives, so a replacement made after
// registration still takes effect.
std::function<void()>& AppDelegatePellum::powerOffHandler() {
    static std::function<void()> handler = [] {
        if (AppTamberDesign* app = AppTamberDesign::shared()) app->cleanUpWorld();
    };
    return handler;
}

void AppDelegatePellum::registerForPowerOff() {
    // Without a Qt application there is nothing to connect to. Passing qGuiApp as the context
    // object ends the connection together with the application.
    if (!qGuiApp) return;
    QObject::connect(qGuiApp, &QGuiApplication::commitDataRequest, qGuiApp, [](QSessionManager&) {
        if (auto& h = powerOffHandler()) h();
    });
}

namespace {

// Qt tells every change of the application's state with an event to the application.
class ActivationWatcher : public QObject {
public:
    explicit ActivationWatcher(AppDelegatePellum* delegate) : delegate_(delegate) {}
    bool eventFilter(QObject* watched, QEvent* e) override {
        // A filter installed on the application object sees the events of the other objects too,
        // so the receiver is compared first. The type test has to come before the static_cast,
        // which is valid for this event type alone.
        if (watched == qGuiApp && e->type() == QEvent::ApplicationStateChange &&
            static_cast<QApplicationStateChangeEvent*>(e)->applicationState() == Qt::ApplicationActive)
            delegate_->applicationDidBecomeActive();
        return QObject::eventFilter(watched, e);
    }

private:
    AppDelegatePellum* delegate_;
};

}  // namespace

void AppDelegatePellum::registerForActivation() {
    // A watcher that is already held means the filter is installed, and a second one would report
    // each activation twice.
    if (!qGuiApp || activation_) return;
    activation_ = std::make_unique<ActivationWatcher>(this);
    qGuiApp->installEventFilter(activation_.get());
}

// Works in two stages, each behind its own flag. With "DontActivate" set, the end of launching
// (null sender) registers the handlers and returns with restInited_ still false; the first
// activation then passes a non-null sender and runs the rest.
void AppDelegatePellum::initApp(const void* sender) {
    if (!inited_) {
        inited_ = true;
        registerForPowerOff();
        registerForActivation();
        // A page read from an older archive tells the application its zoom.
        GraphicView::loadZoomHook() = [](float zoom) {
            if (AppTamberDesign* app = AppTamberDesign::shared()) app->setLoadZoom(zoom);
        };
        FileOpening::installActions();
    }
    if (!sender && TBGetDefaultBoolValue("DontActivate")) return;
    if (restInited_) return;
    // Set before the work starts, because showing panels can itself bring an activation event that
    // calls initApp again. That inner call then returns at the test above.
    restInited_ = true;
    // Files named at launch take the place of the untitled document.
    if (FileOpening::commandLineNamesAFile(arguments_)) DefaultsTB::sharedInstance()->dontNeedOne();
    runSplashSequence();
    openCommandLineFiles();
}

// The untranslated title is recorded even when no monitor is shown, so stepsShown() tells the
// order of the launch either way.
void AppDelegatePellum::step(float progress, const char* title) {
    const std::string text = kit::localized("Pellum", title);
    steps_.push_back(title);
    if (monitor_) static_cast<SplashTimeMonitor*>(monitor_)->nextStepTitle(progress, text);
}

void AppDelegatePellum::runSplashSequence() {
    kit::Ref<SplashTimeMonitor> monitor = SplashTimeMonitor::newMonitor();
    // monitor_ is a bare pointer for step(), while the local Ref keeps the object alive. It must
    // be null again before this method returns.
    monitor_ = monitor.get();
    float progress = 0;
    if (monitor) {
        monitor->setWindowTitle("Pellum Load Process");
        monitor->beginTiming(nullptr);
    }
    // Progress adds up as steps pass. If buildEffectsLists reports two titles, they show at 0.1
    // and 0.15, the inspector follows at 0.28 and the last fixed step at 0.38.
    progress += 0.1f;
    if (TBGetDefaultBoolValue("StartWithColorPanel")) {
        step(progress, "Loading Color Panel...");
        kit::ColorPanel::shared().orderFront();
    }
    step(progress, "Loading Useful Art...");
    // The callback holds progress by reference, so it may run only during this call.
    FileOpening::buildEffectsLists([this, &progress](const char* title) {
        step(progress, title);
        progress += 0.05f;
    });
    progress += 0.08f;
    step(progress, "Loading Inspector...");
    AppTamberDesign* app = AppTamberDesign::shared();
    if (!app || !app->inspector()) skipped_.push_back("inspector controller");
    progress += 0.1f;
    step(progress, "Just about done...");
    DefaultsTB::sharedInstance()->finalInit([] { FileOpening::newDocument(); });
    if (TBGetDefaultBoolValue("StartWithInspector")) {
        if (app && app->inspector()) app->inspector()->orderFront(nullptr);
        else skipped_.push_back("StartWithInspector");
    }
    // When a request to open a file starts the launch, applicationOpenFile makes the palette
    // itself once the file has been opened.
    if (TBGetDefaultBoolValue("StartWithPatternPanel") && !startedByDoubleClick_) {
        try {
            step(progress, "Loading Patterns...");
            PatternPalette::new_();
        } catch (const std::exception&) {
            // A pattern that fails to load must not stop the launch. The monitor is ended here and
            // both pointers are cleared, so later steps only record their titles and the closing
            // endTiming is passed over.
            if (monitor) monitor->endTiming(nullptr);
            monitor = nullptr;
            monitor_ = nullptr;
            std::fprintf(stderr, "Difficulty Loading Patterns: Choose 'Tools->Patterns...' You have created a pattern "
                                 "which doesn't want to load\n");
        }
        progress += 0.1f;
    }
    if (TBGetDefaultBoolValue("LoadLayersPanelOnLaunch")) {
        step(progress, "Loading Layer Panel...");
        LayerInspector::instance()->orderFront(nullptr);
    }
    if (monitor) monitor->endTiming(nullptr);
    monitor_ = nullptr;
    skipped_.push_back("services provider");
}

void AppDelegatePellum::openCommandLineFiles() { FileOpening::openCommandLineFiles(arguments_); }

bool AppDelegatePellum::applicationOpenFile(const std::string& path) {
    // Read before initApp, which sets inited_. The double-click flag is likewise set before that
    // call, because the splash sequence reads it.
    const bool first = !inited_;
    DefaultsTB::sharedInstance()->dontNeedOne();
    startedByDoubleClick_ = true;
    initApp(this);
    bool opened = FileOpening::applicationOpenFile(path);
    if (first && TBGetDefaultBoolValue("StartWithPatternPanel")) {
        try {
            PatternPalette::new_();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "Difficulty Loading Patterns: %s\n", e.what());
        }
    }
    return opened;
}

}  // namespace pellum
