// The pages of a document through its commands: each edit one undo step, the shown page,
// one notification per switch, menu validation, and pages kept across save and reopen.
#include <QTemporaryDir>

#include "DocumentWindowFixture.h"
#include "app/MainMenu.h"
#include "app/PageChange.h"
#include "panels/Pattern.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/MenuItem.h"
#include "platform/appkit/Pasteboard.h"
#include "platform/foundation/NotificationCenter.h"

namespace pellum {

namespace {

// Fixture for the page commands, with the user's part played by hooks. Alerts are logged in alerts
// and answered with answer, page-change notifications of doc are counted in switches, and
// makePages() gives page k exactly k graphics. layout() can then show the order of the pages as
// plain counts, where a new empty page appears as 0.
struct Pages : testing_support::DocumentWindowFixture {
    void SetUp() override {
        DocumentWindowFixture::SetUp();
        // The reply is read when the alert comes up, so a test can change answer between two
        // commands.
        kit::setAlertHook([this](const kit::AlertRequest& r) {
            alerts.push_back(r);
            return answer;
        });
        // Needs doc, so the base SetUp() runs first. Tying the observer to doc keeps switches of
        // other documents out of the count.
        kit::NotificationCenter::defaultCenter().addObserver(
            this, [this](const kit::Notification&) { ++switches; }, TBPageChangedNotification, doc.get());
    }
    void TearDown() override {
        // The observer and the alert hook both hold this fixture's address, so they go before the
        // base class tears down.
        kit::NotificationCenter::defaultCenter().removeObserver(this);
        kit::setAlertHook(nullptr);
        DocumentWindowFixture::TearDown();
    }
    // n pages, page k holding k graphics so that each page can be told apart.
    void makePages(int n) {
        doc->addPages(n - 1);
        for (int k = 1; k <= n; ++k) mark(doc->pageList()[std::size_t(k - 1)].get(), k);
        doc->goToPage(1);
        // Setup must not show in the tests: the undo steps, the edited state and the notifications
        // counted so far are dropped, after the last call that could cause them.
        doc->reset();
        doc->cleanDocument();
        switches = 0;
    }
    static void mark(GraphicView* page, int count) {
        for (int i = 0; i < count; ++i) {
            // Pushed straight into the page's list and not through a document command. At 10 apart
            // and 8 wide the graphics do not touch.
            auto g = kit::make<Graphic>();
            g->init();
            g->setBounds({float(10 * i), 10, 8, 8});
            g->deselect();
            page->mutableGlist().push_front(g);
        }
    }
    // The graphics counts of the pages in order: which page sits where.
    std::vector<std::size_t> layout() const {
        std::vector<std::size_t> out;
        for (auto& p : doc->pageList()) out.push_back(p->glist().size());
        return out;
    }
    bool enabled(const char* action) {
        kit::MenuItem* item = MainMenu::shared()->itemWithAction(action);
        // An action without a menu item counts as disabled, and no null item reaches
        // validateMenuItem().
        return item && doc->validateMenuItem(item);
    }
    int shown() const { return doc->currentPageNumber(); }

