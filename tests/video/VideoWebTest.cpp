// The movie graphic's web page cell on a real document page: a linked picture without
// a copy, or the movie embedded and copied into "images" under an escaped name that no
// other movie of the export takes; an earlier export's copy is replaced; only movies
// are copied.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include "bundles/video/Video.h"
#include "export/WebFileNames.h"
#include "model/HTMLRecord.h"
#include "platform/appkit/Alert.h"
#include "platform/foundation/FileAccess.h"
#include "tests/app/DocumentWindowFixture.h"
#include "tests/media/TestMovies.h"

namespace pellum {
namespace {

namespace fs = std::filesystem;

// Checks the HTML that a movie graphic writes for its web page cell and the files this leaves in
// the export's "images" folder. The fixture starts each test with an emptied site folder and
// records the alerts. A test writes a movie with movieAt(), puts it on the canvas with place() and
// gets the HTML from cell(), then compares the copied file with its source byte by byte.
std::string scratch() {
    const char* t = getenv("TEST_TMPDIR");
    return t ? t : "/tmp/";
}

std::string movieAt(const std::string& path, int w, int h) {
    fs::create_directories(fs::path(path).parent_path());
    movietest::writeTestMovie(path, movietest::Kind::Mpeg4Avi, w, h, 4, 12);
    return path;
}

// Both files must exist, so two missing ones do not pass as equal.
bool sameBytes(const std::string& a, const std::string& b) {
    return fs::exists(a) && fs::exists(b) && kit::readFile(a) == kit::readFile(b);
}

// A movie graphic whose archive gives a movie size that is no whole number of pixels.
class OddVideo : public Video {
    KIT_CLASS(OddVideo)
public:
    // Reaches the archive through encodeWithCoder; this graphic itself is not given the movie.
    std::string path;
    // Calls Rectangle's encoding and not Video's, then writes the remaining values itself, so that
    // the height can be 120.6. Their order and types must be the ones Video decodes: two objects,
    // an integer and two floats.
    void encodeWithCoder(kit::Archiver& coder) const override {
        Rectangle::encodeWithCoder(coder);
        auto well = kit::make<kit::MovieScreen>(bounds());
        well->setMovieFile(path);
        kit::Ref<kit::Image> still = Video::fauxImage();
        coder.encode("@@iff", still, well, 1, 160.0f, 120.6f);
    }
};
KIT_DEFINE_ARCHIVABLE_CLASS(OddVideo, Video, 420)

struct VideoWeb : testing_support::DocumentWindowFixture {
    std::vector<kit::AlertRequest> alerts;
    std::string folder;
    // Stands for one export: cells written with the same object share its names, and a test puts
    // in a new one to begin another export.
    kit::Ref<WebFileNames> names = kit::make<WebFileNames>();
    void SetUp() override {
        DocumentWindowFixture::SetUp();
        kit::setAlertHook([this](const kit::AlertRequest& r) {
            alerts.push_back(r);
            return kit::AlertDefaultReturn;
        });
        folder = scratch() + "site";
        // Copies left by an earlier run would upset the checks that a file is absent.
        fs::remove_all(folder);
        fs::create_directories(folder + "/images");
    }
    void TearDown() override {
        kit::setAlertHook({});
        DocumentWindowFixture::TearDown();
    }
    // The graphic goes on the canvas before its movie is loaded, and loading replaces the 10 by 10
    // size with the movie's own.
    kit::Ref<Video> place(const std::string& movie) {
        auto v = kit::make<Video>();
        v->init();
        v->setBounds({40, 40, 10, 10});
        canvas->insertGraphic(v.get());
        EXPECT_TRUE(v->setMovieFileTo(movie));
        return v;
    }
    std::string cell(Graphic* g) {
        // Held until the HTML is written, so that file names come from the fixture's set. A
        // graphic without HTML gives "(none)", which matches none of the expected markup.
        WebFileNames::Current current(names.get());
        return g->htmlCodeInPath(folder).value_or("(none)");
    }
};

TEST_F(VideoWeb, ALinkedMovieIsAPictureAndNothingIsCopied) {
    const std::string movie = movieAt(scratch() + "web/linked.avi", 160, 120);
    auto v = place(movie);
    auto link = kit::make<HTMLRecord>();
    link->initForHREFAndCommentAndChapter(std::string("http://example.org/?a=1&b=\"2\""), std::string("Film"), nullptr);
    v->setHtmlRecord(link.get());
    std::string html = cell(v.get());
    // rfind with position 0 matches only at the start of the text. The address keeps its query,
    // with & and the quotes written as entities.
    EXPECT_EQ(html.rfind("<A HREF=\"http://example.org/?a=1&amp;b=&quot;2&quot;\"><IMG SRC=\"images/", 0), 0u) << html;
    EXPECT_EQ(html.find("EMBED"), std::string::npos);
    EXPECT_FALSE(fs::exists(folder + "/images/linked.avi"));
    EXPECT_TRUE(alerts.empty());
}

TEST_F(VideoWeb, TheMovieIsEmbeddedAndCopiedAndAnEarlierCopyReplaced) {
    const std::string movie = movieAt(scratch() + "web/a \"b\" <c>.avi", 160, 120);
    auto v = place(movie);
    // Only the reference is escaped: the space becomes %20, the quotes %22, and the angle brackets
    // %3C and %3E. The file on disk keeps its plain name.
    const std::string src = "images/a%20%22b%22%20%3Cc%3E.avi";
    const std::string dest = folder + "/images/a \"b\" <c>.avi";
    {
        // The inner block closes the stream, so the old content is on disk before the export.
        std::ofstream earlier(dest);
        earlier << "an earlier export";
    }
    std::string html = cell(v.get());
    EXPECT_EQ(html.rfind("<EMBED SRC=\"" + src +
                             "\" AUTOSTART=TRUE LOOP=TRUE WIDTH=160 HEIGHT=120 UNITS=PIXELS ALIGN=\"CENTER\" "
                             "pluginspage=\"\">\n<NOEMBED><A HREF=\"" + src + "\"><IMG SRC=\"images/",
                         0),
              0u)
        << html;
    // The closing tags are 4 and 10 characters long and the newline is one more, 15 in all.
    EXPECT_EQ(html.substr(html.size() - 15), "</A></NOEMBED>\n");
    EXPECT_TRUE(sameBytes(dest, movie));
    EXPECT_TRUE(alerts.empty());
    // Exported again: the copy is replaced, nothing is reported.
    names = kit::make<WebFileNames>();
    EXPECT_EQ(cell(v.get()), html);
    EXPECT_TRUE(sameBytes(dest, movie));
    EXPECT_TRUE(alerts.empty());
    // No temporary file is left beside it.
    int files = 0;
    // Only .avi files count, as the still's picture belongs in "images" too.
    for (auto& e : fs::directory_iterator(folder + "/images")) files += e.path().extension() == ".avi";
    EXPECT_EQ(files, 1);
}

TEST_F(VideoWeb, TwoMoviesOfOneNameGetTwoFiles) {
    const std::string first = movieAt(scratch() + "web/one/clip.avi", 160, 120);
    const std::string second = movieAt(scratch() + "web/two/clip.avi", 80, 60);
    // The first and third graphics show the same file. Names go by source file and in the order of
    // the cells: the first takes clip.avi, the second clip_2.avi, and the third gets clip.avi
    // again.
    auto a = place(first), b = place(second), again = place(first);
    EXPECT_NE(cell(a.get()).find("SRC=\"images/clip.avi\""), std::string::npos);
    EXPECT_NE(cell(b.get()).find("SRC=\"images/clip_2.avi\""), std::string::npos);
    EXPECT_NE(cell(again.get()).find("SRC=\"images/clip.avi\""), std::string::npos);  // the same file once
    EXPECT_TRUE(sameBytes(folder + "/images/clip.avi", first));
    EXPECT_TRUE(sameBytes(folder + "/images/clip_2.avi", second));
    EXPECT_FALSE(fs::exists(folder + "/images/clip_3.avi"));
}

TEST_F(VideoWeb, TheNaturalSizeIsWrittenInWholePixels) {
    auto odd = kit::make<OddVideo>();
    odd->init();
    odd->setBounds({40, 40, 160, 120.6f});
    odd->path = movieAt(scratch() + "web/odd.avi", 160, 120);
    // The odd size comes in through the archive, as loading the movie file would give 160 by 120.
    kit::Ref<kit::Object> root = kit::Unarchiver::unarchiveObjectWithData(kit::Archiver::archivedDataWithRootObject(odd.get()));
    auto* read = kit::cast<Video>(root);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->movieSize(), kit::Size(160, 120.6f));
    canvas->insertGraphic(read);
    std::string html = cell(read);
    // 120.6 is cut to 120, not rounded to 121. The space after the number keeps "120.6" from
    // matching.
    EXPECT_NE(html.find(" WIDTH=160 HEIGHT=120 "), std::string::npos) << html;
    EXPECT_TRUE(sameBytes(folder + "/images/odd.avi", odd->path));
}

TEST_F(VideoWeb, OnlyAMovieIsCopied) {
    const std::string text = scratch() + "web/notes.avi";
    fs::create_directories(scratch() + "web");
    {
        std::ofstream f(text);
        f << "not a movie";
    }
    const std::string fifo = scratch() + "web/pipe.avi";
    // mkfifo fails on a path that exists, so a pipe left by an earlier run goes first.
    fs::remove(fifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A plain file with other content, a pipe, and two strings that are no local path. Opening a
    // pipe for reading normally blocks until there is a writer, so a copy that did so would hang
    // here.
    for (const std::string& source : {text, fifo, std::string("concat:") + text, std::string("http://example.org/a.avi")}) {
        SCOPED_TRACE(source);
        const std::string dest = folder + "/images/copy.avi";
        // A returned value means failure; success would be an empty optional.
        EXPECT_TRUE(Video::copyMovieTo(source, dest).has_value());
        EXPECT_FALSE(fs::exists(dest));
    }
    fs::remove(fifo);

    // A stored movie that is no movie any more: the alert names the file, the cell is written.
    const std::string gone = movieAt(scratch() + "web/gone.avi", 160, 120);
    auto v = place(gone);
    {
        // Spoiled only after place(), which needs a movie that loads.
        std::ofstream f(gone, std::ios::trunc);
        f << "damaged";
    }
    std::string html = cell(v.get());
    EXPECT_NE(html.find("<EMBED SRC=\"images/gone.avi\""), std::string::npos);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Video");
    // The message names the copy's destination, not the source.
    EXPECT_NE(alerts[0].message.find(folder + "/images/gone.avi"), std::string::npos) << alerts[0].message;
    EXPECT_FALSE(fs::exists(folder + "/images/gone.avi"));
}

// The still of a movie on a page off screen is named after its document and page, as
// when the page shows.
TEST_F(VideoWeb, AMovieOnAPageOffScreenNamesItsStillByItsPage) {
    doc->addPages(1);
    doc->goToPage(2);
    GraphicViewVellix* second = doc->pageList()[1].get();
    ASSERT_EQ(doc->canvas(), second);
    auto v = kit::make<Video>();
    v->init();
    v->setBounds({40, 40, 10, 10});
    second->insertGraphic(v.get());
    ASSERT_TRUE(v->setMovieFileTo(movieAt(scratch() + "web/paged.avi", 160, 120)));
    const auto still = [&] {
        // New names for each call, so that the second still is not numbered because of the first.
        names = kit::make<WebFileNames>();
        const std::string html = cell(v.get());
        const auto at = html.find("<IMG SRC=\"images/");
        // <IMG SRC=" is 10 characters long, so the search from at + 10 finds the closing quote of
        // the address. Without a picture the whole HTML is returned, to show in the failure
        // message.
        return at == std::string::npos ? html : html.substr(at, html.find('"', at + 10) - at);
    };
    const std::string shown = still();
    // The movie is on the second page, written as 02 in the picture's name.
    EXPECT_NE(shown.find("_02_"), std::string::npos) << shown;
    doc->goToPage(1);
    ASSERT_NE(doc->canvas(), second);
    // Only the page on screen has changed, so the name must be the same.
    EXPECT_EQ(still(), shown);
}

}  // namespace
}  // namespace pellum
