// The document and the text-effects canvas: art and documents of the older product
// ("VXimage" files imported into the front document, "vellix" documents opened as new
// documents of document pages), and seeking a page and an anchor.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "app/AppVellix.h"
#include "app/DefaultsTB.h"
#include "app/DocumentVellix.h"
#include "app/FileOpening.h"
#include "model/HTMLRecord.h"
#include "model/Rectangle.h"
#include "paths/VXGraphic.h"
#include "platform/appkit/Alert.h"
#include "platform/foundation/Archiver.h"
#include "platform/foundation/FileAccess.h"

namespace pellum {
namespace {

// A "VXimage" file: version, scales, then the record of the text "Old".
kit::Bytes vximage(int version) {
    // Two archives are built, one inside the other: the text record fills the inner one, and the
    // outer one holds the version, two floats, the byte count and then the inner bytes one at a
    // time. Files made with different versions therefore differ only in that first number.
    kit::Archiver in;
    // The closing 3 matches the length of "Old", whose characters the loop below writes singly, so
    // another text needs both changed.
    in.encode("ffffiiii", 0.0f, 18.0f, 0.0f, 1.0f, 0, 0, 0, 3);
    for (char c : std::string("Old")) in.encode("c", c);
    in.encode("lii", 0, 5, 0);
    in.encode("ci", char(0), 0);
    in.encode("fffffccccii", 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, char(0), char(0), char(0), char(0), 0, 4);
    in.encode("cffffi", char(0), 0.0f, 1.0f, 2.0f, 2.0f, 2);
    in.encode("ffffcc", 0.5f, 1.0f, 1.0f, 2.0f, char(0), char(0));
    in.encode("cff", char(0), 0.0f, 1.0f);
    in.encode("ccf", char(0), char(1), 50.0f);
    in.encode("ifff", 5, 0.0f, 1.0f, 360.0f);
    const kit::Bytes inner = in.archiverData();
    kit::Archiver out;
    out.encode("i", version);
    out.encode("ffi", 100.0f, 100.0f, int(inner.size()));
    for (std::uint8_t b : inner) out.encode("c", char(b));
    return out.archiverData();
}

struct TextEffectsDocument : testing::Test {
    kit::Ref<AppVellix> app;
    kit::Ref<DocumentVellix> doc;
    std::vector<std::string> alerts;
    QTemporaryDir dir;

