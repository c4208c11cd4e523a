// Page-number markers: inserted on every page as separate steps, edits of one passed to the
// others (but not the shifts of grouping), each showing its own page's number on screen
// and its sheet's number on paper; web links that follow reordered pages; the slide show.
#include <QStandardPaths>
#include <QTemporaryDir>
#include <thread>

#include "DocumentWindowFixture.h"
#include "app/PageChange.h"
#include "app/PageNumText.h"
#include "model/HTMLRecord.h"
#include "model/Rectangle.h"
#include "platform/appkit/MenuItem.h"
#include "platform/appkit/ScriptedEventSource.h"
#include "platform/foundation/Archiver.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Task.h"
#include "platform/graphics/PainterContext.h"

namespace pellum {
namespace {

struct PageNumbers : testing_support::DocumentWindowFixture {
    void SetUp() override {
        DocumentWindowFixture::SetUp();
        doc->addPages(2);
        doc->goToPage(1);
        ASSERT_EQ(doc->numberPages(), 3);
    }
    PageNumText* marker(int page) const { return DocumentVellix::pageMarkerFor(doc->pageList()[std::size_t(page - 1)].get()); }
    // The marker drawn as on the screen: its text afterwards.
    static std::string shown(PageNumText* m) {
        QImage image(10, 10, QImage::Format_ARGB32);
        kit::PainterContext ctx(&image, 1.0, true);
        kit::ScopedContext scope(&ctx);
        m->draw();
        ctx.end();
        return m->string();
    }
};

TEST_F(PageNumbers, InsertingPutsOneCentredMarkerOnEveryPageAsSeparateSteps) {
    EXPECT_TRUE(doc->canUsePageNumMarker());
    doc->insertPageNum();
    const float pageWidth = canvas->bounds().size.width;
    for (int p = 1; p <= 3; ++p) {
        SCOPED_TRACE(p);
        PageNumText* m = marker(p);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->bounds().minY(), 24);
        EXPECT_NEAR(m->bounds().minX() + m->bounds().size.width / 2, pageWidth / 2, 1);
        // Drawn into its page's cache already: its own page's number.
        EXPECT_EQ(m->string(), std::to_string(p));
        EXPECT_EQ(m->textAlignment(), 2);
        EXPECT_FALSE(m->isSelected());
    }
    EXPECT_FALSE(doc->canUsePageNumMarker());
    kit::MenuItem item("Insert Page Numbers", "insertPageNum:");
    EXPECT_FALSE(doc->validateMenuItem(&item));
    // Three undo steps, the last page's marker first.
    doc->undoChange();
    EXPECT_EQ(marker(3), nullptr);
    EXPECT_NE(marker(2), nullptr);
    doc->undoChange();
    doc->undoChange();
    EXPECT_EQ(marker(1), nullptr);
    EXPECT_TRUE(doc->canUsePageNumMarker());
}

TEST_F(PageNumbers, ANewPageGetsAMarkerLikeTheFirstOne) {
    doc->insertPageNum();
    PageNumText* first = marker(1);
    kit::Point d{30, 40};
    first->moveBy(&d);  // the others follow
    doc->goToPage(3);
    doc->addPage();
    ASSERT_EQ(doc->numberPages(), 4);
    PageNumText* added = marker(4);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->bounds(), first->bounds());
    EXPECT_EQ(added->textAlignment(), first->textAlignment());
    EXPECT_TRUE(added->font()->isEqual(first->font().get()));
}

TEST_F(PageNumbers, ADragOfOneMarkerMovesThemAllButControlKeepsItToItself) {
    doc->insertPageNum();
    const kit::Rect start = marker(2)->bounds();
    canvas->scrollRectToVisible(start);
    const kit::Point centre{start.minX() + start.size.width / 2, start.minY() + start.size.height / 2};
    drag(centre, {centre.x + 10, centre.y + 5}, 3);
    for (int p = 1; p <= 3; ++p) {
        EXPECT_EQ(marker(p)->bounds().origin, (kit::Point{start.minX() + 10, start.minY() + 5})) << "page " << p;
    }
    // The same with Control held: only the shown page's marker moves.
    QWidget* w = doc->window()->widget();
    auto post = [&](QEvent::Type type, kit::Point p, Qt::MouseButton b, Qt::MouseButtons bs) {
        QPointF q = widgetPoint(p);
        QCoreApplication::postEvent(w, new QMouseEvent(type, q, w->mapToGlobal(q), b, bs, Qt::MetaModifier));
    };
    const kit::Point c2{centre.x + 10, centre.y + 5};
    post(QEvent::MouseButtonPress, c2, Qt::LeftButton, Qt::LeftButton);
    post(QEvent::MouseMove, {c2.x + 4, c2.y}, Qt::NoButton, Qt::LeftButton);
    post(QEvent::MouseMove, {c2.x + 8, c2.y}, Qt::NoButton, Qt::LeftButton);
    post(QEvent::MouseButtonRelease, {c2.x + 8, c2.y}, Qt::LeftButton, Qt::NoButton);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(marker(1)->bounds().minX(), start.minX() + 18);
    EXPECT_EQ(marker(2)->bounds().minX(), start.minX() + 10);
    EXPECT_EQ(marker(3)->bounds().minX(), start.minX() + 10);
}