    std::vector<kit::AlertRequest> alerts;
    int answer = kit::AlertDefaultReturn;
    int switches = 0;
};

using V = std::vector<std::size_t>;

}  // namespace

TEST_F(Pages, NavigationIsOneUndoStepPerSwitchAndNotifiesOnce) {
    makePages(3);
    ASSERT_EQ(layout(), (V{1, 2, 3}));
    // Set on page 1 alone, to see whether a switch takes it along. The reset after it keeps the
    // zoom out of the undo steps and the edited state checked below.
    doc->canvas()->setZoom(2);
    doc->reset();
    doc->cleanDocument();
    EXPECT_FALSE(enabled("previousPage:"));
    EXPECT_FALSE(enabled("firstPage:"));
    EXPECT_TRUE(enabled("nextPage:"));

    // The shown page again: no notification, not edited.
    doc->goToPage(1);
    // With three pages, 0 and 4 lie just outside the range and are ignored like the page already
    // shown.
    doc->goToPage(0);
    doc->goToPage(4);
    EXPECT_EQ(switches, 0);
    EXPECT_FALSE(doc->isDirty());

    doc->nextPage();
    EXPECT_EQ(shown(), 2);
    EXPECT_EQ(doc->canvas(), doc->pageList()[1].get());
    // The scroll view has to follow the switch too, or the old page would stay on screen while
    // commands act on the new one.
    EXPECT_EQ(doc->scrollView()->documentView(), doc->canvas()->hostView());
    EXPECT_EQ(switches, 1);
    EXPECT_TRUE(doc->isDirty());
    EXPECT_EQ(undoTitle(), "Undo Page Change");  // the zoom taken along is no step of its own
    EXPECT_EQ(doc->canvas()->zoom(), 2.0f);

    doc->lastPage();
    EXPECT_EQ(shown(), 3);
    EXPECT_FALSE(enabled("nextPage:"));
    EXPECT_FALSE(enabled("lastPage:"));
    EXPECT_TRUE(enabled("previousPage:"));

    // Undo returns to the page before each switch; redo to where the undo was made.
    doc->undoChange();
    EXPECT_EQ(shown(), 2);
    doc->undoChange();
    EXPECT_EQ(shown(), 1);
    doc->redoChange();
    EXPECT_EQ(shown(), 2);
    doc->firstPage();
    EXPECT_EQ(shown(), 1);
    doc->setCurrentPageNumber(3);
    doc->previousPage();
    EXPECT_EQ(shown(), 2);
    // Undo and redo notify like any switch: next, last, two undos, one redo, first, page 3 and
    // previous make eight.
    EXPECT_EQ(switches, 8);
}

TEST_F(Pages, AddAppendsOrInsertsAsAskedAndUndoes) {
    makePages(5);
    doc->goToPage(2);
    struct Case {
        int answer;
        V after;
        int shown;
        bool recorded;
    };
    // Each case starts on page 2 of five, with the answer deciding where the empty page goes.
    const Case cases[] = {
        {kit::AlertAlternateReturn, {1, 2, 0, 3, 4, 5}, 3, true},  // Insert: after the shown page
        {kit::AlertDefaultReturn, {1, 2, 3, 4, 5, 0}, 6, true},    // Append
        {kit::AlertOtherReturn, {1, 2, 3, 4, 5}, 2, false},        // Cancel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        answer = c.answer;
        alerts.clear();
        doc->addPage();
        // Exactly one question per command, whatever the answer.
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].title, "Add Page");
        EXPECT_EQ(layout(), c.after);
        EXPECT_EQ(shown(), c.shown);
        EXPECT_EQ(doc->canUndo(), c.recorded);
        if (!c.recorded) continue;
        EXPECT_EQ(undoTitle(), "Undo Add Page");
        // The added page is the one shown, so its index is the shown number less one. The pointer
        // is kept to check that redo brings back this object and not a new page.
        GraphicViewVellix* added = doc->pageList()[std::size_t(c.shown - 1)].get();
        EXPECT_EQ(added->bounds().size.width, doc->pageList()[0]->bounds().size.width);
        EXPECT_EQ(added->bounds().size.height, doc->pageList()[0]->bounds().size.height);
        EXPECT_EQ(added->changeManager(), doc.get());
        doc->undoChange();
        EXPECT_EQ(layout(), (V{1, 2, 3, 4, 5}));
        // Undo shows the page before the one taken out. After Append that is page 5, not page 2
        // where the command was given.
        EXPECT_EQ(shown(), c.shown - 1);
        doc->redoChange();
        EXPECT_EQ(layout(), c.after);
        EXPECT_EQ(doc->pageList()[std::size_t(c.shown - 1)].get(), added);  // the same page object
        EXPECT_EQ(shown(), c.shown);
        // Undone before reset(), because once the steps are dropped the added page could no longer
        // be taken out and the next case would start with six.
        doc->undoChange();
        doc->reset();
        // Leaves no undo step, which the Cancel case relies on when it expects canUndo() to be
        // false.
        doc->goToPage(2);
    }

    // On the last page it appends without asking.
    doc->goToPage(5);
    alerts.clear();
    doc->addPage();
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(layout(), (V{1, 2, 3, 4, 5, 0}));
    EXPECT_EQ(shown(), 6);
}

