// Import: files of other programs and the program's own placed on the shown page, one
// undoable step each; files that give nothing alert with their name and place nothing.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "app/AppVellix.h"
#include "app/DefaultsTB.h"
#include "app/DocumentVellix.h"
#include "app/MainMenu.h"
#include "export/ExportStartup.h"
#include "model/Group.h"
#include "model/Image.h"
#include "model/Rectangle.h"
#include "model/TextGraphic.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/OpenPanel.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/FileAccess.h"
#include "platform/foundation/UserDefaults.h"

namespace pellum {
namespace {

// Imports files through importFiles, the import command and the File menu item, then checks what
// lands on the canvas of a new document. The fixture opens that document and gathers alert
// messages, so a test can match each failure with its file, and tests that reach a file panel
// install a hook that answers for the user. Graphics are read back front to back, so index 0 is
// the file placed last. Sample files are read from the corpus directory, while files a test writes
// go into a temporary directory.
const std::string corpus = PELLUM_SOURCE_DIR "/../shared/corpus/";

// The corner given is the minimum x and y: box(20, 30) covers x 20 to 60 and y 30 to 60. The box
// is left unselected.
kit::Ref<Graphic> box(float x, float y) {
    auto g = kit::make<Rectangle>();
    g->setBounds({x, y, 40, 30});
    g->activate();
    g->deselect();
    return g;
}

struct Import : testing::Test {
    // Filled only when no shared AppVellix exists yet, so it may stay null for a whole test.
    kit::Ref<AppVellix> app;
    kit::Ref<DocumentVellix> doc;
    // Messages in the order they were raised. The Load Image question is left out, so scaling a
    // large picture does not count as a failed import.
    std::vector<std::string> alerts;
    QTemporaryDir dir;

    void SetUp() override {
        DefaultsTB::sharedInstance();
        if (!AppVellix::shared()) app = kit::make<AppVellix>();
        // Every alert is answered with the default button, so no test waits for a user. The hook
        // captures this, which is why TearDown must remove it before the fixture is destroyed.
        kit::setAlertHook([this](const kit::AlertRequest& r) {
            // A picture larger than the page is scaled to fit when asked.
            if (r.title != "Load Image") alerts.push_back(r.message);
            return int(kit::AlertDefaultReturn);
        });
        doc = DocumentVellix::newDocument();
        ASSERT_TRUE(doc && doc->canvas());
    }
    void TearDown() override {
        kit::setAlertHook(nullptr);
        kit::setFilePanelHook(nullptr);
        if (doc) doc->closeWindowNow();
    }
    std::string temp(const char* name) const { return dir.filePath(name).toStdString(); }
    const GraphicList& graphics() const { return doc->canvas()->glist(); }
    // The middle of the part of the page that shows, which need not be the middle of the page
    // itself.
    kit::Point centre() const {
        kit::Rect v = doc->canvas()->visibleRect();
        return {v.midX(), v.midY()};
    }
};

// Pictures are named by the kind of their file, through the plain readers and through the
// web export's JPEG and GIF readers alike.
TEST_F(Import, EachKindOfFileBecomesItsGraphicAtTheCentreAsOneUndoStep) {
    struct Case {
        const char* file;
        const char* className;
        // Null skips the title check, as the two text files do.
        const char* title;
        const char* copiedAs = nullptr;  // imported under this name
    } cases[] = {
        {"tiff/rgb8-lzw.tif", "Image", "TIFF Image"},         {"tiff/bilevel-g4.tif", "Image", "TIFF Image"},
        {"jpeg/baseline.jpg", "Image", "JPEG Image"},         {"jpeg/cmyk.jpg", "Image", "JPEG Image"},
        {"gif/plain.gif", "Image", "GIF Image"},              {"gif/transparent.gif", "Image", "GIF Image"},
        {"eps/inkscape-shapes.eps", "Image", "EPS Image"},    // no block of ours: a picture
        {"rtf/letter.rtf", "TextGraphic", nullptr},            {"rtf/styled-pandoc.rtf", "TextGraphic", nullptr},
        // Extensions in capitals.
        {"jpeg/baseline.jpg", "Image", "JPEG Image", "PHOTO.JPG"},
        {"eps/inkscape-shapes.eps", "Image", "EPS Image", "UPPER.EPS"},
    };
    QTemporaryDir copies;
    // The 11 cases run twice, making 22 imports into the same document. Each pass relies on the
    // undo at the end of the one before to leave the page empty; otherwise the size check of 1
    // would fail.
    for (const bool withExport : {false, true})
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.copiedAs ? c.copiedAs : c.file) + (withExport ? " (export readers)" : ""));
        // Held until the end of the pass, so the reference covers both the import and the undo.
        kit::Ref<kit::Object> session = withExport ? registerExport() : nullptr;
        std::string path = corpus + c.file;
        if (c.copiedAs) {
            const std::string copy = copies.filePath(c.copiedAs).toStdString();
            // The bytes are the corpus file's own, so only the name in capitals differs from the
            // earlier case.
            kit::writeFileAtomically(copy, kit::readFile(path));
            path = copy;
        }
        ASSERT_EQ(doc->importFiles({path}), 1) << (alerts.empty() ? "" : alerts.back());
        ASSERT_EQ(graphics().size(), 1u);
        Graphic* g = graphics().front().get();
        EXPECT_EQ(g->className(), c.className);
        if (c.title) EXPECT_EQ(g->title(), c.title);
        EXPECT_GT(g->bounds().size.width, 0);
        // Centred there, unless moving it onto the page took it away a little.
        EXPECT_TRUE(kit::pointInRect(centre(), g->bounds()));
        // A single undo has to empty the page, which shows that placing the graphic did not leave
        // several steps behind.
        doc->undoChange();
        EXPECT_TRUE(graphics().empty());
    }
    EXPECT_TRUE(alerts.empty());
}