TEST_F(PageNumbers, AMarkerInAGroupCountsAndGroupingMovesNoOtherMarker) {
    doc->insertPageNum();
    const kit::Rect start = marker(1)->bounds();
    auto box = kit::make<Rectangle>();
    box->setBounds({100, 100, 50, 50});
    canvas->insertGraphic(box.get());
    canvas->selectAll();
    canvas->group();
    ASSERT_EQ(canvas->glist().size(), 1u);
    ASSERT_NE(marker(1), nullptr);  // found inside the group
    EXPECT_EQ(marker(2)->bounds(), start);
    EXPECT_EQ(marker(3)->bounds(), start);
    // Undoing the grouping leaves the other pages alone too.
    doc->undoChange();
    EXPECT_EQ(marker(1)->bounds(), start);
    EXPECT_EQ(marker(3)->bounds(), start);
}

TEST_F(PageNumbers, PastedCopiesMoveIntoPlaceWithoutMovingTheMarkers) {
    doc->insertPageNum();
    const kit::Rect start = marker(1)->bounds();
    canvas->selectAll();
    canvas->copy();
    canvas->paste();
    canvas->paste();
    ASSERT_EQ(canvas->glist().size(), 3u);
    EXPECT_EQ(marker(2)->bounds(), start);
    EXPECT_EQ(marker(3)->bounds(), start);
}

TEST_F(PageNumbers, EachMarkerShowsItsOwnPagesNumberInItsOwnDocument) {
    doc->insertPageNum();
    // A second document in front: the first one's markers still show their own pages.
    kit::Ref<DocumentVellix> other = DocumentVellix::newDocument();
    other->addPages(4);
    doc->goToPage(1);
    EXPECT_EQ(shown(marker(1)), "1");
    EXPECT_EQ(shown(marker(2)), "2");
    EXPECT_EQ(shown(marker(3)), "3");
    // After a reorder each shows its new number at its next drawing.
    kit::Ref<PageReorderChange> change = kit::make<PageReorderChange>();
    change->initDocument(doc.get());
    change->startChange();
    auto list = doc->pageList();
    std::rotate(list.rbegin(), list.rbegin() + 1, list.rend());  // page 3 to the front
    doc->setPageList(list);
    change->endChange();
    // The shown page, now the second, is drawn again at once with its new number.
    EXPECT_EQ(doc->currentPageNumber(), 2);
    EXPECT_EQ(DocumentVellix::pageMarkerFor(list[1].get())->string(), "2");
    EXPECT_EQ(shown(DocumentVellix::pageMarkerFor(list[0].get())), "1");
    EXPECT_EQ(shown(DocumentVellix::pageMarkerFor(list[1].get())), "2");
    other->closeWindowNow();
}

// Band threads only draw: the number is worked out on the main thread beforehand, and a
// marker drawn on another thread leaves its text alone.
TEST_F(PageNumbers, ABandThreadDrawsTheNumberWorkedOutBeforeAndChangesNothing) {
    doc->insertPageNum();
    PageNumText* m = marker(2);
    m->resetPageNumber(7);
    m->resetPageNumber();  // to be worked out again
    const std::optional<std::string> before = m->richTextData();
    std::thread band([m] {
        QImage image(10, 10, QImage::Format_ARGB32);
        kit::PainterContext ctx(&image, 1.0, true);
        kit::ScopedContext scope(&ctx);
        m->draw();
        ctx.end();
    });
    band.join();
    EXPECT_EQ(m->richTextData(), before);
    EXPECT_TRUE(m->returnToMarker());
    EXPECT_TRUE(m->prepareToDrawOnThreads());
    EXPECT_EQ(m->string(), "2");
}

TEST_F(PageNumbers, AMarkerArchivesAsATextGraphicAndWorksOutItsNumberAgain) {
    doc->insertPageNum();
    PageNumText* m = marker(2);
    m->resetPageNumber(7);
    ASSERT_FALSE(m->returnToMarker());
    kit::Bytes data = kit::Archiver::archivedDataWithRootObject(m);
    kit::Ref<PageNumText> back(kit::cast<PageNumText>(kit::Unarchiver::unarchiveObjectWithData(data)));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->returnToMarker());
    EXPECT_EQ(back->bounds(), m->bounds());
    EXPECT_EQ(back->string(), "7");
    EXPECT_FALSE(back->canBeEditedBy(nullptr));
}

