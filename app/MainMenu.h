// MainMenu: the application's menu bar, put on every document window. Its items send
// their actions along the responder chain of the key window (canvas, window, document,
// application); each is validated by the responder that would take it, so an item
// nobody answers shows disabled.
#pragma once

#include "platform/appkit/Menu.h"

namespace kit {
class Window;
}

namespace pellum {

class MainMenu {
public:
    // The menu, made once, with the installation's dynamic items.
    static kit::Menu* shared();
    // Puts the menu bar on the window (and installs the validation below).
    static void installInWindow(kit::Window* window);
    // The menu's key equivalents in a panel (the inspector): Ctrl+Z undoes there too.
    static void installShortcutsInPanel(kit::Window* panel);
    // Validation through the chain: the item's target answers validateMenuItem; a window
    // that holds a document leaves it to the document.
    static bool validate(kit::MenuItem* item);
};

}  // namespace pellum
