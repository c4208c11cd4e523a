// The movie pane through its controls: each edit of the one selected movie is one undo
// step that gives back what was there; two movies, a cancelled file panel and a size
// that leaves the page record nothing (the last after one warning).
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "bundles/video/Video.h"
#include "bundles/video/VideoInspector.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/OpenPanel.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/MovieControlView.h"
#include "tests/media/TestMovies.h"
#include "tests/panels/InspectorFixture.h"

namespace pellum {
namespace {

// Drives the video inspector's controls on small generated movies and judges each action by the
// graphic's state and by how many changes the undo manager holds. The fixture answers alerts and
// file panels through hooks, so no dialog waits for a user. A test puts its movies on the page,
// has the pane take its values from one of them, and only then works the controls.
std::string movie(const char* name, int w, int h) {
    const char* t = getenv("TEST_TMPDIR");
    // The name is appended directly, so the folder in TEST_TMPDIR has to end in a slash.
    std::string p = std::string(t ? t : "/tmp/") + name;
    movietest::writeTestMovie(p, movietest::Kind::Mpeg4Avi, w, h, 4, 12);
    return p;
}

struct VideoPane : test::InspectorPage {
    std::vector<kit::AlertRequest> alerts;
    std::vector<std::string> chosen;
    // Its 160 by 120 size is the base of the sizes expected in the tests.
    const std::string small = movie("small.avi", 160, 120);
    VideoPane() {
        c->setGraphicView(&view());
        kit::setAlertHook([this](const kit::AlertRequest& r) {
            alerts.push_back(r);
            return kit::AlertDefaultReturn;
        });
        kit::setFilePanelHook([this](const kit::FilePanelRequest&) { return chosen; });
    }
    // Both hooks capture this fixture, so they are cleared before it goes away.
    ~VideoPane() override {
        kit::setAlertHook({});
        kit::setFilePanelHook({});
    }
    kit::Ref<Video> video(float width) {
        auto v = kit::make<Video>();
        v->init();
        v->setBounds({20, 20, 10, 10});
        EXPECT_TRUE(v->setMovieFile(small));
        // Set again once the movie is loaded, so the asked width holds; 0.75 is the movie's own
        // ratio, so a width of 200 gives 200 by 150.
        v->setBounds({20, 20, width, width * 0.75f});
        v->readInByView(&view());
        return v;
    }
    VideoInspector* pane() {
        // Null when the inspector is of another type; the tests assert on that before using it.
        auto* p = dynamic_cast<VideoInspector*>(Video::inspector());
        if (p) p->view();
        return p;
    }
    int done() const { return page.manager.numberOfDoneChanges(); }
};

TEST_F(VideoPane, EachEditIsOneUndoStep) {
    auto* p = pane();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->inspectorName(), "Video Inspector");
    // A width of 200 matches none of the sizes the edits below produce, so each of them makes a
    // visible change and its undo can be told apart.
    auto v = video(200);
    put(v);
    c->loadInspectorsIn(view().selectedGraphics(), &view());
    p->takeValuesFromVXG(v.get());
    EXPECT_EQ(p->fileNameField()->text().toStdString(), small);
    EXPECT_TRUE(p->naturalSizeButton()->isEnabled());

