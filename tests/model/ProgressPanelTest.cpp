// The progress panels: Stop answers NO at the next report, runs can repeat, the gauge
// draws its fraction, the frame is kept, and the splash variant.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include "model/GaugeView.h"
#include "model/SplashTimeMonitor.h"
#include "model/TimeMonitor.h"
#include "platform/appkit/Application.h"
#include "platform/foundation/UserDefaults.h"

using namespace pellum;

namespace {

// The events are posted, not sent, so nothing happens until the event loop runs. They are
// allocated with new because Qt's queue takes ownership and deletes them.
void clickButton(QPushButton* b) {
    QPointF c(b->width() / 2.0, b->height() / 2.0);
    QCoreApplication::postEvent(b, new QMouseEvent(QEvent::MouseButtonPress, c, b->mapToGlobal(c), Qt::LeftButton,
                                                   Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(b, new QMouseEvent(QEvent::MouseButtonRelease, c, b->mapToGlobal(c), Qt::LeftButton,
                                                   Qt::NoButton, Qt::NoModifier));
}

TEST(TimeMonitor, StopMakesTheNextReportAnswerNo) {
    auto m = TimeMonitor::newMonitor();
    ASSERT_NE(m->window(), nullptr);
    m->setWindowTitle("HTML Output");
    EXPECT_EQ(m->window()->title(), "HTML Output");
    // Starting a run shows the window and opens a modal session on it; endTiming() must undo both.
    m->beginTiming(nullptr);
    EXPECT_TRUE(m->inUse());
    EXPECT_TRUE(m->window()->isVisible());
    EXPECT_EQ(kit::Application::shared().modalSession()->window, m->window());
    EXPECT_TRUE(m->percentageDone(0.25f));
    EXPECT_FLOAT_EQ(m->gaugeView()->percentage(), 0.25f);

    // The click is posted; the next report's turn of the event loop delivers it.
    clickButton(m->cancelButton());
    // This report still answers true and moves the bar and the count, although the click has been
    // taken by the time it returns. A caller therefore learns of Stop one report late.
    EXPECT_TRUE(m->percentageDoneDone(0.5f, 3));
    EXPECT_TRUE(m->userCanceled());
    EXPECT_EQ(m->doneField()->text(), "3");
    // From here on both kinds of report answer false and leave the gauge and the count at their
    // last values.
    EXPECT_FALSE(m->percentageDone(0.75f));
    EXPECT_FALSE(m->percentageDoneDone(0.8f, 4));
    EXPECT_FLOAT_EQ(m->gaugeView()->percentage(), 0.5f);  // the bar did not move
    EXPECT_EQ(m->doneField()->text(), "3");
    // Named steps ignore Stop.
    m->nextStepTitle(0.9f, "Writing pages");
    EXPECT_FLOAT_EQ(m->gaugeView()->percentage(), 0.9f);
    EXPECT_EQ(m->titleTextField()->text(), "Writing pages");

    m->endTiming(nullptr);
    EXPECT_FALSE(m->inUse());
    EXPECT_FALSE(m->window()->isVisible());
    EXPECT_EQ(kit::Application::shared().modalSession(), nullptr);

    // A second run starts clean.
    m->beginTiming(nullptr);
    // The bar, the title and the cancelled state of the first run must not carry over, or the new
    // run would stop at its first report.
    EXPECT_FLOAT_EQ(m->gaugeView()->percentage(), 0.0f);
    EXPECT_TRUE(m->titleTextField()->text().isEmpty());
    EXPECT_FALSE(m->userCanceled());
    EXPECT_TRUE(m->percentageDone(0.1f));
    // The Stop button is removed, not just disabled, so cancelButton() is null from then on.
    m->cantCancel();
    EXPECT_EQ(m->cancelButton(), nullptr);
    EXPECT_TRUE(m->percentageDone(0.2f));
    m->endTiming(nullptr);
}

TEST(TimeMonitor, FreeingARunningMonitorEndsTheRun) {
    auto m = TimeMonitor::newMonitor();
    m->beginTiming(nullptr);
    testing::internal::CaptureStdout();
    // Drops the last reference while the run is still going. The monitor prints its message and
    // closes the modal session, which would otherwise refer to a window that is gone.
    m = nullptr;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Attempting to free a time monitor that's in use\n");
    EXPECT_EQ(kit::Application::shared().modalSession(), nullptr);
}

TEST(TimeMonitor, FrameIsKeptUnderProgressMonitor) {
    auto m = TimeMonitor::newMonitor();
    m->beginTiming(nullptr);
    // Moved between begin and end, so the frame saved is the one the user left and not the
    // starting one.
    m->window()->setFrameOrigin({123, 234});
    m->endTiming(nullptr);
    std::string saved = kit::UserDefaults::standardUserDefaults().stringForKey("Window Frame Progress_Monitor");
    // Finding the text at position 0 makes this a prefix test; the size that follows in the saved
    // frame is not compared.
    EXPECT_EQ(saved.rfind("123 234 ", 0), 0u) << saved;
    auto again = TimeMonitor::newMonitor();
    EXPECT_EQ(again->window()->frame().origin, (kit::Point{123, 234}));
}

// A gauge of 100 by 20 at (10, 10) in a window of 120 by 40. Its y runs upwards and the bitmap's
// downwards, so gauge pixel (0, 0) is read at column 10, row 29.
struct GaugeFixture : ::testing::Test {
    kit::Ref<kit::Window> window = kit::make<kit::Window>(kit::Rect(0, 0, 120, 40));
    kit::Ref<GaugeView> gauge = kit::make<GaugeView>(kit::Rect(10, 10, 100, 20));
    void SetUp() override {
        window->setBackgroundGray(1);
        window->contentView()->addSubview(gauge.get());
    }
    // The pixel at gauge coordinates (x, y).
    QColor at(int x, int y) { return window->backingImage().pixelColor(10 + x, 40 - 10 - y - 1); }
};

TEST_F(GaugeFixture, DrawsTheFractionInsideTheBorder) {
    EXPECT_EQ(gauge->borderType(), 2);
    EXPECT_FLOAT_EQ(gauge->percentage(), 0);
    gauge->setPercentage(0.5f);
    const QColor blue(Qt::blue);
    EXPECT_EQ(at(3, 10), blue);
    // The border takes 2 pixels on each side. Half of the 96 between them is 48, which fills
    // columns 2 to 49.
    EXPECT_EQ(at(49, 10), blue);
    EXPECT_NE(at(50, 10), blue);  // background beyond half of the 96-point inner width
    EXPECT_NE(at(0, 10), blue);   // the border

    // Values above 1 are cut to 1, so the bar ends at column 97 and leaves the border alone.
    gauge->setPercentage(1.5f);
    EXPECT_FLOAT_EQ(gauge->percentage(), 1.0f);
    EXPECT_EQ(at(97, 10), blue);
    EXPECT_NE(at(98, 10), blue);

    // Negative values are kept as given but draw no bar. The pixel tested last lies to the left of
    // the gauge, where a bar of negative width would have spilled.
    gauge->setPercentage(-0.5f);
    EXPECT_FLOAT_EQ(gauge->percentage(), -0.5f);
    for (int x = 0; x < 100; ++x) ASSERT_NE(at(x, 10), blue) << x;
    EXPECT_EQ(window->backingImage().pixelColor(5, 20), QColor(Qt::white));  // nothing left of it
}

TEST_F(GaugeFixture, BorderTypesOutsideOneToThreeDrawNoBorder) {
    gauge->setBorderStyle(1);
    EXPECT_EQ(at(0, 10), QColor(Qt::black));
    // Wiped by hand because a style without a border leaves those pixels untouched, and the black
    // of the first border would still show.
    window->backingImage().fill(Qt::white);
    gauge->setBorderStyle(7);
    EXPECT_EQ(at(0, 10), QColor(Qt::white));
    EXPECT_EQ(at(1, 1), QColor(Qt::white));
    // The background starts at column 2 even when no border is drawn, so the inset does not depend
    // on the style.
    EXPECT_NE(at(2, 10), QColor(Qt::white));  // the background
}

TEST(SplashTimeMonitor, FloatsShowsTheVersionAndKeepsNoFrame) {
    // Set before the monitor is made, so that its version field has the text from the start.
    SplashTimeMonitor::setVersionStringProvider([] { return std::string("V4 rev:2.0 June 1997"); });
    auto s = SplashTimeMonitor::newMonitor();
    ASSERT_NE(s->window(), nullptr);
    EXPECT_TRUE(s->window()->isFloatingPanel());
    ASSERT_NE(s->versionField(), nullptr);
    EXPECT_EQ(s->versionField()->text(), "V4 rev:2.0 June 1997");
    EXPECT_TRUE(s->window()->frameAutosaveName().empty());
    s->beginTiming(nullptr);
    // Checked again after the start, since an ordinary monitor stores its frame under a name and
    // this one must not.
    EXPECT_TRUE(s->window()->frameAutosaveName().empty());
    s->nextStepTitle(0.3f, "Loading fonts");
    EXPECT_EQ(s->titleTextField()->text(), "Loading fonts");
    EXPECT_FLOAT_EQ(s->gaugeView()->percentage(), 0.3f);
    s->endTiming(nullptr);
    // The provider is shared by the whole class, so it is cleared for the tests that follow.
    SplashTimeMonitor::setVersionStringProvider(nullptr);
}

}  // namespace
