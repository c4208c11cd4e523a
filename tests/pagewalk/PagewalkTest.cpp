// The page browser over real document windows, driven by clicks, double clicks and keys
// on its columns: what the columns list, how names resolve, the enabling of the panel,
// following the windows, showing and taking the document's item, renames with undo and
// link edits.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "app/AppVellix.h"
#include "app/DefaultsTB.h"
#include "app/DocumentVellix.h"
#include "app/PlugInPanel.h"
#include "bundles/pagewalk/Pagewalk.h"
#include "canvas/ChangeManager.h"
#include "model/Group.h"
#include "model/HTMLRecord.h"
#include "model/Rectangle.h"
#include "model/TextGraphic.h"

namespace pellum {
namespace {

using M = kit::Browser::TextMovement;
namespace fs = std::filesystem;

kit::Ref<Graphic> box(const char* note) {
    auto g = kit::make<Rectangle>();
    g->init();
    g->setBounds({10, 10, 20, 20});
    if (note) g->setNote(std::string(note));
    return g;
}

kit::Ref<Graphic> text(const char* note) {
    auto t = kit::make<TextGraphic>();
    std::string s = "Hello";
    t->initFromDataIn(&s, nullptr);
    t->setNote(std::string(note));
    return t;
}

kit::Ref<Graphic> group(const char* note, std::vector<kit::Ref<Graphic>> members) {
    auto g = kit::make<Group>();
    g->initListBounds(members, {0, 0, 40, 40});
    g->setNote(std::string(note));
    return g;
}

// Two pages: "Cover" holding (front to back) Sun, Words, Outer { Inner { Leaf }, Side },
// Sun again; page 2 untitled holding Moon.
struct PagewalkTest : testing::Test {
    kit::Ref<AppVellix> app;
    kit::Ref<DocumentVellix> doc;
    kit::Ref<Pagewalk> walk;
    kit::Ref<Graphic> frontSun, words, outer, inner, leaf, side, backSun, moon;

    void SetUp() override {
        DefaultsTB::sharedInstance();
        if (!AppVellix::shared()) app = kit::make<AppVellix>();
        DocumentTamberDesign::resetUntitledCounter();
        doc = DocumentVellix::newDocument();
        ASSERT_TRUE(doc && doc->window());
        doc->addAPage(-1);
        ASSERT_EQ(doc->numberPages(), 2);
        GraphicView* p1 = page(0);
        p1->setPageTitle(std::string("Cover"));
        leaf = box("Leaf");
        inner = group("Inner", {leaf});
        side = box("Side");
        outer = group("Outer", {inner, side});
        frontSun = box("Sun");
        words = text("Words");
        backSun = box("Sun");
        // Each insert goes in front of the ones before.
        for (auto& g : {backSun, outer, words, frontSun}) p1->insertGraphic(g.get());
        moon = box("Moon");
        page(1)->insertGraphic(moon.get());
        page(0)->deselectAll();
        page(1)->deselectAll();
        doc->goToPage(1);
        doc->ChangeManager::reset();
        doc->clean();
        walk = kit::make<Pagewalk>();
        walk->orderFront(nullptr);
        walk->updateForDocument(doc.get());
    }
    void TearDown() override {
        walk = nullptr;
        if (doc) doc->closeWindowNow();
    }

