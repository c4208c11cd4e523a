// The Find panel over the text that has the keyboard in the main window.
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "panels/TextFinder.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/Beep.h"
#include "platform/appkit/Pasteboard.h"
#include "platform/appkit/TextView.h"
#include "platform/appkit/Window.h"

using namespace pellum;

// Checks text search at two levels: the bare search function on a fixed string, then the panel
// acting on the text that has the keyboard. The FindPanel fixture gives its tests a window with a
// focused text view and a finder whose UI is loaded. A test sets text and selection with show()
// and the search string with look(), runs an action, then reads the selection, the status line and
// the beep count. Ranges are a location and a length, and {0, 0} is the answer when nothing is
// found. The pasteboard test needs no window, only the pasteboard named "Find".
TEST(FindString, SearchesAfterOrBeforeTheSelectionAndWraps) {
    // The matches start at 0, 3 and 6. A forward search begins at the end of the selection, so {0,
    // 2} starts at 2 and can first meet the "Ab" at 3.
    const QString table = "ab|Ab|ab";
    struct Case {
        const char* s;
        FoundRange selected;
        unsigned options;
        bool wrap;
        FoundRange found;
    };
    // A backward match must end before the selection begins: from {4, 0} the "Ab" at 3 would reach
    // to 5, so even without case the answer is {0, 2}.
    const Case cases[] = {
        {"ab", {0, 2}, 0, true, {6, 2}},                      // the next, skipping "Ab"
        {"ab", {0, 2}, CaseInsensitiveSearch, true, {3, 2}},  // "Ab" counts without case
        {"ab", {6, 2}, 0, true, {0, 2}},                      // nothing after: from the start
        {"ab", {6, 2}, 0, false, {0, 0}},
        {"ab", {0, 2}, BackwardsSearch, true, {6, 2}},        // nothing before: from the end
        {"ab", {6, 0}, BackwardsSearch, false, {0, 2}},
        {"Ab", {4, 0}, BackwardsSearch | CaseInsensitiveSearch, false, {0, 2}},
        {"", {0, 0}, 0, true, {0, 0}},
        {"ab|Ab|ab!", {0, 0}, 0, true, {0, 0}},
    };
    for (const Case& k : cases)
        EXPECT_EQ(findStringSelectedRangeOptionsWrap(table, k.s, k.selected, k.options, k.wrap), k.found)
            << k.s << " at " << k.selected.location << " options " << k.options;
}

namespace {

class FindPanel : public ::testing::Test {
protected:
    void SetUp() override {
        window = kit::make<kit::Window>(kit::Rect(0, 0, 400, 300));
        view = kit::make<kit::TextView>(kit::Rect(10, 10, 300, 100));
        view->editable = true;
        window->contentView()->addSubview(view.get());
        window->makeKeyAndOrderFront();
        // Set by hand because the finder looks for its text in the application's main window.
        kit::Application::shared().setMainWindow(window.get());
        ASSERT_TRUE(window->makeFirstResponder(view.get()));
        finder = kit::make<TextFinder>();
        finder->loadUI();
        // Tests start out case sensitive; those that want the other way tick the box themselves.
        finder->ignoreCaseButton()->setChecked(false);
    }
    void TearDown() override {
        // Clears the main window only if it is still this one, so the application does not keep a
        // window that the fixture is about to release.
        if (kit::Application::shared().mainWindow() == window.get()) kit::Application::shared().setMainWindow(nullptr);
    }
    // The text goes in first, because the selection is meant as a place in the new text.
    void show(const char* text, FoundRange selected) {
        view->setString(text);
        view->setSelectedRange({size_t(selected.location), size_t(selected.length)});
    }
    FoundRange selection() const { return {qsizetype(view->selectedRange().location), qsizetype(view->selectedRange().length)}; }
    void look(const char* s) { finder->findTextField()->setText(s); }
    std::string status() const { return finder->statusField()->text().toStdString(); }

    kit::Ref<kit::Window> window;
    kit::Ref<kit::TextView> view;
    kit::Ref<TextFinder> finder;
};

}  // namespace