TEST_F(Pages, RemoveAsksShowsThePageBeforeAndUndoes) {
    // The document has its single starting page here, as makePages() has not run yet.
    EXPECT_FALSE(enabled("removeCurrentPage:"));
    doc->removeCurrentPage();  // the only page stays
    EXPECT_EQ(doc->numberPages(), 1);
    EXPECT_TRUE(alerts.empty());

    makePages(5);
    EXPECT_TRUE(enabled("removeCurrentPage:"));
    doc->goToPage(4);
    GraphicViewVellix* fourth = doc->pageList()[3].get();
    // Cancel is the alternate answer in this alert, whereas Add Page has it as the other answer.
    answer = kit::AlertAlternateReturn;  // Cancel
    doc->removeCurrentPage();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Remove Page");
    EXPECT_EQ(alerts[0].message, "Really remove page 4? (Use Undo if you change your mind later)");
    EXPECT_EQ(layout(), (V{1, 2, 3, 4, 5}));
    EXPECT_FALSE(doc->canUndo());

    answer = kit::AlertDefaultReturn;
    doc->removeCurrentPage();
    EXPECT_EQ(layout(), (V{1, 2, 3, 5}));
    // Page 4 is gone, so page 3 is shown; undo brings back the same page object and shows it again
    // as page 4.
    EXPECT_EQ(shown(), 3);
    EXPECT_EQ(undoTitle(), "Undo Remove Page");
    doc->undoChange();
    EXPECT_EQ(layout(), (V{1, 2, 3, 4, 5}));
    EXPECT_EQ(doc->pageList()[3].get(), fourth);
    EXPECT_EQ(shown(), 4);
    doc->redoChange();
    EXPECT_EQ(layout(), (V{1, 2, 3, 5}));
    EXPECT_EQ(shown(), 3);

    // The first page gone: the new first page is shown.
    doc->goToPage(1);
    doc->removeCurrentPage();
    EXPECT_EQ(layout(), (V{2, 3, 5}));
    EXPECT_EQ(shown(), 1);
    EXPECT_EQ(doc->canvas(), doc->pageList()[0].get());
    doc->undoChange();
    EXPECT_EQ(layout(), (V{1, 2, 3, 5}));
    EXPECT_EQ(shown(), 1);
}

TEST_F(Pages, DuplicatesFollowTheShownPageWithUniqueTitles) {
    makePages(4);
    // Two pages share the title on purpose, so a copy of page 2 finds it taken more than once.
    doc->pageList()[0]->setPageTitle(std::string("Intro"));
    doc->pageList()[1]->setPageTitle(std::string("Intro"));
    doc->goToPage(2);
    // The copies land at places 3 to 5 and the last is shown, hence 2 + 3 = 5.
    doc->duplicatePages(3);
    EXPECT_EQ(layout(), (V{1, 2, 2, 2, 2, 3, 4}));
    EXPECT_EQ(shown(), 5);
    EXPECT_EQ(undoTitle(), "Undo Duplicate Page");
    // Indexes 2 to 4 are the copies; index 1 is the page they were made from.
    for (int i = 2; i <= 4; ++i) {
        GraphicViewVellix* copy = doc->pageList()[std::size_t(i)].get();
        EXPECT_NE(copy, doc->pageList()[1].get());
        EXPECT_NE(copy->glist()[0].get(), doc->pageList()[1]->glist()[0].get());  // graphics copied too
        EXPECT_EQ(copy->changeManager(), doc.get());
        // "Intro" is taken by the pages before each copy.
        ASSERT_TRUE(copy->pageTitle());
        EXPECT_NE(*copy->pageTitle(), "Intro");
    }
    // The first copy has two titled pages before it and the third has four, and their suffixes are
    // 2 and 4.
    EXPECT_EQ(*doc->pageList()[2]->pageTitle(), "Intro-2");
    EXPECT_EQ(*doc->pageList()[4]->pageTitle(), "Intro-4");
    // Each copy is its own step.
    doc->undoChange();
    doc->undoChange();
    EXPECT_EQ(layout(), (V{1, 2, 2, 3, 4}));
    EXPECT_EQ(shown(), 3);

    // An untitled page stays untitled.
    doc->goToPage(5);
    doc->duplicatePage();
    EXPECT_EQ(layout(), (V{1, 2, 2, 3, 4, 4}));
    EXPECT_EQ(shown(), 6);
    EXPECT_FALSE(doc->canvas()->pageTitle());

    // Data that is not a page adds nothing and records nothing.
    doc->reset();
    // Three bytes cannot be read as a page. The call reports it by returning false, and the page
    // count and undo steps stay as they were.
    EXPECT_FALSE(doc->duplicateAPageAt(kit::Bytes{1, 2, 3}, 0));
    EXPECT_EQ(doc->numberPages(), 6);
    EXPECT_FALSE(doc->canUndo());
}

