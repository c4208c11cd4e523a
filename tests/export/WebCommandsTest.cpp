// The web commands of a real document window: Align to Table as one exact Undo step, the
// overlap check before an export with each of its answers, HTML mode and the table grid.
#include <gtest/gtest.h>

#include "app/MainMenu.h"
#include "export/ExportStartup.h"
#include "export/WebCommands.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/MenuItem.h"
#include "tests/app/DocumentWindowFixture.h"
#include "tests/export/WebFixtures.h"

namespace pellum {
namespace {

using test::Box;
using test::WebDefaults;
using test::WebPage;

// Alerts are kept whole, so tests can check their texts and buttons, and are answered from a queue
// that a test fills beforehand.
struct WebCommands : testing_support::DocumentWindowFixture {
    void SetUp() override {
        session = registerExport();
        DocumentWindowFixture::SetUp();
        PageHtmlRecord* master = doc->pageHtmlManager()->masterRecord();
        // Fixed margins and grid, because the numbers in the tests rest on them: add() counts from
        // a margin of 8, and a grid size of 3 lets table edges 2 points apart fall together.
        master->setLeftMargin(8);
        master->setTopMargin(8);
        master->setGridSize(3);
        kit::setAlertHook([this](const kit::AlertRequest& r) {
            alerts.push_back(r);
            // Answers are used up from the front. Once the queue is empty each alert gets the
            // default button, so a test lists only the answers it needs.
            int answer = answers.empty() ? kit::AlertDefaultReturn : answers.front();
            if (!answers.empty()) answers.erase(answers.begin());
            return answer;
        });
    }
    void TearDown() override {
        kit::setAlertHook(nullptr);
        DocumentWindowFixture::TearDown();
        session = nullptr;
    }
    // A box in table coordinates on the page (from 0), unselected; its cell is its bounds.
    Graphic* add(const Box& b, int page = -1) {
        GraphicViewTamberDesign* view = page < 0 ? canvas : doc->pageList()[std::size_t(page)].get();
        const float H = view->bounds().size.height;
        auto g = kit::make<test::CellGraphic>("");
        // Table y runs down from the top margin while bounds run up from the page's bottom. On a
        // page 792 high, the box {2, 22, 50, 20} gets x = 10 and y = 792 - 8 - 22 - 20 = 742.
        g->setBounds({b.x + 8, H - 8 - b.y - b.h, b.w, b.h});
        g->deselect();
        view->insertGraphic(g.get());
        return g.get();
    }
    bool perform(const char* action) { return doc->window()->tryToPerform(action, nullptr); }
    // Gives whether the menu item is enabled and, if asked, its title. An action missing from the
    // menu fails the test and counts as disabled.
    bool enabled(const char* action, std::string* title = nullptr) {
        kit::MenuItem* item = MainMenu::shared()->itemWithAction(action);
        EXPECT_TRUE(item) << action;
        if (!item) return false;
        // Validation can rewrite the title, as with Show and Hide Table Preview, so the title is
        // read after it.
        bool ok = MainMenu::validate(item);
        if (title) *title = item->title();
        return ok;
    }
    kit::Ref<kit::Object> session;
    std::vector<kit::AlertRequest> alerts;
    std::vector<int> answers;
};

TEST_F(WebCommands, AlignToTableIsOneExactUndoStepOverEveryGraphic) {
    // Added last, so first in the list and laid out first.
    Graphic* narrow = add({12, 100, 5, 5});
    Graphic* b = add({2, 22, 50, 20});
    Graphic* a = add({0, 0, 100, 20});
    canvas->selectGraphic(a);  // the selection plays no part
    const kit::Rect before[] = {a->bounds(), b->bounds(), narrow->bounds()};
    EXPECT_TRUE(enabled("alignToTable:"));
    ASSERT_TRUE(perform("alignToTable:"));
    EXPECT_TRUE(doc->showTables());
    // The box b starts at 2, 22 in the table and a has edges at 0 and 20. Both gaps are under the
    // grid size of 3, so b moves 2 left and 2 up, and up means a larger y in bounds.
    EXPECT_EQ(b->bounds().origin.x, before[1].origin.x - 2);
    EXPECT_EQ(b->bounds().origin.y, before[1].origin.y + 2);
    EXPECT_EQ(a->bounds(), before[0]);
    EXPECT_EQ(narrow->bounds(), before[2]);
    const kit::Rect after = b->bounds();
    EXPECT_EQ(undoTitle(), "Undo Align to Table");

    doc->undoChange();
    EXPECT_EQ(a->bounds(), before[0]);
    EXPECT_EQ(b->bounds(), before[1]);
    EXPECT_EQ(narrow->bounds(), before[2]);
    doc->redoChange();
    EXPECT_EQ(b->bounds(), after);
    EXPECT_EQ(narrow->bounds(), before[2]);

    // Aligned already: nothing moves and nothing is recorded, so Undo undoes the first.
    perform("alignToTable:");
    EXPECT_EQ(b->bounds(), after);
    doc->undoChange();
    EXPECT_EQ(b->bounds(), before[1]);
}

TEST_F(WebCommands, AlignToTableDoesNothingOutsideAnHTMLDocument) {
    add({0, 0, 100, 20});
    Graphic* b = add({2, 22, 50, 20});
    const kit::Rect before = b->bounds();
    // The fixture's document starts as HTML, so this one toggle turns the mode off.
    perform("changeIsHTML:");
    ASSERT_FALSE(doc->isHTML());
    EXPECT_FALSE(enabled("alignToTable:"));
    // Called directly, past the disabled menu item, because the function itself must refuse a
    // document that is not HTML.
    alignToTable(doc.get(), nullptr);
    EXPECT_EQ(b->bounds(), before);
    EXPECT_FALSE(doc->showTables());
}

TEST_F(WebCommands, HTMLModeMarksTheDocumentEditedAndTheGridDoesNot) {
    std::string title;
    EXPECT_TRUE(enabled("changeIsHTML:", &title));
    EXPECT_EQ(title, "Forget HTML");
    EXPECT_FALSE(enabled("changeShowTables:"));  // an empty page
    add({0, 0, 10, 10});
    EXPECT_TRUE(enabled("changeShowTables:", &title));
    EXPECT_EQ(title, "Show Table Preview");

    // add() has not marked the document edited; without this check the one after showing the grid
    // would prove nothing.
    ASSERT_FALSE(doc->isDocumentEdited());
    ASSERT_TRUE(perform("changeShowTables:"));
    EXPECT_TRUE(doc->showTables());
    EXPECT_FALSE(doc->isDocumentEdited());
    // Called for its effect on the title; whether the item is enabled is not looked at here.
    enabled("changeShowTables:", &title);
    EXPECT_EQ(title, "Hide Table Preview");

    ASSERT_TRUE(perform("changeIsHTML:"));
    EXPECT_FALSE(doc->isHTML());
    EXPECT_TRUE(doc->isDocumentEdited());
    enabled("changeIsHTML:", &title);
    EXPECT_EQ(title, "Make Doc HTML");
    EXPECT_FALSE(enabled("changeShowTables:"));
    // The web settings panels and the URL pane answer them.
    EXPECT_TRUE(enabled("inspectPageHTML:"));
    EXPECT_TRUE(enabled("runHtmlPreferences:"));
    EXPECT_TRUE(enabled("loadHTMLInspector:"));
}

TEST_F(WebCommands, TheOverlapCheckStopsAtOverlappingBoxesOnly) {
    struct Case {
        const char* what;
        std::vector<Box> boxes;
        bool passes;
    };
    // In the third row the boxes share the single point from 99 to 100 and 49 to 50. In the last,
    // x 0 to 2 and 3 to 103 do not meet, yet the check must fail, so it judges the table's cells
    // and not the bare rectangles.
    const Case cases[] = {
        {"boxes sharing an edge", {{0, 0, 100, 50}, {100, 0, 100, 50}}, true},
        {"boxes sharing a corner", {{0, 0, 100, 50}, {100, 50, 100, 50}}, true},
        {"one point of overlap", {{0, 0, 100, 50}, {99, 49, 100, 50}}, false},
        {"a sliver and a box starting at the same edges without touching, of which the table keeps one",
         {{0, 0, 2, 50}, {3, 0, 100, 50}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Walks a copy of the list, because removeGraphic changes the canvas's own list during the
        // loop.
        for (const auto& g : GraphicList(canvas->graphics())) canvas->removeGraphic(g.get());
        std::vector<Graphic*> made;
        // Each insertion goes to the front of the canvas, so the boxes are added from last to
        // first and end up in table order. Inserting at made.begin() keeps made[i] the graphic of
        // boxes[i].
        for (std::size_t i = c.boxes.size(); i-- > 0;) made.insert(made.begin(), add(c.boxes[i]));
        alerts.clear();
        // An earlier row may have left the grid on; turning it off makes the later showTables()
        // check speak for this row.
        doc->setShowTables(false);
        EXPECT_EQ(noCollisionDetected(doc.get()), c.passes);
        if (c.passes) {
            EXPECT_TRUE(alerts.empty());
            continue;
        }
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].title, "Graphics Overlap!");
        EXPECT_NE(alerts[0].message.find("Some graphics on page 1 overlap."), std::string::npos);
        EXPECT_EQ(alerts[0].defaultButton, "Inspect Page");
        EXPECT_EQ(alerts[0].alternateButton, "Continue Anyway");
        EXPECT_EQ(alerts[0].otherButton, "Help");
        // Inspect Page: the page shows its grid and one of the two graphics is selected.
        EXPECT_TRUE(doc->showTables());
        ASSERT_EQ(canvas->selectedGraphics().size(), 1u);
        Graphic* selected = canvas->selectedGraphic();
        EXPECT_TRUE(selected == made[0] || selected == made[1]);
    }
}

TEST_F(WebCommands, ContinueAnywaySkipsTheLaterPagesAndCurrentPageOnlyLooksAtOnePage) {
    doc->addPages(4);
    ASSERT_EQ(doc->numberPages(), 5);
    // Page indexes count from 0 here, so the first page stays empty and the other four each get
    // boxes overlapping in x 50 to 100 and y 20 to 50. The alert counts from 1 and must name page
    // 2 first.
    for (int page = 1; page < 5; ++page) {
        add({0, 0, 100, 50}, page);
        add({50, 20, 100, 50}, page);
    }
    answers = {kit::AlertAlternateReturn};
    EXPECT_TRUE(noCollisionDetected(doc.get()));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].message.find("page 2 "), std::string::npos);

    // Help: the answer is no, and the help document is asked for (missing here).
    alerts.clear();
    answers = {kit::AlertOtherReturn};
    EXPECT_FALSE(noCollisionDetected(doc.get()));
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[1].title, "Online Manual");
    EXPECT_EQ(alerts[1].message, "Couldn't find HTML file:  Manual/08_HTML_Help.pellum");

    // The last export was of the current page, which is clean.
    WebDefaults style{{"HTMLStyle", std::int64_t(4)}};
    // goToPage counts from 1, so this is the empty page. The overlaps on the later pages are still
    // there, and no alert shows that they were not looked at.
    doc->goToPage(1);
    alerts.clear();
    EXPECT_TRUE(noCollisionDetected(doc.get()));
    EXPECT_TRUE(alerts.empty());
    doc->goToPage(3);
    answers = {kit::AlertAlternateReturn};
    EXPECT_TRUE(noCollisionDetected(doc.get()));
    EXPECT_EQ(alerts.size(), 1u);
}

}  // namespace
}  // namespace pellum
