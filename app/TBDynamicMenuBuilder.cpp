/*
 * Turns a text file of five-word lines into menu items. The file is read whole, tokenize keeps the
 * well-formed lines and collects messages about the others, and allocateBundle finds the menu for
 * each line and adds an item with a TBDynamicMenuItem as its target. A bad line or a missing menu
 * costs just that item, and the rest still load. The builder keeps the targets in items_; nothing
 * looks for duplicates, so loading the same file twice adds its items twice.
 */
#include "app/TBDynamicMenuBuilder.h"

#include <cctype>
#include <cstdio>
#include <unistd.h>

#include "app/MainMenu.h"
#include "app/TBDynamicMenuItem.h"
#include "platform/appkit/Menu.h"
#include "platform/foundation/FileAccess.h"
#include "platform/foundation/Resources.h"

namespace pellum {

KIT_DEFINE_CLASS(TBDynamicMenuBuilder, kit::Object, 0)

namespace {

// Both the name of the resource and the prefix of the log messages.
constexpr const char* resourceName = "DynamicMenuItems";

// Carriage return counts as a blank, so files with CRLF line ends split into the same words.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// A class name: a letter or underscore, then letters, digits and underscores.
bool isPlainName(std::string_view s) {
    // The cast matters: the ctype functions are undefined for negative values, which a plain char
    // can hold for bytes above 127.
    if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

// An action: none ("0..."), or a plain name with colons after it ("doAction:").
bool isActionName(std::string_view s) {
    // Whatever follows the leading "0" is not examined. Otherwise only colons at the end are
    // stripped: "doAction:" passes as "doAction", while ":" leaves nothing and "a:b:" still has a
    // colon inside, so both are refused.
    if (!s.empty() && s[0] == '0') return true;
    std::size_t n = s.size();
    while (n > 0 && s[n - 1] == ':') --n;
    return isPlainName(s.substr(0, n));
}

std::string underscoresToBlanks(std::string s) {
    for (char& c : s)
        if (c == '_') c = ' ';
    return s;
}

}  // namespace

TBDynamicMenuBuilder* TBDynamicMenuBuilder::sharedInstance() {
    static kit::Ref<TBDynamicMenuBuilder> shared = kit::make<TBDynamicMenuBuilder>();
    return shared.get();
}

std::vector<TBDynamicMenuBuilder::Line> TBDynamicMenuBuilder::tokenize(std::string_view text,
                                                                     std::vector<std::string>* problems) {
    std::vector<Line> lines;
    auto note = [&](std::string s) {
        // The list of messages has the same bound as the items, so a file full of bad lines cannot
        // flood the log.
        if (problems && problems->size() < MaxItems) problems->push_back(std::move(s));
    };
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        // Only a "#" in the first column makes a comment; an indented one is read as a word and
        // the line is refused.
        if (!line.empty() && line[0] == '#') continue;
        std::string_view words[5];
        int count = 0;
        bool tooLong = false;
        for (std::size_t i = 0; i < line.size() && count < 5;) {
            while (i < line.size() && isBlank(line[i])) ++i;
            std::size_t start = i;
            while (i < line.size() && !isBlank(line[i])) ++i;
            // Only trailing blanks were left, so there is no further word.
            if (i == start) break;
            if (i - start > MaxWordLength) tooLong = true;
            words[count++] = line.substr(start, i - start);
        }
        if (count == 0) continue;  // a blank line
        char buf[96];
        if (count < 5) {
            std::snprintf(buf, sizeof buf, "%s: read %d items, expected 5\n", resourceName, count);
            note(buf);
            continue;
        }
        if (tooLong) {
            std::snprintf(buf, sizeof buf, "%s: a word is longer than %zu characters\n", resourceName, MaxWordLength);
            note(buf);
            continue;
        }
        if (!isPlainName(words[0]) || !isActionName(words[1])) {
            std::snprintf(buf, sizeof buf, "%s: the class or action is not a plain name\n", resourceName);
            note(buf);
            continue;
        }
        // Tested after the other checks, so refused lines do not use up the allowance. The 101st
        // good line leaves one message and ends the reading.
        if (lines.size() >= MaxItems) {
            std::snprintf(buf, sizeof buf, "%s: more than %zu items\n", resourceName, MaxItems);
            note(buf);
            break;
        }
        lines.push_back({std::string(words[0]), std::string(words[1]), std::string(words[2]), std::string(words[3]),
                         std::string(words[4])});
    }
    return lines;
}

void TBDynamicMenuBuilder::loadDynamicMenuItems(kit::Menu* mainMenu) {
    std::string path = kit::resourcePath(resourceName);
    // The file is optional: its absence is passed over silently, whereas a file that exists but
    // can't be read is logged by parseInto.
    if (::access(path.c_str(), F_OK) != 0) return;
    parseInto(path, mainMenu ? mainMenu : MainMenu::shared());
}

int TBDynamicMenuBuilder::parseInto(const std::string& path, kit::Menu* mainMenu) {
    kit::Bytes data;
    try {
        data = kit::readFile(path, MaxFileSize);
    } catch (const kit::FileError& e) {
        std::fprintf(stderr, "%s: %s\n", resourceName, e.what());
        return 0;
    }
    std::vector<std::string> problems;
    // The view points into data, which must live through this call; the lines returned own copies
    // of their words.
    std::vector<Line> lines =
        tokenize(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), &problems);
    for (const std::string& p : problems) std::fputs(p.c_str(), stderr);
    int added = 0;
    for (const Line& l : lines)
        if (allocateBundle(l, mainMenu)) ++added;
    return added;
}

