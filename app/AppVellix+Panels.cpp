// The application's panel commands: colours, help, the bundles loaded on first use and
// Show Menus.
#include <QColorDialog>

#include "app/AppVellix.h"
#include "app/DefaultsTB.h"
#include "app/DocumentTamberDesign.h"
#include "app/ExplodingMenu.h"
#include "app/FileOpening.h"
#include "app/PlugInPanel.h"
#include "app/Version.h"
#include "app/YapControl.h"
#include "model/DefaultsAccess.h"
#include "model/SplashTimeMonitor.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/ColorWell.h"
#include "platform/appkit/Beep.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/Resources.h"
#include "platform/foundation/SafeNames.h"

namespace pellum {

// The lambdas that capture this call back into this application object, so it has to outlive the
// registrations. The code window and the defaults panel are fetched when their action runs, not
// here.
void AppVellix::registerPanelActions() {
    registerAction("orderFrontColorPicker:", [this](kit::Object* s) { orderFrontColorPicker(s); });
    registerAction("showHelp:", [this](kit::Object* s) { showHelp(s); });
    registerAction("loadAnimator:", [this](kit::Object* s) { loadAnimator(s); });
    registerAction("orderFrontPagewalk:", [this](kit::Object* s) { orderFrontPagewalk(s); });
    registerAction("explodeMenus:", [this](kit::Object* s) { explodeMenus(s); });
    registerAction("orderFrontUserCodeWindow:", [](kit::Object* s) { YapControl::new_()->createWindow(s); });
    registerAction("bugReport:", [this](kit::Object* s) { bugReport(s); });
    registerAction("runDefaultsPanelFor:", [](kit::Object* s) { DefaultsTB::sharedInstance()->showPanel(s); });
    // The splash monitor is given a function instead of a finished string, so the version is
    // looked up when the monitor asks for it and not at registration.
    SplashTimeMonitor::setVersionStringProvider([] { return Version::new_()->versionString(); });
}

void AppVellix::orderFrontColorPicker(kit::Object* sender) {
    (void)sender;
    kit::ColorPanel& panel = kit::ColorPanel::shared();
    // The preference is read at each call, before the panel comes forward. It can turn the alpha
    // channel on; when it is false, the dialog's option is left as it stands.
    if (TBGetDefaultBoolValue("AllowAlpha")) panel.dialog()->setOption(QColorDialog::ShowAlphaChannel, true);
    panel.orderFront();
}

void AppVellix::showHelp(kit::Object* sender) {
    (void)sender;
    kit::runAlert(kit::localized("Pellum", "Help"),
                  kit::localized("Pellum",
                                 "Refer to the Online Manual available under Info->Manual for detailed help. You can "
                                 "also Help-click objects for balloon help."),
                  kit::localized("tamberLib", "OK"));
}

void AppVellix::loadAnimator(kit::Object* sender) {
    (void)sender;
    // Without a panel of that name the command ends with no message.
    if (PlugInPanel* p = plugInPanelNamed("Animator")) p->orderFront(this);
}

void AppVellix::orderFrontPagewalk(kit::Object* sender) {
    (void)sender;
    PlugInPanel* p = plugInPanelNamed("Pagewalk");
    if (!p) return;
    p->orderFront(this);
    // Follows orderFront so that the panel, once in front, is set to the document that is current
    // at this moment.
    p->updateForDocument(currentDocument());
}

void AppVellix::explodeMenus(kit::Object* sender) { ExplodingMenu::shared()->explodeMenus(sender); }

DocumentVellix* AppVellix::openTutorial(const std::string& fileName) {
    DocumentVellix* doc = nullptr;
    // A name refused by isSafeFileName is not joined to the Tutorials path at all. The document
    // then stays null and leaves the same way as a file that fails to open: a beep and a null
    // result, which the caller has to test for.
    if (kit::isSafeFileName(fileName)) doc = FileOpening::openDocFromFile(kit::resourcePath("Tutorials/" + fileName));
    if (!doc) kit::beep();
    return doc;
}

}  // namespace pellum