    GraphicView* page(int i) const { return doc->pageList()[std::size_t(i)].get(); }
    kit::Browser& browser() const { return *walk->browser(); }
    QRect rowRect(int row, int column) const {
        QListWidget* l = browser().matrixInColumn(column);
        return l->visualItemRect(l->item(row));
    }
    void click(int row, int column) {
        ASSERT_NE(browser().matrixInColumn(column), nullptr) << "column " << column;
        QTest::mouseClick(browser().matrixInColumn(column)->viewport(), Qt::LeftButton, {}, rowRect(row, column).center());
    }
    void doubleClick(int row, int column) {
        click(row, column);
        QTest::mouseDClick(browser().matrixInColumn(column)->viewport(), Qt::LeftButton, {},
                           rowRect(row, column).center());
    }
    std::vector<std::string> column(int c) const {
        std::vector<std::string> names;
        for (int r = 0; r < browser().numberOfRowsInColumn(c); ++r)
            names.push_back(browser().cellAtRowColumn(r, c)->stringValue);
        return names;
    }
    std::string shownPath() const {
        std::string p;
        for (const std::string& s : browser().pathComponents(browser().path())) p += "/" + s;
        return p;
    }
    // Types into the open cell and ends the edit with the key.
    void typeAndEnd(const QString& typed, Qt::Key key, Qt::KeyboardModifiers mods = {}) {
        QLineEdit* e = browser().fieldEditor();
        ASSERT_NE(e, nullptr);
        e->selectAll();
        if (typed.isEmpty()) QTest::keyClick(e, Qt::Key_Delete);
        else QTest::keyClicks(e, typed);
        QTest::keyClick(e, key, mods);
    }
    bool canUndo() const { return doc->ChangeManager::canUndo(); }
};

TEST_F(PagewalkTest, ColumnsListPagesGraphicsAndGroupMembers) {
    EXPECT_EQ(column(0), (std::vector<std::string>{"Cover", "Untitled_1_2"}));
    EXPECT_EQ(browser().titleOfColumn(0), "Page Names");
    // The current page is browsed on the first show.
    EXPECT_EQ(browser().selectedRowInColumn(0), 0);
    EXPECT_EQ(column(1), (std::vector<std::string>{"Sun", "Words", "Outer", "Sun"}));
    EXPECT_EQ(browser().titleOfColumn(1), "Cover");
    EXPECT_FALSE(browser().cellAtRowColumn(0, 0)->leaf);
    EXPECT_TRUE(browser().cellAtRowColumn(0, 1)->leaf);
    EXPECT_FALSE(browser().cellAtRowColumn(2, 1)->leaf);

    // A group in a group, three columns deep.
    click(2, 1);
    EXPECT_EQ(column(2), (std::vector<std::string>{"Inner", "Side"}));
    click(0, 2);
    EXPECT_EQ(column(3), (std::vector<std::string>{"Leaf"}));
    EXPECT_EQ(browser().titleOfColumn(3), "Inner");
    click(0, 3);
    EXPECT_EQ(shownPath(), "/Cover/Outer/Inner/Leaf");
    EXPECT_EQ(walk->selectedGraphic(), leaf.get());
    EXPECT_EQ(walk->nameField()->text(), "Leaf");

    // The other page: its own graphics; a slash in a title is part of the name.
    click(1, 0);
    walk->nameField()->setText("Back/Side");
    QTest::keyClick(walk->nameField(), Qt::Key_Return);
    EXPECT_EQ(column(0)[1], "Back/Side");
    EXPECT_EQ(browser().selectedRowInColumn(0), 1);
    EXPECT_EQ(column(1), (std::vector<std::string>{"Moon"}));
    EXPECT_EQ(browser().titleOfColumn(1), "Back/Side");
}

TEST_F(PagewalkTest, EnablingLevels) {
    auto linked = kit::make<HTMLRecord>();
    linked->initForHREFAndCommentAndChapter(std::string("http://example.org/"), std::string("Sunny"), nullptr);
    // Both Sun rows browse the later Sun, which the name resolves to.
    backSun->setHtmlRecord(linked.get());
    words->setHtmlRecord(linked.get());
    page(0)->selectGraphic(outer.get());
    struct Case {
        const char* what;
        std::vector<int> clicks;  // rows from column 0 on
        int level;
        bool display, getCurrent, link;
        const char* url;
    } cases[] = {
        {"the current page", {0}, 1, false, false, false, ""},
        {"another page", {1}, 1, true, true, false, ""},
        {"a text at the top", {0, 1}, 2, true, true, false, ""},
        {"a graphic with a link", {0, 0}, 3, true, true, true, "http://example.org/"},
        {"the page's selected graphic", {0, 2}, 3, false, false, true, ""},
        {"a graphic on another page", {1, 0}, 3, true, true, true, ""},
        {"a graphic in a group", {0, 2, 1}, 0, false, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (std::size_t i = 0; i < c.clicks.size(); ++i) click(c.clicks[i], int(i));
        EXPECT_EQ(walk->enablingLevel(), c.level);
        EXPECT_EQ(walk->displayButton()->isEnabled(), c.display);
        EXPECT_EQ(walk->getCurrentButton()->isEnabled(), c.getCurrent);
        EXPECT_EQ(walk->urlField()->isEnabled(), c.link);
        EXPECT_EQ(walk->openImageButton()->isEnabled(), c.link);
        EXPECT_EQ(walk->urlField()->text().toStdString(), c.url);
    }
    // A text keeps its link, but the fields show nothing of it.
    click(0, 0);
    click(1, 1);
    EXPECT_EQ(walk->nameField()->text(), "Words");
    EXPECT_TRUE(walk->altField()->text().isEmpty());

    // A page change in the document: with a page row browsed the level drops to -1.
    click(1, 0);
    EXPECT_TRUE(walk->displayButton()->isEnabled());
    doc->goToPage(2);
    EXPECT_EQ(walk->enablingLevel(), -1);
    EXPECT_FALSE(walk->displayButton()->isEnabled());
}

TEST_F(PagewalkTest, TheSameNameResolvesToTheLaterGraphic) {
    auto later = kit::make<HTMLRecord>();
    later->initForHREFAndCommentAndChapter(std::string("later.html"), std::string("back"), nullptr);
    backSun->setHtmlRecord(later.get());
    click(0, 1);  // the front Sun's row
    EXPECT_EQ(walk->urlField()->text(), "later.html");
    EXPECT_EQ(walk->altField()->text(), "back");
    walk->findSelectedInDoc();
    EXPECT_EQ(page(0)->selectedGraphic(), frontSun.get());  // the display goes by the row
}

TEST_F(PagewalkTest, ShowingTheBrowsedItemAndTakingTheDocumentsOwn) {
    // A member of a group on page 1, shown from page 2: the page switch is one Undo step
    // and the outermost group becomes the selection.
    doc->goToPage(2);
    click(0, 0);
    click(2, 1);
    click(0, 2);
    click(0, 3);
    walk->findSelectedInDoc();
    EXPECT_EQ(doc->currentPageNumber(), 1);
    ASSERT_EQ(page(0)->selectedGraphics().size(), 1u);
    EXPECT_EQ(page(0)->selectedGraphic(), outer.get());
    EXPECT_TRUE(canUndo());

    // The document's page and selection, taken into the browser.
    doc->goToPage(2);
    page(1)->selectGraphic(moon.get());
    walk->selectTheGraphic();
    EXPECT_EQ(shownPath(), "/Untitled_1_2/Moon");
    EXPECT_EQ(walk->nameField()->text(), "Moon");
    EXPECT_EQ(walk->enablingLevel(), 3);
    page(1)->deselectAll();
    walk->selectTheGraphic();
    EXPECT_EQ(shownPath(), "/Untitled_1_2");
    EXPECT_EQ(walk->enablingLevel(), 1);
}

TEST_F(PagewalkTest, StalePathsGiveEmptyColumnsAndTheLogLine) {
    click(2, 1);
    click(0, 2);
    ASSERT_EQ(column(3).size(), 1u);
    // Renamed behind the browser's back: the path no longer names it.
    inner->setNote(std::string("Renamed"));
    browser().reloadColumn(3);
    EXPECT_TRUE(column(3).empty());
    EXPECT_EQ(walk->selectedGraphic(), inner.get());  // the row still stands

    // A graphic added after the column was loaded is taken all the same.
    auto added = box("New");
    page(0)->insertGraphic(added.get());
    page(0)->selectGraphic(added.get());
    testing::internal::CaptureStderr();
    walk->selectTheGraphic();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(shownPath(), "/Cover/New");
    EXPECT_EQ(walk->nameField()->text(), "New");

    // A name that no path can hold (read from a document) is logged; the page is browsed.
    added->setNote(std::string("Half\x1fway"));
    testing::internal::CaptureStderr();
    walk->selectTheGraphic();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "wanted /Cover/Half/way, got /Cover\n");
    EXPECT_EQ(walk->enablingLevel(), 1);
}

TEST_F(PagewalkTest, FollowsTheWindows) {
    kit::Ref<DocumentVellix> other = DocumentVellix::newDocument();
    ASSERT_TRUE(other);
    kit::Application::shared().setMainWindow(other->window());
    EXPECT_EQ(walk->document(), other.get());
    EXPECT_EQ(column(0), (std::vector<std::string>{"Untitled_2_1"}));
    kit::Application::shared().setMainWindow(doc->window());
    EXPECT_EQ(walk->document(), doc.get());
    EXPECT_EQ(column(0).size(), 2u);

    // Closing another document's window changes nothing; closing the browsed one empties.
    other->closeWindowNow();
    EXPECT_EQ(walk->document(), doc.get());
    EXPECT_EQ(column(0).size(), 2u);
    doc->closeWindowNow();
    EXPECT_EQ(walk->document(), nullptr);
    EXPECT_EQ(browser().numberOfRowsInColumn(0), 0);
    EXPECT_EQ(browser().lastColumn(), 0);
    EXPECT_EQ(walk->enablingLevel(), -1);
    EXPECT_TRUE(walk->nameField()->text().isEmpty());
    doc = nullptr;
}

TEST_F(PagewalkTest, RenamesAreUndoSteps) {
    auto unnamed = box(nullptr);
    page(1)->insertGraphic(unnamed.get());
    page(1)->deselectAll();
    struct Case {
        const char* what;
        std::vector<int> clicks;
        bool byNameField;
        const char* name;
        bool recorded;
    } cases[] = {
        {"a page to its own title from the field", {0}, true, "Cover", false},
        {"a page to its own title in the cell", {0}, false, "Cover", false},
        {"an untitled page to the title it shows, in the cell", {1}, false, "Untitled_1_2", true},
        {"a page", {0}, true, "Front", true},
        {"a graphic from the field", {0, 1}, true, "Text", true},
        {"a group member in the cell", {0, 2, 1}, false, "Edge", true},
        {"a graphic shown by its type and number, in the cell", {1, 0}, false, "Sun", true},
        {"an empty name", {0, 0}, true, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        doc->ChangeManager::reset();
        for (std::size_t i = 0; i < c.clicks.size(); ++i) click(c.clicks[i], int(i));
        const int col = int(c.clicks.size()) - 1, row = c.clicks.back();
        Graphic* g = walk->selectedGraphic();
        std::optional<std::string> before = g ? g->note() : page(row)->pageTitle();
        if (c.byNameField) {
            walk->nameField()->setText(c.name);
            QTest::keyClick(walk->nameField(), Qt::Key_Return);
        } else {
            doubleClick(row, col);
            typeAndEnd(c.name, Qt::Key_Return);
        }
        EXPECT_EQ(canUndo(), c.recorded);
        if (!c.recorded) continue;
        // Shown in the same place, and Undo gives back what was there.
        EXPECT_EQ(browser().selectedColumn(), col);
        EXPECT_EQ(browser().selectedRowInColumn(col), row);
        EXPECT_EQ(browser().selectedCell()->stringValue, c.name);
        EXPECT_EQ(walk->nameField()->text(), c.name);
        std::optional<std::string> after = g ? g->note() : page(row)->pageTitle();
        EXPECT_EQ(after, std::optional<std::string>(c.name));
        doc->undoChange();
        std::optional<std::string> undone = g ? g->note() : page(row)->pageTitle();
        EXPECT_EQ(undone, before);
    }
}

TEST_F(PagewalkTest, TabEndsTheEditOrOpensTheNextCell) {
    // In a column of one cell Tab ends the edit.
    click(1, 0);
    doubleClick(0, 1);
    typeAndEnd("Luna", Qt::Key_Tab);
    QTest::qWait(50);
    EXPECT_FALSE(browser().isEditing());
    EXPECT_EQ(moon->note(), std::optional<std::string>("Luna"));

    // In a longer column the next cell opens, and Backtab goes back (round the top).
    click(0, 0);
    doubleClick(1, 1);
    typeAndEnd("Text", Qt::Key_Tab);
    QTest::qWait(50);
    EXPECT_EQ(words->note(), std::optional<std::string>("Text"));
    ASSERT_TRUE(browser().isEditing());
    EXPECT_EQ(browser().selectedRowInColumn(1), 2);
    EXPECT_EQ(browser().fieldEditor()->text(), "Outer");
    EXPECT_EQ(walk->nameField()->text(), "Outer");
    typeAndEnd("Ring", Qt::Key_Backtab);
    QTest::qWait(50);
    EXPECT_EQ(outer->note(), std::optional<std::string>("Ring"));
    ASSERT_TRUE(browser().isEditing());
    EXPECT_EQ(browser().selectedRowInColumn(1), 1);

    // Tab after clearing the text ends the edit without a rename.
    doc->ChangeManager::reset();
    typeAndEnd("", Qt::Key_Tab);
    QTest::qWait(50);
    EXPECT_FALSE(browser().isEditing());
    EXPECT_EQ(words->note(), std::optional<std::string>("Text"));
    EXPECT_FALSE(canUndo());
}

TEST_F(PagewalkTest, LinkEditsKeepThePageLinkAndRecordNothing) {
    auto pageLink = kit::make<HTMLRecord>();
    pageLink->initForHREFAndCommentIsLocalPageNumberSourceAnchorDestAnchor(
        std::string("x.html"), std::string("old"), true, 2, std::string("here"), std::string("there"));
    moon->setHtmlRecord(pageLink.get());
    click(1, 0);
    click(0, 1);
    ASSERT_EQ(walk->enablingLevel(), 3);
    EXPECT_FALSE(doc->isDocumentEdited());
    walk->urlField()->setText("http://example.org/");
    walk->altField()->setText("A sun");
    walk->useThisImageField()->setText("sun.gif");
    QTest::keyClick(walk->urlField(), Qt::Key_Return);
    HTMLRecord* r = moon->htmlRecord();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->HREF(), std::optional<std::string>("http://example.org/"));
    EXPECT_EQ(r->comment(), "A sun");
    EXPECT_EQ(r->altImageURL(), std::optional<std::string>("sun.gif"));
    EXPECT_EQ(r->pageNumber(), 2);
    EXPECT_TRUE(r->linksToThisDoc());
    EXPECT_EQ(r->sourceAnchor(), "here");
    EXPECT_EQ(r->destinationAnchor(), "there");
    EXPECT_TRUE(doc->isDocumentEdited());
    EXPECT_FALSE(canUndo());

    // A graphic without a record gets page 1 and no anchors; a text gets no link at all.
    click(0, 0);
    click(3, 1);
    walk->urlField()->setText("b.html");
    QTest::keyClick(walk->urlField(), Qt::Key_Return);
    ASSERT_NE(backSun->htmlRecord(), nullptr);
    EXPECT_EQ(backSun->htmlRecord()->pageNumber(), 1);
    EXPECT_FALSE(backSun->htmlRecord()->linksToThisDoc());
    EXPECT_EQ(backSun->htmlRecord()->sourceAnchor(), "");
    click(1, 1);
    walk->changeHtmlRecord();
    EXPECT_EQ(words->htmlRecord(), nullptr);
}

// The staged bundle, as the menu command loads it.
TEST(PagewalkBundle, TheMenuCommandLoadsTheStagedBundle) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setBundlesFolderForTesting(PELLUM_BINARY_DIR "/stage/lib/pellum/Bundles");
            PlugInPanel* p = plugInPanelNamed("Pagewalk");
            bool ok = p && dynamic_cast<kit::Object*>(p) &&
                      dynamic_cast<kit::Object*>(p)->className() == "Pagewalk" && plugInPanelNamed("Pagewalk") == p;
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace pellum
