// The page's background picture: loading at a zoom, a moved file found again, a file that
// cannot be used, hiding and showing, tiles, printing and archives.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>

#include "app/DefaultsTB.h"
#include "canvas/ChangeManager.h"
#include "canvas/GraphicViewTamberDesign.h"
#include "model/BackgroundImage.h"
#include "model/Rectangle.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/OpenPanel.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/PSWriter.h"
#include "platform/graphics/PainterContext.h"

namespace pellum {
namespace {

// Drives a canvas's background picture through its life and checks what the user would see. Each
// test gets a fresh canvas tied to a change manager, plus its own copy of a sample picture on
// disk. Loading goes through the canvas, and the tests then read back the picture object, its
// path, the dirty mark or drawn pixels. Alerts and file panels are answered by hooks instead of a
// person, so a hook object must be alive before a call that may ask. Print settings live in shared
// user defaults, so the tests that set them remove them afterwards.
std::string corpus(const std::string& name) { return std::string(PELLUM_SOURCE_DIR) + "/../shared/corpus/" + name; }

// Answers alerts and file panels for as long as it lives, and records each alert. The destructor
// installs empty hooks rather than the earlier ones, so two of these should not overlap.
struct Panels {
    std::vector<kit::AlertRequest> alerts;
    // Read at the moment an alert is raised, so a test can change its answer between two calls.
    int answer = kit::AlertDefaultReturn;
    std::vector<std::string> chosen;
    Panels() {
        // The hooks capture this object's address, so it must stay where it was built until the
        // destructor clears them.
        kit::setAlertHook([this](const kit::AlertRequest& r) {
            alerts.push_back(r);
            return answer;
        });
        kit::setFilePanelHook([this](const kit::FilePanelRequest&) { return chosen; });
    }
    ~Panels() {
        kit::setAlertHook({});
        kit::setFilePanelHook({});
    }
};

class BackgroundPage : public ::testing::Test {
protected:
    // Declared before the canvas and therefore destroyed after it, since the canvas is handed this
    // object's address.
    ChangeManager manager;
    kit::Ref<GraphicViewTamberDesign> canvas;
    // Tests run side by side: each has files of its own.
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Built from the test's name, so that member has to be declared first.
    std::string picture = ::testing::TempDir() + name + "-background.tif";
    void SetUp() override {
        DefaultsTB::sharedInstance();
        canvas = kit::make<GraphicViewTamberDesign>(kit::Rect(0, 0, 612, 792));
        canvas->setChangeManager(&manager);
        // A copy, because tests rename and delete it; overwriting lets a file left by an
        // interrupted run be replaced.
        std::filesystem::copy_file(corpus("tiff/rgb8-lzw.tif"), picture, std::filesystem::copy_options::overwrite_existing);
    }
    // Removing a path that no longer exists is not an error, which the test that renames the
    // picture relies on.
    void TearDown() override { std::filesystem::remove(picture); }
    // Looked up again on each call, so it follows reloads and gives null once the page has no
    // picture.
    BackgroundImage* background() const { return kit::cast<BackgroundImage>(canvas->templateImage()); }
    kit::Size pictureSize() const { return background() ? background()->image()->size() : kit::Size{}; }
};

TEST_F(BackgroundPage, LoadedAtTwiceTheSizeAndBackAtTheNaturalSize) {
    // The zoom is set before loading, so the picture must come in already scaled: 160 x 120 at
    // zoom 2 is 320 x 240.
    canvas->setZoom(2);
    ASSERT_TRUE(canvas->initTemplateFromFile(picture));
    ASSERT_TRUE(background());
    EXPECT_EQ(pictureSize(), (kit::Size{320, 240}));
    EXPECT_TRUE(canvas->backgroundImageVisible());
    EXPECT_EQ(canvas->templateImagePath(), picture);
    EXPECT_TRUE(manager.isDirty());
    // Never selected; locked.
    EXPECT_TRUE(background()->isLocked());
    EXPECT_FALSE(background()->isSelected());
    canvas->setZoom(1);
    // No reload in between: changing the zoom alone resizes the picture already loaded.
    EXPECT_EQ(pictureSize(), (kit::Size{160, 120}));
}

TEST_F(BackgroundPage, AMovedFileIsFoundAtTheZoomOfThePage) {
    canvas->setZoom(2);
    std::string moved = ::testing::TempDir() + name + "-" + "moved-background.tif";
    std::filesystem::rename(picture, moved);
    Panels panels;
    panels.chosen = {moved};
    // The old path is gone, so the default answer to the alert leads to the file panel, which
    // returns the moved file.
    EXPECT_TRUE(canvas->reinitTemplateFromFile(picture));
    // Stops the test here if no alert came, since the next line indexes the list.
    ASSERT_EQ(panels.alerts.size(), 1u);
    EXPECT_EQ(panels.alerts[0].message, "Could not find background image file '" + picture + "'. Do you wish to find it?.");
    ASSERT_TRUE(background());
    EXPECT_EQ(pictureSize(), (kit::Size{320, 240}));
    EXPECT_EQ(canvas->templateImagePath(), moved);
    // Cancelled: the page ends without a picture.
    panels.answer = kit::AlertAlternateReturn;
    // True is returned even though no picture results: declining the search counts as handled, not
    // as a failure.
    EXPECT_TRUE(canvas->reinitTemplateFromFile(::testing::TempDir() + "gone.tif"));
    EXPECT_FALSE(background());
    EXPECT_FALSE(canvas->hasImage());
    std::filesystem::remove(moved);
}

TEST_F(BackgroundPage, APictureLiesCentredOnThePage) {
    QImage img(300, 200, QImage::Format_RGB32);
    img.fill(Qt::green);
    std::string path = ::testing::TempDir() + name + "-" + "centred.png";
    ASSERT_TRUE(img.save(QString::fromStdString(path)));
    kit::Ref<BackgroundImage> image = kit::make<BackgroundImage>();
    image->init();
    ASSERT_TRUE(image->initFromFileIn(path, canvas.get()));
    // Centring on the 612 x 792 page gives (612 - 300) / 2 = 156 and (792 - 200) / 2 = 296.
    EXPECT_EQ(image->bounds(), kit::Rect(156, 296, 300, 200));
    EXPECT_FLOAT_EQ(image->dissolve(), 1);
    EXPECT_TRUE(image->isTiled());
    // The same strength rebuilds nothing.
    const int builds = image->dissolveBuilds();
    image->setDissolve(1);
    EXPECT_EQ(image->dissolveBuilds(), builds);
    image->setDissolve(0.5f);
    // A changed strength costs exactly one rebuild.
    EXPECT_EQ(image->dissolveBuilds(), builds + 1);
    std::filesystem::remove(path);
}

TEST_F(BackgroundPage, AFileThatCannotBeUsedLeavesThePreviousPicture) {
    ASSERT_TRUE(canvas->initTemplateFromFile(picture));
    // Kept only to compare addresses later: the failed load must leave the very same object, not
    // an equal one.
    Graphic* before = canvas->templateImage();
    Panels panels;
    EXPECT_FALSE(canvas->initTemplateFromFile(corpus("rtf/styled.rtf")));
    ASSERT_EQ(panels.alerts.size(), 1u);
    EXPECT_EQ(panels.alerts[0].title, "Background Image");
    // Only this part of the message is matched, so other text may surround it.
    EXPECT_NE(panels.alerts[0].message.find("Could not load background image file '" + corpus("rtf/styled.rtf") + "'."),
              std::string::npos);
    EXPECT_EQ(canvas->templateImage(), before);
    EXPECT_EQ(canvas->templateImagePath(), picture);
}

TEST_F(BackgroundPage, HidingAndShowingKeepThePictureAndMarkTheDocument) {
    ASSERT_TRUE(canvas->initTemplateFromFile(picture));
    // A loaded picture starts visible, so the first toggle hides it and the second shows it.
    for (bool visible : {false, true}) {
        // Clears the mark left by loading or by the previous pass, so each toggle has to set it
        // itself.
        manager.clean();
        canvas->hideShowBgImage();
        EXPECT_EQ(canvas->backgroundImageVisible(), visible);
        EXPECT_TRUE(manager.isDirty());
        EXPECT_EQ(canvas->templateImagePath(), picture);
    }
    // Unlike hiding, removal forgets the path too.
    canvas->removeTemplateImage();
    EXPECT_FALSE(canvas->hasImage());
    EXPECT_TRUE(canvas->templateImagePath().empty());
}

// A 100 x 100 picture, red with a blue lower-left quarter, tiled over the page.
TEST_F(BackgroundPage, TilesFromTheTopLeftCorner) {
    QImage tile(100, 100, QImage::Format_RGB32);
    tile.fill(Qt::red);
    // Image rows count down from the top, so rows 50 to 99 are the lower half.
    for (int y = 50; y < 100; ++y)
        for (int x = 0; x < 50; ++x) tile.setPixel(x, y, qRgb(0, 0, 255));
    std::string path = ::testing::TempDir() + name + "-" + "tile.png";
    ASSERT_TRUE(tile.save(QString::fromStdString(path)));
    ASSERT_TRUE(canvas->initTemplateFromFile(path));
    QImage page(612, 792, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        kit::PainterContext ctx(&page, 1, true);
        // The drawing call takes no context and paints into the current one, so this must be in
        // force first.
        kit::ScopedContext scope(&ctx);
        canvas->drawBackgroundGraphicsAndFill({0, 0, 612, 792}, false);
        ctx.end();
    }
    // Row 1 lies at y = 692: its blue quarter at the page's top-left corner, rows 50-99.
    auto at = [&](int x, int y) { return QColor(page.pixel(x, 791 - y)); };
    // Page y runs upward and image rows downward: y = 700 is image row 91, in the tile's lower
    // half, and column 10 is in its left half.
    EXPECT_EQ(at(10, 700), QColor(Qt::blue));
    EXPECT_EQ(at(60, 700), QColor(Qt::red));
    EXPECT_EQ(at(10, 760), QColor(Qt::red));
    // Image row 191 and column 110 fall at row 91, column 10 of the second tile across and down,
    // which shows the pattern repeats both ways.
    EXPECT_EQ(at(110, 600), QColor(Qt::blue));
    EXPECT_EQ(at(605, 5), QColor(Qt::blue));  // the tile from (600, -8)
    EXPECT_EQ(at(560, 5), QColor(Qt::red));
    std::filesystem::remove(path);
}

TEST_F(BackgroundPage, PrintedWithAndWithoutPrintBackground) {
    ASSERT_TRUE(canvas->initTemplateFromFile(picture));
    for (bool printBackground : {true, false}) {
        SCOPED_TRACE(printBackground);
        kit::UserDefaults::standardUserDefaults().setObjectForKey(printBackground, "PrintBackground");
        kit::PSWriter writer;
        {
            kit::ScopedContext scope(&writer);
            canvas->drawPageInto(&writer, {0, 0, 612, 792}, false);
        }
        const std::string ps = writer.takeText();
        // PostScript's operator for colour images stands for the picture; the pass without it
        // shows that nothing else in the output contains the word.
        EXPECT_EQ(ps.find("colorimage") != std::string::npos, printBackground);
    }
    kit::UserDefaults::standardUserDefaults().removeObjectForKey("PrintBackground");
}

TEST_F(BackgroundPage, PrintingSwitchesToThePrintRenderingOnlyWhenTheBackgroundPrints) {
    ASSERT_TRUE(canvas->initTemplateFromFile(picture));
    for (bool printBackground : {true, false}) {
        SCOPED_TRACE(printBackground);
        kit::UserDefaults::standardUserDefaults().setObjectForKey(printBackground, "PrintBackground");
        // The count keeps growing, so each pass measures from its own start.
        const int builds = background()->dissolveBuilds();
        canvas->beforePrinting();
        EXPECT_EQ(background()->inPrint(), printBackground);
        canvas->afterPrinting();
        EXPECT_FALSE(background()->inPrint());
        // Two rebuilds when the background prints, one into the print rendering and one back to
        // the screen's; none otherwise.
        EXPECT_EQ(background()->dissolveBuilds(), builds + (printBackground ? 2 : 0));
    }
    // A hidden background is not printed and keeps its screen rendering.
    kit::UserDefaults::standardUserDefaults().setObjectForKey(true, "PrintBackground");
    // The setting is on here, so hiding is the only thing left to keep the picture out of print.
    canvas->hideShowBgImage();
    ASSERT_FALSE(canvas->backgroundImageVisible());
    canvas->beforePrinting();
    EXPECT_FALSE(background()->inPrint());
    canvas->afterPrinting();
    kit::UserDefaults::standardUserDefaults().removeObjectForKey("PrintBackground");
}

TEST_F(BackgroundPage, AProgramsOwnPictureAsBackground) {
    auto r = Graphic::newGraphic<Rectangle>();
    r->setBounds({0, 0, 40, 30});
    r->setFill(1);
    r->deselect();
    kit::Bytes data;
    ASSERT_TRUE(GraphicView::writePellumListToDataForView({r}, data, nullptr));
    std::string path = ::testing::TempDir() + name + "-" + "drawing.pellumImage";
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is loaded.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    ASSERT_TRUE(canvas->initTemplateFromFile(path));
    ASSERT_TRUE(background());
    // A lower bound, leaving room for a picture somewhat larger than the rectangle's own 40
    // points.
    EXPECT_GE(background()->originalSize().width, 40);
    EXPECT_TRUE(background()->isLocked());
    std::filesystem::remove(path);
}

TEST_F(BackgroundPage, ArchivesKeepThePictureOrReloadItsFile) {
    ASSERT_TRUE(canvas->initTemplateFromFile(picture));
    // Differs from the initial strength of 1, so a restored value cannot be mistaken for the
    // default.
    background()->setDissolve(0.5f);
    kit::Bytes data = kit::Archiver::archivedDataWithRootObject(canvas.get());
    // This reference keeps the restored canvas alive; the pointers taken from it below are
    // borrowed.
    kit::Ref<kit::Object> o = kit::Unarchiver::unarchiveObjectWithData(data);
    auto* back = kit::cast<GraphicViewTamberDesign>(o);
    ASSERT_TRUE(back);
    auto* image = kit::cast<BackgroundImage>(back->templateImage());
    ASSERT_TRUE(image);
    EXPECT_FLOAT_EQ(image->dissolve(), 0.5f);
    EXPECT_TRUE(image->isTiled());
    EXPECT_EQ(image->originalSize(), (kit::Size{160, 120}));
}

}  // namespace
}  // namespace pellum
