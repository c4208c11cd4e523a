// How a movie screen places its picture by its resize mode, its bezel and border on the
// page, the still it takes, and the control bar over a movie.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PainterContext.h"
#include "platform/media/MovieControlView.h"
#include "platform/media/MovieScreen.h"
#include "platform/media/MovieScreenCell.h"
#include "tests/media/TestMovies.h"

namespace {

using movietest::near;
using movietest::testFrameColor;

// Runs a movie screen and its cell against one generated movie, written on first use and shared by
// the tests here. The screen holds the movie and the settings, while short-lived cells built from
// it work out the picture's rectangle, draw it or take a still. The last test ties a control bar
// to the screen's movie and checks that clicks reach the movie and that its position comes back to
// the slider.
const std::string& movie() {
    static std::string p;
    if (p.empty()) {
        const char* t = getenv("TEST_TMPDIR");
        p = std::string(t ? t : "/tmp/") + "cell.avi";
        movietest::writeTestMovie(p, movietest::Kind::Mpeg4Avi);  // 160 x 120
    }
    return p;
}

// Expected rectangles follow from the 160 x 120 movie. Mode 1 scales by powers of two: in 400 x
// 300 it doubles to 320 x 240 and centres at (40, 30). Mode 3 takes the largest scale that fits:
// in 400 x 150 that is 150 / 120 = 1.25, giving 200 x 150 at x = 100.
TEST(MovieScreenCell, ResizeModesPlaceThePicture) {
    kit::MovieScreen screen;
    screen.setMovieFile(movie());
    struct Case {
        int mode;
        bool bezel, border;
        kit::Rect frame, drawn;
    } cases[] = {
        {0, false, false, {0, 0, 400, 300}, {120, 90, 160, 120}},  // natural size, centred
        {0, false, false, {0, 0, 80, 60}, {-40, -30, 160, 120}},   // clipped by the frame
        {1, false, false, {0, 0, 400, 300}, {40, 30, 320, 240}},   // twice fits, four times not
        {1, false, false, {0, 0, 100, 100}, {10, 20, 80, 60}},     // a half
        {1, false, false, {5, 5, 320, 240}, {5, 5, 320, 240}},     // exactly twice
        {2, false, false, {10, 10, 50, 200}, {10, 10, 50, 200}},   // fills the frame
        {3, false, false, {0, 0, 400, 150}, {100, 0, 200, 150}},   // as large as fits
        {2, true, false, {0, 0, 100, 100}, {2, 2, 96, 96}},        // within the bezel
        {2, false, true, {0, 0, 100, 100}, {1, 1, 98, 98}},        // within the border
        {1, true, false, {0, 0, 320, 240}, {0, 0, 320, 240}},      // the bezel covers its edge
        {3, false, true, {0, 0, 162, 200}, {1, 40, 160, 120}},
    };
    // Each case sets all three properties before its cell is built, so nothing carries over from
    // the case before. In the last one the border leaves 160 x 198 inside, so the scale is 1 and y
    // is 1 + (198 - 120) / 2 = 40.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " frame " << c.frame.size.width);
        screen.setResizeMode(c.mode);
        screen.setBezeled(c.bezel);
        screen.setBordered(c.border);
        EXPECT_EQ(kit::MovieScreenCell(screen).drawingRectForFrame(c.frame), c.drawn);
    }
}