TEST_F(FindPanel, NextAndPreviousWrapAndReportWhatTheyFound) {
    // "one" stands at 0 and 8, "two" at 4 and "Two" at 12. The empty selection at 0 lets the first
    // search find the match at 0 itself.
    show("one two one Two", {0, 0});
    look("one");
    finder->findNext();
    EXPECT_EQ(selection(), (FoundRange{0, 3}));
    finder->findNext();
    EXPECT_EQ(selection(), (FoundRange{8, 3}));
    finder->findNext();  // wraps to the start
    EXPECT_EQ(selection(), (FoundRange{0, 3}));
    finder->findPrevious();  // wraps to the end
    EXPECT_EQ(selection(), (FoundRange{8, 3}));
    EXPECT_EQ(status(), "");

    look("two");
    finder->findNext();
    EXPECT_EQ(selection(), (FoundRange{4, 3}));
    finder->findNext();  // "Two" differs in case
    // No other lower case "two" exists, so the search wraps round to the one already selected: a
    // success that leaves the selection where it was.
    EXPECT_EQ(selection(), (FoundRange{4, 3}));
    finder->ignoreCaseButton()->setChecked(true);
    finder->findNext();
    EXPECT_EQ(selection(), (FoundRange{12, 3}));

    // The beep count is shared and keeps growing, so tests compare it with a value read just
    // before.
    const int beeps = kit::beepCount();
    look("three");
    finder->findNext();
    EXPECT_FALSE(finder->lastFindWasSuccessful());
    EXPECT_EQ(status(), "Not found");
    EXPECT_EQ(kit::beepCount(), beeps + 1);
    look("");
    finder->findNext();
    EXPECT_EQ(status(), "Not found");
    look("one");
    finder->findNext();
    EXPECT_TRUE(finder->lastFindWasSuccessful());
    EXPECT_EQ(status(), "");
}

TEST_F(FindPanel, ReplaceAllWorksFromTheEndOfItsScope) {
    // The replacement contains the search string, so a search that went over replaced text would
    // match again without end. Working from the end also keeps the places of earlier matches
    // valid.
    finder->replaceTextField()->setText("concat");
    show("cat dog cat cat", {4, 3});
    look("cat");
    finder->replaceAll();
    EXPECT_EQ(view->string(), "concat dog concat concat");
    EXPECT_EQ(status(), "3 replaced");
    // The "cat" before it grew by three characters, so the selected "dog" moves from 4 to 7.
    EXPECT_EQ(selection(), (FoundRange{7, 3}));  // still "dog"

    // Only the selection.
    finder->replaceAllScopeMatrix()->button(TextFinder::selectionTag)->setChecked(true);
    // The five selected characters are " cat " with both spaces, so only the middle word is in
    // scope. Its growth by three widens the selection from 5 to 8.
    show("cat cat cat", {3, 5});
    finder->replaceAll();
    EXPECT_EQ(view->string(), "cat concat cat");
    EXPECT_EQ(status(), "1 replaced");
    EXPECT_EQ(selection(), (FoundRange{3, 8}));

    const int beeps = kit::beepCount();
    look("dog");
    finder->replaceAll();
    EXPECT_EQ(view->string(), "cat concat cat");
    EXPECT_EQ(status(), "Not found");
    look("");
    finder->replaceAll();  // an empty string replaces nothing, and ends
    EXPECT_EQ(status(), "Not found");
    EXPECT_EQ(kit::beepCount(), beeps + 2);

    // Replace, then find the next.
    finder->replaceAllScopeMatrix()->button(TextFinder::entireTextTag)->setChecked(true);
    // The selected "a" becomes "xy", which pushes the last "a" from 4 to 5, where the following
    // search selects it.
    show("a-b-a", {0, 1});
    look("a");
    finder->replaceTextField()->setText("xy");
    finder->replaceAndFind();
    EXPECT_EQ(view->string(), "xy-b-a");
    EXPECT_EQ(selection(), (FoundRange{5, 1}));
}

