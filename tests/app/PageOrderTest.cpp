// The page-order panel: the grid of thumbnails, sliding and swapping pages by dragging them,
// OK as one undoable reorder, Revert as nothing, and the thumbnails' size and crop.
#include <QApplication>
#include <QMouseEvent>
#include <QRadioButton>

#include "DocumentWindowFixture.h"
#include "app/PageNumText.h"
#include "app/PageOrder.h"
#include "model/Rectangle.h"
#include "panels/Nifty2DMatrix.h"
#include "platform/appkit/Application.h"
#include "platform/graphics/Color.h"

namespace pellum {
namespace {

// Fixture that works the page-order panel without a user. pages() builds the document and
// remembers its page objects, runWith() opens the panel through doc->reorderPages() while a modal
// hook drags and then answers, and order() reads the result back by comparing page addresses.
// Because of that comparison pages() has to run before order() can tell anything.
struct PageOrderPanel : testing_support::DocumentWindowFixture {
    void TearDown() override {
        // The hook sits in the shared application and would outlive the test, so a later modal run
        // could replay this drag.
        kit::Application::shared().setModalTestHook({});
        DocumentWindowFixture::TearDown();
    }
    void pages(int n) {
        // A new document already has one page, so n - 1 are added. The list is copied last, when
        // the pages are complete.
        doc->addPages(n - 1);
        doc->goToPage(1);
        original = doc->pageList();
    }
    // The page list as the numbers the pages had at the start.
    std::vector<int> order() const {
        // Pages A, B, C now listed as B, C, A give 2, 3, 1. A page that was not there at the start
        // adds no number, so the result would come out shorter.
        std::vector<int> out;
        for (auto& p : doc->pageList())
            for (std::size_t i = 0; i < original.size(); ++i)
                if (original[i].get() == p.get()) out.push_back(int(i) + 1);
        return out;
    }
    static void send(QWidget* w, QEvent::Type type, QPoint at) {
        // Qt reports a move with no button of its own, just the held ones, and a release with the
        // left button already up.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    // Drags the thumbnail at one grid position onto another, then answers the panel.
    void runWith(int from, int to, bool slide, bool confirm) {
        PageOrder* panel = PageOrder::shared();
        // Set before reorderPages(), since the panel is answered from inside its modal run.
        kit::Application::shared().setModalTestHook([=](kit::Window*) {
            Nifty2DMatrix* m = panel->pageMatrix();
            (slide ? panel->slideButton() : panel->swapButton())->click();
            // A negative start skips the drag, which tests OK on an untouched panel.
            if (from >= 0) {
                // Positions count along rows of three: 2 is row 0, column 2, and 3 is row 1,
                // column 0.
                QPoint a = m->cellFrame(from / 3, from % 3).center(), b = m->cellFrame(to / 3, to % 3).center();
                send(m, QEvent::MouseButtonPress, a);
                // The drag passes the halfway point first, so it travels to the target instead of
                // jumping there.
                send(m, QEvent::MouseMove, (a + b) / 2);
                send(m, QEvent::MouseMove, b);
                send(m, QEvent::MouseButtonRelease, b);
            }
            if (confirm) panel->ok();
            else panel->revert();
        });
        doc->reorderPages();
    }
    std::vector<kit::Ref<GraphicViewVellix>> original;
};

// The panel's pictures of pages not shown carry each page's own number, before and after
// a reorder.
TEST_F(PageOrderPanel, ThumbnailsShowEachPagesOwnNumber) {
    pages(3);
    doc->insertPageNum();
    auto numbersInThumbnails = [&] {
        std::vector<std::string> out;
        for (auto& page : doc->pageList()) {
            EXPECT_FALSE(PageOrder::getImageFromView(page.get()).isNull());
            // Read after the picture is made, so the string is the one in place once the page has
            // been drawn.
            out.push_back(DocumentVellix::pageMarkerFor(page.get())->string());
        }
        return out;
    };
    const std::vector<std::string> inOrder = {"1", "2", "3"};
    EXPECT_EQ(numbersInThumbnails(), inOrder);
    // Page 1 slides to the third place. The numbers still read 1, 2, 3 afterwards because they
    // follow the position, not the page object.
    runWith(0, 2, true, true);
    ASSERT_EQ(order(), (std::vector<int>{2, 3, 1}));
    EXPECT_EQ(numbersInThumbnails(), inOrder);
}

TEST_F(PageOrderPanel, SevenPagesFillThreeRowsWithTwoFillers) {
    pages(7);
    PageOrder* panel = PageOrder::shared();
    panel->prepareMatrixFromList(doc->pageList());
    Nifty2DMatrix* m = panel->pageMatrix();
    ASSERT_EQ(m->numberOfRows(), 3);
    ASSERT_EQ(m->numberOfColumns(), 3);
    for (int at = 0; at < 9; ++at) {
        // Position 6, row 2 column 0, holds the last page. Positions 7 and 8 are the fillers:
        // disabled, tagged -1 and without a picture.
        const NiftyMatrix::Cell* c = m->cellAt(at / 3, at % 3);
        EXPECT_EQ(c->enabled, at < 7) << at;
        EXPECT_EQ(c->tag, at < 7 ? at : -1) << at;
        EXPECT_EQ(c->image.isNull(), at >= 7) << at;
    }
    EXPECT_TRUE(panel->slideButton()->isEnabled());
    panel->freeImagesInMatrix();
    EXPECT_TRUE(m->cellAt(0, 0)->image.isNull());
}

TEST_F(PageOrderPanel, TwoPagesLeaveNoChoiceOfSlideOrSwap) {
    pages(2);
    // With two pages a slide and a swap both end in 2, 1, so there is nothing to choose.
    PageOrder::shared()->prepareMatrixFromList(doc->pageList());
    EXPECT_FALSE(PageOrder::shared()->slideButton()->isEnabled());
    EXPECT_FALSE(PageOrder::shared()->swapButton()->isEnabled());
}

TEST_F(PageOrderPanel, DraggingTheFirstPageOntoTheThird) {
    struct Case {
        bool slide;
        std::vector<int> result;
    };
    // Sliding page 1 to the third place lets 2 and 3 close up before it; swapping exchanges 1 and
    // 3 and leaves 2 alone.
    for (const Case& c : {Case{true, {2, 3, 1, 4, 5}}, Case{false, {3, 2, 1, 4, 5}}}) {
        SCOPED_TRACE(c.slide ? "slide" : "swap");
        // The second case starts from the order that the first case's redo left, so the original
        // list is put back. Calling pages(5) again would add four more pages.
        if (doc->numberPages() == 1) pages(5);
        else doc->setPageList(original);
        runWith(0, 2, c.slide, true);
        EXPECT_EQ(order(), c.result);
        EXPECT_EQ(undoTitle(), "Undo Page Order");
        doc->undoChange();
        EXPECT_EQ(order(), (std::vector<int>{1, 2, 3, 4, 5}));
        doc->redoChange();
        EXPECT_EQ(order(), c.result);
    }
}

TEST_F(PageOrderPanel, RevertAndOkWithoutAMoveRecordNothing) {
    pages(4);
    // Taken after the pages are added, so that setup is part of the baseline.
    const std::string before = undoTitle();
    const int done = doc->numberOfDoneChanges();
    runWith(0, 3, true, false);
    EXPECT_EQ(order(), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(undoTitle(), before);
    runWith(-1, -1, true, true);
    EXPECT_EQ(order(), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(undoTitle(), before);
    EXPECT_EQ(doc->numberOfDoneChanges(), done);
}

TEST(PageOrderThumbnails, SizeAndCropFollowThePagesShape) {
    struct Case {
        float w, h;
        int tw, th;
    };
    // The longer side becomes 100: 800x600 shrinks by 8 to 100x75. By that rule 200x1000 would be
    // a strip 20 wide, so it is scaled by its width to 100 and cropped to 100 high.
    for (const Case& c : {Case{800, 600, 100, 75}, Case{600, 800, 75, 100}, Case{200, 1000, 100, 100}}) {
        auto page = kit::make<GraphicViewVellix>(kit::Rect(0, 0, c.w, c.h));
        QImage t = PageOrder::getImageFromView(page.get());
        EXPECT_EQ(t.width(), c.tw) << c.w << "x" << c.h;
        EXPECT_EQ(t.height(), c.th) << c.w << "x" << c.h;
    }
    // A very tall page shows its top fifth: black there, white below it.
    auto tall = kit::make<GraphicViewVellix>(kit::Rect(0, 0, 200, 1000));
    auto top = kit::make<Rectangle>();
    // At half size the picture covers heights 800 to 1000, with y growing upwards. This rectangle,
    // from 820 to 980, fills picture rows 10 to 90, so row 5 lies above it and row 97 below.
    top->setBounds({0, 820, 200, 160});
    top->setFillColor(kit::Color::black().get());
    top->setFill(1);
    top->activate();
    top->deselect();
    tall->insertGraphic(top.get());
    auto low = kit::make<Rectangle>();
    // Ends at 700, under the crop's edge at 800. Squeezing the whole page into the picture would
    // bring it in and blacken row 97.
    low->setBounds({0, 0, 200, 700});
    low->setFillColor(kit::Color::black().get());
    low->setFill(1);
    low->activate();
    low->deselect();
    tall->insertGraphic(low.get());
    QImage t = PageOrder::getImageFromView(tall.get());
    ASSERT_EQ(t.size(), QSize(100, 100));
    EXPECT_LT(qGray(t.pixel(50, 50)), 60);   // the top rectangle
    EXPECT_GT(qGray(t.pixel(50, 5)), 200);   // the page above it
    EXPECT_GT(qGray(t.pixel(50, 97)), 200);  // nothing of the lower rectangle
}

TEST(PageOrderWindow, KeepsItsWidthAndAtLeast200High) {
    PageOrder* panel = PageOrder::shared();
    kit::Window* w = panel->window();
    // The asked width of 900 gives way to the window's own, and the height of 120 is raised to
    // 200; a height of 500 is kept.
    auto s = panel->windowWillResizeToSize(w, {900, 120});
    ASSERT_TRUE(s);
    EXPECT_EQ(s->width, w->contentSize().width);
    EXPECT_EQ(s->height, 200);
    EXPECT_EQ(panel->windowWillResizeToSize(w, {900, 500})->height, 500);
}

}  // namespace
}  // namespace pellum
