// A menu: titled items that send their action along the responder chain, separators and
// submenus. Items are validated (enabled or disabled, retitled) each time a menu opens;
// an item whose action no responder answers stays in the menu, disabled. A menu with
// submenus becomes the menu bar of any number of windows: each gets its own Qt bar and
// its own key shortcuts, all served by the same items.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/appkit/MenuItem.h"
#include "platform/foundation/Object.h"

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace kit {

class Window;

class Menu : public Object {
    KIT_CLASS(Menu)
public:
    // How an item is validated: sets its enabled state (and may retitle it), answers it.
    using Validator = std::function<bool(MenuItem*)>;

    explicit Menu(std::string title = {});
    ~Menu() override;

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }

    // Adds an item; the key equivalent is a key sequence in Qt's portable form ("Ctrl+S",
    // "Ctrl+Shift+Z"). Answers the item.
    MenuItem* addItem(std::string title, std::string action, std::string keyEquivalent = {}, int tag = 0);
    // Adds a submenu under its title; answers it.
    Menu* addSubmenu(Ref<Menu> submenu);
    void addSeparator();
    // The number of entries (items, submenus and separators).
    int numberOfItems() const { return int(entries_.size()); }
    // Removes the entry at the index (nothing outside the entries); Qt menus made from
    // this one show the change when they next open.
    void removeItemAtIndex(int index);
    // The index of the item; -1 when it is not an entry of this menu.
    int indexOfItem(const MenuItem* item) const;

    // One entry: an item, a submenu or (both null) a separator.
    struct Entry {
        Ref<MenuItem> item;
        Ref<Menu> submenu;
    };
    const std::vector<Entry>& entries() const { return entries_; }
    // The first item of this menu or its submenus with the action or title; null when none.
    MenuItem* itemWithAction(std::string_view action) const;
    MenuItem* itemWithTitle(std::string_view title) const;
    Menu* submenuWithTitle(std::string_view title) const;

    // Validates every item of this menu (not of its submenus) and shows the result in the
    // Qt menus made from it.
    void update();
    // Validates the item, then sends its action along the chain with the item as sender;
    // NO when the item is disabled or nobody took the action.
    bool performActionForItem(MenuItem* item);

    // The validation used by every menu: by default kit::Application::validate (the
    // target's validateMenuItem); the application may install its own.
    static void setValidator(Validator validator);
    static bool validate(MenuItem* item);

    // A Qt menu of this menu's entries, validated each time it opens; owned by the parent.
    QMenu* makeQMenu(QWidget* parent);
    // A Qt menu bar of this menu's submenus, installed above the window's content, with
    // a shortcut in the window for every key equivalent of the items below it. Answers
    // the bar (owned by the window).
    QMenuBar* installInWindow(Window* window);
    // Only the key equivalents, for panels that show no bar: their items act through the
    // chain from the panel, as from any key window.
    void installShortcutsInWindow(Window* window);

private:
    void addShortcuts(QWidget* widget);
    static void showItem(QAction* action, MenuItem* item);

    void fillQMenu(QMenu* menu);

    std::string title_;
    std::vector<Entry> entries_;
    int generation_ = 0;  // counts changes of the entries
};

}  // namespace kit