TEST_F(FindPanel, WithNoTextFocusedItBeeps) {
    // Without a first responder there is no text to act on, and each of the three actions below
    // must beep once.
    window->makeFirstResponder(nullptr);
    const int beeps = kit::beepCount();
    look("x");
    finder->findNext();
    EXPECT_EQ(status(), "Not found");
    finder->replace();
    finder->replaceAll();
    EXPECT_EQ(kit::beepCount(), beeps + 3);
}

TEST_F(FindPanel, SearchesAPlainQtTextEditWithTheKeyboard) {
    // Takes the keyboard from the fixture's text view, so that the finder has to turn to the Qt
    // widget with the focus.
    window->makeFirstResponder(nullptr);
    auto* edit = new QPlainTextEdit(window->widget());
    edit->setPlainText("red green\nred");
    edit->show();
    edit->setFocus();
    // focusWidget() names the child that last asked for the focus, even if the window is not
    // active, so the check does not depend on the desktop.
    ASSERT_EQ(window->widget()->focusWidget(), edit);
    look("red");
    finder->replaceTextField()->setText("blue");
    finder->replaceAll();
    EXPECT_EQ(edit->toPlainText(), "blue green\nblue");
    // One Undo takes the whole Replace All back.
    edit->undo();
    EXPECT_EQ(edit->toPlainText(), "red green\nred");
}

TEST(FindPasteboard, TheSearchStringFollowsItAndARepeatIsNotWrittenAgain) {
    // The rest writes to the named pasteboard and expects the finder to follow it, which does not
    // apply when the system buffer is used.
    if (TextFinder::usesSystemFindBuffer()) GTEST_SKIP() << "the system find buffer serves";
    kit::Pasteboard* pb = kit::Pasteboard::named("Find");
    pb->declareTypesOwner({kit::StringPboardType}, nullptr);
    pb->setStringForType("from elsewhere", kit::StringPboardType);
    kit::Ref<TextFinder> finder = kit::make<TextFinder>();
    EXPECT_EQ(finder->findString(), "from elsewhere");
    // A string taken from the pasteboard does not count as a change, so there is nothing to write
    // back.
    EXPECT_FALSE(finder->findStringChangedSinceLastPasteboardUpdate());

    finder->setFindString("mine");
    finder->addWillDeactivate();
    EXPECT_EQ(pb->stringForType(kit::StringPboardType), "mine");
    // The change count moves when new contents are declared, so an equal count after the second
    // deactivation shows that nothing was written.
    const int count = pb->changeCount();
    finder->setFindString("mine");
    finder->addWillDeactivate();
    EXPECT_EQ(pb->changeCount(), count);

    // An empty pasteboard string leaves the search string alone.
    pb->declareTypesOwner({kit::StringPboardType}, nullptr);
    pb->setStringForType("", kit::StringPboardType);
    finder->appDidActivate();
    EXPECT_EQ(finder->findString(), "mine");
}

TEST_F(FindPanel, EnterSelectionAndReturnInTheFindField) {
    show("alpha beta", {6, 4});
    finder->enterSelection();
    EXPECT_EQ(finder->findString(), "beta");
    EXPECT_EQ(finder->findTextField()->text(), "beta");
    // Return: a found string puts the panel away, a missing one keeps it with its text chosen.
    finder->orderFrontFindPanel();
    // "beta" is still the search string from enterSelection(). Nothing matches after 6, so the
    // search wraps to 0.
    show("beta alpha", {6, 0});
    finder->findNextAndOrderFindPanelOut();
    EXPECT_EQ(selection(), (FoundRange{0, 4}));
    EXPECT_FALSE(finder->findPanel()->isVisible());
    finder->orderFrontFindPanel();
    look("gamma");
    finder->findNextAndOrderFindPanelOut();
    EXPECT_TRUE(finder->findPanel()->isVisible());
    // The missing string stays selected, so typing replaces it at once.
    EXPECT_EQ(finder->findTextField()->selectedText(), "gamma");
    finder->findPanel()->orderOut();
}
