// Printing documents: every page on its own sheet to a PostScript file or a PDF, the
// visible part of a zoomed page, the file name and date, failures and cancelling.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPrinter>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "app/AppVellix.h"
#include "app/DefaultsTB.h"
#include "app/DocumentVellix.h"
#include "canvas/PatternLibrary.h"
#include "model/Rectangle.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/PrintOperation.h"
#include "platform/foundation/FileAccess.h"
#include "platform/foundation/Task.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/PSWriter.h"
#include "platform/graphics/PainterContext.h"
#include "tests/graphics/PictureCompare.h"

namespace pellum {
namespace {

// A box filled with a named pattern.
class PatternBox : public Rectangle {
public:
    bool usePattern() const override { return true; }
    std::string patternName() const override { return "OnlyOnPageThree"; }
};

// A library whose patterns write a comment with their name where they are sent.
class MarkingLibrary : public PatternLibrary {
public:
    kit::Ref<kit::Object> patternForName(const std::string& name) override {
        auto& p = known[name];
        if (!p) p = kit::make<kit::Object>();
        return p;
    }
    bool addPattern(kit::Object*) override { return false; }
    std::string nameOfPattern(const kit::Object* o) const override {
        for (auto& [name, p] : known)
            if (p.get() == o) return name;
        return {};
    }
    void initProcInServer(kit::Object* o) override {
        if (auto* w = dynamic_cast<kit::PSWriter*>(kit::PSContext::current())) w->comment("pattern " + nameOfPattern(o));
    }
    void setInitialized(kit::Object*, bool) override {}
    std::map<std::string, kit::Ref<kit::Object>> known;
};

// Renders every page of a PostScript or PDF file at 72 dpi; empty when gs fails.
std::vector<QImage> ghostscriptPages(const std::string& path, std::string* error) {
    QString gs = QStandardPaths::findExecutable("gs");
    if (gs.isEmpty()) {
        *error = "Ghostscript (gs) is not installed";
        return {};
    }
    QTemporaryDir dir;
    kit::Task task(gs.toStdString(), {"-dSAFER", "-dBATCH", "-dNOPAUSE", "-dQUIET", "-sDEVICE=png16m", "-r72",
                                      "-dGraphicsAlphaBits=1", "-sOutputFile=" + dir.filePath("p%03d.png").toStdString(),
                                      path});
    if (!task.run(60000) || task.terminationStatus() != 0) {
        *error = task.error() + task.standardError() + task.standardOutput();
        return {};
    }
    std::vector<QImage> pages;
    for (const QString& f : QDir(dir.path()).entryList({"p*.png"}, QDir::Files, QDir::Name))
        pages.push_back(QImage(dir.filePath(f)).convertToFormat(QImage::Format_RGB32));
    return pages;
}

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

struct Printing : ::testing::Test {
    MarkingLibrary library;
    kit::Ref<DocumentVellix> doc;
    std::vector<std::string> alerts;
    QTemporaryDir dir;

    void SetUp() override {
        DefaultsTB::sharedInstance();
        if (!AppVellix::shared()) app = kit::make<AppVellix>();
        PatternLibrary::setShared(&library);
        kit::setAlertHook([this](const kit::AlertRequest& r) {
            alerts.push_back(r.message);
            return int(kit::AlertDefaultReturn);
        });
        // Three pages of their own sizes; a pattern only on the third.
        DocumentContents contents;
        contents.printInfo = kit::make<PrintInfoArchive>();
        for (int i = 0; i < 3; ++i) {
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
        kit::PrintOperation::printPanelHookForTesting() = nullptr;
        kit::setAlertHook(nullptr);
        PatternLibrary::setShared(nullptr);
        auto& u = kit::UserDefaults::standardUserDefaults();
        u.removeObjectForKey("PrintFileNameAndDate");
        u.removeObjectForKey("PrintVisibleWhenZoomed");
        if (doc) doc->closeWindowNow();
    }
    void expectPagesLikeThePainter(const std::string& path) {
        std::string error;
        std::vector<QImage> sheets = ghostscriptPages(path, &error);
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
    doc->pageList()[0]->setZoom(2);
    std::string path = dir.filePath("job.ps").toStdString();
    ASSERT_TRUE(doc->printGutsToFile(nullptr, &path)) << doc->lastPrintError();
    EXPECT_TRUE(alerts.empty());
    kit::Bytes bytes = kit::readFile(path);
    std::string ps(bytes.begin(), bytes.end());
    auto endProlog = ps.find("%%EndProlog");
    EXPECT_NE(ps.substr(0, endProlog).find("% pattern OnlyOnPageThree"), std::string::npos);
    // The document's file name on each sheet.
    int names = 0;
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
    kit::PrintOperation::printPanelHookForTesting() = [&](QPrinter& printer) {
        inPrintWhilePrinting = GraphicViewTamberDesign::inPrint();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(path));
        return true;
    };
    doc->printDocument();
    EXPECT_TRUE(alerts.empty()) << alerts.front();
    EXPECT_TRUE(inPrintWhilePrinting);
    expectPagesLikeThePainter(path);
}

TEST_F(Printing, ZoomedWithPrintVisibleWhenZoomedOneSheetOfTheVisiblePart) {
    kit::UserDefaults::standardUserDefaults().setBoolForKey(true, "PrintVisibleWhenZoomed");
    GraphicViewTamberDesign* shown = doc->canvas();
    shown->setZoom(2);
    std::string undo;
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
    kit::PrintOperation::printPanelHookForTesting() = [](QPrinter&) { return false; };
    EXPECT_FALSE(doc->printGuts());
    EXPECT_TRUE(alerts.empty());
    std::string path = dir.filePath("no/such/folder/job.ps").toStdString();
    EXPECT_FALSE(doc->printGutsToFile(nullptr, &path));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find(path), std::string::npos) << alerts[0];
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
    auto jobOf = [&](DocumentVellix* d) {
        std::string path = dir.filePath("scale.ps").toStdString();
        EXPECT_TRUE(d->printGutsToFile(nullptr, &path));
        kit::Bytes b = kit::readFile(path);
        return std::string(b.begin(), b.end());
    };
    // The other document's window is the later one; this document still prints unscaled.
    EXPECT_EQ(jobOf(doc.get()).find("0.5 0.5 S"), std::string::npos);
    EXPECT_NE(jobOf(scaled.get()).find("0.5 0.5 S"), std::string::npos);
    scaled->closeWindowNow();
}

}  // namespace
}  // namespace pellum
