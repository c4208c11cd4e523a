/*
 * Stands between a menu item and a bundle that is loaded only when the item is first chosen. The
 * init method makes this object the item's target; doAction then gets the instance, making it if
 * need be, and passes the action on. A successful load is kept, while a failure leaves no
 * instance, so the next choice tries again.
 */
#include "app/TBDynamicMenuItem.h"

#include <cstdio>

#include "app/PlugInPanel.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/MenuItem.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Localized.h"

namespace pellum {

KIT_DEFINE_CLASS(TBDynamicMenuItem, kit::Responder, 0)

TBDynamicMenuItem* TBDynamicMenuItem::initForClassNamedActionMenuCell(const std::string& className,
                                                                       const std::string& actionName,
                                                                       kit::MenuItem* menuCell) {
    className_ = className;
    actionName_ = (actionName.empty() || actionName[0] == '0') ? std::string() : actionName;
    menuCell_ = menuCell;
    if (menuCell_) menuCell_->setTarget(this);
    registerAction("doAction:", [this](kit::Object* s) { doAction(s); });
    return this;
}

kit::Responder* TBDynamicMenuItem::getClassInstance() {
    // The cached instance answers at once, without another look at the disk.
    if (auto* r = dynamic_cast<kit::Responder*>(classInstance_.get())) return r;
    std::string path = pathForInstalledBundle(className_);
    if (!path.empty()) {
        classBundle_ = kit::make<kit::Bundle>(path);
        if (kit::Class* cls = classBundle_->principalClass()) classInstance_ = cls->create();
    }
    auto* r = dynamic_cast<kit::Responder*>(classInstance_.get());
    if (!r) {
        // An object that is no responder is dropped here.
        classInstance_ = nullptr;
        std::fprintf(stderr, "TBDynamicMenuItem: couldn't load %s in %s\n", className_.c_str(),
                     path.empty() ? bundlesFolder().c_str() : path.c_str());
    }
    return r;
}

void TBDynamicMenuItem::doAction(kit::Object* sender) {
    kit::Responder* instance = getClassInstance();
    if (!instance) {
        std::string format = kit::localized(
            "Pellum", "Missing bundle: %s. Try reinstalling a fresh online Manual from PL_Online_Manual.pkg");
        std::string message;
        std::size_t at = format.find("%s");
        // The translated format is filled in by hand at its first "%s"; a translation without one
        // is shown as it stands.
        message = at == std::string::npos ? format : format.substr(0, at) + className_ + format.substr(at + 2);
        kit::runAlert(kit::localized("Pellum", "Manual"), message, kit::localized("tamberLib", "OK"));
        return;
    }
    // The conditional yields a temporary string, whose life this reference extends to the end of
    // the method.
    const std::string& action = actionName_.empty() ? std::string("doAction:") : actionName_;
    if (!instance->perform(action, sender))
        std::fprintf(stderr, "TBDynamicMenuItem: %s does not answer %s\n", className_.c_str(), action.c_str());
}

}  // namespace pellum
