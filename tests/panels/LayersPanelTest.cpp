// The layers panel driven through its widgets, on a page of three layers.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "canvas/CanvasInspector.h"
#include "canvas/ChangeManager.h"
#include "model/Layer.h"
#include "panels/LayerInspector.h"
#include "platform/appkit/Alert.h"
#include "tests/canvas/CanvasFixture.h"

namespace pellum::test {
namespace {

// Reloads the layers panel as the application's inspector does whenever the canvas
// updates its inspector.
struct ReloadingInspector : CanvasInspector {
    // The list of graphics is ignored. The row to select comes from the view, so a reload keeps
    // the chosen layer as long as the view was told of it first. The view must not be null.
    void loadInspectorsIn(const std::deque<kit::Ref<Graphic>>&, GraphicView* view) override {
        LayerInspector::instance()->loadLayersOfViewAndSelectTag(view, view->lastLayerSelected());
    }
};

struct LayersPanel : ::testing::Test {
    // The inspector and the manager are declared before the view and therefore destroyed after it,
    // so the view never outlives the manager it points to.
    ReloadingInspector inspector;
    ChangeManager manager;
    kit::Ref<RecordingView> view = kit::make<RecordingView>(kit::Rect(0, 0, 612, 792));
    kit::Ref<Graphic> g0 = box(0, 0), g1 = box(30, 0), g2 = box(60, 0);
    // One shared panel serves all the tests, so anything it still holds from one test would be
    // seen by the next.
    LayerInspector* panel = LayerInspector::instance();
    std::vector<kit::AlertRequest> alerts;
    // The answer that changes nothing is the default, so an alert that a test did not expect
    // deletes no layer.
    int answer = kit::AlertAlternateReturn;

