// The movie graphic: loading a movie (and keeping the old one when a file fails), drawing
// the live frame or the still, sizing in power-of-two steps within the page, the archive,
// and the bundle as the tool strip loads it.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include "bundles/video/Video.h"
#include "canvas/ChangeManager.h"
#include "canvas/GraphicViewTamberDesign.h"
#include "panels/ToolManager.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/OpenPanel.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/PainterContext.h"
#include "tests/media/TestMovies.h"

namespace pellum {
namespace {

namespace fs = std::filesystem;
using movietest::near;
using movietest::testFrameColor;

std::string scratch() {
    const char* t = getenv("TEST_TMPDIR");
    return t ? t : "/tmp/";
}

const std::string& aviMovie() {
    static std::string p;
    if (p.empty()) {
        p = scratch() + "colours.avi";
        movietest::writeTestMovie(p, movietest::Kind::Mpeg4Avi);
    }
    return p;
}

const std::string& movMovie() {
    static std::string p;
    if (p.empty()) {
        p = scratch() + "colours.mov";
        movietest::writeTestMovie(p, movietest::Kind::MjpegMov, 80, 60, 12, 12);
    }
    return p;
}

struct Panels {
    std::vector<kit::AlertRequest> alerts;
    std::vector<std::string> chosen;
    Panels() {
        kit::setAlertHook([this](const kit::AlertRequest& r) {
            alerts.push_back(r);
            return kit::AlertDefaultReturn;
        });
        kit::setFilePanelHook([this](const kit::FilePanelRequest&) { return chosen; });
    }
    ~Panels() {
        kit::setAlertHook({});
        kit::setFilePanelHook({});
    }
};

class VideoOnPage : public ::testing::Test {
protected:
    Panels panels;
    ChangeManager manager;
    kit::Ref<GraphicViewTamberDesign> canvas;
    kit::Ref<Video> video;
    void SetUp() override {
        canvas = kit::make<GraphicViewTamberDesign>(kit::Rect(0, 0, 612, 792));
        canvas->setChangeManager(&manager);
        video = kit::make<Video>();
        video->init();
        video->setBounds({20, 20, 10, 10});
        canvas->insertGraphic(video.get());
        ASSERT_TRUE(video->setMovieFileTo(aviMovie()));
    }
    // The graphic drawn alone on white; the colour at the middle of its bounds.
    QColor drawnCentre() {
        QImage img(612, 792, QImage::Format_RGB32);
        img.fill(Qt::white);
        {
            kit::PainterContext ctx(&img);
            kit::ScopedContext scope(&ctx);
            video->draw(kit::Rect());
            ctx.end();
        }
        const kit::Rect& b = video->bounds();
        return img.pixelColor(int(b.origin.x + b.size.width / 2), 792 - int(b.origin.y + b.size.height / 2));
    }
};

TEST_F(VideoOnPage, LoadsAtNaturalSizeAndDrawsTheLiveFrameOrTheStill) {
    EXPECT_EQ(video->movieSize(), kit::Size(160, 120));
    EXPECT_EQ(video->bounds().size, kit::Size(160, 120));
    EXPECT_EQ(video->movieFile(), aviMovie());
    ASSERT_TRUE(video->isLive());
    EXPECT_TRUE(near(drawnCentre(), testFrameColor(0)));
    EXPECT_TRUE(video->canEmitTIFF());

    // The live graphic follows the movie; moving shows the still taken before.
    ASSERT_TRUE(video->movieDocument()->setPosition(0.5));
    EXPECT_TRUE(near(drawnCentre(), testFrameColor(6)));
    video->graphicWillMove();
    EXPECT_FALSE(video->isLive());
    EXPECT_TRUE(near(drawnCentre(), testFrameColor(0)));
    video->graphicDidMove();
    EXPECT_TRUE(near(drawnCentre(), testFrameColor(6)));

    // Too thin to draw.
    video->setBounds({20, 20, 0.5f, 100});
    EXPECT_FALSE(video->draw());
}

// A file that fails answers NO with an alert naming it, and the graphic keeps its movie,
// size and still; an empty path changes nothing and says nothing.
TEST_F(VideoOnPage, AFileThatFailsKeepsTheOldMovie) {
    const std::string dir = scratch() + "bad/";
    fs::create_directories(dir);
    std::ofstream(dir + "damaged.avi") << "RIFF\x10\0\0\0AVI garbage";
    const std::string fifo = dir + "pipe.mov";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    video->sizeToMovieRatio(0.5f);
    kit::Image* still = video->still();
    const kit::Rect bounds = video->bounds();

    const std::string bad[] = {dir + "damaged.avi", "concat:" + aviMovie() + "|" + aviMovie(),
                               "http://127.0.0.1:9/a.mov", fifo};
    for (const std::string& path : bad) {
        SCOPED_TRACE(path);
        panels.alerts.clear();
        EXPECT_FALSE(video->setMovieFileTo(path));
        ASSERT_EQ(panels.alerts.size(), 1u);
        EXPECT_NE(panels.alerts[0].message.find(path), std::string::npos);
        EXPECT_EQ(video->movieFile(), aviMovie());
        EXPECT_EQ(video->bounds(), bounds);
        EXPECT_EQ(video->still(), still);
        EXPECT_TRUE(video->movieDocument() && video->movieDocument()->isOpen());
    }
    panels.alerts.clear();
    EXPECT_FALSE(video->setMovieFileTo(""));
    EXPECT_TRUE(panels.alerts.empty());

    // A good file replaces the movie and takes its size.
    EXPECT_TRUE(video->setMovieFileTo(movMovie()));
    EXPECT_EQ(video->movieSize(), kit::Size(80, 60));
    EXPECT_EQ(video->bounds().size, kit::Size(80, 60));
}

// A new graphic asks for its movie: Cancel discards it without a word, a file that is no
// movie discards it with an alert, a movie keeps it at the movie's size.
TEST(VideoCreation, TheMovieAskedForDecidesWhetherTheGraphicStays) {
    Panels panels;
    const std::string text = scratch() + "words.mov";
    std::ofstream(text) << "no movie";
    struct Case { std::vector<std::string> chosen; bool valid; std::size_t alerts; } cases[] = {
        {{}, false, 0}, {{text}, false, 1}, {{aviMovie()}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen.empty() ? "cancel" : c.chosen[0]);
        panels.alerts.clear();
        panels.chosen = c.chosen;
        auto v = kit::make<Video>();
        v->init();
        v->setBounds({10, 10, 40, 30});
        EXPECT_EQ(v->isValid(), c.valid);
        EXPECT_EQ(panels.alerts.size(), c.alerts);
        EXPECT_EQ(v->bounds().size, c.valid ? kit::Size(160, 120) : kit::Size(40, 30));
    }
}

TEST(VideoSizing, NearestPowerOfTwo) {
    struct Case { float ratio, power; } cases[] = {
        {0.05f, 0.125f}, {0.125f, 0.125f}, {0.2f, 0.25f}, {0.375f, 0.25f}, {0.5f, 0.5f}, {0.75f, 0.5f},
        {1.25f, 1}, {1.5f, 1}, {1.51f, 2}, {3, 2}, {5, 4}, {12, 8}, {13, 16},
    };
    for (const Case& c : cases) EXPECT_EQ(Video::nearestPowerOfTwoOf(c.ratio), c.power) << c.ratio;
}

// Size steps from a starting width (movie 160 x 120, page 612 x 792): the size reached and
// where the graphic stands.
TEST_F(VideoOnPage, SizeStepsStayOnThePage) {
    // step: +1 bigger, -1 smaller, 0 to the given ratio.
    struct Case { float x, width; int step; float ratio; kit::Rect expected; } cases[] = {
        {20, 200, +1, 0, {20, 20, 320, 240}},     // ratio 1.25: nearest 1, bigger 2
        {20, 200, -1, 0, {20, 20, 80, 60}},
        {20, 16, -1, 0, {20, 20, 10, 7.5f}},      // ratio 0.1: nearest 0.125, smaller 0.0625
        {500, 100, +1, 0, {452, 20, 160, 120}},   // ratio 0.625: nearest 0.5, pushed left
        {500, 100, 0, 1.25f, {412, 20, 200, 150}},
        {-30, 160, 0, 1, {0, 20, 160, 120}},      // pulled onto the page
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x + c.width);
        video->setBounds({c.x, 20, c.width, c.width * 0.75f});
        if (c.step > 0) video->biggerMovie();
        else if (c.step < 0) video->smallerMovie();
        else video->setMovieToRatio(&c.ratio);
        EXPECT_EQ(video->bounds(), c.expected);
    }
    EXPECT_TRUE(panels.alerts.empty());

