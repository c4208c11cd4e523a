// Printing documents: every page on its own sheet to a PostScript file or a PDF, the
// visible part of a zoomed page, the file name and date, failures and cancelling.
#include <gtest/gtest.h>

#include <functional>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "app/AppVellix.h"
#include "app/DefaultsTB.h"
#include "app/DocumentVellix.h"
#include "canvas/PatternLibrary.h"
#include "model/Image.h"
#include "model/Rectangle.h"
#include "model/TextGraphic.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/PrintOperation.h"
#include "platform/foundation/FileAccess.h"
#include "platform/foundation/Task.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/PSWriter.h"
#include "platform/graphics/PainterContext.h"
#include "platform/graphics/BitmapImageRep.h"
#include "tests/graphics/PictureCompare.h"
#include "tests/support/DrawingCompare.h"
#include "tests/support/EveryGraphicPage.h"

namespace pellum {
namespace {

// A box filled with a named pattern.
class PatternBox : public Rectangle {
public:
    bool usePattern() const override { return true; }
    // MarkingLibrary writes this name into the PostScript, where the job test searches for it.
    std::string patternName() const override { return "OnlyOnPageThree"; }
};

// A library whose patterns write a comment with their name where they are sent.
class MarkingLibrary : public PatternLibrary {
public:
    // The first request for a name makes an empty object and later requests return the same one.
    // nameOfPattern() depends on that, as it recognises a pattern by its address.
    kit::Ref<kit::Object> patternForName(const std::string& name) override {
        auto& p = known[name];
        if (!p) p = kit::make<kit::Object>();
        return p;
    }
    bool addPattern(kit::Object*) override { return false; }
    // Searches the map backwards from object to name. An object this library did not make gives an
    // empty string.
    std::string nameOfPattern(const kit::Object* o) const override {
        for (auto& [name, p] : known)
            if (p.get() == o) return name;
        return {};
    }
    // Writes only when the current context is a PostScript writer. With another kind of context
    // the cast gives null and nothing happens, so the pattern leaves no mark there.
    void initProcInServer(kit::Object* o) override {
        if (auto* w = dynamic_cast<kit::PSWriter*>(kit::PSContext::current())) w->comment("pattern " + nameOfPattern(o));
    }
    void setInitialized(kit::Object*, bool) override {}
    // Holds a reference to each object handed out, so the addresses compared in nameOfPattern()
    // stay valid as long as the library lives.
    std::map<std::string, kit::Ref<kit::Object>> known;
};

// Renders every page of a PostScript or PDF file at 72 dpi; empty when gs fails. Smooth:
// rendered at four times that and each 4 by 4 square averaged, so that an edge a fraction
// of a point off shows as a grey, not as a pixel more or less.
std::vector<QImage> ghostscriptPages(const std::string& path, std::string* error, bool smooth = false) {
    QString gs = QStandardPaths::findExecutable("gs");
    if (gs.isEmpty()) {
        *error = "Ghostscript (gs) is not installed";
        return {};
    }
    // Removed with its files when the function returns, so the images are read into memory before
    // that.
    QTemporaryDir dir;
    // Graphics alpha bits of 1 turn edge smoothing off, to match the painter's picture drawn
    // without antialiasing. At 72 dpi one pixel is one point, and the smooth variant uses 4 × 72 =
    // 288.
    kit::Task task(gs.toStdString(), {"-dSAFER", "-dBATCH", "-dNOPAUSE", "-dQUIET", "-sDEVICE=png16m",
                                      smooth ? "-r288" : "-r72", "-dGraphicsAlphaBits=1",
                                      "-sOutputFile=" + dir.filePath("p%03d.png").toStdString(),
                                      path});
    // A run that ends with a non-zero status counts as a failure too. The texts are joined so that
    // the message holds whatever was reported, on either output stream.
    if (!task.run(60000) || task.terminationStatus() != 0) {
        *error = task.error() + task.standardError() + task.standardOutput();
        return {};
    }
    std::vector<QImage> pages;
    // Sorting by name gives page order because the numbers are padded to three digits: p002 comes
    // before p010.
    for (const QString& f : QDir(dir.path()).entryList({"p*.png"}, QDir::Files, QDir::Name)) {
        QImage page = QImage(dir.filePath(f)).convertToFormat(QImage::Format_RGB32);
        // A page 160 points wide arrives as 640 pixels and leaves as 160 again, so its size can be
        // compared with the screen's picture.
        if (smooth) page = page.scaled(page.width() / 4, page.height() / 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        pages.push_back(page);
    }
    return pages;
}

// The picture a sheet is compared with: one pixel to a point on white, with hard edges like the
// unsmoothed rendering in ghostscriptPages(). The context is ended before the image is returned,
// so that nothing is still painting on it.
QImage painterPicture(GraphicViewTamberDesign* page) {
    kit::Rect b = page->bounds();
    QImage img(int(b.size.width), int(b.size.height), QImage::Format_RGB32);
    img.fill(Qt::white);
    kit::PainterContext ctx(&img);
    ctx.setAntialiasing(false);
    page->drawPageInto(&ctx, b, false);
    ctx.end();
    return img;
}

kit::Ref<Graphic> block(float x, float y, float w, float h) {
    auto g = kit::make<Rectangle>();
    g->setBounds({x, y, w, h});
    g->setFill(1);
    g->activate();
    g->deselect();
    return g;
}

// The box of the pixels that are not near white.
QRect inkBox(const QImage& img) {
    // Starts out empty and grows by one pixel at a time, so a blank or null image gives an empty
    // box. Grey values of 200 and above do not count as ink: pure red has a grey of 87 and does, a
    // light 220 does not.
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 200) box |= QRect(x, y, 1, 1);
    return box;
}

// Data that cannot be read is reported with its reason, but an image is still returned and the
// test goes on.
kit::Ref<Image> pictureOf(const kit::Bytes& data) {
    auto image = kit::make<Image>();
    std::string error;
    EXPECT_TRUE(image->initWithData(data, &error)) << error;
    image->activate();
    image->deselect();
    return image;
}

struct Printing : ::testing::Test {
    // Only its address is given to PatternLibrary, so TearDown() has to take it out again before
    // the fixture is destroyed.
    MarkingLibrary library;
    kit::Ref<DocumentVellix> doc;
    std::vector<std::string> alerts;
    QTemporaryDir dir;

