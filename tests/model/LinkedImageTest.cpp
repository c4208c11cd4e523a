// Linked images: the link kept without the picture, pictures read from the source when a
// document is read, a lost source searched for (or kept as a placeholder), and the clicks
// that open the source.
#include <gtest/gtest.h>

#include <filesystem>

#include "TrackingFakes.h"
#include "model/Image.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/OpenPanel.h"
#include "platform/graphics/BitmapImageRep.h"

namespace pellum::testing {
namespace {

// The path starts from the source directory compiled into the build, so the tests find the corpus
// from whatever working directory they are run in.
std::string corpus(const std::string& name) { return std::string(PELLUM_SOURCE_DIR) + "/../shared/corpus/" + name; }

// FakeLink points at its manager and the manager makes FakeLinks, so one class has to be named
// ahead. FakeLink::manager() is defined after both, because turning the pointer into a
// LinkManager* needs the complete class.
class FakeLinkManager;

// Stands in for a live document link and records what the image does to it. breakLink() only sets
// a flag, which disposition() then reports as Broken, and openSource() counts the request and
// reports success without opening anything.
class FakeLink : public DataLink {
public:
    std::string path;
    // Not owned: the manager has to outlive the links it hands out.
    FakeLinkManager* owner = nullptr;
    int opened = 0, mode = 0;
    bool broken = false;
    int disposition() const override { return broken ? Broken : 0; }
    void breakLink() override { broken = true; }
    std::string sourceFilename() const override { return path; }
    bool openSource() override { return ++opened, true; }
    void setUpdateMode(int m) override { mode = m; }
    int updateMode() const override { return mode; }
    LinkManager* manager() const override;
};

class FakeLinkManager : public LinkManager {
public:
    // Holds only the links made through linkToFile(), so its size tells how often the code under
    // test asked for a new link.
    std::vector<kit::Ref<FakeLink>> made;
    // The answer addLinkAt() gives; false plays a document that refuses the new link.
    bool accepts = true;
    kit::Ref<DataLink> destinationLinkWithSelection(const DataLinkSelection&) override { return nullptr; }
    kit::Ref<DataLink> addLinkPreviouslyAt(const DataLinkSelection&, kit::Object*, const DataLinkSelection&) override {
        return nullptr;
    }
    void addLink(DataLink*, const DataLinkSelection&) override {}
    // Makes the link a test starts with. It is not added to the recorded ones, so the counts there
    // stay those of the image's own requests.
    kit::Ref<FakeLink> link(const std::string& path) {
        auto l = kit::make<FakeLink>();
        l->path = path;
        l->owner = this;
        return l;
    }
    kit::Ref<DataLink> linkToFile(const std::string& path) override {
        made.push_back(link(path));
        return made.back();
    }
    bool addLinkAt(DataLink*, const DataLinkSelection&) override { return accepts; }
};

LinkManager* FakeLink::manager() const { return owner; }

// Scripted answers to the alert and the open panel.
struct ScriptedPanels {
    std::vector<kit::AlertRequest> alerts;
    // The default button agrees to search, so unless a test changes this the open panel comes
    // next.
    int alertAnswer = kit::AlertDefaultReturn;
    // Files the open panel returns. Left empty, it plays a cancelled panel.
    std::vector<std::string> chosen;
    int panels = 0;
    // Both hooks capture this object, so it must stay in place while they are installed.
    ScriptedPanels() {
        kit::setAlertHook([this](const kit::AlertRequest& r) {
            alerts.push_back(r);
            return alertAnswer;
        });
        kit::setFilePanelHook([this](const kit::FilePanelRequest&) {
            ++panels;
            return chosen;
        });
    }
    // The hooks are global and point into this object. Without clearing them, a later alert would
    // write into a destroyed object.
    ~ScriptedPanels() {
        kit::setAlertHook({});
        kit::setFilePanelHook({});
    }
};

// Saves and reads back in memory. An image saved with its link only comes back without a picture,
// and the test then calls setLink() on the copy to play the document restoring its links.
kit::Ref<Image> reopened(const Image& image) {
    kit::Ref<kit::Object> o = kit::Unarchiver::unarchiveObjectWithData(kit::Archiver::archivedDataWithRootObject(&image));
    return kit::Ref<Image>(kit::cast<Image>(o));
}

class LinkedImageTest : public ::testing::Test {
protected:
    ScopedFakeApp app;
    FakeLinkManager manager;
    // Tests run side by side: each has files of its own.
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Built from the test's name, so that member has to be declared first: members are initialised
    // in declaration order.
    std::string source = ::testing::TempDir() + name + "-source.tif";
    // Overwriting lets a run start cleanly even if an earlier one stopped before removing its
    // file.
    void SetUp() override { std::filesystem::copy_file(corpus("tiff/rgb8-lzw.tif"), source, std::filesystem::copy_options::overwrite_existing); }
    // Removing a file that is already gone is no error here, which matters because some tests
    // rename or delete the source themselves.
    void TearDown() override { std::filesystem::remove(source); }