kit::Menu* TBDynamicMenuBuilder::subMenuForStartingAt(const std::string& title, kit::Menu* menu) {
    return menu ? menu->submenuWithTitle(title) : nullptr;
}

kit::Menu* TBDynamicMenuBuilder::findMenuForIn(const std::string& attachPoint, kit::Menu* mainMenu) {
    if (attachPoint == "main" || attachPoint == "Main") return mainMenu;
    std::string path = underscoresToBlanks(attachPoint);
    kit::Menu* menu = mainMenu;
    std::size_t pos = 0;
    // Each round goes one title deeper: "Tools/My_Tools" looks up "Tools" in the main menu, then
    // "My Tools" in what that gave. The "<=" lets a trailing slash count, so "Tools/" also asks
    // for a submenu with an empty title. A title with a real underscore can't be reached, as all
    // of them have become blanks.
    while (menu && pos <= path.size()) {
        std::size_t slash = path.find('/', pos);
        if (slash == std::string::npos) slash = path.size();
        menu = subMenuForStartingAt(path.substr(pos, slash - pos), menu);
        pos = slash + 1;
    }
    return menu;
}

std::string TBDynamicMenuBuilder::shortcutForKey(const std::string& key) {
    // The fifth word is required on each line, so an item without a shortcut gives something like
    // "none" or "-" here; "5" gives Ctrl+5.
    if (key.size() != 1) return {};
    unsigned char c = static_cast<unsigned char>(key[0]);
    if (std::isalpha(c)) return std::string(std::isupper(c) ? "Ctrl+Shift+" : "Ctrl+") + char(std::toupper(c));
    if (std::isdigit(c)) return std::string("Ctrl+") + char(c);
    return {};
}

bool TBDynamicMenuBuilder::allocateBundle(const Line& l, kit::Menu* mainMenu) {
    kit::Menu* menu = findMenuForIn(l.attachPoint, mainMenu);
    if (!menu) {
        std::fprintf(stderr, "Couldn't add: %s %s %s %s %s\n", l.className.c_str(), l.actionName.c_str(),
                     l.attachPoint.c_str(), l.title.c_str(), l.keyEquivalent.c_str());
        return false;
    }
    // The menu item always sends "doAction:" to its target, which then picks the action named in
    // the line.
    kit::MenuItem* cell = menu->addItem(underscoresToBlanks(l.title), "doAction:", shortcutForKey(l.keyEquivalent));
    auto item = kit::make<TBDynamicMenuItem>();
    item->initForClassNamedActionMenuCell(l.className, l.actionName, cell);
    // This reference keeps the target alive after the local one goes.
    items_.push_back(item);
    return true;
}

}  // namespace pellum