TEST_F(PageNumbers, PaperShowsTheSheetNumbers) {
    if (QStandardPaths::findExecutable("gs").isEmpty()) GTEST_SKIP() << "Ghostscript (gs) is not installed";
    doc->insertPageNum();
    QTemporaryDir dir;
    const std::string path = dir.filePath("pages.ps").toStdString();
    ASSERT_TRUE(doc->printGutsToFile(nullptr, &path)) << doc->lastPrintError();
    kit::Task task(QStandardPaths::findExecutable("gs").toStdString(),
                   {"-dSAFER", "-dBATCH", "-dNOPAUSE", "-dQUIET", "-sDEVICE=txtwrite", "-sOutputFile=-", path});
    ASSERT_TRUE(task.run(60000)) << task.error();
    std::string text = task.standardOutput();
    std::vector<std::string> numbers;
    for (char c : text)
        if (c >= '0' && c <= '9') numbers.push_back(std::string(1, c));
    EXPECT_EQ(numbers, (std::vector<std::string>{"1", "2", "3"})) << text;
    // The screen shows the page numbers again afterwards.
    EXPECT_TRUE(marker(2)->returnToMarker());
    EXPECT_EQ(shown(marker(2)), "2");
}

TEST_F(PageNumbers, AReorderMovesWebLinksWithTheirPages) {
    auto link = [&](int page, int target) {
        auto g = kit::make<Rectangle>();
        g->setBounds({10, 10, 20, 20});
        auto r = kit::make<HTMLRecord>();
        r->setLinksToThisDoc(true);
        r->setPageNumber(target);
        g->setHtmlRecord(r.get());
        doc->pageList()[std::size_t(page - 1)]->insertGraphic(g.get());
        return g->htmlRecord();
    };
    HTMLRecord* toThird = link(1, 3);
    HTMLRecord* toFirst = link(2, 1);
    HTMLRecord* nowhere = link(2, 9);  // points outside the page list: left alone
    auto list = doc->pageList();
    kit::Ref<PageReorderChange> change = kit::make<PageReorderChange>();
    change->initDocument(doc.get());
    change->startChange();
    std::rotate(list.rbegin(), list.rbegin() + 1, list.rend());
    doc->setPageList(list);
    change->endChange();
    EXPECT_EQ(toThird->pageNumber(), 1);
    EXPECT_EQ(toFirst->pageNumber(), 2);
    EXPECT_EQ(nowhere->pageNumber(), 9);
    doc->undoChange();
    EXPECT_EQ(toThird->pageNumber(), 3);
    EXPECT_EQ(toFirst->pageNumber(), 1);
    doc->redoChange();
    EXPECT_EQ(toThird->pageNumber(), 1);
}

TEST_F(PageNumbers, TheSlideShowRunsUntilAKeyAndIsOnePageSwitch) {
    doc->goToPage(2);
    std::vector<int> shownPages;
    kit::NotificationCenter& center = kit::NotificationCenter::defaultCenter();
    int observer = 0;
    center.addObserver(
        &observer, [&](const kit::Notification&) { shownPages.push_back(doc->currentPageNumber()); },
        TBPageChangedNotification, doc.get());
    auto script = std::make_unique<kit::ScriptedEventSource>();
    // The key comes while the fourth page is up (2 seconds each).
    script->append(kit::Event::key(kit::EventType::KeyDown, "x", 0, 7.0, 0, doc->window()));
    doc->window()->setEventSource(std::move(script));
    doc->animatePagesWithTime(2);
    doc->window()->setEventSource(nullptr);
    center.removeObserver(&observer);
    // It starts on the page shown, which stays for two intervals.
    EXPECT_EQ(shownPages, (std::vector<int>{3, 1}));
    EXPECT_EQ(doc->currentPageNumber(), 1);
    EXPECT_EQ(undoTitle(), "Undo Page Change");
    doc->undoChange();
    EXPECT_EQ(doc->currentPageNumber(), 2);
}

}  // namespace
}  // namespace pellum

namespace pellum {
namespace {

// Each page, switched to after a reorder, shows its new number from its own cache: the
// picture of page n's marker is the one page n showed before.
TEST_F(PageNumbers, AfterAReorderEveryPageShowsItsNewNumberFromItsCache) {
    auto markerArea = [&](int page) {
        doc->goToPage(page);
        GraphicViewVellix* v = doc->pageList()[std::size_t(page - 1)].get();
        const kit::Rect r = DocumentVellix::pageMarkerFor(v)->extendedBounds();
        const QImage& c = v->cacheImage();
        const double z = c.width() / v->bounds().size.width;
        return c.copy(int(r.minX() * z), int((v->bounds().size.height - r.maxY()) * z), int(r.size.width * z) + 1,
                      int(r.size.height * z) + 1);
    };
    doc->insertPageNum();
    std::vector<QImage> before;
    for (int p = 1; p <= 3; ++p) before.push_back(markerArea(p));
    ASSERT_NE(before[0], before[1]);  // the numbers differ on the pages' pictures
    doc->goToPage(1);
    kit::Ref<PageReorderChange> change = kit::make<PageReorderChange>();
    change->initDocument(doc.get());
    change->startChange();
    auto list = doc->pageList();
    std::rotate(list.rbegin(), list.rbegin() + 1, list.rend());
    doc->setPageList(list);
    change->endChange();
    for (int p = 1; p <= 3; ++p) EXPECT_EQ(markerArea(p), before[std::size_t(p - 1)]) << p;
}

}  // namespace
}  // namespace pellum
