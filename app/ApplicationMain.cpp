#include "app/ApplicationMain.h"

#include <QApplication>

#include "app/AppVellix.h"
#include "app/DefaultsTB.h"
#include "app/DocumentVellix.h"
#include "app/ZNError.h"
#include "canvas/GraphicViewTamberDesign.h"
#include "platform/appkit/Application.h"

namespace pellum {

int applicationMain(int argc, char** argv) {
    QApplication qtApp(argc, argv);
    QApplication::setApplicationName("Pellum");
    kit::Application& kitApp = kit::Application::shared();
    DefaultsTB::sharedInstance();
    kit::Ref<AppVellix> app = kit::make<AppVellix>();
    ZNError::configureForApplication();
    GraphicViewTamberDesign::currentGraphicHook() = [] {
        AppVellix* a = AppVellix::shared();
        return a ? a->currentGraphic() : nullptr;
    };
    // Until the start-up sequence exists: one untitled document at launch.
    DocumentVellix::newDocument();
    int status = kitApp.run();
    AppTamberDesign::removeTemporaryDirectory();
    return status;
}

}  // namespace pellum