    // Four times the movie is wider than the page: an alert, and nothing changes.
    video->sizeToMovieRatio(2);
    EXPECT_FALSE(video->canGetBigger());
    const kit::Rect before = video->bounds();
    video->biggerMovie();
    ASSERT_EQ(panels.alerts.size(), 1u);
    EXPECT_EQ(panels.alerts[0].title, "Bigger Video");
    EXPECT_EQ(video->bounds(), before);
}

TEST_F(VideoOnPage, ShapeRulesAndDoubleClickPlaying) {
    video->select();
    video->activate();
    const kit::Rect b = video->bounds();
    EXPECT_TRUE(video->hit({b.origin.x - 5, b.origin.y + 10}));
    EXPECT_FALSE(video->hit({b.origin.x - 9, b.origin.y + 10}));
    video->setRotation(30);
    EXPECT_EQ(video->rotation(), 0);
    EXPECT_FALSE(video->canBeGrouped());
    EXPECT_EQ(video->cornerMask(), 0x8000u);

    // The canvas hands a double-click on its one selected graphic to the graphic.
    canvas->selectGraphic(video.get());
    kit::Event click;
    click.location = {b.origin.x + 10, b.origin.y + 10};
    click.clickCount = 2;
    ASSERT_TRUE(canvas->handleDoubleClick(click));
    EXPECT_TRUE(video->movieDocument()->isPlaying());
    canvas->handleDoubleClick(click);
    EXPECT_FALSE(video->movieDocument()->isPlaying());

    // Removing the graphic from the page stops it and takes it off line.
    video->handleDoubleClick(click);
    video->wasRemovedFrom(canvas.get());
    EXPECT_FALSE(video->movieDocument()->isPlaying());
    EXPECT_FALSE(video->isLive());
}

TEST_F(VideoOnPage, ArchiveRoundTripAndAMovieThatIsGone) {
    const std::string copy = scratch() + "gone.avi";
    fs::copy_file(aviMovie(), copy, fs::copy_options::overwrite_existing);
    ASSERT_TRUE(video->setMovieFileTo(copy));
    video->setResizePolicy(3);
    ASSERT_TRUE(video->movieDocument()->setPosition(0.5));
    video->getNewImageFromWell();

    kit::Bytes data = kit::Archiver::archivedDataWithRootObject(video.get());
    kit::Ref<kit::Object> root = kit::Unarchiver::unarchiveObjectWithData(data);
    Video* read = kit::cast<Video>(root);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->className(), "Video");
    EXPECT_EQ(read->movieSize(), kit::Size(160, 120));
    EXPECT_EQ(read->resizePolicy(), 3);
    EXPECT_EQ(read->movieFile(), copy);
    EXPECT_EQ(read->bounds(), video->bounds());
    ASSERT_TRUE(read->still());

