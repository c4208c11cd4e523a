// TBDynamicMenuItem: the target of a menu item added from the "DynamicMenuItems" file. It
// loads the installed bundle named by its class name on first use and sends the chosen
// action (or "doAction:") to an instance of the bundle's principal class.
#pragma once

#include <string>

#include "platform/appkit/Responder.h"
#include "platform/foundation/Bundle.h"

namespace kit {
class MenuItem;
}  // namespace kit

namespace pellum {

class TBDynamicMenuItem : public kit::Responder {
    KIT_CLASS(TBDynamicMenuItem)
public:
    TBDynamicMenuItem() = default;
    // An action that is empty or starts with "0" is none; the item gets this object as
    // its target.
    TBDynamicMenuItem* initForClassNamedActionMenuCell(const std::string& className, const std::string& actionName,
                                                       kit::MenuItem* menuCell);

    // The instance of the bundle's principal class; null (logged) when the bundle is
    // missing or its class makes no responder.
    kit::Responder* getClassInstance();
    // The menu item's action: the instance performs the action; a missing bundle is told
    // in the "Manual" alert.
    void doAction(kit::Object* sender);

    const std::string& className() const { return className_; }
    const std::string& actionName() const { return actionName_; }
    kit::MenuItem* menuCell() const { return menuCell_; }

private:
    std::string className_;
    std::string actionName_;
    kit::Ref<kit::Bundle> classBundle_;
    kit::Ref<kit::Object> classInstance_;
    kit::MenuItem* menuCell_ = nullptr;  // not owned: the menu keeps it
};

}  // namespace pellum
