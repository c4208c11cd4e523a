// The document window's menu bar: items validated by whoever takes their action (canvas,
// document, application), sent along the chain, and the Undo and Redo titles of the
// document's change manager.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <string>

#include "MenuBarWindow.h"
#include "app/AppVellix.h"
#include "app/DefaultsTB.h"
#include "app/DocumentVellix.h"
#include "panels/LayerInspector.h"
#include "app/MainMenu.h"
#include "canvas/GraphicViewTamberDesign.h"
#include "platform/appkit/Window.h"

namespace pellum {
namespace {

using MainMenuWindow = testing_support::MenuBarWindow;


TEST_F(MainMenuWindow, TheBarHasTheItemsWithTheirShortcuts) {
    EXPECT_EQ(doc->window()->menuBar(), bar);
    struct Row {
        const char* action;
        const char* key;
    };
    const Row rows[] = {
        {"new:", "Ctrl+N"},          {"open:", "Ctrl+O"},      {"save:", "Ctrl+S"},
        {"saveAs:", "Ctrl+Shift+S"}, {"close:", "Ctrl+W"},     {"terminate:", "Ctrl+Q"},
        {"undoChange:", "Ctrl+Z"},   {"redoChange:", "Ctrl+Shift+Z"}, {"zoomIn:", "Ctrl+="},
        {"zoomOut:", "Ctrl+-"},
    };
    for (const Row& r : rows) {
        kit::MenuItem* item = MainMenu::shared()->itemWithAction(r.action);
        ASSERT_TRUE(item) << r.action;
        EXPECT_EQ(item->keyEquivalent(), r.key) << r.action;
    }
}

TEST_F(MainMenuWindow, ItemsFollowTheirTargetsAndUndoShowsTheChange) {
    QMenu* edit = open("Edit");
    ASSERT_TRUE(edit);
    EXPECT_FALSE(action(edit, "Undo")->isEnabled());
    EXPECT_FALSE(action(edit, "Redo")->isEnabled());
    EXPECT_FALSE(action(edit, "Select All")->isEnabled());  // the page is empty
    QMenu* file = open("File");
    EXPECT_TRUE(action(file, "Save All")->isEnabled());  // the application: a document is open
    EXPECT_TRUE(action(file, "Close")->isEnabled());
    EXPECT_TRUE(action(file, "Quit")->isEnabled());

    // Zoom In goes to the canvas, which records the zoom as a change.
    QMenu* view = open("View");
    ASSERT_TRUE(view);
    QAction* zoomIn = action(view, "Zoom In");
    ASSERT_TRUE(zoomIn && zoomIn->isEnabled());
    zoomIn->trigger();
    EXPECT_FLOAT_EQ(doc->canvas()->zoom(), GraphicViewTamberDesign::zoomInStep(1.0f));

    edit = open("Edit");
    ASSERT_TRUE(action(edit, "Undo Zoom"));
    EXPECT_TRUE(action(edit, "Undo Zoom")->isEnabled());

    // Ctrl+Z reaches the document through the window's shortcut.
    pressKey(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(doc->canvas()->zoom(), 1.0f);
    edit = open("Edit");
    EXPECT_FALSE(action(edit, "Undo")->isEnabled());
    ASSERT_TRUE(action(edit, "Redo Zoom"));
    EXPECT_TRUE(action(edit, "Redo Zoom")->isEnabled());
    pressKey(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FLOAT_EQ(doc->canvas()->zoom(), GraphicViewTamberDesign::zoomInStep(1.0f));

    // Actual Size zooms by the item's tag.
    QAction* actual = action(open("View"), "Actual Size");
    ASSERT_TRUE(actual);
    actual->trigger();
    EXPECT_FLOAT_EQ(doc->canvas()->zoom(), 1.0f);
}

TEST_F(MainMenuWindow, LayersOpensThePanelOnTheDocumentUntilItCloses) {
    doc->canvas()->addLayerWith("Layer", {});
    QAction* layers = action(open("View"), "Layers...");
    ASSERT_TRUE(layers && layers->isEnabled());
    layers->trigger();
    LayerInspector* panel = LayerInspector::instance();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->view(), doc->canvas());
    ASSERT_EQ(panel->layersMatrix()->rows().size(), 2u);
    EXPECT_EQ(panel->layersMatrix()->rows()[1].title, "Layer 1");
    doc->closeWindowNow();
    doc = nullptr;
    EXPECT_EQ(panel->view(), nullptr);
    EXPECT_TRUE(panel->layersMatrix()->rows().empty());
    panel->orderOut();
}

TEST_F(MainMenuWindow, AnActionNobodyAnswersIsDisabledAndDoesNothing) {
    kit::MenuItem item("Nothing", "noSuchAction:");
    EXPECT_FALSE(MainMenu::validate(&item));
    EXPECT_FALSE(MainMenu::shared()->performActionForItem(&item));
}

}  // namespace
}  // namespace pellum

namespace pellum {

// The Page menu reaches the document and follows its pages.
TEST_F(MainMenuWindow, PageItemsFollowThePages) {
    QMenu* page = open("Page");
    ASSERT_TRUE(page);
    EXPECT_FALSE(action(page, "Remove Page")->isEnabled());  // the only page
    EXPECT_FALSE(action(page, "Next Page")->isEnabled());
    EXPECT_FALSE(action(page, "Previous Page")->isEnabled());
    ASSERT_TRUE(action(page, "Add Page")->isEnabled());
    action(page, "Add Page")->trigger();  // on the last page: appended without asking
    EXPECT_EQ(doc->numberPages(), 2);
    EXPECT_EQ(doc->currentPageNumber(), 2);

    page = open("Page");
    EXPECT_TRUE(action(page, "Remove Page")->isEnabled());
    EXPECT_FALSE(action(page, "Next Page")->isEnabled());
    ASSERT_TRUE(action(page, "Previous Page")->isEnabled());
    action(page, "Previous Page")->trigger();
    EXPECT_EQ(doc->currentPageNumber(), 1);
    page = open("Page");
    EXPECT_TRUE(action(page, "Next Page")->isEnabled());
    EXPECT_FALSE(action(page, "First Page")->isEnabled());
    QMenu* edit = open("Edit");
    EXPECT_TRUE(action(edit, "Undo Page Change"));
}

}  // namespace pellum