TEST_F(Import, OwnGraphicsComeBackEditableFromAGraphicsListFileAndFromOurEPS) {
    auto& defaults = kit::UserDefaults::standardUserDefaults();
    kit::Ref<DocumentVellix> source = DocumentVellix::newDocument();
    GraphicViewTamberDesign* page = source->canvas();
    page->insertGraphic(box(20, 30).get());
    page->insertGraphic(box(100, 60).get());
    const std::string list = temp("two.pellumImage"), eps = temp("two.eps"), plain = temp("plain.eps");
    // The same page is written in three forms: a graphics list, an EPS with the embedded block and
    // an EPS without it.
    ASSERT_TRUE(GraphicView::writePellumListToFileForView(page->glist(), list, page));
    defaults.setBoolForKey(true, "EmbedPellumObjectsInEPS");
    kit::Bytes withBlock = page->dataForPS();
    // The setting is on for the first dataForPS call only. Removing the key, instead of storing
    // false, leaves no value behind for later tests.
    defaults.removeObjectForKey("EmbedPellumObjectsInEPS");
    kit::Bytes withoutBlock = page->dataForPS();
    // Closed before the import, so what arrives can come only from the files.
    source->closeWindowNow();
    kit::writeFileAtomically(eps, withBlock);
    kit::writeFileAtomically(plain, withoutBlock);

    ASSERT_EQ(doc->importFiles({list, eps, plain}), 3) << (alerts.empty() ? "" : alerts.back());
    ASSERT_EQ(graphics().size(), 3u);
    // The newest is in front: the plain EPS, our EPS, the graphics-list file. The two
    // boxes come back as a group of boxes, not a picture of them.
    Graphic* fromList = graphics()[2].get();
    Graphic* fromBlock = graphics()[1].get();
    for (Graphic* g : {fromList, fromBlock}) {
        ASSERT_NE(dynamic_cast<Group*>(g), nullptr) << g->className();
        EXPECT_NEAR(g->bounds().midX(), centre().x, 1);
        EXPECT_NEAR(g->bounds().midY(), centre().y, 1);
    }
    // Both routes must give the same extent. The corners of the two boxes span 120 by 60, from
    // (20, 30) to (140, 90).
    EXPECT_EQ(fromBlock->bounds().size, fromList->bounds().size);
    EXPECT_EQ(graphics()[0]->className(), "Image");  // without the block: a picture
    // Three files came in through one call, yet one undo takes away one graphic, so each file is
    // its own step.
    doc->undoChange();
    EXPECT_EQ(graphics().size(), 2u);
}

