// Page layout: the panel's margins in the picked units, the layout applied to every page
// as one Undo step, the default layout saved and read back, and units for every page.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <fstream>

#include "MenuBarWindow.h"
#include "app/DrawPageLayout.h"
#include "app/MainMenu.h"
#include "model/Graphic.h"
#include "platform/appkit/Alert.h"

namespace pellum {
namespace {

// Drives the page layout panel without a user: each test installs a hook that receives the panel
// in place of the modal loop, sets its controls and returns the button code that ends the session.
// The helpers read margin cells, switch units, choose a paper as a user would, and put a graphic
// on a page. The tests then check what reached the print info, the document's pages, its undo
// history or the saved default. The hooks outlive a test body while their lambdas capture its
// locals by reference, so teardown clears them before the window goes.
struct PageLayoutPanel : testing_support::MenuBarWindow {
    void TearDown() override {
        kit::PageLayout::modalHookForTesting() = nullptr;
        kit::setAlertHook({});
        MenuBarWindow::TearDown();
    }
    static std::string cell(kit::PageLayout& p, int tag) { return p.marginCell(tag)->text().toStdString(); }
    static void setUnits(kit::PageLayout& p, int index) { p.unitsPopUp()->setCurrentIndex(index); }
    // Letter (or A4) with the margins in points, as the user would type them.
    static void choose(kit::PageLayout& p, const char* paper, bool landscape, float margin) {
        int i = p.paperPopUp()->findText(QString::fromLatin1(paper), Qt::MatchStartsWith);
        // A failed ASSERT leaves only this helper, not the hook that called it, so the rest of the
        // hook still runs.
        ASSERT_GE(i, 0) << paper;
        p.paperPopUp()->setCurrentIndex(i);
        // Qt does not emit activated when the index is set from code, so it is sent by hand for
        // the panel to react as it would to a user's choice.
        emit p.paperPopUp()->activated(i);
        (landscape ? p.landscapeButton() : p.portraitButton())->setChecked(true);
        // Points must be picked before the cells are filled, because the typed numbers are read in
        // the current units.
        setUnits(p, 2);
        // Tag 3 is the left margin, 4 the right and 5 the top, as the first test shows.
        for (int tag = 3; tag <= 6; ++tag) p.marginCell(tag)->setText(QString::number(margin));
    }
    kit::Ref<Graphic> graphicAt(GraphicViewTamberDesign* page, float y) {
        auto g = kit::make<Graphic>();
        g->init();
        g->setBounds({100, y, 50, 20});
        page->insertGraphic(g.get());
        return g;
    }
};

TEST_F(PageLayoutPanel, MarginsFollowTheUnitsAndCancelChangesNothing) {
    PrintInfo info;
    info.leftMargin = 72;
    info.topMargin = 36;
    std::vector<std::string> seen;
    kit::PageLayout::modalHookForTesting() = [&](kit::PageLayout& p) {
        seen.push_back(cell(p, 3));
        setUnits(p, 0);  // inches
        seen.push_back(cell(p, 3));
        seen.push_back(cell(p, 5));
        setUnits(p, 2);  // points again
        seen.push_back(cell(p, 3));
        setUnits(p, 1);  // centimetres
        seen.push_back(cell(p, 3));
        return int(kit::PageLayout::Cancel);
    };
    DrawPageLayout* panel = DrawPageLayout::pageLayout();
    EXPECT_EQ(panel->runModalForUnitsPrintInfo(2, &info), kit::PageLayout::Cancel);
    // The left margin of 72 points is 1 inch or 2.54 cm, and the top margin of 36 points is 0.5
    // inch. Going back to points must give 72 again, with no rounding drift.
    EXPECT_EQ(seen, (std::vector<std::string>{"72", "1", "0.5", "72", "2.54"}));
    EXPECT_EQ(info.leftMargin, 72);
    // The units picked last survive Cancel, although the print info does not change.
    EXPECT_EQ(panel->pickedUnits(), 1);
    EXPECT_EQ(DrawPageLayout::pageLayout(), panel);

    // Opened again in inches, the cells show inches and OK writes points back.
    kit::PageLayout::modalHookForTesting() = [&](kit::PageLayout& p) {
        EXPECT_EQ(p.currentUnits(), 0);
        EXPECT_EQ(cell(p, 3), "1");
        p.marginCell(4)->setText("0.25");
        return int(kit::PageLayout::OK);
    };
    EXPECT_EQ(panel->runModalForUnitsPrintInfo(0, &info), kit::PageLayout::OK);
    // 0.25 inch times 72 is 18 points. The untouched left margin must come back as 72.
    EXPECT_FLOAT_EQ(info.rightMargin, 18);
    EXPECT_FLOAT_EQ(info.leftMargin, 72);
    EXPECT_EQ(panel->pickedUnits(), 0);
}

TEST_F(PageLayoutPanel, EveryPageTakesTheLayoutAsOneUndoStep) {
    doc->addPages(2);
    ASSERT_EQ(doc->numberPages(), 3);
    std::vector<kit::Ref<Graphic>> graphics;
    for (const auto& page : doc->pageList()) graphics.push_back(graphicAt(page.get(), 700));
    // Clears the dirty mark left by the setup, so the later isDirty check can only be due to the
    // layout.
    doc->clean();
    const kit::Size letter = doc->canvas()->bounds().size;
    ASSERT_EQ(letter, kit::Size(612, 792));

    kit::PageLayout::modalHookForTesting() = [&](kit::PageLayout& p) {
        choose(p, "Letter", true, 0);
        // Switching units after the zero margins were typed is harmless, since zero is the same in
        // every unit.
        setUnits(p, 3);  // picas
        return int(kit::PageLayout::OK);
    };
    QAction* item = action(open("File"), "Page Layout...");
    ASSERT_TRUE(item && item->isEnabled());
    item->trigger();
    for (const auto& page : doc->pageList()) {
        EXPECT_EQ(page->bounds().size, kit::Size(792, 612));
        EXPECT_EQ(page->units(), 3);
    }
    // The graphics keep their distance from the top of the page.
    for (const auto& g : graphics) EXPECT_FLOAT_EQ(g->bounds().origin.y, 700 - 180);
    EXPECT_TRUE(doc->isDirty());
    EXPECT_TRUE(doc->printInfo()->landscape);

    // One undo must bring back sizes, units, graphics and orientation together on all three pages.
    doc->undoChange();
    for (const auto& page : doc->pageList()) {
        EXPECT_EQ(page->bounds().size, letter);
        EXPECT_EQ(page->units(), 0);
    }
    for (const auto& g : graphics) EXPECT_FLOAT_EQ(g->bounds().origin.y, 700);
    EXPECT_FALSE(doc->printInfo()->landscape);
    doc->redoChange();
    for (const auto& page : doc->pageList()) EXPECT_EQ(page->bounds().size, kit::Size(792, 612));
    // The page height drops from 792 to 612, so y falls by 180, from 700 to 520. The gap above the
    // 20-point-high graphic stays 72 both ways: 792 - 720 and 612 - 540.
    for (const auto& g : graphics) EXPECT_FLOAT_EQ(g->bounds().origin.y, 520);
}

TEST_F(PageLayoutPanel, OKWithNothingChangedRecordsNothing) {
    doc->clean();
    kit::PageLayout::modalHookForTesting() = [](kit::PageLayout&) { return int(kit::PageLayout::OK); };
    doc->changeLayout();
    EXPECT_FALSE(doc->isDirty());
    QMenu* edit = open("Edit");
    EXPECT_FALSE(action(edit, "Undo")->isEnabled());
    // The same units for every page changes nothing either.
    doc->updateUnits(doc->canvas()->units());
    EXPECT_FALSE(doc->isDirty());
    doc->updateUnits(1);
    EXPECT_TRUE(doc->isDirty());
    for (const auto& page : doc->pageList()) EXPECT_EQ(page->units(), 1);
}

TEST_F(PageLayoutPanel, TheDefaultLayoutIsSavedAndReadBackForNewDocuments) {
    const std::string path = AppVellix::printInfoPath();
    ASSERT_FALSE(path.empty());
    // A file left by an earlier run would hide the case where no default is saved.
    std::remove(path.c_str());
    EXPECT_EQ(app->defaultPrintInfo()->paperSize, kit::Size(612, 792));  // none saved: new settings

    kit::PageLayout::modalHookForTesting() = [&](kit::PageLayout& p) {
        choose(p, "A4", true, 18);
        // The button saves the default while the panel is still open, so the Cancel that follows
        // discards the layout for this document only.
        DrawPageLayout::pageLayout()->makeThisDefaultButton()->click();
        return int(kit::PageLayout::Cancel);
    };
    doc->changeLayout();
    EXPECT_EQ(doc->canvas()->bounds().size, kit::Size(612, 792));  // cancelled here
    kit::Ref<PrintInfo> saved = app->defaultPrintInfo();
    EXPECT_TRUE(saved->landscape);
    // A4 is about 595 by 842 points. Landscape is stored with the sides already swapped, and the
    // tolerance of 1 absorbs rounding of the paper size.
    EXPECT_NEAR(saved->paperSize.width, 842, 1);
    EXPECT_NEAR(saved->paperSize.height, 595, 1);
    EXPECT_FLOAT_EQ(saved->leftMargin, 18);

    // A new document starts on it (printing edge to edge, so the page is the paper).
    kit::Ref<DocumentVellix> fresh = DocumentVellix::newDocument();
    EXPECT_NEAR(fresh->canvas()->bounds().size.width, 842, 1);
    EXPECT_NEAR(fresh->canvas()->bounds().size.height, 595, 1);
    fresh->closeWindowNow();

    // A damaged file gives new settings.
    { std::ofstream(path, std::ios::binary | std::ios::trunc) << "not an archive"; }
    EXPECT_EQ(app->defaultPrintInfo()->paperSize, kit::Size(612, 792));
    // Removed so that later tests do not start from the damaged default.
    std::remove(path.c_str());
}

TEST_F(PageLayoutPanel, ADefaultThatCannotBeWrittenAlerts) {
    std::vector<kit::AlertRequest> alerts;
    kit::setAlertHook([&](const kit::AlertRequest& r) {
        alerts.push_back(r);
        // Answering at once keeps the alert from waiting for a click.
        return int(kit::AlertDefaultReturn);
    });
    // Without a shared print info the save fails, which must return false and raise exactly one
    // alert.
    app->setSharedPrintInfo(nullptr);
    EXPECT_FALSE(app->saveDefaultPrintInfo());
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Save Page Layout");
    EXPECT_EQ(alerts[0].message, "Can't save file.");
}

}  // namespace
}  // namespace pellum