    LayersPanel() {
        view->setChangeManager(&manager);
        for (auto& g : {g2, g1, g0}) view->insertGraphic(g.get());
        // Gives layers 1 and 2 holding g1 and g2, while g0 stays in layer 0. The number becomes
        // part of the name: "Layer" turns into "Layer 1".
        view->addLayerWith("Layer", {g1});
        view->addLayerWith("Layer", {g2});
        // Building the page counts as editing, so the mark is cleared for the tests that check
        // isDirty.
        manager.clean();
        // The hook reads answer when an alert comes up, not when it is installed, so a test can
        // change the answer between clicks.
        kit::setAlertHook([this](const kit::AlertRequest& r) {
            alerts.push_back(r);
            return answer;
        });
        CanvasInspector::setShared(&inspector);
        // The widgets are built once and used again by the later tests, as the panel is shared.
        if (!panel->panel()) panel->loadPanel();
        panel->loadLayersOfView(view.get());
    }
    // The panel lets go of the view while the view still exists. The shared inspector and the
    // alert hook both refer to this fixture, so they have to be taken back before it goes.
    ~LayersPanel() override {
        panel->empty();
        CanvasInspector::setShared(nullptr);
        kit::setAlertHook({});
        view->setChangeManager(nullptr);
    }
    LayoutMatrix* rows() const { return panel->layersMatrix(); }
    // The numbers as the rows show them. layerOrder reads the same from the document, and tests
    // compare both to see that panel and document agree.
    std::vector<int> order() const {
        std::vector<int> out;
        for (auto& r : rows()->rows()) out.push_back(r.tag);
        return out;
    }
    std::vector<int> layerOrder() const {
        std::vector<int> out;
        kit::Array* list = view->layerList();
        // The cast is unchecked, so the list must hold nothing but Layer objects.
        for (std::size_t i = 0; i < list->count(); ++i) out.push_back(static_cast<Layer*>(list->objectAt(i))->number());
        return out;
    }
    // A point inside the name column: 20 from the left and 10 below the top of the row, so row 2
    // gives y = 2 * rowHeight + 10.
    QPoint nameAt(int row) const { return {20, row * LayoutMatrix::rowHeight + 10}; }
    // Column 0 is the switch for showing a layer and column 1 the one for locking it. Both lie to
    // the right of the name column.
    QPoint switchAt(int row, int column) const {
        return {LayoutMatrix::nameWidth + column * LayoutMatrix::switchWidth + 20, row * LayoutMatrix::rowHeight + 10};
    }
    void clickRow(int row) { QTest::mouseClick(rows(), Qt::LeftButton, {}, nameAt(row)); }
    // Replaces the whole text and then ends the edit in one of two ways: with the given key, or,
    // when key is 0, by losing the focus.
    void typeName(const QString& text, int key) {
        panel->infoField()->selectAll();
        panel->infoField()->insert(text);
        if (key) QTest::keyClick(panel->infoField(), Qt::Key(key));
        else {
            // Sent straight to the field, because a widget that is not on screen may never have
            // had the focus to lose.
            QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
            QCoreApplication::sendEvent(panel->infoField(), &out);
        }
    }
};

TEST_F(LayersPanel, RowsFollowTheLayersAndAddTakesTheNextNumber) {
    EXPECT_EQ(order(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(rows()->rows()[1].title, "Layer 1");
    EXPECT_EQ(rows()->selectedRow(), -1);
    // With no row chosen the counts and buttons are layer 0's.
    EXPECT_EQ(panel->numberField()->text(), "1");
    // Layer 0 can't be deleted, and with no row chosen the buttons follow layer 0.
    EXPECT_FALSE(panel->deleteButton()->isEnabled());

    QTest::mouseClick(panel->addButton(), Qt::LeftButton);
    EXPECT_EQ(order(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(rows()->rows()[3].title, "Layer 3");
    EXPECT_EQ(rows()->selectedRow(), 3);
    EXPECT_EQ(view->lastLayerSelected(), 3);
    EXPECT_EQ(panel->infoField()->text(), "Layer 3");
    // The new layer is chosen at once and has no graphics yet, hence the 0 where layer 0 showed 1.
    EXPECT_EQ(panel->numberField()->text(), "0");
    EXPECT_TRUE(panel->deleteButton()->isEnabled());
    EXPECT_TRUE(manager.isDirty());
}

TEST_F(LayersPanel, ChoosingARowLoadsItsLayer) {
    // Note and visibility are changed in the document behind the panel's back, so the panel has to
    // be loaded again before the click.
    view->layerForNum(2)->setLayerNote("far");
    view->hideLayer(2);
    panel->loadLayersOfView(view.get());
    clickRow(2);
    EXPECT_EQ(view->lastLayerSelected(), 2);
    EXPECT_EQ(rows()->selectedRow(), 2);  // also after the canvas reloaded the panel
    EXPECT_EQ(panel->infoField()->text(), "Layer 2");
    EXPECT_EQ(panel->noteField()->text(), "far");
    // A hidden layer chosen is shown again.
    EXPECT_TRUE(view->layerForNum(2)->isVisible());
    EXPECT_TRUE(rows()->rows()[2].visible);
    EXPECT_TRUE(g2->isVisible());

    // The tag -2 stands for several layers at once: the name field shows a message and is locked,
    // and the note is blank even though layer 2 still has one.
    panel->loadLayersOfViewAndSelectTag(view.get(), -2);
    EXPECT_EQ(panel->infoField()->text(), "Multiple layers selected");
    EXPECT_FALSE(panel->infoField()->isEnabled());
    EXPECT_EQ(panel->noteField()->text(), "");
}

TEST_F(LayersPanel, DeleteAsksAndDoesWhatTheAnswerSays) {
    // What must be left after each answer: the default deletes layer and graphics, the other
    // button keeps all 3 graphics, the alternate cancels.
    struct Case {
        int answer;
        std::vector<int> layers;
        std::size_t graphics;
        bool undoable;
    };
    for (const Case& c : {Case{kit::AlertDefaultReturn, {0, 2}, 2, true}, Case{kit::AlertOtherReturn, {0, 2}, 3, false},
                          Case{kit::AlertAlternateReturn, {0, 1, 2}, 3, false}}) {
        SCOPED_TRACE(c.answer);
        // Set before the button is clicked, since the hook returns it while the click is still
        // being handled.
        answer = c.answer;
        alerts.clear();
        clickRow(1);
        view->setLastLayerSelected(1);
        QTest::mouseClick(panel->deleteButton(), Qt::LeftButton);
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].title, "Delete Layer");
        EXPECT_EQ(alerts[0].message, "Really delete Layer 'Layer 1' and its graphics?");
        EXPECT_EQ(alerts[0].otherButton, "Keep graphics");
        EXPECT_EQ(layerOrder(), c.layers);
        EXPECT_EQ(order(), c.layers);
        EXPECT_EQ(view->glist().size(), c.graphics);
        // This is false in the later rounds because the first round's deletion has been undone by
        // then and the other answers add no change to undo.
        EXPECT_EQ(manager.canUndo(), c.undoable);
        if (c.answer == kit::AlertOtherReturn) {
            EXPECT_EQ(g1->layerNumber(), 0);  // kept in layer 0
        }
        if (c.answer != kit::AlertAlternateReturn) {
            // The deleted layer can't stay chosen, so the view falls back to layer 0 and no row is
            // marked.
            EXPECT_EQ(view->lastLayerSelected(), 0);
            EXPECT_EQ(rows()->selectedRow(), -1);
        }
        if (c.undoable) {
            // Undo gives back the graphics and the layer they were in.
            manager.undoChange();
            EXPECT_EQ(view->glist().size(), 3u);
            EXPECT_EQ(layerOrder(), (std::vector<int>{0, 1, 2}));
            EXPECT_EQ(g1->layerNumber(), 1);
            panel->loadLayersOfView(view.get());
        } else if (c.layers.size() == 2) {
            // Back to three layers for the next answer.
            kit::Array* list = view->layerList();
            // Keeping the graphics can't be undone, so the layer is rebuilt by hand. It goes in at
            // index 1 to give the order 0, 1, 2 again, and g1 gets its old number back.
            list->insertObjectAt(Layer::layerWithNumName(1, std::string("Layer 1")).get(), 1);
            g1->setLayerNumber(1);
            panel->loadLayersOfView(view.get());
        }
    }
}

TEST_F(LayersPanel, DeletingTheDefaultLayerOrNoneOnlyBeeps) {
    QTest::mouseClick(panel->deleteButton(), Qt::LeftButton);  // disabled: no row
    // Called directly, as a click on the disabled button never gets this far. The method has to
    // refuse by itself.
    panel->deleteALayer();
    clickRow(0);
    EXPECT_FALSE(panel->deleteButton()->isEnabled());
    panel->deleteALayer();
    // The refusal comes before the question, so no alert may have been shown.
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(layerOrder(), (std::vector<int>{0, 1, 2}));
}

TEST_F(LayersPanel, SwitchesHideShowLockAndUnlock) {
    QTest::mouseClick(rows(), Qt::LeftButton, {}, switchAt(1, 0));
    EXPECT_FALSE(view->layerForNum(1)->isVisible());
    // Hiding a layer reaches the graphics in it as well, and the next click on the same switch
    // brings them back.
    EXPECT_FALSE(g1->isVisible());
    QTest::mouseClick(rows(), Qt::LeftButton, {}, switchAt(1, 0));
    EXPECT_TRUE(g1->isVisible());

    clickRow(2);
    EXPECT_TRUE(panel->viewGraphicsButton()->isEnabled());
    QTest::mouseClick(rows(), Qt::LeftButton, {}, switchAt(2, 1));
    EXPECT_TRUE(view->layerForNum(2)->isLocked());
    EXPECT_TRUE(g2->isLocked());
    // The graphics of a locked layer can't be selected from here, so the button goes off with the
    // lock and comes back without it.
    EXPECT_FALSE(panel->viewGraphicsButton()->isEnabled());
    QTest::mouseClick(rows(), Qt::LeftButton, {}, switchAt(2, 1));
    EXPECT_FALSE(g2->isLocked());
    EXPECT_TRUE(panel->viewGraphicsButton()->isEnabled());
}

TEST_F(LayersPanel, SelectionGoesIntoAndComesOutOfALayer) {
    clickRow(2);
    EXPECT_FALSE(panel->addGraphicsButton()->isEnabled());  // nothing selected
    QTest::mouseClick(panel->viewGraphicsButton(), Qt::LeftButton);
    // The button selects exactly what lies in the chosen layer. For layer 2 that is g2, index 2 in
    // the list given.
    EXPECT_EQ(indexesOf(view->selectedGraphics(), {g0, g1, g2}), (std::vector<int>{2}));

    // Choosing another row keeps g2 selected, and this is what makes it possible to move it into
    // layer 1.
    clickRow(1);
    EXPECT_TRUE(panel->addGraphicsButton()->isEnabled());
    QTest::mouseClick(panel->addGraphicsButton(), Qt::LeftButton);
    EXPECT_EQ(g2->layerNumber(), 1);
    // Layer 1 now holds g1 and the g2 that was moved into it.
    EXPECT_EQ(panel->numberField()->text(), "2");
    EXPECT_FALSE(panel->addGraphicsButton()->isEnabled());
}

TEST_F(LayersPanel, TheNameFieldTakesOnlyGoodNamesByReturnOrTab) {
    // The limit counts characters, not bytes. This name is exactly as long as allowed, yet takes
    // twice that many bytes in UTF-8, and must be accepted.
    const QString longest(int(LayerInspector::maxNameLength), QChar(0x00e9));  // two bytes each
    struct Case {
        QString typed;
        int key;
        std::string name;
        bool refused;
    };
    // The rounds build on each other, and name is what the layer is called afterwards. "Land" is
    // dropped without a message when the focus leaves, while the empty and the overlong name are
    // refused with one.
    for (const Case& c : {Case{"Sky", Qt::Key_Return, "Sky", false}, Case{"Sea", Qt::Key_Tab, "Sea", false},
                          Case{"Land", 0, "Sea", false}, Case{"", Qt::Key_Return, "Sea", true},
                          Case{longest + "x", Qt::Key_Return, "Sea", true},
                          Case{longest, Qt::Key_Return, longest.toStdString(), false}}) {
        SCOPED_TRACE(c.typed.toStdString());
        clickRow(1);
        manager.clean();
        typeName(c.typed, c.key);
        EXPECT_EQ(*view->layerForNum(1)->layerName(), c.name);
        EXPECT_EQ(rows()->rows()[1].title, c.name);
        EXPECT_EQ(panel->infoField()->text().toStdString(), c.name);
        // The last round follows two refusals, so an accepted name must also clear the message
        // that was left standing.
        EXPECT_EQ(panel->messageField()->text().isEmpty(), !c.refused);
        // True for the three names that are taken: "Sky" and the longest differ from "Sea", and
        // "Sea" itself was typed. A dropped or refused name must not mark the document.
        EXPECT_EQ(manager.isDirty(), c.name != "Sea" || c.typed == "Sea");
    }
}

TEST_F(LayersPanel, ANameCellOpenedByADoubleClickTakesOnlyGoodNames) {
    // The two bad names come first, so the layer is still "Layer 1" when each of them is refused.
    for (const QString& typed : {QString(""), QString(int(LayerInspector::maxNameLength) + 1, 'x'), QString("Sky")}) {
        QTest::mouseDClick(rows(), Qt::LeftButton, {}, nameAt(1));
        // Asked for anew in each round, since the double click is what opens the editor.
        QLineEdit* editor = rows()->nameEditor();
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->text(), QString::fromStdString(*view->layerForNum(1)->layerName()));
        editor->setText(typed);
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_EQ(panel->messageField()->text().isEmpty(), typed == "Sky");
        if (typed != "Sky") {
            EXPECT_EQ(*view->layerForNum(1)->layerName(), "Layer 1");
        }
    }
    EXPECT_EQ(*view->layerForNum(1)->layerName(), "Sky");
    EXPECT_EQ(rows()->rows()[1].title, "Sky");
    EXPECT_TRUE(manager.isDirty());
}

TEST_F(LayersPanel, TheNoteIsTakenAndMarksTheDocument) {
    clickRow(2);
    panel->noteField()->setText("behind");
    // setText does not emit editingFinished, so the signal that hands over the note is sent by
    // hand.
    emit panel->noteField()->editingFinished();
    EXPECT_EQ(view->layerForNum(2)->layerNote(), "behind");
    EXPECT_TRUE(manager.isDirty());
}

TEST_F(LayersPanel, AModifiedDragReordersTheLayers) {
    // Either key turns a drag into a move. The second round starts from the order the first one
    // left, which is why before is read anew.
    for (Qt::KeyboardModifier held : {Qt::ControlModifier, Qt::AltModifier}) {
        panel->loadLayersOfView(view.get());
        manager.clean();
        const std::vector<int> before = layerOrder();
        QTest::mousePress(rows(), Qt::LeftButton, held, nameAt(0));
        QTest::mouseMove(rows(), nameAt(1));
        QTest::mouseRelease(rows(), Qt::LeftButton, held, nameAt(2));
        // The first row dragged to the last place: 0, 1, 2 becomes 1, 2, 0, and in the second
        // round 2, 0, 1.
        std::vector<int> after = before;
        after.push_back(after.front());
        after.erase(after.begin());
        EXPECT_EQ(layerOrder(), after);
        EXPECT_EQ(order(), after);
        // The mark follows the dragged layer to its new row instead of staying at the place where
        // the drag began.
        EXPECT_EQ(rows()->selectedRow(), 2);
        EXPECT_EQ(rows()->movedCellRow(), 2);
        EXPECT_TRUE(manager.isDirty());
    }
    // Upwards, and a drag that ends on its own row changes nothing.
    QTest::mousePress(rows(), Qt::LeftButton, Qt::ControlModifier, nameAt(2));
    // From 2, 0, 1 the last row, layer 1, goes to the top, which gives 1, 2, 0.
    QTest::mouseRelease(rows(), Qt::LeftButton, Qt::ControlModifier, nameAt(0));
    EXPECT_EQ(layerOrder(), (std::vector<int>{1, 2, 0}));
    manager.clean();
    QTest::mousePress(rows(), Qt::LeftButton, Qt::ControlModifier, nameAt(1));
    QTest::mouseRelease(rows(), Qt::LeftButton, Qt::ControlModifier, nameAt(1));
    // With press and release on the same row nothing was moved, so there is no moved row and the
    // document stays unmarked.
    EXPECT_EQ(rows()->movedCellRow(), -1);
    EXPECT_FALSE(manager.isDirty());
    // A plain drag only chooses.
    QTest::mousePress(rows(), Qt::LeftButton, {}, nameAt(0));
    QTest::mouseRelease(rows(), Qt::LeftButton, {}, nameAt(2));
    EXPECT_EQ(layerOrder(), (std::vector<int>{1, 2, 0}));
    // Without a key the row that was pressed stays chosen, even though the button is released over
    // row 2.
    EXPECT_EQ(rows()->selectedRow(), 0);
}

TEST_F(LayersPanel, ThePanelKeepsItsWidthAndAMinimumHeight) {
    // The width comes out as 220 whether 400 or 100 is asked for. A height of 100 is raised to
    // 240, and 500 is taken as it is.
    EXPECT_EQ(panel->windowWillResizeToSize(panel->panel(), {400, 100}), (kit::Size{220, 240}));
    EXPECT_EQ(panel->windowWillResizeToSize(panel->panel(), {100, 500}), (kit::Size{220, 500}));
}

TEST_F(LayersPanel, EmptiedItShowsNoLayers) {
    panel->empty();
    EXPECT_TRUE(rows()->rows().empty());
    EXPECT_EQ(panel->view(), nullptr);
    EXPECT_FALSE(panel->addButton()->isEnabled());
    EXPECT_EQ(panel->numberField()->text(), "");
    // Both must return quietly when the panel has no view. Nothing is checked afterwards, as
    // coming back is the whole test.
    panel->addALayer();
    panel->deleteALayer();
}

}  // namespace
}  // namespace pellum::test