    void SetUp() override {
        DefaultsTB::sharedInstance();
        // Made only when no application object exists yet. Otherwise the member stays null and the
        // existing one is used.
        if (!AppVellix::shared()) app = kit::make<AppVellix>();
        PatternLibrary::setShared(&library);
        // Records each message and answers at once, so a failing print shows up in the list and
        // does not wait for a user.
        kit::setAlertHook([this](const kit::AlertRequest& r) {
            alerts.push_back(r.message);
            return int(kit::AlertDefaultReturn);
        });
        // Three pages of their own sizes; a pattern only on the third.
        DocumentContents contents;
        contents.printInfo = kit::make<PrintInfoArchive>();
        for (int i = 0; i < 3; ++i) {
            // The pages are 160, 180 and 200 points wide, and their blocks start at 10, 40 and 70
            // with heights of 30, 40 and 50. Sheets that are swapped or repeated therefore differ
            // in both size and picture.
            auto page = kit::make<GraphicViewVellix>(kit::Rect(0, 0, 160 + 20 * i, 120));
            page->insertGraphic(block(10 + 30 * i, 20, 40, 30 + 10 * i).get());
            if (i == 2) {
                auto p = kit::make<PatternBox>();
                p->setBounds({100, 60, 20, 20});
                p->activate();
                p->deselect();
                page->insertGraphic(p.get());
            }
            contents.pages.push_back(kit::Ref<GraphicView>(page.get()));
        }
        doc = DocumentVellix::newFromStreamTitle(contents, dir.filePath("Three.pellum").toStdString());
        ASSERT_TRUE(doc);
        ASSERT_EQ(doc->pageList().size(), 3u);
    }
    void TearDown() override {
        // The hooks set by the tests capture locals that no longer exist at this point, so they
        // are removed before the document is closed.
        kit::PrintOperation::printPanelHookForTesting() = nullptr;
        kit::setAlertHook(nullptr);
        PatternLibrary::setShared(nullptr);
        auto& u = kit::UserDefaults::standardUserDefaults();
        // The tests switch these keys on. Removing them, and not writing false, brings back
        // whatever holds when nothing is stored.
        u.removeObjectForKey("PrintFileNameAndDate");
        u.removeObjectForKey("PrintVisibleWhenZoomed");
        // Google Test runs TearDown() even after a fatal failure in SetUp(), so the document may
        // be null here.
        if (doc) doc->closeWindowNow();
    }
    void expectPagesLikeThePainter(const std::string& path) {
        std::string error;
        std::vector<QImage> sheets = ghostscriptPages(path, &error);
        // The count is fatal, since the loop indexes three sheets. The error text from Ghostscript
        // explains an empty list.
        ASSERT_EQ(sheets.size(), 3u) << error;
        for (std::size_t i = 0; i < 3; ++i) {
            QImage mine = painterPicture(doc->pageList()[i].get());
            EXPECT_EQ(sheets[i].size(), mine.size()) << "sheet " << i + 1;
            EXPECT_LT(kit::meanDifference(sheets[i], mine), 3) << "sheet " << i + 1;
        }
    }
    kit::Ref<AppVellix> app;
};

TEST_F(Printing, AJobToAFileHasEveryPageOnItsSheetWithAllPatternsInThePrologue) {
    kit::UserDefaults::standardUserDefaults().setBoolForKey(true, "PrintFileNameAndDate");
    // PrintVisibleWhenZoomed is not set in this test, so the zoomed page must still print whole
    // and at its normal size.
    doc->pageList()[0]->setZoom(2);
    std::string path = dir.filePath("job.ps").toStdString();
    ASSERT_TRUE(doc->printGutsToFile(nullptr, &path)) << doc->lastPrintError();
    EXPECT_TRUE(alerts.empty());
    kit::Bytes bytes = kit::readFile(path);
    std::string ps(bytes.begin(), bytes.end());
    auto endProlog = ps.find("%%EndProlog");
    // The pattern is used on the last page only, yet it must already stand before the end of the
    // prologue. That requires the job to look through the pages for patterns before it writes the
    // first sheet.
    EXPECT_NE(ps.substr(0, endProlog).find("% pattern OnlyOnPageThree"), std::string::npos);
    // The document's file name on each sheet.
    int names = 0;
    // PostScript strings open with a parenthesis, so including it counts the name where it is
    // drawn and not where it stands in a plain comment. Each search resumes one character after
    // the last hit.
    for (auto at = ps.find("(" + doc->filename()); at != std::string::npos; at = ps.find("(" + doc->filename(), at + 1))
        ++names;
    EXPECT_EQ(names, 3);
    expectPagesLikeThePainter(path);
    // Every page back at its zoom, the flag cleared.
    EXPECT_EQ(doc->pageList()[0]->zoom(), 2.0f);
    EXPECT_FALSE(GraphicViewTamberDesign::inPrint());
}

TEST_F(Printing, APDFPrintGivesTheSamePictures) {
    std::string path = dir.filePath("job.pdf").toStdString();
    bool inPrintWhilePrinting = false;
    // Runs in place of the print panel and gets the printer before anything is drawn. Returning
    // true goes on with the job, false cancels it.
    kit::PrintOperation::printPanelHookForTesting() = [&](QPrinter& printer) {
        inPrintWhilePrinting = GraphicViewTamberDesign::inPrint();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(path));
        return true;
    };
    doc->printDocument();
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(alerts.empty()) << alerts.front();
    EXPECT_TRUE(inPrintWhilePrinting);
    expectPagesLikeThePainter(path);
}

// Pictures print at their page size on a 1200 dpi PDF: a scaled TIFF, an upright EPS and
// a turned one have the ink box of the screen; a tiled background looks like the screen.
TEST_F(Printing, PicturesPrintAtTheirPageSize) {
    QImage pixels(40, 30, QImage::Format_RGB32);
    pixels.fill(qRgb(0, 0, 160));
    // The upper left quarter is lighter than the limit in inkBox(), but the dark rest still
    // touches all four sides. The ink box is thus the whole picture, while the light corner gives
    // it a recognisable way up.
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 20; ++x) pixels.setPixel(x, y, qRgb(220, 220, 220));
    const kit::Bytes tiff = kit::Bitmap(pixels).TIFFRepresentationUsingCompressionFactor(1, 0);
    // The left half is red and the right half blue, with grey values of about 87 and 39. Both
    // count as ink, so the ink fills the 100 by 50 bounding box exactly.
    const std::string eps =
        "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 50\n%%EndComments\n"
        "1 0 0 setrgbcolor 0 0 50 50 rectfill 0 0 1 setrgbcolor 50 0 50 50 rectfill\n";
    const std::string pdf = dir.filePath("pictures.pdf").toStdString();
    // Set once for the cases below, which write the same PDF one after the other. Each sheet is
    // therefore read back before the next print.
    kit::PrintOperation::printPanelHookForTesting() = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        return true;
    };
    // The page printed alone to the PDF, as Ghostscript shows it, and as the screen does.
    auto printAndShow = [&](const std::function<void(GraphicViewVellix*)>& fill, QImage* sheet, QImage* screen) {
        DocumentContents one;
        one.printInfo = kit::make<PrintInfoArchive>();
        auto page = kit::make<GraphicViewVellix>(kit::Rect(0, 0, 300, 200));
        fill(page.get());
        one.pages.push_back(kit::Ref<GraphicView>(page.get()));
        kit::Ref<DocumentVellix> d = DocumentVellix::newFromStreamTitle(one, dir.filePath("P.pellum").toStdString());
        // Leaves only the lambda when it fails, and the caller's images then stay null.
        ASSERT_TRUE(d);
        d->printDocument();
        std::string error;
        std::vector<QImage> sheets = ghostscriptPages(pdf, &error);
        ASSERT_EQ(sheets.size(), 1u) << error;
        *sheet = sheets[0];
        *screen = painterPicture(page.get());
        d->closeWindowNow();
    };
    struct Case {
        const char* name;
        kit::Bytes data;
        kit::Rect bounds;
        float rotation;
    };
    // The 40 by 30 pixel TIFF is stretched to 80 by 60 points, so a print that went by pixels and
    // not by bounds would come out at half the size.
    const Case cases[] = {
        {"tiff scaled", tiff, {30, 120, 80, 60}, 0},
        {"eps", kit::Bytes(eps.begin(), eps.end()), {150, 20, 100, 50}, 0},
        {"eps turned", kit::Bytes(eps.begin(), eps.end()), {150, 110, 100, 50}, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage sheet, screen;
        printAndShow(
            [&](GraphicViewVellix* page) {
                kit::Ref<Image> picture = pictureOf(c.data);
                picture->setBounds(c.bounds);
                if (c.rotation != 0) picture->setRotation(c.rotation);
                page->insertGraphic(picture.get());
            },
            &sheet, &screen);
        const QRect printed = inkBox(sheet), shown = inkBox(screen);
        // Also stops here when printAndShow() gave up early, because a null image has no ink.
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_NEAR(printed.left(), shown.left(), 1);
        EXPECT_NEAR(printed.top(), shown.top(), 1);
        EXPECT_NEAR(printed.right(), shown.right(), 1);
        EXPECT_NEAR(printed.bottom(), shown.bottom(), 1);
    }
    const std::string tiffPath = dir.filePath("tile.tif").toStdString();
    // The page takes its background from a path, so the tile must be on disk before the fill
    // function runs.
    kit::writeFileAtomically(tiffPath, tiff);
    QImage sheet, screen;
    printAndShow([&](GraphicViewVellix* page) { ASSERT_TRUE(page->initTemplateFromFile(tiffPath)); }, &sheet, &screen);
    // An ink box says nothing about the tiles inside it, so here the pixels themselves are
    // compared.
    EXPECT_LT(kit::meanDifference(sheet, screen), 4);
    if (HasFailure()) {
        // Kept in the build folder for a look afterwards, since the temporary folder goes away
        // with the test.
        sheet.save(QString(PELLUM_BINARY_DIR) + "/printed-background.png");
        screen.save(QString(PELLUM_BINARY_DIR) + "/printed-background-screen.png");
    }
}

