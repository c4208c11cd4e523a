/*
 * Builds a menu item by moving its title, action and key equivalent into place.
 */
#include "platform/appkit/MenuItem.h"

namespace kit {

KIT_DEFINE_CLASS(MenuItem, Object, 0)

MenuItem::MenuItem(std::string title, std::string action, std::string keyEquivalent)
    : title_(std::move(title)), action_(std::move(action)), keyEquivalent_(std::move(keyEquivalent)) {}

}  // namespace kit
