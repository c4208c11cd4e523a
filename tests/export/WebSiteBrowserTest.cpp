// Exported sites in a real browser: chromium-headless-shell loads each page from a
// loopback server that logs every request, and every internal link of the pages' DOM
// (HREF, SRC, BACKGROUND) must lead to a file the server has.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include "canvas/PageHtmlManager.h"
#include "export/WebExport.h"
#include "model/Circle.h"
#include "model/DefaultsAccess.h"
#include "model/Group.h"
#include "model/HTMLRecord.h"
#include "model/Image.h"
#include "model/Line.h"
#include "model/Rectangle.h"
#include "model/RoundBox.h"
#include "model/TextGraphic.h"
#include "model/TextLinkRecord.h"
#include "paths/MCircle.h"
#include "paths/MRectangle.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/Opener.h"
#include "tests/app/DocumentWindowFixture.h"
#include "tests/support/SiteBrowser.h"

namespace pellum {
namespace {

// A document fixture that builds pages, exports them into its own temporary directory and crawls
// the result. An empty program marks a skipped test, so SetUp and TearDown must agree on that
// check.
struct BrowserSite : testing_support::DocumentWindowFixture {
    void SetUp() override {
        // Looked up before the base SetUp, so that a machine without a browser makes no document
        // or window.
        program = test::browserProgram();
        if (program.empty())
            GTEST_SKIP()
                << "no chromium-headless-shell or chromium installed: the site is not loaded";
        DocumentWindowFixture::SetUp();
        std::string name = "Browser Site.pellum", where = dir.path().toStdString();
        doc->setNameAndDirectory(&name, &where);
        kit::setAlertHook([this](const kit::AlertRequest& r) {
            alerts.push_back(r.message);
            return int(kit::AlertDefaultReturn);
        });
        // Reporting the site as opened keeps the export from raising its alert about a site that
        // no program opens, so alerts stays empty on success.
        kit::setOpenerHook([](const std::vector<std::string>&) { return true; });
        // A picture for the image graphics and the alternate images.
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(QColor(200, 120, 40));
        picturePath = dir.path().toStdString() + "/photo one.jpg";
        ASSERT_TRUE(picture.save(QString::fromStdString(picturePath), "JPEG"));
    }
    void TearDown() override {
        // GoogleTest calls TearDown even after a skip in SetUp; the base was not set up then and
        // must not be torn down.
        if (program.empty()) return;
        // The alert hook holds this fixture's pointer, so it must be gone before the fixture is.
        kit::setAlertHook(nullptr);
        kit::setOpenerHook(nullptr);
        DocumentWindowFixture::TearDown();
    }
    // Calls init() itself, so it suits only graphics not yet initialised; those with an
    // initialiser of their own are inserted directly.
    void add(GraphicView* page, kit::Ref<Graphic> g, kit::Rect r) {
        g->init();
        g->setBounds(r);
        g->deselect();
        page->insertGraphic(g.get());
    }
    // Pages of every kind of graphic: shapes, paths, a group, an image, a linked text, a
    // graphic linking to the next page and one with an alternate image.
    void fill(int n) {
        // Expects a document of one page; a document filled before would end up with too many.
        if (n > 1) doc->addPages(n - 1);
        for (int i = 0; i < n; ++i) {
            GraphicViewVellix* page = doc->pageList()[std::size_t(i)].get();
            // The accent has to be percent-encoded in links to this page's file, and the ampersand
            // is special in HTML.
            if (i == 1) page->setPageTitle(std::string("Café & Co"));
            add(page, kit::make<Rectangle>(), {40, 600, 80, 50});
            add(page, kit::make<Circle>(), {150, 600, 60, 60});
            add(page, kit::make<RoundBox>(), {240, 600, 70, 40});
            add(page, kit::make<Line>(), {330, 600, 60, 30});
            add(page, kit::make<MCircle>(), {40, 480, 50, 50});
            add(page, kit::make<MRectangle>(), {120, 480, 60, 40});
            auto group = kit::make<Group>();
            kit::Ref<Graphic> a = kit::make<Rectangle>(), b = kit::make<Circle>();
            a->init();
            a->setBounds({220, 480, 30, 30});
            b->init();
            b->setBounds({260, 480, 30, 30});
            // The children use page coordinates like the group's bounds, which just enclose them:
            // 220 to 250 and 260 to 290 give x 220, width 70.
            group->initListBounds({a, b}, {220, 480, 70, 30});
            group->deselect();
            page->insertGraphic(group.get());
            auto image = kit::make<Image>();
            std::string error;
            // The assertion returns from this function on failure, so fill must stay void.
            ASSERT_TRUE(image->initWithFile(picturePath, &error)) << error;
            image->setBounds({40, 360, 64, 48});
            image->deselect();
            page->insertGraphic(image.get());
            // Linked text: its words lead to the next page (the last to the first).
            auto text = kit::make<TextGraphic>();
            text->init();
            const std::string rtf =
                "{\\rtf1\\ansi{\\fonttbl\\f0 Helvetica;}\\f0\\fs24 \\ul Onwards\\ulnone  please}";
            text->doInitFromData(&rtf);
            text->setBounds({140, 360, 200, 40});
            text->deselect();
            auto textRecord = kit::make<HTMLRecord>();
            auto link = kit::make<TextLinkRecord>();
            // Start 0 and length 7 cover "Onwards". Page numbers count from 1 while i counts from
            // 0: with n = 3 the targets are 2, 3, 1.
            link->initForHREFAndCommentStartLengthLinksToDocPageNumberSourceAnchorDestAnchor(
                std::nullopt, std::string("onwards"), 0, 7, true, (i + 1) % n + 1, std::nullopt,
                std::nullopt);
            textRecord->addTextLink(link);
            text->setHtmlRecord(textRecord.get());
            page->insertGraphic(text.get());
            // A box linking to the previous page, with an anchor.
            auto linked = kit::make<Rectangle>();
            auto record = kit::make<HTMLRecord>();
            // Adding n before the remainder keeps it from going negative on the first page: with n
            // = 3 the targets are 3, 1, 2. The anchors p1, p2 and so on differ by page, which
            // matters when all pages share one file.
            record->initForHREFAndCommentIsLocalPageNumberSourceAnchorDestAnchor(
                std::nullopt, std::string("back"), true, (i + n - 1) % n + 1,
                std::string("p") + std::to_string(i + 1), std::nullopt);
            linked->setHtmlRecord(record.get());
            add(page, linked, {40, 240, 60, 60});
            // A box shown by its alternate image.
            auto alternate = kit::make<RoundBox>();
            auto altRecord = kit::make<HTMLRecord>();
            altRecord->initForHREFAndCommentAndChapter(std::nullopt, std::string("alternate"),
                                                       nullptr);
            altRecord->setAltImageURL(picturePath);
            alternate->setHtmlRecord(altRecord.get());
            add(page, alternate, {140, 240, 64, 48});
        }
        doc->pageList()[0]->initTemplateFromFile(picturePath);
    }
    // Every page the entry leads to loads whole and the pictures are fetched.
    int crawl(const std::string& folder, const std::string& entry) {
        // The browser's profile lies beside the exported folder, so its files do not mix with the
        // site's.
        test::SiteCrawl site =
            test::crawlSite(program, dir.path().toStdString() + "/profile", folder, entry);
        // EXPECT rather than ASSERT, since a function returning a value cannot use the fatal form.
        EXPECT_TRUE(site.requested("/images/"));
        // One DOM per page loaded; index.html counts as well as the page it links to, so three
        // pages with contents give 5.
        return int(site.doms.size());
    }