// The text of a print as readers find it: Ghostscript's for PostScript, pdftotext's for PDF.
std::string textOfJob(const std::string& path) {
    // The length is checked first so that the subtraction cannot go below zero for a short path.
    // The ending is matched in lower case only.
    const bool pdf = path.size() > 4 && path.compare(path.size() - 4, 4, ".pdf") == 0;
    kit::Task task = pdf ? kit::Task(QStandardPaths::findExecutable("pdftotext").toStdString(), {path, "-"})
                         : kit::Task(QStandardPaths::findExecutable("gs").toStdString(),
                                     {"-dSAFER", "-dBATCH", "-dNOPAUSE", "-dQUIET", "-sDEVICE=txtwrite",
                                      "-sOutputFile=-", path});
    // A run that fails returns its error in place of the text. The search in the caller then fails
    // and prints the reason.
    if (!task.run(60000)) return task.error();
    return task.standardOutput();
}

// Text prints as text, punctuation and the euro included, so readers find and copy it.
TEST_F(Printing, TextPrintsAsTextThatReadersFind) {
    const std::string text = "caf\u00e9 na\u00efve \u201cquoted\u201d \u2013 5 \u20ac";
    const std::string rtf = "{\\rtf1\\ansi{\\fonttbl\\f0 Times-Roman;}\\f0\\fs28 caf\\'e9 na\\'efve "
                            "\\u8220?quoted\\u8221? \\u8211? 5 \\u8364?}";
    DocumentContents one;
    one.printInfo = kit::make<PrintInfoArchive>();
    auto page = kit::make<GraphicViewVellix>(kit::Rect(0, 0, 300, 100));
    auto t = kit::make<TextGraphic>();
    t->initFromDataIn(&rtf, page.get());
    // Checked before printing, so that a fault in reading the RTF is not taken for one in the
    // print.
    ASSERT_EQ(t->string(), text);
    t->moveTo({10, 40});
    t->activate();
    t->deselect();
    page->insertGraphic(t.get());
    one.pages.push_back(kit::Ref<GraphicView>(page.get()));
    kit::Ref<DocumentVellix> d = DocumentVellix::newFromStreamTitle(one, dir.filePath("T.pellum").toStdString());
    ASSERT_TRUE(d);
    const std::string ps = dir.filePath("text.ps").toStdString(), pdf = dir.filePath("text.pdf").toStdString();
    ASSERT_TRUE(d->printGutsToFile(nullptr, &ps)) << d->lastPrintError();
    EXPECT_NE(textOfJob(ps).find(text), std::string::npos) << textOfJob(ps);
    kit::PrintOperation::printPanelHookForTesting() = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        return true;
    };
    d->printDocument();
    EXPECT_NE(textOfJob(pdf).find(text), std::string::npos) << textOfJob(pdf);
    d->closeWindowNow();
}