    // The movie file is gone: going live keeps the archived still.
    fs::remove(copy);
    read->goLive();
    EXPECT_FALSE(read->isLive());
    QImage img(612, 792, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        kit::PainterContext ctx(&img);
        kit::ScopedContext scope(&ctx);
        EXPECT_TRUE(read->draw(kit::Rect()));
        ctx.end();
    }
    const kit::Rect& b = read->bounds();
    EXPECT_TRUE(near(img.pixelColor(int(b.origin.x + 80), 792 - int(b.origin.y + 60)), testFrameColor(6)));
}

TEST(VideoPolicy, SizingPolicyFromTheDefaults) {
    auto& defaults = kit::UserDefaults::standardUserDefaults();
    struct Case { const char* stored; int policy; } cases[] = {
        {"Normal", 0}, {"EvenMultiples", 1}, {"Continuous", 2}, {"MaintainAspectRatio", 3}, {"Sideways", 1},
    };
    for (const Case& c : cases) {
        defaults.setStringForKey(c.stored, "NTVideoCellSizing");
        EXPECT_EQ(Video::sizingPolicy(), c.policy) << c.stored;
    }
    int posted = 0;
    kit::NotificationCenter::defaultCenter().addObserver(
        &posted, [&](const kit::Notification&) { ++posted; }, "NTResizePolicyChangeNotification");
    Video::setSizingPolicy(2);
    EXPECT_EQ(defaults.stringForKey("NTVideoCellSizing"), "Continuous");
    Video::setSizingPolicy(7);
    EXPECT_EQ(defaults.stringForKey("NTVideoCellSizing"), "EvenMultiples");
    EXPECT_EQ(posted, 2);
    kit::NotificationCenter::defaultCenter().removeObserver(&posted);
}

// The staged bundle, loaded from a Tools folder as the tool strip loads it.
TEST(VideoBundle, TheToolsFolderOffersTheVideoTool) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    fs::path tools = fs::path(scratch()) / "Tools";
    fs::create_directories(tools);
    fs::remove(tools / "Video.bundle");  // the death test's child runs this body again
    fs::create_directory_symlink(fs::path(PELLUM_BINARY_DIR) / "stage/lib/pellum/Tools/Video.bundle",
                                 tools / "Video.bundle");
    EXPECT_EXIT(
        {
            ToolManager::setToolsFolderForTesting(tools.string());
            auto& m = ToolManager::sharedInstance();
            bool ok = m.classList().size() == 1 && m.classList()[0]->name() == "Video";
            if (ok) {
                kit::Ref<kit::Object> made = m.classList()[0]->create();
                auto* g = kit::cast<Graphic>(made);
                ok = g && g->title() == "Video" && !g->canBeGrouped();
                // The bundle's own button picture, not the drawn placeholder.
                QImage button = m.imageForClass(m.classList()[0]).toImage();
                ok = ok && button.size() == QSize(24, 24) && qGray(button.pixel(5, 12)) < 64;
            }
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace pellum
