// The export well of a document window: every type written from a real page (the
// selection, or the whole page) and read back by the programs that read those formats;
// numbered names in the private folder; refused types beep and drag nothing.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDrag>
#include <QMimeData>
#include <QUrl>
#include <fstream>

#include "app/ZoomMultiPageAccessory.h"
#include "export/ExportStartup.h"
#include "export/PLDataWell.h"
#include "model/DefaultsAccess.h"
#include "model/Rectangle.h"
#include "model/TextGraphic.h"
#include "panels/DragMatrix.h"
#include "panels/ToolBar.h"
#include "panels/ToolStripWindowView.h"
#include "platform/appkit/Beep.h"
#include "platform/graphics/Bitmap.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/app/DocumentWindowFixture.h"
#include "tests/export/Netpbm.h"

namespace pellum {
namespace {

// Drives the export well of a live document window without a real mouse drag. The fixture finds
// the well through the scroll view's accessory and replaces the drag session with a function that
// notes the dragged URLs, the offered actions and the picture. Tests put graphics on the page, ask
// for a type, and read the file that the noted URL names. Others save text directly through the
// document or check how the well chooses its type. The drag hook and the stored export type
// outlive a single test, so tear-down resets both.
std::string readText(const std::string& path) {
    // Binary mode keeps image bytes unchanged. A file that cannot be opened reads as an empty
    // string, so callers cannot tell a missing file from an empty one.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct DataWells : testing_support::DocumentWindowFixture {
    void SetUp() override {
        // Registered before the base set-up, which provides the document, and released only after
        // the base tear-down, so the registration spans the whole life of the window.
        session = registerExport();
        DocumentWindowFixture::SetUp();
        auto* strip = dynamic_cast<ZoomMultiPageAccessory*>(doc->scrollView()->zoomAccessory());
        ASSERT_TRUE(strip);
        well = dynamic_cast<PLDataWell*>(strip->dataWell());
        ASSERT_TRUE(well);
        // Stands in for the drag loop and answers as if the drop had been accepted as a copy. The
        // URLs are copied out because the mime data belongs to the drag and goes away with it.
        DragMatrix::dragSessionForTesting() = [this](QDrag& drag, Qt::DropActions actions) {
            dragged = drag.mimeData()->urls();
            offered = actions;
            pixmap = drag.pixmap();
            return Qt::CopyAction;
        };
    }
    void TearDown() override {
        // The hook holds a pointer to this fixture, so it must be cleared before the fixture is
        // destroyed.
        DragMatrix::dragSessionForTesting() = nullptr;
        // Tests here store an export type; left in place, it would decide the type that the next
        // test starts with.
        kit::UserDefaults::standardUserDefaults().removeObjectForKey("ExportType");
        DocumentWindowFixture::TearDown();
        session = nullptr;
    }
    // The returned pointer is borrowed: the local reference ends here, and the page keeps the
    // graphic. The box is deselected so that a test decides for itself what is selected.
    Graphic* addBox(float x, float y, float w, float h) {
        auto g = kit::make<Rectangle>();
        g->setBounds({x, y, w, h});
        g->activate();
        g->deselect();
        canvas->insertGraphic(g.get());
        return g.get();
    }
    // Without a page the text goes on the canvas. The words are pasted into the RTF as they are,
    // so they must not contain braces or backslashes.
    Graphic* addText(const std::string& words, GraphicView* page = nullptr) {
        auto text = kit::make<TextGraphic>();
        text->init();
        const std::string rtf = "{\\rtf1\\ansi{\\fonttbl\\f0 Helvetica;}\\f0\\fs24 " + words + "}";
        text->doInitFromData(&rtf);
        text->setBounds({300, 500, 200, 40});
        text->deselect();
        (page ? page : canvas)->insertGraphic(text.get());
        return text.get();
    }
    // A drag of the type; the dragged file's path, empty when nothing was dragged.
    std::string dragType(int type) {
        // Cleared first, so that a refused drag cannot return the path of the one before.
        dragged.clear();
        well->switchToDataType(type);
        well->dragOut();
        // Anything but exactly one local file counts as nothing dragged.
        if (dragged.size() != 1 || !dragged[0].isLocalFile()) return {};
        return dragged[0].toLocalFile().toStdString();
    }

    kit::Ref<kit::Object> session;
    PLDataWell* well = nullptr;
    QList<QUrl> dragged;
    Qt::DropActions offered;
    QPixmap pixmap;
};

// The bounding box an EPS file declares: width and height.
std::pair<int, int> epsSize(const std::string& eps) {
    const std::size_t at = eps.find("%%BoundingBox:");
    if (at == std::string::npos) return {-1, -1};
    int x0, y0, x1, y1;
    // The doubled percent signs match the two in the comment. A box of 100 100 140 130 gives 40 by
    // 30; a header that puts off its numbers, as with (atend), fails to give four and yields -1,
    // -1.
    if (std::sscanf(eps.c_str() + at, "%%%%BoundingBox: %d %d %d %d", &x0, &y0, &x1, &y1) != 4) return {-1, -1};
    return {x1 - x0, y1 - y0};
}

bool ghostscriptReads(const std::string& path) {
    // The null device runs the whole program without drawing a page, and the batch flags make
    // Ghostscript exit instead of waiting for a key. Any message on standard error counts as a
    // failure, even with exit status 0.
    kit::Task gs("gs", {"-dSAFER", "-dBATCH", "-dNOPAUSE", "-dQUIET", "-sDEVICE=nullpage", path});
    return gs.run(60000) && gs.terminationStatus() == 0 && gs.standardError().empty();
}

TEST_F(DataWells, EveryTypeWritesTheSelectionOrThePageReadBack) {
    Graphic* small = addBox(100, 100, 40, 30);
    addBox(300, 200, 120, 90);
    addText("Hello from the well");
    const std::string folder = AppServices::shared().temporaryDirectory() + "/";
    struct Case {
        int type;
        bool oneSelected;
        const char* name;
    };
    // The order of rows matters. Each extension has its own count, so the second EPS row expects
    // number 2 while the first TIFF row still expects 1.
    const Case cases[] = {
        {PLDataWell::EPS, true, "pellum_1.eps"},    {PLDataWell::EPS, false, "pellum_2.eps"},
        {PLDataWell::TIFF, true, "pellum_1.tiff"},  {PLDataWell::TIFF, false, "pellum_2.tiff"},
        {PLDataWell::PellumList, true, "pellum_1.pellumImage"},
        {PLDataWell::PS, false, "pellum_1.ps"},     {PLDataWell::Ascii, false, "pellum_1.asci"},
        {PLDataWell::RTF, false, "pellum_1.rtf"},   {PLDataWell::JPEG, true, "pellum_1.jpg"},
        {PLDataWell::JPEG, false, "pellum_2.jpg"},  {PLDataWell::GIF, true, "pellum_1.gif"},
    };
    // Clear what an earlier run of the same folder left.
    for (const Case& c : cases) std::remove((folder + c.name).c_str());
    for (const char* leftover : {"pellum_3.tiff", "pellum_4.tiff", "pellum_2.gif"}) std::remove((folder + leftover).c_str());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the selection of the previous row, so that a row without one exports the page.
        canvas->deselectAll();
        if (c.oneSelected) canvas->selectGraphic(small);
        const int beeps = kit::beepCount();
        const std::string path = dragType(c.type);
        // Stops the test here on a wrong name, as the checks below all read this file.
        ASSERT_EQ(path, folder + c.name);
        EXPECT_EQ(kit::beepCount(), beeps);
        EXPECT_EQ(offered, Qt::CopyAction | Qt::LinkAction);
        EXPECT_FALSE(pixmap.isNull());
        const std::string data = readText(path);
        ASSERT_FALSE(data.empty());
        // The selection alone is about the small box; the page holds all three graphics.
        auto expectSize = [&](int w, int h) {
            // The tolerance of 4 leaves room for edges and rounding. The three graphics together
            // span 100 to 500 across and 100 to 540 along the other axis, or 400 by 440, so the
            // limit of 300 separates the page clearly from the 40 by 30 box.
            if (c.oneSelected) {
                EXPECT_NEAR(w, 40, 4);
                EXPECT_NEAR(h, 30, 4);
            } else {
                EXPECT_GT(w, 300);
                EXPECT_GT(h, 300);
            }
        };
        switch (c.type) {
        case PLDataWell::EPS: {
            EXPECT_TRUE(ghostscriptReads(path));
            auto [w, h] = epsSize(data);
            expectSize(w, h);
            break;
        }
        case PLDataWell::TIFF: {
            kit::Ref<kit::Bitmap> b = kit::Bitmap::bitmapWithTIFFFile(path);
            ASSERT_TRUE(b);
            expectSize(b->pixelsWide(), b->pixelsHigh());
            break;
        }
        case PLDataWell::PellumList:
            EXPECT_GT(data.size(), 16u);
            break;
        case PLDataWell::PS:
            // Searching backwards from position 0 can match only at the very start, so this tests
            // the file's first characters.
            EXPECT_EQ(data.rfind("%!PS", 0), 0u);
            EXPECT_TRUE(ghostscriptReads(path));
            break;
        case PLDataWell::Ascii:
            EXPECT_NE(data.find("Hello from the well"), std::string::npos);
            // Plain text must hold the words without any RTF markup around them.
            EXPECT_EQ(data.find("\\rtf"), std::string::npos);
            break;
        case PLDataWell::RTF:
            EXPECT_EQ(data.rfind("{\\rtf", 0), 0u);
            EXPECT_NE(data.find("Hello from the well"), std::string::npos);
            break;
        case PLDataWell::JPEG: {
            test::Pnm back = test::readBack("djpeg", {"-pnm", path});
            ASSERT_TRUE(back.ok()) << back.error;
            expectSize(back.width, back.height);
            // Clear parts of the page are white, not black.
            EXPECT_GT(back.at(back.width / 2, back.height / 2)[0], 240);
            break;
        }
        case PLDataWell::GIF: {
            test::Pnm back = test::readBack("giftopnm", {path});
            ASSERT_TRUE(back.ok()) << back.error;
            expectSize(back.width, back.height);
            break;
        }
        }
    }
    // The application's picture flags are down again.
    EXPECT_FALSE(AppVellix::shared()->isMakingJPEG());
    EXPECT_FALSE(AppVellix::shared()->isMakingGIF());
}

TEST_F(DataWells, NothingToWriteBeepsAndDragsNothing) {
    struct Case {
        const char* name;
        int type;
    };
    // An empty page: no graphics list, JPEG, EPS or text.
    for (const Case& c : {Case{"JPEG", PLDataWell::JPEG}, Case{"Pellum", PLDataWell::PellumList},
                          Case{"EPS", PLDataWell::EPS}, Case{"Ascii", PLDataWell::Ascii}}) {
        SCOPED_TRACE(c.name);
        const int beeps = kit::beepCount();
        // Captures what the refused export writes to standard error, to keep it out of the test
        // output; the text itself is not checked.
        testing::internal::CaptureStderr();
        EXPECT_EQ(dragType(c.type), "");
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(dragged.isEmpty());
        // Exactly one beep for each refusal, counted from just before the drag.
        EXPECT_EQ(kit::beepCount(), beeps + 1);
        EXPECT_FALSE(well->isDragging());
    }
    EXPECT_FALSE(AppVellix::shared()->isMakingJPEG());
}

TEST_F(DataWells, TextExportTakesTheSelectionsTextOrEveryPages) {
    const std::string path = AppServices::shared().temporaryDirectory() + "/words.txt";
    std::remove(path.c_str());
    // No text anywhere: NO, and no file.
    addBox(10, 10, 20, 20);
    // Must fail before any text is added; the boxes alone give it nothing to write.
    EXPECT_FALSE(doc->saveRTForAsciiToFile(false, path));
    EXPECT_TRUE(readText(path).empty());
    Graphic* alpha = addText("Alpha");
    addText("Beta");
    doc->addPages(1);
    addText("Gamma", doc->pageList()[1].get());
    // Page numbers start at 1 although the page list is indexed from 0: Gamma went on entry 1, the
    // second page, and this returns to the first. The selection made below is on the canvas, so
    // the canvas must be the page shown.
    doc->goToPage(1);
    ASSERT_EQ(doc->view(), canvas);
    struct Case {
        const char* name;
        bool selectAlpha, rich;
        std::vector<std::string> present, absent;
    };
    // The same file is written by each row. Alpha alone must leave out Beta from its own page as
    // well as Gamma from the other, while without a selection the text of both pages is gathered.
    const Case cases[] = {
        {"selection, plain", true, false, {"Alpha"}, {"Beta", "Gamma", "\\rtf"}},
        {"every page, plain", false, false, {"Alpha", "Beta", "Gamma"}, {"\\rtf"}},
        {"every page, rich", false, true, {"{\\rtf", "Alpha", "Beta", "Gamma"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        canvas->deselectAll();
        if (c.selectAlpha) canvas->selectGraphic(alpha);
        ASSERT_TRUE(doc->saveRTForAsciiToFile(c.rich, path));
        const std::string data = readText(path);
        for (const auto& w : c.present) EXPECT_NE(data.find(w), std::string::npos) << w;
        for (const auto& w : c.absent) EXPECT_EQ(data.find(w), std::string::npos) << w;
    }
}

TEST_F(DataWells, TheTypeFollowsTheExportTypeDefaultAndThePopUp) {
    QComboBox* formats = well->formatPopup();
    EXPECT_EQ(formats->count(), 8);
    EXPECT_EQ(formats->itemText(0), "EPS");
    EXPECT_EQ(formats->itemText(7), "GIF");
    // Stored 8 and more show and drag EPS; a negative value leaves the well empty.
    for (auto [stored, chosen, mode] : {std::tuple{"5", 5, 5}, std::tuple{"8", 0, 0}, std::tuple{"12", 0, 0},
                                        std::tuple{"-1", 0, -1}}) {
        kit::UserDefaults::standardUserDefaults().setStringForKey(stored, "ExportType");
        // Makes the well read the stored default again. With 12 stored, both the pop-up and the
        // well fall back to 0; with -1 the pop-up still shows entry 0 while the well keeps -1, so
        // the two can differ.
        well->attachList();
        EXPECT_EQ(formats->currentIndex(), chosen) << stored;
        EXPECT_EQ(well->dataType(), mode) << stored;
    }
    // Choosing in the pop-up stores the type.
    well->changeType(6);
    EXPECT_EQ(well->dataType(), 6);
    EXPECT_EQ(TBGetDefaultIntValue("ExportType"), 6);
    // advanceState wraps from the last type to the first; out-of-range types are refused.
    well->switchToDataType(7);
    // Type 7 is the last of the eight, so one step further comes back to 0.
    well->advanceState();
    EXPECT_EQ(well->dataType(), 0);
    testing::internal::CaptureStderr();
    well->switchToDataType(8);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("8 Data Well type requested; 8 is max"), std::string::npos);
    // The refused request leaves the earlier type in place instead of moving to the nearest valid
    // one.
    EXPECT_EQ(well->dataType(), 0);
    // The generic well's PostScript and EPS names lie in the private folder too.
    TBDataWell generic;
    const std::string folder = AppServices::shared().temporaryDirectory() + "/";
    EXPECT_EQ(generic.getPSTempFileName(), folder + "QM_1.ps");
    // Still number 1 after the PostScript name was taken, so asking for one name does not use up a
    // number of the other.
    EXPECT_EQ(generic.getEPSTempFileName(), folder + "QM_1.eps");
    // Inside the program a drag copies only.
    EXPECT_EQ(well->draggingSourceOperationMaskForLocal(true), Qt::CopyAction);
    // The window's tool strip reaches the same well.
    if (ToolStripWindowView* strip = ToolStripWindowView::inWindow(doc->window()))
        EXPECT_EQ(strip->toolBar()->dataWell(), static_cast<ExportWell*>(well));
}

}  // namespace
}  // namespace pellum