    const std::string other = movie("other.avi", 80, 60);
    struct Edit { const char* title; std::function<void()> act; std::function<bool()> changed; } edits[] = {
        {"Bigger Video", [&] { p->biggerButton()->click(); }, [&] { return v->bounds().size == kit::Size(320, 240); }},
        {"Smaller Video", [&] { p->smallerButton()->click(); }, [&] { return v->bounds().size == kit::Size(80, 60); }},
        {"Original Size Video", [&] { p->naturalSizeButton()->click(); },
         [&] { return v->bounds().size == kit::Size(160, 120); }},
        {"Video Resize Policy", [&] { p->resizePolicyMatrix()->button(2)->click(); }, [&] { return v->resizePolicy() == 2; }},
        {"Video Border", [&] { p->borderSwitch()->click(); }, [&] { return v->isBordered(); }},
        {"Video Bezel", [&] { p->bezeledSwitch()->click(); }, [&] { return v->isBezeled(); }},
        {"Video File", [&] { chosen = {other}; p->changeFileName(); }, [&] { return v->movieFile() == other && v->bounds().size == kit::Size(80, 60); }},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.title);
        const kit::Rect bounds = v->bounds();
        const int before = done();
        e.act();
        EXPECT_EQ(done(), before + 1);
        EXPECT_TRUE(e.changed());
        EXPECT_NE(page.undoTitle().find(e.title), std::string::npos) << page.undoTitle();
        page.manager.undoChange();
        EXPECT_FALSE(e.changed());
        EXPECT_EQ(v->bounds(), bounds);
        EXPECT_EQ(v->movieFile(), small);
        page.manager.redoChange();
        EXPECT_TRUE(e.changed());
        // Ending on an undo lets the next edit start from the same state. The class-wide policy is
        // not taken back with it: it is still 2 after the loop.
        page.manager.undoChange();
    }
    // The policy is the class-wide one too.
    EXPECT_EQ(Video::sizingPolicy(), 2);
    EXPECT_TRUE(alerts.empty());
}

TEST_F(VideoPane, RefusalsRecordNothing) {
    auto* p = pane();
    ASSERT_TRUE(p);
    auto a = video(160), b = video(160);
    put(a);
    put(b);
    // Two movies: nothing changes.
    p->biggerButton()->click();
    p->borderSwitch()->click();
    EXPECT_EQ(done(), 0);
    EXPECT_EQ(a->bounds().size, kit::Size(160, 120));

    // One movie: a cancelled file panel records nothing.
    selectOnly(a.get());
    p->takeValuesFromVXG(a.get());
    // At width 160 the movie already has its natural size, so there is nothing for the button to
    // do.
    EXPECT_FALSE(p->naturalSizeButton()->isEnabled());
    // An empty list from the hook stands for a cancelled panel.
    chosen = {};
    p->changeFileName();
    EXPECT_EQ(done(), 0);

    // Bigger than the page: one warning and nothing recorded, since nothing changes.
    a->sizeToMovieRatio(2);
    // The graphic was resized directly, to 320 by 240, so the pane has to take its values again;
    // that resize records no change either.
    p->takeValuesFromVXG(a.get());
    p->biggerButton()->click();
    EXPECT_EQ(alerts.size(), 1u);
    EXPECT_EQ(done(), 0);
    EXPECT_FALSE(p->biggerButton()->isEnabled());
    // Called directly because a click on a disabled button does nothing; even so, no second
    // warning may come.
    p->biggerMovie();
    EXPECT_EQ(alerts.size(), 1u);
    EXPECT_EQ(done(), 0);
    EXPECT_EQ(a->bounds().size, kit::Size(320, 240));
}

}  // namespace
}  // namespace pellum

namespace pellum {
namespace {

// The pane's control bar plays the one selected movie through the graphic, which goes
// live for it.
TEST_F(VideoPane, TheControlBarPlaysTheSelectedMovie) {
    auto* p = pane();
    ASSERT_TRUE(p);
    auto v = video(160);
    v->goOffLine();
    put(v);
    c->loadInspectorsIn(view().selectedGraphics(), &view());
    p->takeValuesFromVXG(v.get());
    ASSERT_NE(p->control(), nullptr);
    EXPECT_EQ(p->control()->movie(), v->movieDocument());
    p->control()->playButton()->click();
    // The comparison above would also hold with two null pointers, so the movie's presence is
    // asserted here, after the click and before it is used.
    ASSERT_TRUE(v->movieDocument());
    EXPECT_TRUE(v->isLive());
    EXPECT_TRUE(v->movieDocument()->isPlaying());
    EXPECT_EQ(p->control()->playButton()->text(), "Stop");
    // The same button stops the movie while it is playing.
    p->control()->playButton()->click();
    EXPECT_FALSE(v->movieDocument()->isPlaying());
    EXPECT_EQ(done(), 0);  // playing is no edit
}

}  // namespace
}  // namespace pellum
