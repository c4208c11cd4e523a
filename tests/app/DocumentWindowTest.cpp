// The document window on the live event source: mouse events posted to its widget make
// a rectangle with the current tool, and the window shows the edited state.
#include "DocumentWindowFixture.h"
#include "model/Rectangle.h"

namespace pellum {
namespace {

struct DocumentWindow : testing_support::DocumentWindowFixture {};

TEST_F(DocumentWindow, DragWithTheRectangleToolCreatesOneUndoableRectangle) {
    AppVellix::shared()->setCurrentGraphic(&Rectangle::classObject());
    GraphicViewTamberDesign* canvas = doc->canvas();
    kit::Rect vis = canvas->visibleRect();
    kit::Point from{vis.minX() + 40, vis.minY() + 40}, to{vis.minX() + 140, vis.minY() + 100};
    EXPECT_FALSE(doc->isDocumentEdited());
    drag(from, to);

    ASSERT_EQ(canvas->glist().size(), 1u);
    Graphic* g = canvas->glist().front().get();
    EXPECT_TRUE(g->isKindOfClass(Rectangle::classObject()));
    EXPECT_NEAR(g->bounds().minX(), from.x, 1);
    EXPECT_NEAR(g->bounds().minY(), from.y, 1);
    EXPECT_NEAR(g->bounds().size.width, 100, 1);
    EXPECT_NEAR(g->bounds().size.height, 60, 1);
    EXPECT_EQ(undoTitle(), "Undo New " + g->title());
    EXPECT_TRUE(doc->isDocumentEdited());

    doc->undoChange();
    EXPECT_TRUE(canvas->glist().empty());
    EXPECT_FALSE(doc->isDocumentEdited());
    doc->redoChange();
    EXPECT_EQ(canvas->glist().size(), 1u);
}

TEST_F(DocumentWindow, DirtyAndCleanShowInTheWindow) {
    doc->dirty();
    EXPECT_TRUE(doc->isDocumentEdited());
    doc->clean();
    EXPECT_FALSE(doc->isDocumentEdited());
}

TEST_F(DocumentWindow, RubberBandWithThePointerSelectsWhatItTouches) {
    GraphicViewTamberDesign* canvas = doc->canvas();
    kit::Rect vis = canvas->visibleRect();
    AppVellix::shared()->setCurrentGraphic(&Rectangle::classObject());
    drag({vis.minX() + 40, vis.minY() + 40}, {vis.minX() + 80, vis.minY() + 70});
    AppVellix::shared()->setCurrentGraphic(nullptr);
    ASSERT_EQ(canvas->glist().size(), 1u);
    canvas->deselectAll();

    // The band starts on empty page and ends over the rectangle.
    drag({vis.minX() + 200, vis.minY() + 200}, {vis.minX() + 60, vis.minY() + 60});
    EXPECT_EQ(canvas->selectedGraphics().size(), 1u);
}

// At the end of a run every document is closed and freed while the window system stands,
// so quitting never tears down windows after the application object is gone.
TEST_F(DocumentWindow, ReleasingAllDocumentsClosesEveryOne) {
    kit::Ref<DocumentVellix> other = DocumentVellix::newDocument();
    ASSERT_TRUE(other && other->window());
    doc->dirty();
    DocumentTamberDesign::releaseAllDocuments();
    EXPECT_TRUE(doc->isClosed());
    EXPECT_TRUE(other->isClosed());
    EXPECT_EQ(doc->retainCount(), 1);
    EXPECT_EQ(other->retainCount(), 1);
}

}  // namespace
}  // namespace pellum
