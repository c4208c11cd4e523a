// ExplodingMenu: Show Menus / Hide Menus. Every submenu of the main menu (but Services)
// is torn off and laid out over the screen from the top left, row after row; Hide Menus
// closes them again.
#pragma once

#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

#include "platform/foundation/Geometry.h"
#include "platform/foundation/Object.h"

class QMenu;
class QTimer;

namespace kit {
class Menu;
}

namespace pellum {

class ExplodingMenu : public kit::Object {
    KIT_CLASS(ExplodingMenu)
public:
    // The height of a row of torn-off menus.
    static float largest;

    ExplodingMenu();
    ~ExplodingMenu() override;
    static ExplodingMenu* shared();

    // The menu action (the sender is the Show Menus item): refused with an alert on a
    // screen 600 points high or less; otherwise _explodeMenus runs once the action is
    // over.
    void explodeMenus(kit::Object* sender);
    void _explodeMenus(kit::Object* sender);
    // The submenu of the first item that has one; null when none has.
    static kit::Menu* submenuForMenu(kit::Menu* menu);

    // Where each shown menu goes (top left in screen coordinates, y down), depth first;
    // widthOf gives a menu's width.
    struct Placement {
        kit::Menu* menu;
        kit::Point topLeft;
    };
    static std::vector<Placement> layout(kit::Menu* main, kit::Size screen, const std::function<float(kit::Menu*)>& widthOf);

    bool menusShown() const { return !torn_.empty(); }
    const std::vector<QPointer<QMenu>>& tornOffMenus() const { return torn_; }

    // The screen size used in place of the main screen's (tests); 0 x 0 is the real one.
    static void setScreenSizeForTesting(kit::Size size);
    static kit::Size screenSize();

private:
    void recursiveImplode();
    std::vector<QPointer<QMenu>> torn_;
    std::unique_ptr<QTimer> pending_;
    kit::Ref<kit::Object> pendingSender_;
};

}  // namespace pellum
