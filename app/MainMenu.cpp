/*
 * Builds the application's one menu tree and decides, item by item, whether a command can be used
 * at the moment. The fixed items are written as tables of titles, action names, shortcuts and
 * tags, which are turned into submenus once, on the first request; extra items are then loaded
 * into the finished tree before it is handed out. Windows and panels all share that tree, so a
 * change to it shows everywhere. No item built here is given a target: the action name is looked
 * up from the key window on each validation, and a command that nobody answers is reported as
 * unavailable. Both install functions set the validator before they touch the menu.
 */
#include "app/MainMenu.h"

#include "app/DocumentTamberDesign.h"
#include "app/TBDynamicMenuBuilder.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/Localized.h"

namespace pellum {

namespace {

// One row of a menu table. The pointers are not copied or freed here, so rows are meant to be
// filled with string literals, which outlive the building of the menu.
struct ItemSpec {
    // The untranslated title, used as the key for kit::localized in the "Pellum" table. Null turns
    // the whole row into a separator line.
    const char* title;
    // The action's name with its trailing colon, the same string that validate later hands to
    // targetForAction or targetForActionFromKeyWindow. A misspelt name still compiles; the item
    // then finds no responder and stays disabled.
    const char* action;
    // The shortcut as text, such as "Ctrl+Shift+S". An item without one has an empty string, not
    // null; null stands only in the separator row, where it is not read.
    const char* key;
    // Tells apart items that send the same action, as the four setTextAlignment: items do with 0,
    // 2, 1 and 3. Where an action has a single item the tag is mostly 0.
    int tag;
};

// Makes one submenu from its rows, in the order they are written. The rows live only until the
// calling statement ends, which is enough because they are read here and not kept. An empty list
// is allowed and gives a menu with a title and no items.
kit::Ref<kit::Menu> makeSubmenu(const char* title, std::initializer_list<ItemSpec> items) {
    auto menu = kit::make<kit::Menu>(kit::localized("Pellum", title));
    for (const ItemSpec& i : items) {
        // The null test has to come first: a separator has no title to translate and no action or
        // shortcut to pass on.
        if (!i.title) menu->addSeparator();
        else menu->addItem(kit::localized("Pellum", i.title), i.action, i.key, i.tag);
    }
    return menu;
}

// The row that makeSubmenu turns into a separator line. Only the null title matters; the other
// three values are there to complete the row.
constexpr ItemSpec separator{nullptr, nullptr, nullptr, 0};

// Builds a fresh tree on each call, so it is called only from MainMenu::shared, which keeps the
// result. Shortcuts share one space over all the submenus: no two rows here have the same one, and
// a new row should be checked against the whole function, not just its own menu.
kit::Ref<kit::Menu> makeMainMenu() {
    // The root's title is passed as it stands, while the submenus' titles go through
    // kit::localized. The order of the addSubmenu calls below is the order in which the submenus
    // join the root.
    auto main = kit::make<kit::Menu>("Pellum");
    // Ctrl stands for Command.
    main->addSubmenu(makeSubmenu("File", {
                                             {"New", "new:", "Ctrl+N", 0},
                                             {"New From Template...", "newOrTemplate:", "", 0},
                                             {"Open...", "open:", "Ctrl+O", 0},
                                             {"Open Image...", "openImage:", "", 0},
                                             {"Import...", "import:", "", 0},
                                             separator,
                                             {"Save", "save:", "Ctrl+S", 0},
                                             {"Save As...", "saveAs:", "Ctrl+Shift+S", 0},
                                             {"Save All", "saveAll:", "", 0},
                                             {"Save To...", "saveTo:", "", 0},
                                             {"Save To Template...", "saveTemplate:", "", 0},
                                             {"Save Image...", "saveImage:", "", 0},
                                             {"Save Link", "saveLink:", "", 0},
                                             {"Save To EPS...", "saveToEPS:", "", 0},
                                             {"Save To TIFF...", "saveToTIFF:", "", 0},
                                             {"Mail Self-Contained Copy...", "prepareForMailing:", "", 0},
                                             {"Save Effects...", "saveFX:", "", 0},
                                             separator,
                                             {"Page Layout...", "changeLayout:", "Ctrl+Shift+P", 0},
                                             {"Print...", "printDocument:", "Ctrl+P", 0},
                                             separator,
                                             {"Close", "close:", "Ctrl+W", 0},
                                             separator,
                                             {"Quit", "terminate:", "Ctrl+Q", 0},
                                         }));
    // The Undo and Redo titles are the change manager's, set as the menu opens.
    main->addSubmenu(makeSubmenu("Edit", {
                                             {"Undo", "undoChange:", "Ctrl+Z", 0},
                                             {"Redo", "redoChange:", "Ctrl+Shift+Z", 0},
                                             separator,
                                             {"Cut", "cut:", "Ctrl+X", 0},
                                             {"Copy", "copy:", "Ctrl+C", 0},
                                             {"Copy All", "copyAll:", "", 0},
                                             {"Paste", "paste:", "Ctrl+V", 0},
                                             {"Copy Effects", "copyEffects:", "", 0},
                                             {"Paste Effects", "pasteEffects:", "", 0},
                                             {"Paste and Link", "pasteAndLink:", "", 0},
                                             {"Link", "link:", "", 0},
                                             {"Show Links", "showLinks:", "", 0},
                                             {"Links...", "orderFrontDataLinkPanel:", "", 0},
                                             separator,
                                             {"Select All", "selectAll:", "Ctrl+A", 0},
                                             {"Deselect All", "deselectAll:", "Ctrl+Shift+A", 0},
                                             {"Delete", "delete:", "", 0},
                                             separator,
                                             {"Find Panel...", "orderFrontFindPanel:", "Ctrl+F", 0},
                                             {"Find Next", "findNext:", "F3", 0},
                                             {"Find Previous", "findPrevious:", "Shift+F3", 0},
                                             {"Enter Selection", "enterSelection:", "Ctrl+E", 0},
                                             {"Spelling...", "showGuessPanel:", "", 0},
                                             {"Check Spelling", "checkSpelling:", "Ctrl+;", 0},
                                             separator,
                                             {"Free Undo Buffers", "freeUndoBuffers:", "", 0},
                                         }));
    // Two pairs share an action and differ by tag alone: Bold and Italic send addFontTrait: with 2
    // and 1, Bigger and Smaller send modifyFont: with 3 and 4. Changing a tag therefore changes
    // what the command asks for, even though title and action stay the same.
    main->addSubmenu(makeSubmenu("Font", {
                                             {"Show Fonts", "orderFrontFontPanel:", "Ctrl+T", 0},
                                             separator,
                                             {"Bold", "addFontTrait:", "Ctrl+B", 2},
                                             {"Italic", "addFontTrait:", "Ctrl+I", 1},
                                             {"Bigger", "modifyFont:", "", 3},
                                             {"Smaller", "modifyFont:", "", 4},
                                         }));
    // Actual Size carries its zoom value in the tag, 100, since zoomFromTag: is named for reading
    // it from there. Titles are no guide to the action names: "Show Ruler" sends hideRuler:, so
    // look for a handler by the action string.
    main->addSubmenu(makeSubmenu("View", {
                                             {"Zoom In", "zoomIn:", "Ctrl+=", 0},
                                             {"Zoom Out", "zoomOut:", "Ctrl+-", 0},
                                             {"Actual Size", "zoomFromTag:", "Ctrl+0", 100},
                                             {"Show Ruler", "hideRuler:", "Ctrl+R", 0},
                                             separator,
                                             {"Background Image...", "loadTemplateImage:", "", 0},
                                             {"Remove Background Image", "removeTemplateImage:", "", 0},
                                             separator,
                                             {"Layers...", "loadLayerInspector:", "", 0},
                                         }));
    // Opposite or related commands often share a letter and differ by Shift: Ctrl+G groups and
    // Ctrl+Shift+G ungroups, Ctrl+L locks and Ctrl+Shift+L unlocks. Bring to Front needs its Shift
    // because plain Ctrl+F already belongs to the Find Panel in the Edit menu, and Send To Back
    // because Ctrl+B is Bold.
    main->addSubmenu(makeSubmenu("Arrange", {
                                                {"Bring to Front", "bringToFront:", "Ctrl+Shift+F", 0},
                                                {"Send To Back", "sendToBack:", "Ctrl+Shift+B", 0},
                                                {"Bring Closer", "bringCloser:", "", 0},
                                                {"Send Further", "sendFurther:", "", 0},
                                                separator,
                                                {"Group", "group:", "Ctrl+G", 0},
                                                {"Ungroup", "ungroup:", "Ctrl+Shift+G", 0},
                                                {"Box Group", "boxGroup:", "", 0},
                                                {"Mask Group", "clipGroup:", "", 0},
                                                separator,
                                                {"Lock", "lock:", "Ctrl+L", 0},
                                                {"Unlock", "unlock:", "Ctrl+Shift+L", 0},
                                                separator,
                                                {"Align", "align:", "Ctrl+K", 0},
                                                {"Distribute", "distribute:", "Ctrl+Shift+K", 0},
                                                {"Align Left Edges", "alignLeftEdges:", "", 0},
                                                {"Align Right Edges", "alignRightEdges:", "", 0},
                                                {"Align Top Edges", "alignTopEdges:", "", 0},
                                                {"Align Bottom Edges", "alignBottomEdges:", "", 0},
                                                {"Align Vertical Centers", "alignVerticalCenters:", "", 0},
                                                {"Align Horizontal Centers", "alignHorizontalCenters:", "", 0},
                                                separator,
                                                {"Align to Grid", "alignToGrid:", "", 0},
                                                {"Size to Grid", "sizeToGrid:", "", 0},
                                                {"Hide Grid", "hideGrid:", "Ctrl+Shift+H", 0},
                                                {"Turn Grid Off", "enableGrid:", "Ctrl+Shift+J", 0},
                                                {"Natural Aspect Ratio", "changeAspectRatio:", "", 0},
                                                separator,
                                                {"Flip Horizontal", "flipH:", "", 0},
                                                {"Flip Vertical", "flipV:", "", 0},
                                                separator,
                                                {"Select Next", "selectNext:", "Ctrl+]", 0},
                                                {"Select Previous", "selectPrev:", "Ctrl+[", 0},
                                                {"Select All of Type", "selectAllOfType:", "", 0},
                                                separator,
                                                {"Remove Stray Graphics", "removeGremlins:", "", 0},
                                            }));
    // Join Paths is the only row here with a shortcut. Its Ctrl+J differs by Shift alone from
    // Ctrl+Shift+J, which the Arrange menu gives to enableGrid:.
    main->addSubmenu(makeSubmenu("Path", {
                                             {"Join Paths", "joinPaths:", "Ctrl+J", 0},
                                             {"Split Path", "splitPath:", "", 0},
                                             {"Add Point", "addPoint:", "", 0},
                                             {"Delete Point", "deletePoint:", "", 0},
                                             {"Reverse Path", "reversePath:", "", 0},
                                             separator,
                                             {"Make Spline", "makeSpline:", "", 0},
                                             {"Make Outline", "makeOutline:", "", 0},
                                             {"Bind Text", "bindText:", "", 0},
                                             separator,
                                             {"Tighten Points", "tighten:", "", 0},
                                             {"Loosen Points", "loosen:", "", 0},
                                             {"Collapse Points", "collapse:", "", 0},
                                             {"Animate", "animate:", "", 0},
                                         }));
    // These rows have neither shortcuts nor tags, so the action name is all that separates one
    // command from another.
    main->addSubmenu(makeSubmenu("Page", {
                                             {"Add Page", "addPage:", "", 0},
                                             {"Duplicate Page", "duplicatePage:", "", 0},
                                             {"Copy Page", "copyPage:", "", 0},
                                             {"Paste Page", "pastePage:", "", 0},
                                             {"Remove Page", "removeCurrentPage:", "", 0},
                                             separator,
                                             {"Next Page", "nextPage:", "", 0},
                                             {"Previous Page", "previousPage:", "", 0},
                                             {"First Page", "firstPage:", "", 0},
                                             {"Last Page", "lastPage:", "", 0},
                                             separator,
                                             {"Page Order...", "reorderPages:", "", 0},
                                             {"Insert Page Numbers", "insertPageNum:", "", 0},
                                             {"Slide Show", "animatePages:", "", 0},
                                         }));
    // Alignment goes to the text being edited, else to the selected texts; the grays
    // colour the selection of the text being edited.
    main->addSubmenu(makeSubmenu("Text", {
                                             {"Insert Date", "insertDate:", "", 0},
                                             separator,
                                             {"Align Left", "setTextAlignment:", "", 0},
                                             {"Center", "setTextAlignment:", "", 2},
                                             {"Align Right", "setTextAlignment:", "", 1},
                                             {"Justify", "setTextAlignment:", "", 3},
                                             separator,
                                             {"No Border", "setTextBorder:", "", 0},
                                             {"Border", "setTextBorder:", "", 1},
                                             separator,
                                             {"Black", "setBlackText:", "", 0},
                                             {"Dark Gray", "setDarkGrayText:", "", 0},
                                             {"Light Gray", "setLightGrayText:", "", 0},
                                             {"White", "setWhiteText:", "", 0},
                                         }));
    // The library menus: their fixed items first, the files of each library after them.
    auto libraries = kit::make<kit::Menu>(kit::localized("Pellum", "Libraries"));
    // The separator closes the fixed part, so that whatever is added later stands apart from "Open
    // All". The five submenu titles used here are also the names FileOpening::library takes, so
    // the two places have to agree.
    libraries->addSubmenu(makeSubmenu("Art", {{"Open All", "autoLoadEffects:", "", 0}, separator}));
    // Tutorials and Manual have no fixed commands, so they start empty and without a separator,
    // which would otherwise be their first line.
    libraries->addSubmenu(makeSubmenu("Tutorials", {}));
    libraries->addSubmenu(makeSubmenu("Manual", {}));
    // The two editable libraries offer the same three commands and differ only in the action
    // names, so one loop builds both.
    for (const char* title : {"User Art", "Group Art"}) {
        // The first letter picks the set of actions: "User Art" starts with U and gets
        // addUserArt:, "Group Art" does not and gets addGroupArt:. The test reads the untranslated
        // title, so the language in use cannot change the result. Any other title added to the
        // loop would fall to the group's actions unless it too began with U.
        const bool user = title[0] == 'U';
        libraries->addSubmenu(makeSubmenu(title, {{"Add Image...", user ? "addUserArt:" : "addGroupArt:", "", 0},
                                                  {"Delete Image...", user ? "deleteUserArt:" : "deleteGroupArt:", "", 0},
                                                  {"Delete From List...",
                                                   user ? "deleteFromListUserArt:" : "deleteFromListGroupArt:", "", 0},
                                                  separator}));
    }
    // This call, not the creation of the menu further up, fixes the place of Libraries among the
    // submenus: after Text and before Tools.
    main->addSubmenu(libraries);
    // The panels; those of a module not started (or not built) stay disabled until the
    // module registers their actions.
    main->addSubmenu(makeSubmenu("Tools", {
                                              {"Inspector...", "orderFrontInspectorPanel:", "Ctrl+1", 0},
                                              {"New Inspector", "orderFrontNewInspector:", "", 0},
                                              {"Transfer Inspector", "loadTransfer:", "", 0},
                                              {"Screen Inspector", "loadScreenInspector:", "", 0},
                                              {"Reset Inspector", "resetDefaults:", "", 0},
                                              separator,
                                              {"Colors...", "orderFrontColorPicker:", "Ctrl+Shift+C", 0},
                                              {"Pattern Editor...", "orderFrontPatternEditor:", "", 0},
                                              {"Pattern Palette...", "orderFrontPatternPalette:", "", 0},
                                              {"Effects...", "loadFX:", "", 0},
                                              {"Autotrace...", "autoTrace:", "", 0},
                                              separator,
                                              {"PostScript Code...", "orderFrontUserCodeWindow:", "", 0},
                                              {"Animator...", "loadAnimator:", "", 0},
                                              {"Page Browser...", "orderFrontPagewalk:", "", 0},
                                          }));
    // The web commands; those whose panels are not built stay disabled.
    main->addSubmenu(makeSubmenu("HTML", {
                                             {"Export as HTML...", "saveHTML:", "", 0},
                                             {"Align To Table Cells", "alignToTable:", "", 0},
                                             {"Show Table Preview", "changeShowTables:", "", 0},
                                             {"Forget HTML", "changeIsHTML:", "", 0},
                                             separator,
                                             {"Document HTML...", "inspectPageHTML:", "", 0},
                                             {"URL Inspector...", "loadHTMLInspector:", "", 0},
                                             {"HTML Preferences...", "runHtmlPreferences:", "", 0},
                                             separator,
                                             {"New HTML Template", "newHTML:", "", 0},
                                             {"HTML Sample", "HTMLSample:", "", 0},
                                             {"HTML Help", "HTMLHelp:", "", 0},
                                         }));
    // The last submenu of the fixed tree. Anything the installation adds is loaded only after
    // makeMainMenu has returned.
    main->addSubmenu(makeSubmenu("Info", {
                                             {"Info Panel...", "info:", "", 0},
                                             {"Preferences...", "runDefaultsPanelFor:", "Ctrl+,", 0},
                                             {"Help...", "showHelp:", "", 0},
                                             {"Suggestion...", "bugReport:", "", 0},
                                             separator,
                                             {"Show Menus", "explodeMenus:", "", 0},
                                         }));
    return main;
}

}  // namespace

// Gives every caller the same menu, built on the first call. Titles are translated during that
// call, so the language has to be settled before it; later calls translate nothing again. The
// pointer is borrowed: the static reference below keeps the menu alive, and callers must not
// release it.
kit::Menu* MainMenu::shared() {
    // The lambda lets building and extending run as one initialisation, so no caller can get the
    // tree without its extra items. Code run inside it must not call MainMenu::shared, because
    // re-entering a static's initialisation is undefined behaviour; that is why the loader is
    // handed the menu directly.
    static kit::Ref<kit::Menu> menu = [] {
        kit::Ref<kit::Menu> m = makeMainMenu();
        // The installation's extra items, before any window shows the menu.
        TBDynamicMenuBuilder::sharedInstance()->loadDynamicMenuItems(m.get());
        return m;
    }();
    return menu.get();
}

// Answers whether an item is usable now, in three steps: find the responder for the item's action,
// report false if there is none, else let that responder decide. Nothing is remembered between
// calls, so the answer follows the key window and any responders that have come or gone. A null
// item counts as unusable.
bool MainMenu::validate(kit::MenuItem* item) {
    if (!item) return false;
    // An item with a target of its own is settled entirely in this branch. The key window is not
    // consulted, even when the target finds no responder for the action.
    if (kit::Responder* t = item->target()) {
        // The search starts at the target but may end at another responder, so it is the one
        // found, not the target itself, that is asked.
        kit::Responder* r = t->targetForAction(item->action());
        return r && r->validateMenuItem(item);
    }
    // Items without a target, as the fixed ones are built, are resolved from the key window. The
    // same item can thus be enabled with one window in front and disabled with another.
    kit::Responder* target = kit::Application::shared().targetForActionFromKeyWindow(item->action());
    if (!target) return false;
    // When the search ends at a window whose delegate is a DocumentTamberDesign, the document
    // answers in the window's place, and its answer is final even when it is false. For a
    // responder that is not a window, or a window with no delegate or one of another type, a cast
    // gives null and control falls through to the last line.
    if (auto* w = dynamic_cast<kit::Window*>(target))
        if (auto* doc = dynamic_cast<DocumentTamberDesign*>(w->delegate())) return doc->validateMenuItem(item);
    // Reached by every other responder, including windows that do not belong to such a document;
    // these judge the item themselves.
    return target->validateMenuItem(item);
}

// Gives a window the shared menu, building it if this is the first use. The validator belongs to
// the kit::Menu class, not to one menu, so setting it on each call merely stores the same function
// again and spares callers a separate set-up step. It is set first so that the menu is never
// installed without it.
void MainMenu::installInWindow(kit::Window* window) {
    kit::Menu::setValidator(&MainMenu::validate);
    shared()->installInWindow(window);
}

// The counterpart for panels: it takes the same tree and the same validator but asks the menu to
// install only its shortcuts. Because the tree is shared, a panel's shortcuts include those of any
// extra items loaded when the menu was built.
void MainMenu::installShortcutsInPanel(kit::Window* panel) {
    kit::Menu::setValidator(&MainMenu::validate);
    shared()->installShortcutsInWindow(panel);
}

}  // namespace pellum
