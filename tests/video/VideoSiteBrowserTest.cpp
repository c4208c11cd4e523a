// A site with a movie page in a real browser: every request is answered, the EMBED and
// its NOEMBED link lead to the movie copied into "images", and the still is a picture
// of the site.
#include <gtest/gtest.h>

#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <filesystem>

#include "bundles/video/Video.h"
#include "canvas/PageHtmlManager.h"
#include "export/WebExport.h"
#include "model/Rectangle.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/Opener.h"
#include "platform/foundation/FileAccess.h"
#include "tests/app/DocumentWindowFixture.h"
#include "tests/media/TestMovies.h"
#include "tests/support/SiteBrowser.h"

namespace pellum {
namespace {

namespace fs = std::filesystem;

// Exports a two-page document, a box on one page and a movie on the other, as a web site and loads
// the result in a headless browser. SetUp finds the browser, names the document in a temporary
// folder, hooks the alerts and writes the movie; fill() puts in the graphics, and the test exports
// and crawls once with a file per page and once as a single page. Both rounds share the document,
// the browser profile and the list of alerts, so an alert from the first round also fails the
// second.
struct VideoSite : testing_support::DocumentWindowFixture {
    std::string program;
    QTemporaryDir dir;
    std::vector<std::string> alerts;
    std::string movie;

    void SetUp() override {
        program = test::browserProgram();
        // The skip returns before the base fixture is set up, but googletest still calls TearDown,
        // which therefore tests the same empty program.
        if (program.empty()) GTEST_SKIP() << "no chromium-headless-shell or chromium installed: the site is not loaded";
        DocumentWindowFixture::SetUp();
        // The single-page export takes its file name from this one: "Movie Site.pellum" becomes
        // "Movie_Site.html".
        std::string name = "Movie Site.pellum", where = dir.path().toStdString();
        doc->setNameAndDirectory(&name, &where);
        kit::setAlertHook([this](const kit::AlertRequest& r) {
            alerts.push_back(r.message);
            return int(kit::AlertDefaultReturn);
        });
        kit::setOpenerHook([](const std::vector<std::string>&) { return true; });
        // The movie lies outside both export folders, so the site can hold it only through a copy.
        movie = dir.path().toStdString() + "/films/our clip.avi";
        fs::create_directories(fs::path(movie).parent_path());
        movietest::writeTestMovie(movie, movietest::Kind::Mpeg4Avi, 160, 120, 12, 12);
    }
    void TearDown() override {
        if (program.empty()) return;
        // The hook captures this, so it is cleared before the fixture goes away.
        kit::setAlertHook(nullptr);
        kit::setOpenerHook(nullptr);
        DocumentWindowFixture::TearDown();
    }
    // A box on the first page, which shows, and the movie alone on the second.
    void fill() {
        doc->addPages(1);
        auto box = kit::make<Rectangle>();
        box->init();
        box->setBounds({40, 600, 80, 50});
        box->deselect();
        doc->pageList()[0]->insertGraphic(box.get());
        auto video = kit::make<Video>();
        video->init();
        // Only a starting size: loading the movie brings the bounds to its 160 by 120.
        video->setBounds({60, 400, 10, 10});
        GraphicViewVellix* page = doc->pageList()[1].get();
        page->insertGraphic(video.get());
        ASSERT_TRUE(video->setMovieFileTo(movie));
        video->deselect();
        // goToPage counts from 1 and pageList() from 0, so the movie stands on page 2.
        doc->goToPage(1);  // the movie's page off screen
    }
};

TEST_F(VideoSite, AMoviePageLoadsWholeAndItsReferencesReachTheCopiedMovie) {
    fill();
    struct Case {
        const char* folder;
        bool perPage;
        const char* entry;
        int pages;
    };
    // The last number is how many documents the crawl must reach from the entry.
    for (const Case& c : {Case{"pages", true, "index.html", 4}, Case{"one", false, "Movie_Site.html", 1}}) {
        SCOPED_TRACE(c.folder);
        const std::string folder = dir.path().toStdString() + "/" + c.folder;
        if (c.perPage)
            ASSERT_TRUE(htmlOnMultiPages(*doc, doc->pageHtmlManager(), folder, true, false, false));
        else
            ASSERT_TRUE(htmlOnAPage(*doc, doc->pageHtmlManager(), folder, true, false));
        // The message is evaluated only on failure, when front() has an alert to return.
        EXPECT_TRUE(alerts.empty()) << alerts.front();
        test::SiteCrawl site = test::crawlSite(program, dir.path().toStdString() + "/profile", folder, c.entry);
        EXPECT_EQ(int(site.doms.size()), c.pages);

        // The movie copied whole under its own name, its space escaped in the page.
        ASSERT_TRUE(fs::is_regular_file(folder + "/images/our clip.avi"));
        EXPECT_EQ(kit::readFile(folder + "/images/our clip.avi"), kit::readFile(movie));
        const QString src = "images/our%20clip.avi";
        int embeds = 0;
        for (const auto& [page, dom] : site.doms) {
            const QString html = QString::fromStdString(dom);
            // The \s before src asks for a whole attribute name, and [^>]* keeps the match inside
            // one tag.
            QRegularExpression embed("<embed[^>]*\\ssrc=\"([^\"]*)\"", QRegularExpression::CaseInsensitiveOption);
            for (auto it = embed.globalMatch(html); it.hasNext();) {
                ++embeds;
                // next() also moves the iterator on, so it has to be called exactly once in each
                // round.
                EXPECT_EQ(it.next().captured(1), src) << page;
            }
            if (!html.contains("<embed", Qt::CaseInsensitive)) continue;
            // The fallback: a link to the same movie around the still.
            QRegularExpression fallback("<noembed>(.*)</noembed>",
                                        QRegularExpression::CaseInsensitiveOption |
                                            QRegularExpression::DotMatchesEverythingOption);
            // Without a NOEMBED this is an empty string, and the link check below fails.
            const QString inner = fallback.match(html).captured(1);
            EXPECT_TRUE(inner.contains("HREF=\"" + src + "\"", Qt::CaseInsensitive)) << page << "\n" << dom;
            QRegularExpression still("<img[^>]*\\ssrc=\"(images/[^\"]*)\"", QRegularExpression::CaseInsensitiveOption);
            const QString picture = still.match(inner).captured(1);
            ASSERT_FALSE(picture.isEmpty()) << inner.toStdString();
            // The page holds a URL path, so its escapes are undone before it is opened as a file.
            QImage image(QString::fromStdString(folder + "/") + QUrl::fromPercentEncoding(picture.toUtf8()));
            EXPECT_FALSE(image.isNull()) << picture.toStdString();
        }
        // Counted over the whole site; it also proves that the fallback checks above ran on some
        // page.
        EXPECT_EQ(embeds, 1);
        // The crawl lists files unescaped, with the space and not %20.
        EXPECT_TRUE(site.named.count("images/our clip.avi"));
    }
}

}  // namespace
}  // namespace pellum