TEST_F(Import, FilesThatGiveNothingAlertWithTheirNameAndTheOthersStillArrive) {
    kit::Bytes tiff = kit::readFile(corpus + "tiff/rgb8-lzw.tif");
    const std::string cut = temp("cut.tif"), junk = temp("junk.jpg"), folder = temp("folder.gif"),
                      foreign = temp("notes.xyz"), missing = temp("missing.png"), badList = temp("bad.pellumImage");
    // Keeps only the first 64 bytes, so the corpus file must be at least that long for the range
    // to be valid.
    kit::writeFileAtomically(cut, kit::Bytes(tiff.begin(), tiff.begin() + 64));
    kit::writeFileAtomically(junk, kit::Bytes(300, 0x5a));
    kit::writeFileAtomically(foreign, kit::Bytes{'h', 'i'});
    kit::writeFileAtomically(badList, kit::Bytes(40, 0x01));
    // A directory with a picture's extension: the path exists but cannot be read as a file.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    // Text files that cannot be read say why (the reader's reason).
    const std::string textFolder = temp("letters.rtf"), missingText = temp("gone.rtf");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(textFolder)));
    // The order matters: alerts are matched to this list by index, and the last loop takes the two
    // text entries from its end.
    const std::vector<std::string> bad{cut, junk, folder, foreign, missing, badList, textFolder, missingText};

    std::vector<std::string> paths{corpus + "gif/plain.gif"};
    paths.insert(paths.end(), bad.begin(), bad.end());
    paths.push_back(corpus + "jpeg/gray.jpg");
    // Ten paths go in, with the good ones first and last, so the eight failures between them must
    // not stop the run. The result counts files placed, not files tried.
    EXPECT_EQ(doc->importFiles(paths), 2);
    ASSERT_EQ(graphics().size(), 2u);
    EXPECT_EQ(graphics()[0]->className(), "Image");
    EXPECT_TRUE(graphics()[0]->isSelected());  // the later file, in front, is the selected one
    EXPECT_FALSE(graphics()[1]->isSelected());
    ASSERT_EQ(alerts.size(), bad.size());
    for (std::size_t i = 0; i < bad.size(); ++i) {
        EXPECT_NE(alerts[i].find("Unable to import that image into Pellum."), std::string::npos) << alerts[i];
        EXPECT_NE(alerts[i].find(bad[i] + ": "), std::string::npos) << alerts[i];
        // The 2 is the length of the colon and space after the path, so some text must follow
        // them. With the path found at 50 and 20 characters long, the message must be longer than
        // 72.
        EXPECT_GT(alerts[i].size(), alerts[i].find(bad[i] + ": ") + bad[i].size() + 2) << "no reason: " << alerts[i];
    }
    for (std::size_t i = bad.size() - 2; i < bad.size(); ++i)
        EXPECT_EQ(alerts[i].find("the file cannot be read"), std::string::npos) << alerts[i];
}

TEST_F(Import, TheCommandAsksForTheReadableTypesAndPlacesEveryChosenFile) {
    kit::FilePanelRequest asked;
    kit::setFilePanelHook([&](const kit::FilePanelRequest& r) {
        asked = r;
        return std::vector<std::string>{corpus + "tiff/rgb8-none.tif", corpus + "rtf/styled.rtf"};
    });
    doc->import();
    EXPECT_EQ(asked.title, "Import");
    EXPECT_TRUE(asked.allowsMultipleSelection);
    // Only looks for these types among those offered; further types in the request do not fail the
    // test.
    for (const char* t : {"tiff", "tif", "jpg", "gif", "eps", "ps", "pellumImage", "rtf"})
        EXPECT_NE(std::find(asked.types.begin(), asked.types.end(), t), asked.types.end()) << t;
    ASSERT_EQ(graphics().size(), 2u);
    EXPECT_EQ(graphics()[1]->className(), "Image");  // placed in the order chosen
    EXPECT_EQ(graphics()[0]->className(), "TextGraphic");

    // An empty answer is how the hook reports that the user cancelled.
    kit::setFilePanelHook([](const kit::FilePanelRequest&) { return std::vector<std::string>{}; });
    doc->import();  // Cancel
    EXPECT_EQ(graphics().size(), 2u);
    EXPECT_TRUE(alerts.empty());
}

TEST_F(Import, TheFileMenuItemImportsIntoTheFrontDocument) {
    // The menu item is not given a document, so this one is brought to the front before the item
    // is validated and performed.
    doc->window()->makeKeyAndOrderFront();
    kit::MenuItem* item = MainMenu::shared()->itemWithAction("import:");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->title(), "Import...");
    EXPECT_TRUE(MainMenu::validate(item));
    kit::setFilePanelHook([](const kit::FilePanelRequest&) { return std::vector<std::string>{corpus + "gif/plain.gif"}; });
    EXPECT_TRUE(MainMenu::shared()->performActionForItem(item));
    ASSERT_EQ(graphics().size(), 1u);
    EXPECT_EQ(graphics()[0]->className(), "Image");
}

}  // namespace
}  // namespace pellum
