#include "app/ServicesProvider.h"
#include "app/ApplicationMain.h"

#include <QApplication>

#include "app/AppDelegatePellum.h"
#include "app/AppVellix.h"
#include "app/DefaultsTB.h"
#include "app/DocumentTamberDesign.h"
#include "app/DocumentVellix.h"
#include "app/FileOpening.h"
#include "app/ZNError.h"
#include "canvas/GraphicViewTamberDesign.h"
#include "platform/appkit/Application.h"

namespace pellum {

int applicationMain(int argc, char** argv, SubsystemStartup startSubsystems) {
    QApplication qtApp(argc, argv);
    QApplication::setApplicationName("Pellum");
    QApplication::setApplicationVersion(PELLUM_VERSION);
    kit::Application& kitApp = kit::Application::shared();
    DefaultsTB::sharedInstance();
    kit::Ref<AppVellix> app = kit::make<AppVellix>();
    ZNError::configureForApplication();
    GraphicViewTamberDesign::currentGraphicHook() = [] {
        AppVellix* a = AppVellix::shared();
        return a ? a->currentGraphic() : nullptr;
    };
    kit::Ref<kit::Object> subsystems = startSubsystems ? startSubsystems() : nullptr;
    // Start-up: the untitled document, then the files named on the command line.
    DocumentVellix::installSaving();
    DocumentVellix::installLinkReader();
    AppDelegatePellum::shared().setArguments(std::vector<std::string>(argv, argv + argc));
    AppDelegatePellum::shared().applicationDidFinishLaunching();
    // The services, registered once the launch is done.
    ServicesProvider::registerOn(QDBusConnection::sessionBus());
    int status = kitApp.run();
    // Documents, their windows and the panels go while the window system still stands.
    DocumentTamberDesign::releaseAllDocuments();
    FileOpening::openedDocuments().clear();
    subsystems = nullptr;
    kitApp.releaseAllWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    AppTamberDesign::removeTemporaryDirectory();
    return status;
}

}  // namespace pellum