TEST_F(Printing, ZoomedWithPrintVisibleWhenZoomedOneSheetOfTheVisiblePart) {
    kit::UserDefaults::standardUserDefaults().setBoolForKey(true, "PrintVisibleWhenZoomed");
    GraphicViewTamberDesign* shown = doc->canvas();
    shown->setZoom(2);
    std::string undo;
    // The undo item's text is taken after the zoom is set and before the print. It must be the
    // same afterwards: printing may change the pages for its own use but must leave nothing to
    // undo.
    doc->ChangeManager::validateMenuItem("undoChange:", undo);
    std::string path = dir.filePath("zoomed.pdf").toStdString();
    kit::PrintOperation::printPanelHookForTesting() = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(path));
        return true;
    };
    doc->printDocument();
    std::string error;
    std::vector<QImage> sheets = ghostscriptPages(path, &error);
    ASSERT_EQ(sheets.size(), 1u) << error;
    // The visible part is measured in page units and the sheet keeps the zoom, so 100 visible
    // points make a sheet 200 pixels wide at 72 dpi.
    kit::Rect v = shown->visibleRect();
    EXPECT_NEAR(sheets[0].width(), v.size.width * 2, 1);
    EXPECT_NEAR(sheets[0].height(), v.size.height * 2, 1);
    EXPECT_EQ(shown->zoom(), 2.0f);
    std::string undoAfter;
    doc->ChangeManager::validateMenuItem("undoChange:", undoAfter);
    EXPECT_EQ(undoAfter, undo);
}