TEST(MovieScreenCell, DrawsOverBlackWithBezelOrBorder) {
    kit::MovieScreen screen;
    screen.setMovieFile(movie());
    // At natural size in a 300 x 200 frame the picture covers x 70 to 230 and y 40 to 160, so
    // (150, 100) falls on it and (20, 100) beside it.
    screen.setResizeMode(0);
    QImage frame = kit::MovieScreenCell(screen).imageForCurrentFrame();
    auto picture = kit::make<kit::Image>(kit::Size(160, 120));
    picture->addRepresentation(kit::make<kit::BitmapImageRep>(kit::Bitmap::bitmapWithImage(frame)));
    picture->setScalesWhenResized(true);
    // Each call builds a new cell, so it draws with the settings the screen has at that moment.
    // The white fill makes the black around the picture something the cell must have painted.
    auto draw = [&] {
        QImage img(300, 200, QImage::Format_RGB32);
        img.fill(Qt::white);
        kit::PainterContext ctx(&img);
        kit::ScopedContext scope(&ctx);
        kit::MovieScreenCell(screen).drawPictureWithFrame(picture.get(), {0, 0, 300, 200}, 1);
        // Painting has to end before the image is returned, since the context draws on it.
        ctx.end();
        return img;
    };
    QImage plain = draw();
    EXPECT_TRUE(near(plain.pixelColor(150, 100), testFrameColor(0)));
    EXPECT_EQ(plain.pixelColor(20, 100), QColor(Qt::black));  // beside the natural-size picture
    EXPECT_EQ(plain.pixelColor(0, 0), QColor(Qt::black));
    screen.setBordered(true);
    EXPECT_EQ(draw().pixelColor(0, 100), QColor(Qt::black));
    // The border is still on here, so this also covers both being set: the edge has the bezel's
    // look.
    screen.setBezeled(true);
    QImage bezel = draw();
    EXPECT_EQ(bezel.pixelColor(0, 100), QColor(Qt::white));   // lit left edge
    EXPECT_LT(bezel.pixelColor(299, 100).value(), 100);       // dark right edge
}

TEST(MovieScreenCell, TheStillStopsAPlayingMovie) {
    kit::MovieScreen none;
    EXPECT_TRUE(kit::MovieScreenCell(none).imageForCurrentFrame().isNull());
    kit::MovieScreen screen;
    screen.setMovieFile(movie());
    // At 12 frames a second, 0.5 s is frame 6, the colour expected in the still below.
    ASSERT_TRUE(screen.movieDocument()->setPosition(0.5));
    screen.movieDocument()->play();
    QImage still = kit::MovieScreenCell(screen).imageForCurrentFrame();
    EXPECT_FALSE(screen.movieDocument()->isPlaying());
    ASSERT_EQ(still.size(), QSize(160, 120));
    EXPECT_TRUE(near(still.pixelColor(80, 60), testFrameColor(6)));
}

TEST(MovieControlView, PlaysStopsAndFollowsTheMovie) {
    // Declared before the screen and therefore destroyed after it, which is why the movie is
    // detached at the end.
    kit::MovieControlView bar;
    EXPECT_FALSE(bar.playButton()->isEnabled());
    kit::MovieScreen screen;
    screen.setMovieFile(movie());
    kit::MovieDocument* m = screen.movieDocument();
    bar.setMovie(m);
    ASSERT_TRUE(bar.positionSlider()->isEnabled());
    // The slider counts thousandths of a second, so the one-second movie ends at 1000 and 0.5 s
    // reads as 500.
    EXPECT_EQ(bar.positionSlider()->maximum(), 1000);  // 12 frames at 12 a second
    QTest::mouseClick(bar.playButton(), Qt::LeftButton);
    EXPECT_TRUE(m->isPlaying());
    EXPECT_EQ(bar.playButton()->text(), "Stop");
    QTest::mouseClick(bar.playButton(), Qt::LeftButton);
    EXPECT_FALSE(m->isPlaying());
    m->setPosition(0.5);
    // Moving the movie directly bypasses the bar, so the test asks it to take over the new
    // position.
    bar.updateFromMovie();
    EXPECT_EQ(bar.positionSlider()->value(), 500);
    // The label shows whole seconds and drops the fraction.
    EXPECT_EQ(bar.timeLabel()->text(), "0:00");
    // The bar lets go of the movie.
    bar.setMovie(nullptr);
    EXPECT_FALSE(bar.positionSlider()->isEnabled());
}

}  // namespace