    void SetUp() override {
        DefaultsTB::sharedInstance();
        // Made only when no shared app exists yet; otherwise app stays null and the test works
        // with the shared one.
        if (!AppVellix::shared()) app = kit::make<AppVellix>();
        // The hook answers with the default button and keeps each message for the test to check.
        // It holds this, so TearDown has to remove it before the fixture goes away.
        kit::setAlertHook([this](const kit::AlertRequest& r) {
            alerts.push_back(r.message);
            return int(kit::AlertDefaultReturn);
        });
        doc = DocumentVellix::newDocument();
        // A failed assertion here skips the test body but not TearDown, which is why TearDown
        // checks doc before closing it.
        ASSERT_TRUE(doc && doc->canvas());
    }
    void TearDown() override {
        kit::setAlertHook(nullptr);
        if (doc) doc->closeWindowNow();
    }
    std::string temp(const char* name) const { return dir.filePath(name).toStdString(); }
};

TEST_F(TextEffectsDocument, VXimageFilesImportAsTextEffectsAndDamagedOnesAlert) {
    const std::string good = temp("art.VXimage"), bad = temp("future.VXimage");
    kit::writeFileAtomically(good, vximage(1));
    kit::writeFileAtomically(bad, vximage(2));
    const auto& types = DocumentVellix::openFileTypes();
    EXPECT_NE(std::find(types.begin(), types.end(), "VXimage"), types.end());
    ASSERT_EQ(doc->importFiles({good}), 1) << (alerts.empty() ? "" : alerts.back());
    ASSERT_EQ(doc->canvas()->glist().size(), 1u);
    auto* g = kit::cast<VXGraphic>(doc->canvas()->glist().front().get());
    ASSERT_TRUE(g);
    EXPECT_EQ(g->string(), "Old");
    // This file has version 2 instead of 1. It adds nothing, so the count stays at one, and the
    // single alert must be its own: one raised by the good import would make two.
    EXPECT_EQ(doc->importFiles({bad}), 0);
    EXPECT_EQ(doc->canvas()->glist().size(), 1u);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find(bad), std::string::npos) << alerts[0];
}

TEST_F(TextEffectsDocument, AVellixDocumentOpensAsANewDocumentOfDocumentPages) {
    DocumentContents old;
    auto page = kit::make<GraphicViewTamberDesign>(kit::Rect(0, 0, 500, 400));
    auto r = kit::make<Rectangle>();
    r->setBounds({100, 100, 40, 30});
    r->deselect();
    page->mutableGlist().push_back(r);
    old.pages.push_back(kit::Ref<GraphicView>(page.get()));
    old.printInfo = kit::make<PrintInfoArchive>();
    const std::string path = temp("Poster.vellix");
    kit::writeFileAtomically(path, archiveDocument(old));

    auto* opened = kit::cast<DocumentVellix>(FileOpening::documentFromFile(path));
    ASSERT_TRUE(opened) << (alerts.empty() ? "" : alerts.back());
    EXPECT_TRUE(kit::cast<GraphicViewVellix>(opened->canvas()));
    ASSERT_EQ(opened->canvas()->glist().size(), 1u);
    // Stored at 100, 100 and found at 115, 115: opening moves the art by 15 in both directions.
    EXPECT_EQ(opened->canvas()->glist().front()->bounds().origin, (kit::Point{115, 115}));
    EXPECT_EQ(opened->canvas()->selectedGraphics().size(), 0u);
    EXPECT_EQ(opened->printInfo()->leftMargin, 0);
    EXPECT_NE(opened->name().find("Poster"), std::string::npos) << opened->name();
    // TearDown closes only doc, so the test closes the opened document itself.
    opened->closeWindowNow();

    kit::writeFileAtomically(path, kit::Bytes{'n', 'o', 'p', 'e'});
    // Cleared so that the count below covers only the four-byte file that has just replaced the
    // good one at the same path.
    alerts.clear();
    EXPECT_FALSE(FileOpening::documentFromFile(path));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find(path), std::string::npos);
}

TEST_F(TextEffectsDocument, SeekingAnAnchorShowsItsPageAndSelectsItsGraphic) {
    doc->addPages(1);
    ASSERT_EQ(doc->numberPages(), 2);
    doc->setCurrentPageNumber(1);
    // Kept to show that the two pages have separate canvases: page 2 must give another view, and
    // going back to page 1 must give this one again.
    auto* first = kit::cast<GraphicViewVellix>(doc->canvas());
    ASSERT_TRUE(first);
    doc->setCurrentPageNumber(2);
    ASSERT_NE(doc->canvas(), first);
    auto r = kit::make<Rectangle>();
    r->setBounds({50, 50, 20, 20});
    r->deselect();
    kit::Ref<HTMLRecord> record(kit::make<HTMLRecord>()->initForSourceAnchor(std::string("there")));
    r->setHtmlRecord(record.get());
    doc->canvas()->mutableGlist().push_back(r);
    doc->setCurrentPageNumber(1);
    ASSERT_EQ(doc->canvas(), first);

    // The call goes to the view of page 1 while the anchor sits on page 2, so the document has to
    // turn the page as well as select the graphic.
    first->seekPageAnchor(2, "there");
    EXPECT_EQ(doc->currentPageNumber(), 2);
    EXPECT_TRUE(r->isSelected());
    // An anchor that nothing holds leaves the page and the selection as they are.
    doc->canvas()->deselectAll(nullptr);
    kit::cast<GraphicViewVellix>(doc->canvas())->seekPageAnchor(2, "nowhere");
    EXPECT_EQ(doc->currentPageNumber(), 2);
    EXPECT_TRUE(doc->canvas()->selectedGraphics().empty());
}

}  // namespace
}  // namespace pellum