    // The link is set before the flag, since the flag does not stick on an image without a link.
    // The bounds are twice the picture's own 160 by 120, so a test can tell restored bounds from
    // bounds taken from the file.
    kit::Ref<Image> linkedImage() {
        kit::Ref<Image> image = kit::make<Image>();
        std::string error;
        EXPECT_TRUE(image->initWithFile(source, &error)) << error;
        image->setBounds({10, 20, 320, 240});
        image->setLink(manager.link(source).get());
        image->setDontCopyLinkLocally(true);
        return image;
    }
};

TEST_F(LinkedImageTest, SavedWithTheLinkOnlyAndReopenedWithTheSourcesPicture) {
    auto image = linkedImage();
    image->setLineJoin(1);
    kit::Bytes withLink = kit::Archiver::archivedDataWithRootObject(image.get());
    image->setDontCopyLinkLocally(false);
    kit::Bytes withPicture = kit::Archiver::archivedDataWithRootObject(image.get());
    // The margin of 10000 bytes makes the difference one of picture data and not of a few small
    // fields.
    EXPECT_LT(withLink.size() + 10000, withPicture.size());
    image->setDontCopyLinkLocally(true);
    auto back = reopened(*image);
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->image());
    EXPECT_TRUE(back->dontCopyLinkLocally());
    // The line join was 1 when the image was saved. The link-only form does not carry it, so the
    // copy has the default 0.
    EXPECT_EQ(back->lineJoin(), 0);
    // Reviving the link reads the picture at the stored place and size.
    back->setLink(manager.link(source).get());
    ASSERT_TRUE(back->image());
    // The original size comes from the file, while the bounds come from the archive: a 160 by 120
    // picture shown at 320 by 240.
    EXPECT_EQ(back->originalSize(), (kit::Size{160, 120}));
    EXPECT_EQ(back->bounds(), kit::Rect(10, 20, 320, 240));
    EXPECT_FALSE(back->isMissingSource());
    // Without a link the flag cannot be set.
    auto plain = kit::make<Image>();
    plain->initEmpty();
    plain->setDontCopyLinkLocally(true);
    EXPECT_FALSE(plain->dontCopyLinkLocally());
}

TEST_F(LinkedImageTest, AMovedSourceIsFoundThroughTheAlertAndThePanel) {
    // Archived before the file is moved, so the picture checked below can only have been read from
    // the new place.
    auto back = reopened(*linkedImage());
    std::string moved = ::testing::TempDir() + name + "-moved.tif";
    std::filesystem::rename(source, moved);
    ScriptedPanels panels;
    panels.chosen = {moved};
    // Kept in a local so that the link is still there to be inspected after the image has replaced
    // it.
    auto lost = manager.link(source);
    back->setLink(lost.get());
    ASSERT_EQ(panels.alerts.size(), 1u);
    EXPECT_EQ(panels.alerts[0].title, "Linked Image");
    EXPECT_EQ(panels.alerts[0].message, "Source Image File " + source + ". Try to find it?");
    EXPECT_EQ(panels.panels, 1);
    ASSERT_TRUE(back->image());
    EXPECT_EQ(back->bounds(), kit::Rect(10, 20, 320, 240));
    // One link was made for the chosen file; the image now holds that one and has broken the old
    // one.
    ASSERT_EQ(manager.made.size(), 1u);
    EXPECT_EQ(back->link(), manager.made[0].get());
    EXPECT_TRUE(lost->broken);
    // TearDown() removes only the original path, so the moved file has to be removed here.
    std::filesystem::remove(moved);
}

TEST_F(LinkedImageTest, ACancelledSearchKeepsThePlaceholderThroughSaveAndReopen) {
    // The image needs its file to be built, so it is saved first and the source deleted
    // afterwards.
    auto saved = reopened(*linkedImage());
    std::filesystem::remove(source);
    struct Case {
        const char* name;
        int alert;
        std::vector<std::string> chosen;
        bool accepts;
    };
    // Each row gives up one step later: at the alert, at the panel, and after a file was chosen
    // but the manager would not take its link. All three must end in the same placeholder.
    const Case cases[] = {
        {"alert cancelled", kit::AlertAlternateReturn, {}, true},
        {"panel cancelled", kit::AlertDefaultReturn, {}, true},
        {"link refused", kit::AlertDefaultReturn, {"/etc/hostname"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPanels panels;
        panels.alertAnswer = c.alert;
        panels.chosen = c.chosen;
        manager.accepts = c.accepts;
        auto image = reopened(*saved);
        image->setLink(manager.link(source).get());
        EXPECT_TRUE(image->isMissingSource());
        EXPECT_FALSE(image->image());
        EXPECT_EQ(image->bounds(), kit::Rect(10, 20, 320, 240));
        ASSERT_TRUE(image->link());
        // Drawn as a framed box; saved again with the link only.
        QImage page(400, 300, QImage::Format_RGB32);
        page.fill(Qt::white);
        {
            kit::PainterContext ctx(&page, 1, true);
            kit::ScopedContext scope(&ctx);
            image->deselect();
            image->draw(kit::Rect());
            ctx.end();
        }
        // The centre of the box is x = 10 + 320 / 2 = 170 and y = 20 + 240 / 2 = 140. The page
        // counts y upwards and the bitmap downwards, so the row is 299 - 140 = 159.
        EXPECT_NE(QColor(page.pixel(170, 299 - 140)), QColor(Qt::white));  // the cross through the box
        auto again = reopened(*image);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->bounds(), kit::Rect(10, 20, 320, 240));
        // Found later: the picture comes back.
        std::filesystem::copy_file(corpus("tiff/rgb8-lzw.tif"), source);
        again->setLink(manager.link(source).get());
        EXPECT_TRUE(again->image());
        EXPECT_FALSE(again->isMissingSource());
        // The next row needs the source missing again, and the copy above does not overwrite an
        // existing file.
        std::filesystem::remove(source);
    }
}

// A plain button opens its source on a release inside, an icon needs a double click, and a picture
// needs a double click with Control. Shift or an existing selection keeps a button from opening
// anything.
TEST_F(LinkedImageTest, ClickTable) {
    struct Case {
        const char* name;
        const char* kind;  // "button", "icon", "picture"
        int clicks;
        std::uint32_t flags;
        bool selected;
        std::vector<std::pair<float, float>> drags;  // then the mouse goes up at the last
        int opens;
    };
    const std::uint32_t shift = kit::ShiftKeyMask, control = kit::ControlKeyMask;
    const Case cases[] = {
        {"button pressed and released inside", "button", 1, 0, false, {{15, 15}}, 1},
        {"button dragged out and back", "button", 1, 0, false, {{100, 100}, {15, 15}}, 1},
        {"button released outside", "button", 1, 0, false, {{100, 100}}, 0},
        {"button with Shift", "button", 1, shift, false, {}, 0},
        {"selected button", "button", 1, 0, true, {}, 0},
        {"icon single click", "icon", 1, 0, false, {}, 0},
        {"icon double click", "icon", 2, 0, false, {}, 1},
        {"picture double click", "picture", 2, 0, false, {}, 0},
        {"picture double click with Control", "picture", 2, control, false, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrackingCanvas canvas;
        kit::Ref<Image> image = kit::make<Image>();
        const std::string kind = c.kind;
        if (kind == "button") ASSERT_TRUE(image->initWithLinkButton());
        else if (kind == "icon") ASSERT_TRUE(image->initFromIcon(kit::Image::imageNamed("NSLinkButton")));
        else ASSERT_TRUE(image->initWithFile(source, nullptr));
        // The image covers x 10 to 46 and y 10 to 38, so (15, 15) is inside it and (100, 100) is
        // outside.
        image->setBounds({10, 10, 36, 28});
        c.selected ? image->select() : image->deselect();
        auto link = manager.link(source);
        image->setLink(link.get());
        // The drags and the release are queued before the press is handled, since the tracking
        // runs within that one call.
        std::vector<kit::Event> script;
        double t = 0.01;
        for (auto [x, y] : c.drags) script.push_back(mouse(EventType::LeftMouseDragged, x, y, t += 0.01));
        // Without drags the mouse goes up where it went down.
        auto end = c.drags.empty() ? std::make_pair(15.0f, 15.0f) : c.drags.back();
        script.push_back(mouse(EventType::LeftMouseUp, end.first, end.second, t += 0.01));
        canvas.script(script);
        kit::Event down = mouse(EventType::LeftMouseDown, 15, 15, 0, c.flags);
        down.clickCount = c.clicks;
        image->handleEventAtInView(down, {15, 15}, &canvas);
        EXPECT_EQ(link->opened, c.opens);
        if (kind == "button") EXPECT_EQ(link->updateMode(), DataLink::UpdateNever);
    }
}

}  // namespace
}  // namespace pellum::testing