TEST_F(Printing, CancelAndFailureRestoreThePagesAndOnlyAFailureAlerts) {
    for (auto& p : doc->pageList()) p->setZoom(1.5f);
    // Plays the user pressing Cancel. The print reports false, but without an alert.
    kit::PrintOperation::printPanelHookForTesting() = [](QPrinter&) { return false; };
    EXPECT_FALSE(doc->printGuts());
    EXPECT_TRUE(alerts.empty());
    // The folders in this path do not exist, so the file cannot be written. This is the failure
    // that must raise exactly one alert, naming the path.
    std::string path = dir.filePath("no/such/folder/job.ps").toStdString();
    EXPECT_FALSE(doc->printGutsToFile(nullptr, &path));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find(path), std::string::npos) << alerts[0];
    // Neither way of ending early may skip the clean-up: each page is back at 1.5 and the print
    // flag is cleared.
    for (auto& p : doc->pageList()) EXPECT_EQ(p->zoom(), 1.5f);
    EXPECT_FALSE(GraphicViewTamberDesign::inPrint());
}

TEST_F(Printing, APageScalesByItsOwnDocumentsPrintInfo) {
    DocumentContents other;
    other.printInfo = kit::make<PrintInfoArchive>();
    other.printInfo->scale = 0.5f;
    other.pages.push_back(kit::Ref<GraphicView>(kit::make<GraphicViewVellix>(kit::Rect(0, 0, 100, 100)).get()));
    kit::Ref<DocumentVellix> scaled = DocumentVellix::newFromStreamTitle(other, dir.filePath("S.pellum").toStdString());
    ASSERT_TRUE(scaled);
    ASSERT_EQ(scaled->printInfo()->scale, 0.5f);
    // Both documents print to the same path. The file is read into a string before the next job
    // replaces it.
    auto jobOf = [&](DocumentVellix* d) {
        std::string path = dir.filePath("scale.ps").toStdString();
        EXPECT_TRUE(d->printGutsToFile(nullptr, &path));
        kit::Bytes b = kit::readFile(path);
        return std::string(b.begin(), b.end());
    };
    // The other document's window is the later one; this document still prints unscaled.
    EXPECT_EQ(jobOf(doc.get()).find("0.5 0.5 S"), std::string::npos);
    // Shows that the searched text does appear when the scale is one half. Without this the search
    // above would prove nothing.
    EXPECT_NE(jobOf(scaled.get()).find("0.5 0.5 S"), std::string::npos);
    scaled->closeWindowNow();
}

