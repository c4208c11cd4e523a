// The movie reader: sizes, frames at positions, playing under a scripted clock, and the
// paths and files it refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include "platform/media/MovieDocument.h"
#include "tests/media/TestMovies.h"

namespace fs = std::filesystem;
using movietest::Kind;
using movietest::near;
using movietest::testFrameColor;

namespace {

std::string scratch() {
    const char* t = getenv("TEST_TMPDIR");
    return t ? t : "/tmp/";
}

// The two test movies, written once for the program.
const std::string& movieOf(Kind kind) {
    static std::string avi, mov;
    std::string& p = kind == Kind::Mpeg4Avi ? avi : mov;
    if (p.empty()) {
        p = scratch() + (kind == Kind::Mpeg4Avi ? "colours.avi" : "colours.mov");
        movietest::writeTestMovie(p, kind);
    }
    return p;
}

QColor centre(const kit::MovieDocument& m) {
    const QImage& f = m.currentFrame();
    return f.pixelColor(f.width() / 2, f.height() / 2);
}

class MovieKinds : public testing::TestWithParam<Kind> {};

TEST_P(MovieKinds, SizeRateAndTheFrameAtEachPosition) {
    kit::MovieDocument m;
    m.openFile(movieOf(GetParam()));
    EXPECT_EQ(m.naturalSize().width, 160);
    EXPECT_EQ(m.naturalSize().height, 120);
    EXPECT_NEAR(m.rate(), 12, 0.01);
    EXPECT_NEAR(m.duration(), 1.0, 0.1);
    ASSERT_EQ(m.currentFrame().size(), QSize(160, 120));
    EXPECT_TRUE(near(centre(m), testFrameColor(0)));

    // Position in seconds, frame expected: forwards, backwards, past the end.
    struct Case { double seconds; int frame; } cases[] = {
        {0.5, 6}, {0.26, 3}, {0.99, 11}, {0.0, 0}, {0.75, 9}, {5.0, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        ASSERT_TRUE(m.setPosition(c.seconds));
        EXPECT_TRUE(near(centre(m), testFrameColor(c.frame)));
        EXPECT_NEAR(m.position(), c.frame / 12.0, 1e-3);
    }
    EXPECT_FALSE(m.stepForward());
    ASSERT_TRUE(m.setPosition(10 / 12.0));
    EXPECT_TRUE(m.stepForward());
    EXPECT_TRUE(near(centre(m), testFrameColor(11)));
}

TEST_P(MovieKinds, PlaysByTheClockDroppingLateFrames) {
    kit::MovieDocument m;
    double now = 100;
    m.setClockForTesting([&] { return now; });
    int shown = 0;
    m.setFrameHandler([&] { ++shown; });
    m.openFile(movieOf(GetParam()));
    EXPECT_EQ(shown, 1);
    m.play();
    ASSERT_TRUE(m.isPlaying());
    m.advanceToClock();  // no time passed: the first frame stays
    EXPECT_EQ(shown, 1);
    now += 1 / 12.0 + 1e-4;
    m.advanceToClock();
    EXPECT_TRUE(near(centre(m), testFrameColor(1)));
    EXPECT_EQ(m.droppedFrames(), 0);
    now += 0.25;  // three frames late: two are never shown
    m.advanceToClock();
    EXPECT_TRUE(near(centre(m), testFrameColor(4)));
    EXPECT_EQ(m.droppedFrames(), 2);
    EXPECT_EQ(shown, 3);

    // Suspended: the clock moves the movie on, nothing is announced; resuming shows it.
    m.setDrawingSuspended(true);
    now += 2 / 12.0;
    m.advanceToClock();
    EXPECT_EQ(shown, 3);
    m.setDrawingSuspended(false);
    EXPECT_EQ(shown, 4);
    EXPECT_TRUE(near(centre(m), testFrameColor(6)));

    m.stop();
    now += 0.25;
    m.advanceToClock();
    EXPECT_TRUE(near(centre(m), testFrameColor(6)));
    m.play();
    now += 5;  // past the end: the last frame, and playing stops
    m.advanceToClock();
    EXPECT_TRUE(near(centre(m), testFrameColor(11)));
    EXPECT_FALSE(m.isPlaying());
}

INSTANTIATE_TEST_SUITE_P(Movies, MovieKinds, testing::Values(Kind::Mpeg4Avi, Kind::MjpegMov));

TEST(MovieDocument, FilePrefixesNameLocalFiles) {
    const std::string avi = movieOf(Kind::Mpeg4Avi);
    for (const std::string& p : {"file:" + avi, "file://" + avi}) {
        kit::MovieDocument m;
        EXPECT_NO_THROW(m.openFile(p)) << p;
        EXPECT_EQ(m.path(), p);
    }
}

// Whatever cannot be read as a local movie file raises MovieError, at once, and the
// document keeps the movie it had.
TEST(MovieDocument, RefusesWhatIsNoLocalMovieAndKeepsTheOldOne) {
    const std::string dir = scratch() + "refused/";
    fs::create_directories(dir);
    const std::string good = movieOf(Kind::Mpeg4Avi);
    const std::string fifo = dir + "fifo.avi";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::ofstream(dir + "text.avi") << "not a movie at all, only words\n";
    {  // the first 300 bytes of a good movie
        std::ifstream in(good, std::ios::binary);
        std::string head(300, '\0');
        in.read(head.data(), 300);
        std::ofstream(dir + "cut.avi", std::ios::binary) << head;
    }
    const std::string wide = dir + "wide.mov";
    movietest::writeTestMovie(wide, Kind::MjpegMov, 8200, 16, 1);

    const std::string refused[] = {
        "concat:" + good + "|" + good,
        "http://127.0.0.1:9/movie.avi",
        "subfile,,start,0,end,0,,:" + good,
        "file://relative.avi",
        fifo,
        dir,
        dir + "missing.avi",
        dir + "text.avi",
        dir + "cut.avi",
        wide,
    };
    kit::MovieDocument m;
    m.openFile(good);
    ASSERT_TRUE(m.setPosition(0.5));
    for (const std::string& p : refused) {
        SCOPED_TRACE(p);
        EXPECT_THROW(m.openFile(p), kit::MovieError);
        EXPECT_EQ(m.path(), good);
        EXPECT_EQ(m.naturalSize().width, 160);
        EXPECT_TRUE(near(centre(m), testFrameColor(6)));
    }
}

TEST(MovieDocument, NothingOpenAnswersNeutralValues) {
    kit::MovieDocument m;
    EXPECT_FALSE(m.isOpen());
    EXPECT_TRUE(m.currentFrame().isNull());
    EXPECT_FALSE(m.setPosition(1));
    EXPECT_FALSE(m.stepForward());
    m.play();
    EXPECT_FALSE(m.isPlaying());
}

}  // namespace