TEST_F(Pages, PastedPageComesLastWithTheCopiedGraphics) {
    makePages(3);
    // Plain text from elsewhere fills the pasteboard, so it is not empty but has nothing to make a
    // page from.
    kit::Pasteboard::general()->setForeignData({{"text/plain", kit::Bytes{'h', 'i'}}});
    EXPECT_FALSE(enabled("pastePage:"));
    doc->pastePage();  // no graphics of ours: nothing
    EXPECT_EQ(doc->numberPages(), 3);
    EXPECT_FALSE(doc->canUndo());

    doc->goToPage(2);
    doc->copyPage();
    EXPECT_TRUE(enabled("pastePage:"));
    // Page 2 is shown, yet the new page goes behind page 3: pasting appends, unlike duplicating.
    doc->pastePage();
    EXPECT_EQ(layout(), (V{1, 2, 3, 2}));
    EXPECT_EQ(shown(), 4);
    // The pasted graphics are new objects, so editing them leaves the copied page alone.
    EXPECT_NE(doc->pageList()[3]->glist()[0].get(), doc->pageList()[1]->glist()[0].get());
    EXPECT_EQ(undoTitle(), "Undo Paste Page");
    doc->undoChange();
    EXPECT_EQ(layout(), (V{1, 2, 3}));
    // Undo shows page 3, the page before the pasted one, and not page 2 where the paste was given.
    EXPECT_EQ(shown(), 3);
    doc->redoChange();
    EXPECT_EQ(layout(), (V{1, 2, 3, 2}));
}

TEST_F(Pages, ReorderIsOneStepAndKeepsTheShownPage) {
    makePages(4);
    doc->goToPage(2);
    GraphicViewVellix* second = doc->pageList()[1].get();
    // A copy of the list, so the swap leaves the document untouched until setPageList().
    auto reordered = doc->pageList();
    std::swap(reordered[0], reordered[3]);
    kit::Ref<PageReorderChange> change = kit::make<PageReorderChange>();
    change->initDocument(doc.get());
    // The new list is set between startChange() and endChange(), so that the old order and the new
    // one fall on either side of the edit.
    change->startChange();
    doc->setPageList(reordered);  // as the page-order panel does
    change->endChange();
    EXPECT_EQ(layout(), (V{4, 2, 3, 1}));
    EXPECT_EQ(undoTitle(), "Undo Page Order");
    doc->undoChange();
    EXPECT_EQ(layout(), (V{1, 2, 3, 4}));
    // Compared as an object, since its number alone would not tell whether another page had taken
    // its place.
    EXPECT_EQ(doc->canvas(), second);
    doc->redoChange();
    EXPECT_EQ(layout(), (V{4, 2, 3, 1}));
    EXPECT_EQ(doc->canvas(), second);
}

TEST_F(Pages, AllPagesAndTheShownOneSurviveSaveAndReopen) {
    // Patterns and saving are registered by hand here, before the document is written and read
    // back.
    Pattern::registerLibrary();
    DocumentVellix::installSaving();
    makePages(3);
    // Argument 1 puts the page after the first, giving 1, 0, 2, 3. Page 3 is then the one with two
    // graphics.
    doc->addAPage(1);  // an empty page in the middle
    doc->goToPage(3);
    QTemporaryDir dir;
    const std::string path = dir.filePath("Pages.pellum").toStdString();
    ASSERT_TRUE(doc->setName(&path));
    ASSERT_TRUE(doc->saveDocument());
    auto back = DocumentVellix::newFromFile(path);
    // If reading fails, the first logged alert is printed as the reason; the empty check keeps
    // alerts[0] from being read when there was none.
    ASSERT_TRUE(back) << (alerts.empty() ? "" : alerts[0].message);
    std::vector<std::size_t> counts;
    for (auto& p : back->pageList()) counts.push_back(p->glist().size());
    EXPECT_EQ(counts, (V{1, 0, 2, 3}));
    EXPECT_EQ(back->currentPageNumber(), 3);
    EXPECT_EQ(back->canvas(), back->pageList()[2].get());
    // Pages read from the file must report to the new document, or their edits would not be
    // recorded there.
    for (auto& p : back->pageList()) EXPECT_EQ(p->changeManager(), back.get());
    back->nextPage();
    EXPECT_EQ(back->currentPageNumber(), 4);
    // This second document is not the fixture's doc, so the test closes its window itself.
    back->closeWindowNow();
}

}  // namespace pellum