// The %%BoundingBox of an EPS; empty when it has none.
QRect epsBox(const std::string& eps) {
    const auto at = eps.find("%%BoundingBox:");
    int x0, y0, x1, y1;
    // In the format string a doubled percent sign stands for one, so four match the two in the
    // file. A box without four whole numbers, such as (atend), gives an empty result too.
    if (at == std::string::npos || std::sscanf(eps.c_str() + at, "%%%%BoundingBox: %d %d %d %d", &x0, &y0, &x1, &y1) != 4)
        return {};
    // QRect counts its lower right corner as inside while the EPS box ends at it, hence the minus
    // one. A box of 0 0 100 50 becomes corners 0,0 and 99,49, which is 100 wide and 50 high.
    return QRect(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1));
}

// The page of every kind of graphic comes out of the PDF print, the EPS and the TIFF as
// the screen shows it: each one's ink box within a point of the screen's, and its pixels
// alike but for edges placed a pixel apart.
TEST(EveryGraphicOutput, PrintEPSAndTIFFLookLikeTheScreen) {
    DefaultsTB::sharedInstance();
    kit::Ref<AppVellix> app;
    if (!AppVellix::shared()) app = kit::make<AppVellix>();
    // The real pattern library this time, as the patterns have to look right and not just be
    // named.
    Pattern::registerLibrary();
    std::vector<std::string> alerts;
    kit::setAlertHook([&](const kit::AlertRequest& r) {
        alerts.push_back(r.message);
        return int(kit::AlertDefaultReturn);
    });
    QTemporaryDir dir;
    kit::Ref<GraphicViewVellix> page = test::everyGraphicPage();
    // The screen's drawing of a part of the page, or of what lies beyond its edges.
    auto screenOf = [&](const kit::Rect& area) {
        // Rounded up so that a last fraction of a point still gets its pixel.
        QImage img(int(std::ceil(area.size.width)), int(std::ceil(area.size.height)), QImage::Format_RGB32);
        img.fill(Qt::white);
        kit::PainterContext ctx(&img);
        ctx.setAntialiasing(true);
        // Moves the corner of the area to pixel 0,0. An area starting at -3,5 is drawn 3 to the
        // right and 5 up, which also brings in ink that lies beyond the page's edge.
        ctx.translate(-area.origin.x, -area.origin.y);
        page->drawPageInto(&ctx, area, false);
        ctx.end();
        return img;
    };
    ASSERT_EQ(page->glist().size(), 16u);  // every picture and the path text made
    const QImage screen = screenOf(page->bounds());

    auto expectAlike = [&](const char* what, const QImage& out, const QImage& shown) {
        SCOPED_TRACE(what);
        // Fatal, because the pictures are compared pixel by pixel after this.
        ASSERT_EQ(out.size(), shown.size());
        const QRect a = inkBox(out), b = inkBox(shown);
        ASSERT_FALSE(b.isEmpty());
        EXPECT_NEAR(a.left(), b.left(), 1);
        EXPECT_NEAR(a.top(), b.top(), 1);
        EXPECT_NEAR(a.right(), b.right(), 1);
        EXPECT_NEAR(a.bottom(), b.bottom(), 1);
        // The tolerance of the drawing comparisons: smooth edges, 1 % of the ink unmatched.
        const test::Diff d = test::compareSmooth(out, shown, 56);
        // The fixed 20 keeps a sparse picture from failing over a few edge pixels. With 5000 inked
        // pixels, 20 + 50 = 70 may differ.
        EXPECT_LE(d.differing, 20 + d.inked / 100) << d.differing << " of " << d.inked << " inked pixels differ";
        // Compares the total ink, which catches a general lightening or darkening. The slack is
        // thirty fully black pixels, 255 × 30 = 7650, plus a twentieth of the screen's ink.
        EXPECT_NEAR(d.inkA, d.inkB, 255 * 30 + 0.05 * d.inkB);
        if (HasFailure()) {
            out.save(QString(PELLUM_BINARY_DIR "/every-%1.png").arg(what));
            shown.save(QString(PELLUM_BINARY_DIR "/every-%1-screen.png").arg(what));
        }
    };

    // Printed to a PDF file.
    {
        const std::string pdf = dir.filePath("every.pdf").toStdString();
        kit::PrintOperation::printPanelHookForTesting() = [&](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(pdf));
            return true;
        };
        DocumentContents one;
        one.printInfo = kit::make<PrintInfoArchive>();
        one.pages.push_back(kit::Ref<GraphicView>(page.get()));
        kit::Ref<DocumentVellix> d = DocumentVellix::newFromStreamTitle(one, dir.filePath("Every.pellum").toStdString());
        ASSERT_TRUE(d);
        d->printDocument();
        // The hook refers to the path declared in this block, so it is removed before the block
        // ends.
        kit::PrintOperation::printPanelHookForTesting() = nullptr;
        std::string error;
        // Smooth, because the screen's picture here is drawn with antialiasing.
        std::vector<QImage> sheets = ghostscriptPages(pdf, &error, true);
        ASSERT_EQ(sheets.size(), 1u) << error;
        expectAlike("pdf", sheets[0], screen);
        // Pictures go into the PDF as they are, not through a lossy JPEG.
        const kit::Bytes bytes = kit::readFile(pdf);
        // DCTDecode is the PDF name of the JPEG filter, so it must not occur anywhere in the file.
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()).find("/DCTDecode"), std::string::npos);
        d->closeWindowNow();
    }
    EXPECT_TRUE(alerts.empty()) << alerts.front();

    // Written as EPS, rendered by Ghostscript in its bounding box.
    {
        const kit::Bytes data = page->dataForPS();
        const std::string eps(data.begin(), data.end());
        const QRect box = epsBox(eps);
        ASSERT_FALSE(box.isEmpty());
        const std::string path = dir.filePath("every.eps").toStdString();
        kit::writeFileAtomically(path, data);
        QTemporaryDir out;
        // EPSCrop makes the output as large as the bounding box and not a full sheet. Alpha bits
        // of 4 smooth shapes and text, as the screen's picture is smoothed.
        kit::Task gs(QStandardPaths::findExecutable("gs").toStdString(),
                     {"-dSAFER", "-dBATCH", "-dNOPAUSE", "-dQUIET", "-dEPSCrop", "-sDEVICE=png16m", "-r72",
                      "-dGraphicsAlphaBits=4", "-dTextAlphaBits=4",
                      "-sOutputFile=" + out.filePath("eps.png").toStdString(), path});
        ASSERT_TRUE(gs.run(60000) && gs.terminationStatus() == 0) << gs.error() << gs.standardError();
        const QImage rendered = QImage(out.filePath("eps.png")).convertToFormat(QImage::Format_RGB32);
        // The numbers of the bounding box are used as page coordinates, so the screen is drawn for
        // just the part that the EPS covers.
        expectAlike("eps", rendered, screenOf(kit::Rect(box.left(), box.top(), box.width(), box.height())));
    }

    // Written as TIFF and read back, laid on white.
    {
        std::string why;
        kit::Ref<kit::Bitmap> tiff = kit::BitmapImageRep::decodeTIFF(page->dataForTIFF(), &why);
        ASSERT_TRUE(tiff) << why;
        // An image without alpha, filled with white first, so that clear parts of the TIFF count
        // as paper in inkBox() and the comparison.
        QImage read(tiff->image().size(), QImage::Format_RGB32);
        read.fill(Qt::white);
        {
            // The braces end the painter before the image is read.
            QPainter p(&read);
            p.drawImage(0, 0, tiff->image());
        }
        // The TIFF covers the area the graphics draw in, not the page. The origin comes from that
        // box and the size from the decoded image, so both pictures have the same number of
        // pixels.
        const kit::Rect b = page->getOutputBBoxOfArray(page->glist());
        expectAlike("tiff", read, screenOf(kit::Rect(b.origin.x, b.origin.y, read.width(), read.height())));
    }
    // The hook refers to the local list of alerts, so it must not outlive this test. There is no
    // fixture here to remove it.
    kit::setAlertHook(nullptr);
}

}  // namespace
}  // namespace pellum