    std::string program, picturePath;
    // Holds the picture, the sites and the browser profile, and deletes them when the fixture is
    // destroyed.
    QTemporaryDir dir;
    std::vector<std::string> alerts;
};

TEST_F(BrowserSite, SitesOfThreeAndTwelvePagesLoadWhole) {
    for (int n : {3, 12}) {
        SCOPED_TRACE(n);
        // fill adds to the pages present: the old document's 3 plus 11 more would make 14, so the
        // second round starts from a new one. It needs its name again, as the one-file export is
        // named after it.
        if (n == 12) {
            doc->closeWindowNow();
            doc = DocumentVellix::newDocument();
            std::string name = "Browser Site.pellum", where = dir.path().toStdString();
            doc->setNameAndDirectory(&name, &where);
        }
        fill(n);
        const std::string perPage = dir.path().toStdString() + "/pages" + std::to_string(n);
        std::vector<std::size_t> counts;
        // Taken before the export, to show that writing the site neither adds graphics to a page
        // nor removes them.
        for (const auto& p : doc->pageList()) counts.push_back(p->graphics().size());
        ASSERT_TRUE(htmlOnMultiPages(*doc, doc->pageHtmlManager(), perPage, true, false, false));
        for (std::size_t i = 0; i < counts.size(); ++i)
            EXPECT_EQ(doc->pageList()[i]->graphics().size(), counts[i]) << i;
        // The message is evaluated only on failure, so front() is not called on an empty list.
        EXPECT_TRUE(alerts.empty()) << alerts.front();
        // The link index.html, every page and the contents.
        EXPECT_EQ(crawl(perPage, "index.html"), n + 2);
        const std::string one = dir.path().toStdString() + "/one" + std::to_string(n);
        // A folder of its own keeps the first export's files out of this crawl. The expected count
        // of 1 also means that links between pages stay within the single file.
        ASSERT_TRUE(htmlOnAPage(*doc, doc->pageHtmlManager(), one, true, false));
        EXPECT_EQ(crawl(one, "Browser_Site.html"), 1);
    }
}

}  // namespace
}  // namespace pellum
