// The application's panel commands: items of modules not started stay disabled until
// their actions are registered, the bundles load once from the installation's folder,
// Show Menus, the dynamic menu items and the version string.
#include <functional>
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <filesystem>
#include <fstream>
#include <map>

#include "MenuBarWindow.h"
#include "app/AppVellix.h"
#include "app/ExplodingMenu.h"
#include "app/MainMenu.h"
#include "app/PlugInPanel.h"
#include "app/TBDynamicMenuBuilder.h"
#include "app/TBDynamicMenuItem.h"
#include "app/Version.h"
#include "model/DefaultsAccess.h"
#include "model/SplashTimeMonitor.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/Beep.h"
#include "platform/appkit/FontPanel.h"
#include "platform/appkit/Menu.h"
#include "platform/foundation/NotificationCenter.h"

namespace pellum {
namespace {

using PanelCommands = testing_support::MenuBarWindow;

// Folder of the loadable test bundles, inside the build directory. Tests point the application at
// it with setBundlesFolderForTesting() and undo that at their end, since the setting outlasts a
// test. What a bundle does is seen through the notifications it posts, which BundleWatch counts,
// and what the user would be told is caught by AlertLog. Both register themselves on construction
// and withdraw on destruction, so they are made before the commands they watch.
const std::string panelBundles = std::string(PELLUM_BINARY_DIR) + "/tests/panel-bundles";

// Counts the test bundles' notifications, with the last object of each.
struct BundleWatch {
    // No sender is given, so the counts take in all bundles together. The callback holds this
    // object's address and must not outlive it.
    BundleWatch() {
        for (const char* n : {"TestBundleMade", "TestBundleOrderedFront", "TestBundleUpdated", "TestBundleDoAction",
                              "TestBundleOther"})
            kit::NotificationCenter::defaultCenter().addObserver(
                this,
                [this](const kit::Notification& note) {
                    ++count[note.name()];
                    last[note.name()] = note.object();
                },
                n);
    }
    // Removes the registrations for all five names at once.
    ~BundleWatch() { kit::NotificationCenter::defaultCenter().removeObserver(this); }
    // Reading a name that was never posted gives 0, because the map creates the entry on first
    // use.
    std::map<std::string, int> count;
    // Plain pointers that own nothing, kept for comparing which object posted or was passed.
    std::map<std::string, kit::Object*> last;
};

// Answers every alert with its default button and keeps the requests.
struct AlertLog {
    // The hook holds this object's address, so the destructor has to clear it.
    AlertLog() {
        kit::setAlertHook([this](const kit::AlertRequest& r) {
            seen.push_back(r);
            // The cast makes the lambda return an int and not the enum type of the constant.
            return int(kit::AlertDefaultReturn);
        });
    }
    ~AlertLog() { kit::setAlertHook({}); }
    std::vector<kit::AlertRequest> seen;
};

TEST_F(PanelCommands, PanelsOfModulesNotStartedEnableOnceRegistered) {
    const char* actions[] = {"orderFrontPatternEditor:", "orderFrontPatternPalette:", "loadFX:", "autoTrace:",
                             "orderFrontInspectorPanel:", "loadTransfer:"};
    kit::Application& kitApp = kit::Application::shared();
    // The item is in the menu from the start and follows the registration: disabled, enabled and
    // run once, then disabled again.
    for (const char* a : actions) {
        kit::MenuItem* item = MainMenu::shared()->itemWithAction(a);
        ASSERT_TRUE(item) << a;
        EXPECT_FALSE(MainMenu::validate(item)) << a;
        // Captured by reference and gone after this round, so the action is unregistered before
        // the round ends.
        int runs = 0;
        kitApp.registerAction(a, [&runs](kit::Object*) { ++runs; });
        EXPECT_TRUE(MainMenu::validate(item)) << a;
        EXPECT_TRUE(MainMenu::shared()->performActionForItem(item)) << a;
        EXPECT_EQ(runs, 1) << a;
        kitApp.unregisterAction(a);
        EXPECT_FALSE(MainMenu::validate(item)) << a;
    }
    // The application's own panels are there at once; Links... is the data-link panel.
    for (const char* a : {"orderFrontColorPicker:", "showHelp:", "loadAnimator:", "orderFrontPagewalk:", "orderFrontUserCodeWindow:",
                          "explodeMenus:", "orderFrontFontPanel:", "orderFrontDataLinkPanel:"}) {
        kit::MenuItem* item = MainMenu::shared()->itemWithAction(a);
        ASSERT_TRUE(item) << a;
        EXPECT_TRUE(MainMenu::validate(item)) << a;
    }
    // The menu's data-link item goes by orderFrontDataLinkPanel:, so a search by this name has to
    // come back null.
    EXPECT_EQ(MainMenu::shared()->itemWithAction("orderFrontLinksPanel:"), nullptr);
}

TEST_F(PanelCommands, TheFontPanelFloatsUnlessPanelsDoNot) {
    // Written before the panel is first opened, as that is when the rule is taken.
    TBWriteDefaultBoolValue("DontFloatPanels", false);
    kit::MenuItem* item = MainMenu::shared()->itemWithAction("orderFrontFontPanel:");
    ASSERT_TRUE(MainMenu::shared()->performActionForItem(item));
    EXPECT_TRUE(kit::FontPanel::sharedFontPanel().isVisible());
    EXPECT_TRUE(kit::FontPanel::sharedFontPanel().isFloatingPanel());
    // The rule is taken the first time only.
    TBWriteDefaultBoolValue("DontFloatPanels", true);
    MainMenu::shared()->performActionForItem(item);
    EXPECT_TRUE(kit::FontPanel::sharedFontPanel().isFloatingPanel());
    // The font panel is shared by the whole process, so it is put away for the tests that follow.
    kit::FontPanel::sharedFontPanel().orderOut();
}

TEST_F(PanelCommands, BundlesLoadOnceFromTheInstalledFolderOnly) {
    BundleWatch watch;
    // No bundle in the folder: logged, a beep, nothing made; the next call looks again.
    std::string empty = std::string(getenv("TEST_TMPDIR")) + "/no-bundles";
    // The folder exists but is empty, so the failure comes from the missing bundle and not from a
    // missing folder.
    std::filesystem::create_directories(empty);
    setBundlesFolderForTesting(empty);
    // The beep count runs on through the whole process, so the test compares against its value at
    // this point.
    int beeps = kit::beepCount();
    app->orderFrontPagewalk(nullptr);
    EXPECT_EQ(kit::beepCount(), beeps + 1);
    EXPECT_EQ(watch.count["TestBundleMade"], 0);

    setBundlesFolderForTesting(panelBundles);
    app->loadAnimator(nullptr);
    // The second call finds the object already made and merely brings it to the front again.
    app->loadAnimator(nullptr);
    EXPECT_EQ(watch.count["TestBundleMade"], 1);
    EXPECT_EQ(watch.count["TestBundleOrderedFront"], 2);
    // Kept to check that the other command has an object of its own.
    kit::Object* animator = watch.last["TestBundleOrderedFront"];

    app->orderFrontPagewalk(nullptr);
    app->orderFrontPagewalk(nullptr);
    // The counts are totals over both bundles: one object each makes 2, and two calls each make 4.
    // The earlier failed call did not stop this bundle from loading now.
    EXPECT_EQ(watch.count["TestBundleMade"], 2);
    EXPECT_EQ(watch.count["TestBundleOrderedFront"], 4);
    EXPECT_EQ(watch.count["TestBundleUpdated"], 2);
    EXPECT_NE(watch.last["TestBundleOrderedFront"], animator);
    // Still the one beep from the empty folder; the four calls that found their bundle were
    // silent.
    EXPECT_EQ(kit::beepCount(), beeps + 1);

    // Names are plain names inside the folder.
    for (const char* bad : {"../panel-bundles/Animator", "Animator/..", "", ".Animator", "Anim ator"})
        EXPECT_EQ(pathForInstalledBundle(bad), "") << bad;
    setBundlesFolderForTesting({});
}

// Runs the event loop until the condition holds or a second has passed.
template <class F>
bool spinUntil(F condition) {
    // The condition is tested before each round of up to 20 ms and once more at the end, so one
    // that comes true in the last round still counts. If it stays false, the wait gives up after
    // about a second and returns false.
    QElapsedTimer t;
    t.start();
    while (!condition() && t.elapsed() < 1000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

TEST_F(PanelCommands, ShowMenusTearsOffEveryMenuAndHideMenusPutsThemAway) {
    AlertLog alerts;
    kit::MenuItem* item = MainMenu::shared()->itemWithAction("explodeMenus:");
    ASSERT_TRUE(item);
    ExplodingMenu* exploding = ExplodingMenu::shared();

    // A height of 600 is too little for all the menus, while 800 further down is enough.
    ExplodingMenu::setScreenSizeForTesting({1024, 600});
    ASSERT_TRUE(MainMenu::shared()->performActionForItem(item));
    ASSERT_EQ(alerts.seen.size(), 1u);
    EXPECT_EQ(alerts.seen[0].title, "Show Menus");
    EXPECT_EQ(alerts.seen[0].message, "Cannot Show all the menus because your screen is too small. Sorry.");
    // Showing is put off until the menu action is over, so pending events must run first. Without
    // this the check below would pass even if the menus were about to appear.
    QApplication::processEvents();
    EXPECT_FALSE(exploding->menusShown());
    EXPECT_EQ(item->title(), "Show Menus");

    ExplodingMenu::setScreenSizeForTesting({1024, 800});
    MainMenu::shared()->performActionForItem(item);
    EXPECT_FALSE(exploding->menusShown());  // after the menu action is over
    ASSERT_TRUE(spinUntil([&] { return exploding->menusShown(); }));
    EXPECT_EQ(item->title(), "Hide Menus");
    // Every submenu but Services is torn off, those inside submenus too.
    std::function<std::size_t(kit::Menu*)> count = [&](kit::Menu* menu) {
        // Each submenu counts 1 plus whatever lies below it. Services is skipped with its whole
        // branch. The lambda is held in a std::function so that it can call itself.
        std::size_t n = 0;
        for (const kit::Menu::Entry& e : menu->entries())
            if (e.submenu && e.submenu->title() != "Services") n += 1 + count(e.submenu.get());
        return n;
    };
    // Counted from the live menu, so the test needs no change when a submenu is added.
    const std::size_t submenus = count(MainMenu::shared());
    ASSERT_EQ(exploding->tornOffMenus().size(), submenus);
    for (const auto& m : exploding->tornOffMenus()) {
        // Checked for null before its title and visibility are read.
        ASSERT_TRUE(m);
        EXPECT_TRUE(m->isTearOffMenuVisible()) << m->title().toStdString();
    }

    MainMenu::shared()->performActionForItem(item);
    // Hiding may also come after the action, so the test waits for it as it did for showing.
    ASSERT_TRUE(spinUntil([&] { return !exploding->menusShown(); }));
    EXPECT_EQ(item->title(), "Show Menus");
    // Still the single alert from the small screen; showing and hiding raised none.
    EXPECT_EQ(alerts.seen.size(), 1u);
    ExplodingMenu::setScreenSizeForTesting({0, 0});
}

TEST(ExplodingMenuLayout, RowsWrapAtTheScreenEdgeAndServicesStayShut) {
    auto main = kit::make<kit::Menu>("Main");
    auto a = kit::make<kit::Menu>("A");
    a->addSubmenu(kit::make<kit::Menu>("A1"));
    main->addSubmenu(a);
    main->addSubmenu(kit::make<kit::Menu>("Services"));
    main->addSubmenu(kit::make<kit::Menu>("B"));
    main->addSubmenu(kit::make<kit::Menu>("C"));
    // At 400 wide, two menus fit into 1000, at 0 and 400. A third would end at 1200, so it starts
    // a new row, lower by ExplodingMenu::largest.
    auto places = ExplodingMenu::layout(main.get(), {1000, 800}, [](kit::Menu*) { return 400.0f; });
    ASSERT_EQ(places.size(), 4u);
    std::vector<std::string> titles;
    for (auto& p : places) titles.push_back(p.menu->title());
    // A submenu comes right after its parent, so A1 precedes B. Services takes no place and leaves
    // no gap.
    EXPECT_EQ(titles, (std::vector<std::string>{"A", "A1", "B", "C"}));
    EXPECT_EQ(places[0].topLeft, kit::Point(0, 0));
    EXPECT_EQ(places[1].topLeft, kit::Point(400, 0));
    EXPECT_EQ(places[2].topLeft, kit::Point(0, ExplodingMenu::largest));
    EXPECT_EQ(places[3].topLeft, kit::Point(400, ExplodingMenu::largest));
    // Main's first submenu is A; C has none, so the answer for it is null.
    EXPECT_EQ(ExplodingMenu::submenuForMenu(main.get()), a.get());
    EXPECT_EQ(ExplodingMenu::submenuForMenu(places[3].menu), nullptr);
}

TEST(DynamicMenuItems, LinesBecomeBoundedWordsOrAreLoggedAndSkipped) {
    // One character over the limit, to show that a long word is refused and not cut short.
    const std::string longWord(TBDynamicMenuBuilder::MaxWordLength + 1, 'x');
    // A good line has five words: class, action, attach point, title and key. The rest of the text
    // tries the edges: too few words, a word too long, names that are not plain, tabs, extra
    // words, a carriage return and a last line without a newline.
    const std::string text = "# a comment Foo 0 main X x\n"
                             "\n"
                             "   \t\n"
                             "Foo 0 Tools/My_Tools Do_It d\n"
                             "Bar doIt: main Run\n"
                             "Baz other: main " + longWord + " k\n"
                             "../evil 0 main Evil e\n"
                             "Qux rm;x main Q q\n"
                             "Quux 0\tmain\tQuux\tq extra words\r\n"
                             " # not a comment here 1 2\n"
                             "Last 0 main Last z";  // no newline at the end
    std::vector<std::string> problems;
    auto lines = TBDynamicMenuBuilder::tokenize(text, &problems);
    // Foo, Quux and Last are kept. A bad line is dropped alone and does not stop the lines after
    // it.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].className, "Foo");
    EXPECT_EQ(lines[0].actionName, "0");
    // Underscores are still in the words at this stage; they become spaces when the builder looks
    // up the menu and makes the item.
    EXPECT_EQ(lines[0].attachPoint, "Tools/My_Tools");
    EXPECT_EQ(lines[0].title, "Do_It");
    EXPECT_EQ(lines[0].keyEquivalent, "d");
    EXPECT_EQ(lines[1].className, "Quux");
    // Tabs part words as spaces do, and what follows the fifth word is ignored, so neither the
    // extra words nor the carriage return end up in the key.
    EXPECT_EQ(lines[1].keyEquivalent, "q");
    EXPECT_EQ(lines[2].className, "Last");
    EXPECT_EQ(lines[2].keyEquivalent, "z");
    // Problems come in the order of the lines. Blank lines and a line starting with # cause none,
    // but a space before the # makes the line ordinary words, and # then fails as a class name.
    const std::vector<std::string> expected = {
        "DynamicMenuItems: read 4 items, expected 5\n",
        "DynamicMenuItems: a word is longer than 128 characters\n",
        "DynamicMenuItems: the class or action is not a plain name\n",  // "../evil"
        "DynamicMenuItems: the class or action is not a plain name\n",  // "rm;x"
        "DynamicMenuItems: the class or action is not a plain name\n",  // " # not ..."
    };
    EXPECT_EQ(problems, expected);

    // The item count is bounded.
    std::string many;
    // Offers five lines more than the limit, so the result must stop at MaxItems.
    for (std::size_t i = 0; i < TBDynamicMenuBuilder::MaxItems + 5; ++i) many += "A 0 main T k\n";
    EXPECT_EQ(TBDynamicMenuBuilder::tokenize(many).size(), TBDynamicMenuBuilder::MaxItems);

    // A capital letter adds Shift. Two characters or a plus sign give no shortcut at all.
    EXPECT_EQ(TBDynamicMenuBuilder::shortcutForKey("d"), "Ctrl+D");
    EXPECT_EQ(TBDynamicMenuBuilder::shortcutForKey("D"), "Ctrl+Shift+D");
    EXPECT_EQ(TBDynamicMenuBuilder::shortcutForKey("dd"), "");
    EXPECT_EQ(TBDynamicMenuBuilder::shortcutForKey("+"), "");
}

TEST_F(PanelCommands, ADynamicLineAddsAnItemThatRunsItsBundle) {
    BundleWatch watch;
    AlertLog alerts;
    setBundlesFolderForTesting(panelBundles);
    auto main = kit::make<kit::Menu>("Main");
    auto tools = kit::make<kit::Menu>("Tools");
    tools->addSubmenu(kit::make<kit::Menu>("My Tools"));
    main->addSubmenu(tools);
    const std::string path = std::string(getenv("TEST_TMPDIR")) + "/DynamicMenuItems";
    {
        // The inner block closes the stream, so the file is fully written before the builder reads
        // it.
        std::ofstream f(path);
        f << "# the tools\n"
             "Foo 0 Tools/My_Tools Do_It d\n"
             "Foo other: main Other o\n"
             "Foo 0 Tools/Missing Lost l\n"
             "Gone 0 Tools Gone g\n";
    }
    TBDynamicMenuBuilder builder;
    // Three of the four lines become items. Lost names a submenu that does not exist, so it is
    // left out. Gone is added although its bundle is missing, because the bundle is not looked for
    // until the item is chosen.
    EXPECT_EQ(builder.parseInto(path, main.get()), 3);
    kit::Menu* mine = tools->submenuWithTitle("My Tools");
    kit::MenuItem* doIt = mine->itemWithTitle("Do It");
    ASSERT_TRUE(doIt);
    EXPECT_EQ(doIt->keyEquivalent(), "Ctrl+D");
    // An action word of 0 stands for doAction:, while the Other line sends the action it names.
    EXPECT_EQ(doIt->action(), "doAction:");
    EXPECT_EQ(main->itemWithTitle("Lost"), nullptr);

    EXPECT_TRUE(MainMenu::validate(doIt));
    EXPECT_TRUE(MainMenu::shared()->performActionForItem(doIt));
    // The first choice makes the bundle's object; the second one below reuses it, so this count
    // stays at 1.
    EXPECT_EQ(watch.count["TestBundleMade"], 1);
    EXPECT_EQ(watch.count["TestBundleDoAction"], 1);
    // The object passed along is the menu item itself, so a bundle can tell which item was chosen.
    EXPECT_EQ(watch.last["TestBundleDoAction"], doIt);
    MainMenu::shared()->performActionForItem(doIt);
    EXPECT_EQ(watch.count["TestBundleMade"], 1);
    EXPECT_EQ(watch.count["TestBundleDoAction"], 2);

    kit::MenuItem* other = main->itemWithTitle("Other");
    ASSERT_TRUE(other);
    MainMenu::shared()->performActionForItem(other);
    // Both lines name the same class, yet each runs its own action: the doAction: count stays at
    // 2.
    EXPECT_EQ(watch.count["TestBundleOther"], 1);
    EXPECT_EQ(watch.count["TestBundleDoAction"], 2);
    EXPECT_TRUE(alerts.seen.empty());

    // A bundle that is not installed: the Manual alert names it.
    kit::MenuItem* gone = tools->itemWithTitle("Gone");
    ASSERT_TRUE(gone);
    MainMenu::shared()->performActionForItem(gone);
    ASSERT_EQ(alerts.seen.size(), 1u);
    EXPECT_EQ(alerts.seen[0].title, "Manual");
    EXPECT_EQ(alerts.seen[0].message,
              "Missing bundle: Gone. Try reinstalling a fresh online Manual from PL_Online_Manual.pkg");

    // A file that is not a regular file is refused.
    EXPECT_EQ(builder.parseInto(std::string(getenv("TEST_TMPDIR")), main.get()), 0);
    setBundlesFolderForTesting({});
}

TEST_F(PanelCommands, TheSplashShowsTheVersionObjectsString) {
    Version v;
    // The number is split at the point: 2 becomes the major version and 0.5 the minor one.
    v.setVersion("2.5", "Dec 27 2026");
    EXPECT_EQ(v.versionString(), "V2 rev:0.5 Dec 27 2026");
    // The panel shows the values and the string is read from its fields.
    ASSERT_TRUE(v.panel());
    EXPECT_EQ(v.majorVersionField()->text(), "2");
    EXPECT_EQ(v.minorVersionField()->text(), "0.5");
    EXPECT_EQ(v.dateField()->text(), "Dec 27 2026");
    // Changed in the field and not through setVersion(), to show that the string follows what the
    // panel holds. One decimal is printed, so 0.75 comes out as 0.8.
    v.minorVersionField()->setText("0.75");
    EXPECT_EQ(v.versionString(), "V2 rev:0.8 Dec 27 2026");
    // Text that is no number counts as 0, and an empty date leaves the space before it at the end
    // of the string.
    v.setVersion("junk", "");
    EXPECT_EQ(v.versionString(), "V0 rev:0.0 ");
    // The splash and a fresh Version object must agree, so that the version is not kept in two
    // places.
    EXPECT_EQ(SplashTimeMonitor::versionString(), Version::new_()->versionString());
}

}  // namespace
}  // namespace pellum
