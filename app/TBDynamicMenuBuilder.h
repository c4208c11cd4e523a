// TBDynamicMenuBuilder: adds menu items from the "DynamicMenuItems" file of the
// resources. Each line names a bundle class, an action, where the item goes, its title
// and its key:
//
//     # comment
//     Foo 0 Tools/My_Tools Do_It d
//
// Underscores stand for blanks in the attach point and the title; an action starting
// with "0" is none (the bundle's instance gets "doAction:").
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Object.h"

namespace kit {
class Menu;
}

namespace pellum {

class TBDynamicMenuItem;

class TBDynamicMenuBuilder : public kit::Object {
    KIT_CLASS(TBDynamicMenuBuilder)
public:
    static TBDynamicMenuBuilder* sharedInstance();

    // The five words of one line.
    struct Line {
        std::string className, actionName, attachPoint, title, keyEquivalent;
    };
    // Bounds of the file and of what it makes.
    static constexpr std::size_t MaxFileSize = 64 * 1024;
    static constexpr std::size_t MaxWordLength = 128;
    static constexpr std::size_t MaxItems = 100;

    // Splits the text into its item lines. Comments and blank lines are skipped; a line
    // of fewer than five words, with a word longer than the bound or with a class or
    // action that is not a plain name is left out with a log line in problems; words
    // after the fifth are ignored; lines past MaxItems are left out.
    static std::vector<Line> tokenize(std::string_view text, std::vector<std::string>* problems = nullptr);

    // The resource file into the menu (the main menu when null).
    void loadDynamicMenuItems(kit::Menu* mainMenu = nullptr);
    // The file at the path into the menu; answers how many items were added. An
    // unreadable file is logged.
    int parseInto(const std::string& path, kit::Menu* mainMenu);
    // The menu an attach point names: the main menu for "main" or "Main", else the
    // submenu reached by the titles between the slashes; null when one is missing.
    static kit::Menu* findMenuForIn(const std::string& attachPoint, kit::Menu* mainMenu);
    static kit::Menu* subMenuForStartingAt(const std::string& title, kit::Menu* menu);
    // Adds the item with its target; NO (logged with the five words) when the attach
    // point names no menu.
    bool allocateBundle(const Line& line, kit::Menu* mainMenu);
    // A single key character as a Ctrl shortcut ("d" is Ctrl+D, "D" Ctrl+Shift+D);
    // anything else gives none.
    static std::string shortcutForKey(const std::string& key);

    const std::vector<kit::Ref<TBDynamicMenuItem>>& items() const { return items_; }

private:
    std::vector<kit::Ref<TBDynamicMenuItem>> items_;
};

}  // namespace pellum
