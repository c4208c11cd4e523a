// The page's PostScript output: where the procedure set, the pattern procedures, the
// print scaling and the EPS showpage go; EPS and TIFF data and files.
#include <gtest/gtest.h>

#include <QImage>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <string>
#include <cerrno>
#include <cstring>

#include "canvas/CanvasPrintable.h"
#include "canvas/GraphicViewVellix.h"
#include "canvas/PatternLibrary.h"
#include "model/Image.h"
#include "model/Rectangle.h"
#include "platform/appkit/Alert.h"
#include "platform/foundation/FileAccess.h"
#include "platform/foundation/Task.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/PSWriter.h"
#include "platform/graphics/PainterContext.h"
#include "tests/canvas/PatternTestGraphic.h"
#include "tests/graphics/PictureCompare.h"

namespace pellum {
namespace {

// Checks the PostScript, EPS and TIFF a page puts out, both as text and as pictures. The fixture
// holds a 200 by 150 page, shares a pattern library whose procedures are mere comments, and
// collects alert messages in a list. A test adds graphics, takes the output from eps() or job(),
// and then compares the positions of markers in it or has Ghostscript draw it and looks at the
// pixels. The pattern library and the alert and scaling hooks are shared by the whole program, so
// TearDown clears them after each test.
int occurrences(const std::string& text, const std::string& what) {
    int n = 0;
    // The search goes on behind the whole match, so overlapping matches count once: "aaa" holds
    // one "aa". The text looked for must not be empty, because an empty match would never move the
    // position on.
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// Patterns known by name; each writes one comment naming itself where it is sent.
class NamedPattern : public kit::Object {
    KIT_CLASS(NamedPattern)
public:
    std::string name;
};
KIT_DEFINE_CLASS(NamedPattern, kit::Object, 0)

class CommentLibrary : public PatternLibrary {
public:
    // Hands out one object per name, made at the first request. Two graphics that ask for "Bricks"
    // therefore get the same pattern, which is what lets a test expect its procedure once and not
    // twice.
    kit::Ref<kit::Object> patternForName(const std::string& name) override {
        for (auto& p : patterns)
            if (p->name == name) return p;
        auto p = kit::make<NamedPattern>();
        p->name = name;
        patterns.push_back(p);
        return p;
    }
    // Refuses additions, so the library holds just the patterns that were asked for by name.
    bool addPattern(kit::Object*) override { return false; }
    // A null pointer or an object of another class gives an empty name, since the cast yields null
    // for both.
    std::string nameOfPattern(const kit::Object* o) const override {
        auto* p = dynamic_cast<const NamedPattern*>(o);
        return p ? p->name : std::string();
    }
    // Writes only when the current context is a PSWriter; while a painter draws, the call does
    // nothing. The tests count the resulting "% proc Bricks" lines to learn how often and where a
    // procedure was sent.
    void initProcInServer(kit::Object* o) override {
        if (auto* w = dynamic_cast<kit::PSWriter*>(kit::PSContext::current())) w->comment("proc " + nameOfPattern(o));
    }
    // Keeps no record of what was sent, so this library does not hold back a repeated procedure.
    // That each one comes once per stage must be the work of the output code.
    void setInitialized(kit::Object*, bool) override {}
    std::vector<kit::Ref<NamedPattern>> patterns;
};

// The box is handed back deselected. Tests that ask for the selection rely on this, as they expect
// a page of such boxes to have none.
kit::Ref<Graphic> filledBox(float x, float y, float w, float h, float gray) {
    auto g = kit::make<Rectangle>();
    g->setBounds({x, y, w, h});
    g->setFill(1);
    g->setGray(gray);
    g->activate();
    g->deselect();
    return g;
}

// Height and position on the page are fixed at y 10 and 20 by 20 points, so callers keep patterned
// graphics apart by x alone: 10, 40 and 70 leave gaps of 10.
kit::Ref<Graphic> patterned(const std::string& name, float x) {
    auto g = kit::make<PatternTestGraphic>();
    g->setBounds({x, 10, 20, 20});
    g->setPatternName(name);
    g->activate();
    g->deselect();
    return g;
}

struct Output : ::testing::Test {
    // Declared before the page and so destroyed after it. The page's graphics are added by the
    // tests, after SetUp has shared the library they look their patterns up in.
    CommentLibrary library;
    kit::Ref<GraphicViewVellix> page = kit::make<GraphicViewVellix>(kit::Rect(0, 0, 200, 150));
    void SetUp() override {
        PatternLibrary::setShared(&library);
        // Answers each alert with the default button and keeps its message, so a failure can be
        // checked without anyone at the screen.
        kit::setAlertHook([this](const kit::AlertRequest& r) {
            alerts.push_back(r.message);
            return int(kit::AlertDefaultReturn);
        });
    }
    void TearDown() override {
        // The shared library and the alert hook both point into this fixture and would dangle once
        // it is gone. The scaling hook is cleared here too, because a test sets it with a
        // reference to its own loop variable.
        PatternLibrary::setShared(nullptr);
        kit::setAlertHook(nullptr);
        GraphicViewTamberDesign::printScalingHook() = nullptr;
    }
    std::string eps() {
        kit::Bytes d = page->dataForPS();
        return std::string(d.begin(), d.end());
    }
    // Runs a print operation into a file and reads the file back. The temporary directory is
    // removed when the function returns, so the bytes must be read before that. A failed run is
    // recorded with its error text, but the calling test goes on.
    std::string job() {
        CanvasPrintable printable(page.get());
        QTemporaryDir dir;
        std::string path = dir.filePath("job.ps").toStdString();
        auto op = kit::PrintOperation::printOperationWithViewToFile(&printable, path);
        EXPECT_TRUE(op->runOperation()) << op->error();
        kit::Bytes d = kit::readFile(path);
        return std::string(d.begin(), d.end());
    }
    std::vector<std::string> alerts;
};

TEST_F(Output, EPSHasTheBoxTheProcedureSetAndOneShowpageInTheTrailer) {
    page->insertGraphic(filledBox(20, 30, 50, 40, 0.5f).get());
    std::string ps = eps();
    ASSERT_FALSE(ps.empty()) << page->lastOutputError();
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // the prefix.
    EXPECT_EQ(ps.rfind("%!PS-Adobe-3.0 EPSF-3.0", 0), 0u);
    // The best box grown by one point down and right.
    auto box = page->getBestBBoxOfArray(page->glist());
    // The doubled percent signs in the format print as "%%". Were the best box exactly 20, 30, 50,
    // 40, the line would read "%%BoundingBox: 20 29 71 70": the bottom goes from 30 to 29 and the
    // right edge from 70 to 71.
    char expect[128];
    std::snprintf(expect, sizeof expect, "%%%%BoundingBox: %g %g %g %g", std::floor(box.minX()),
                  std::floor(box.minY() - 1), std::ceil(box.maxX() + 1), std::ceil(box.maxY()));
    EXPECT_NE(ps.find(expect), std::string::npos) << ps.substr(0, 300);
    auto prolog = ps.find("%%BeginProlog"), endProlog = ps.find("%%EndProlog");
    ASSERT_LT(prolog, endProlog);
    const std::string& set = kit::PSWriter::procedureSet();
    ASSERT_FALSE(set.empty());
    // The first 40 characters are enough to find the procedure set. If it is absent, the position
    // is npos, which passes the check against the prolog's start but fails the one against its
    // end.
    auto setAt = ps.find(set.substr(0, 40));
    EXPECT_GT(setAt, prolog);
    EXPECT_LT(setAt, endProlog);
    EXPECT_EQ(occurrences(ps, "showpage"), 1);
    // In an EPS the page ends in the trailer. The print job in the next test has it the other way
    // round, with showpage ahead of the trailer.
    EXPECT_GT(ps.find("showpage"), ps.find("%%Trailer"));
}

TEST_F(Output, PatternProceduresOncePerStageAndNoShowpageFromAPrintJobsTrailer) {
    // Two graphics share a pattern; a page with no pattern writes none.
    EXPECT_EQ(occurrences(job(), "% proc "), 0);
    page->insertGraphic(patterned("Bricks", 10).get());
    page->insertGraphic(patterned("Bricks", 40).get());
    page->insertGraphic(patterned("Dots", 70).get());
    std::string ps = job();
    auto endProlog = ps.find("%%EndProlog"), endSetup = ps.find("%%EndPageSetup");
    EXPECT_EQ(occurrences(ps.substr(0, endProlog), "% proc Bricks"), 1);
    EXPECT_EQ(occurrences(ps.substr(0, endProlog), "% proc Dots"), 1);
    // Only the text between the end of the prolog and the end of the page setup is counted here,
    // so this is the second sending of the pattern, apart from the one in the prolog.
    EXPECT_EQ(occurrences(ps.substr(endProlog, endSetup - endProlog), "% proc Bricks"), 1);
    // Two patterns in two stages make 4: Bricks and Dots in the prolog, then both again in the
    // page setup. The third graphic adds nothing because it shares Bricks.
    EXPECT_EQ(occurrences(ps, "% proc "), 4);
    // The job's own showpage ends the page; the trailer adds none.
    EXPECT_EQ(occurrences(ps, "showpage"), 1);
    EXPECT_LT(ps.find("showpage"), ps.find("%%Trailer"));
}

TEST_F(Output, PrintScalingOnlyForAFactorOtherThanOneAndZero) {
    page->insertGraphic(filledBox(20, 30, 50, 40, 0.5f).get());
    struct Case {
        float factor;
        bool scales;
    } cases[] = {{1, false}, {0, false}, {-2, false}, {0.5f, true}};
    for (const Case& c : cases) {
        // The factor is captured by reference, so a hook is good only for its own round. The next
        // round replaces it before printing, and TearDown removes the last one.
        GraphicViewTamberDesign::printScalingHook() = [&](const GraphicViewTamberDesign*) { return c.factor; };
        std::string ps = job();
        auto setup = ps.find("%%BeginPageSetup"), end = ps.find("%%EndPageSetup");
        std::string part = ps.substr(setup, end - setup);
        // Either spelling of the operator is accepted, the short S or the full scale. The search
        // covers the page setup alone, so numbers elsewhere in the job cannot satisfy it.
        EXPECT_EQ(part.find("0.5 0.5 S") != std::string::npos || part.find("0.5 0.5 scale") != std::string::npos,
                  c.scales)
            << c.factor << "\n"
            << part;
    }
}

// Draws the page with the painter into a picture of the box's size, one pixel to a point. Shifting
// by the negative origin brings the corner of the box to pixel 0, 0. Smoothing is off so that
// edges fall as they do in Ghostscript's picture, which is made without it as well.
QImage painterPicture(GraphicViewTamberDesign* page, const kit::Rect& box) {
    QImage img(int(box.size.width), int(box.size.height), QImage::Format_RGB32);
    img.fill(Qt::white);
    kit::PainterContext ctx(&img);
    ctx.setAntialiasing(false);
    ctx.translate(-box.origin.x, -box.origin.y);
    page->drawPageInto(&ctx, box, false);
    // Drawing has to be finished before the image is handed back.
    ctx.end();
    return img;
}

TEST_F(Output, EPSRenderedByGhostscriptMatchesThePainter) {
    QString gs = QStandardPaths::findExecutable("gs");
    ASSERT_FALSE(gs.isEmpty()) << "Ghostscript (gs) is not installed";
    page->insertGraphic(filledBox(20, 30, 50, 40, 0.3f).get());
    auto turned = filledBox(90, 60, 60, 30, 0.6f);
    turned->setRotation(30);
    page->insertGraphic(turned.get());
    page->setZoom(2);  // output is at zoom 1 whatever the window shows
    std::string ps = eps();
    EXPECT_EQ(page->zoom(), 2.0f);
    QTemporaryDir dir;
    QString in = dir.filePath("page.eps"), out = dir.filePath("page.png");
    kit::writeFileAtomically(in.toStdString(), kit::Bytes(ps.begin(), ps.end()));
    // These options make the two pictures comparable: EPSCrop cuts the picture to the bounding
    // box, 72 dpi gives one pixel to a point, and one alpha bit turns smoothing of graphics off.
    kit::Task task(gs.toStdString(), {"-dSAFER", "-dBATCH", "-dNOPAUSE", "-dQUIET", "-dEPSCrop", "-sDEVICE=png16m", "-r72",
                                      "-dGraphicsAlphaBits=1", "-sOutputFile=" + out.toStdString(), in.toStdString()});
    ASSERT_TRUE(task.run(30000) && task.terminationStatus() == 0) << task.error() << task.standardError();
    QImage gsPicture(out);
    ASSERT_FALSE(gsPicture.isNull());
    auto b = page->getOutputBBoxOfArray(page->glist());
    // The same rounding as in the EPS bounding box: down for the lower left, up for the upper
    // right, with the extra point at the bottom and right. A box rounded otherwise would shift the
    // painter's picture against Ghostscript's.
    kit::Rect box(std::floor(b.minX()), std::floor(b.minY() - 1), 0, 0);
    box.size = {std::ceil(b.maxX() + 1) - box.origin.x, std::ceil(b.maxY()) - box.origin.y};
    page->setZoom(1);
    QImage mine = painterPicture(page.get(), box);
    QImage blank(mine.size(), QImage::Format_RGB32);
    blank.fill(Qt::white);
    // Without this, two blank pictures would agree and the comparison would pass.
    ASSERT_GT(kit::meanDifference(mine, blank), 20) << "the page drew nothing";
    double diff = kit::meanDifference(mine, gsPicture.convertToFormat(QImage::Format_RGB32));
    // The limit is the same as in the check below, so the two pictures are left on disk just when
    // that check fails.
    if (diff >= 3) {
        mine.save(PELLUM_BINARY_DIR "/eps-painter.png");
        gsPicture.save(PELLUM_BINARY_DIR "/eps-ghostscript.png");
    }
    EXPECT_LT(diff, 3) << "pictures written to " PELLUM_BINARY_DIR;
}

TEST_F(Output, TIFFDataOfThePageOrTheSelectionAtActualSize) {
    page->insertGraphic(filledBox(20, 30, 50, 40, 0.0f).get());
    auto second = filledBox(100, 30, 10, 10, 0.0f);
    page->insertGraphic(second.get());
    page->setZoom(3);
    kit::Bytes all = page->dataForTIFF();
    EXPECT_EQ(page->zoom(), 3.0f);
    QTemporaryDir dir;
    std::string path = dir.filePath("all.tiff").toStdString();
    kit::writeFileAtomically(path, all);
    auto read = kit::Bitmap::bitmapWithTIFFFile(path);
    ASSERT_TRUE(read);
    auto box = page->getBestBBoxOfArray(page->glist());
    // The size in pixels is the size in points, give or take one for rounding. Had the window's
    // zoom of 3 leaked into the data, the width would be about three times as large.
    EXPECT_NEAR(read->pixelsWide(), box.size.width, 1);
    EXPECT_NEAR(read->pixelsHigh(), box.size.height, 1);
    // With nothing selected the copies are empty and do not fall back to the whole page.
    EXPECT_TRUE(page->copySelectionAsTIFF().empty());
    EXPECT_TRUE(page->copySelectionAsPS().empty());
}

// A page or selection that is one EPS picture at its natural size gives that EPS back
// byte for byte; anything else is our own EPS of the graphics.
TEST_F(Output, ALoneEPSPictureIsHandedOutAsItIs) {
    const std::string own =
        "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 60 40\n%%EndComments\n0 0 60 40 rectfill\n";
    auto picture = kit::make<Image>();
    std::string error;
    ASSERT_TRUE(picture->initWithData(kit::Bytes(own.begin(), own.end()), &error)) << error;
    picture->changeOverSample(false);  // whatever "UseAntialias" says: a smoothed picture is drawn anew
    picture->moveTo({30, 20});
    picture->deselect();
    page->insertGraphic(picture.get());
    // The window's zoom must not count as stretching, and it must still be 2 after the output.
    page->setZoom(2);
    EXPECT_EQ(eps(), own);
    EXPECT_EQ(page->zoom(), 2.0f);

    auto box = filledBox(120, 30, 20, 20, 0.5f);
    page->insertGraphic(box.get());
    EXPECT_NE(eps(), own);  // two graphics
    // The page now has two graphics but the selection has one, so the selection alone still yields
    // the file's own bytes.
    page->selectGraphic(picture.get());
    kit::Bytes selected = page->copySelectionAsPS();
    EXPECT_EQ(std::string(selected.begin(), selected.end()), own);

    page->removeGraphic(box.get());
    // The box is taken away first, so size is the only reason left for a new EPS: the width goes
    // from 60 to 120 while the height stays 40.
    picture->setBounds({30, 20, 120, 40});  // stretched: no longer the file's picture
    const std::string stretched = eps();
    EXPECT_NE(stretched, own);
    EXPECT_EQ(stretched.rfind("%!PS-Adobe-3.0 EPSF-3.0", 0), 0u);
}

// An EPS picture that ends with showpage, embedded in the page's EPS and in a print job:
// Ghostscript makes one page of it, with the picture on it.
TEST_F(Output, AnEmbeddedPictureDoesNotEndThePage) {
    QString gs = QStandardPaths::findExecutable("gs");
    ASSERT_FALSE(gs.isEmpty()) << "Ghostscript (gs) is not installed";
    const std::string own =
        "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 60 40\n%%EndComments\n0 0 60 40 rectfill showpage\n";
    auto picture = kit::make<Image>();
    std::string error;
    ASSERT_TRUE(picture->initWithData(kit::Bytes(own.begin(), own.end()), &error)) << error;
    picture->moveTo({30, 20});
    picture->deselect();
    page->insertGraphic(picture.get());
    // With a second graphic on the page the picture cannot be handed out as it is and has to be
    // embedded.
    page->insertGraphic(filledBox(120, 30, 20, 20, 0.5f).get());
    for (bool print : {false, true}) {
        SCOPED_TRACE(print ? "print job" : "EPS");
        const std::string ps = print ? job() : eps();
        QTemporaryDir dir;
        QString in = dir.filePath("page.ps");
        kit::writeFileAtomically(in.toStdString(), kit::Bytes(ps.begin(), ps.end()));
        // The %d in the output name makes Ghostscript write one file per page, so counting files
        // counts pages. A showpage let through from the picture would add a second file.
        kit::Task task(gs.toStdString(), {"-dSAFER", "-dBATCH", "-dNOPAUSE", "-dQUIET", "-sDEVICE=pgmraw", "-r36",
                                          "-sOutputFile=" + dir.filePath("p%d.pgm").toStdString(), in.toStdString()});
        ASSERT_TRUE(task.run(30000) && task.terminationStatus() == 0) << task.error() << task.standardError();
        const QStringList pages = QDir(dir.path()).entryList({"p*.pgm"});
        ASSERT_EQ(pages.size(), 1) << pages.join(" ").toStdString();
        // The picture is on that page: 60 x 40 points of black, 30 x 20 pixels at 36 dpi.
        QImage shown(dir.filePath(pages.front()));
        ASSERT_FALSE(shown.isNull());
        int black = 0;
        // Only nearly black pixels count, which leaves out the half-gray box beside the picture.
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) black += qGray(shown.pixel(x, y)) < 20;
        // The full picture is 600 pixels; 560 is enough, which leaves room for pixels lost along
        // the edges.
        EXPECT_GE(black, 30 * 20 - 40);
    }
}

TEST_F(Output, WritingFilesIsAtomicAndAFailureAlertsWithPathAndReason) {
    QTemporaryDir dir;
    std::string path = dir.filePath("page.eps").toStdString();
    // An empty page writes nothing.
    EXPECT_FALSE(page->writeEPSOrTIFFToFileIsTiffJustSelection(path, false, true));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
    page->insertGraphic(filledBox(20, 30, 50, 40, 0.5f).get());
    // The selection flag with nothing selected writes all graphics.
    ASSERT_TRUE(page->writeEPSOrTIFFToFileIsTiffJustSelection(path, false, true));
    kit::Bytes first = kit::readFile(path);
    EXPECT_EQ(std::string(first.begin(), first.begin() + 10), "%!PS-Adobe");
    // A write that cannot be put in place: the old file stays, the alert names path and reason.
    kit::renameFunctionForTesting() = [](const char*, const char*) {
        errno = ENOSPC;
        return -1;
    };
    // A second box makes the new output differ from the old file; otherwise finding the old bytes
    // at the end would prove nothing.
    page->insertGraphic(filledBox(80, 30, 50, 40, 0.5f).get());
    // The result is kept so that the real rename is back in place before a failed check can leave
    // the test.
    bool wrote = page->writeEPSOrTIFFToFileIsTiffJustSelection(path, false, false);
    kit::renameFunctionForTesting() = nullptr;
    EXPECT_FALSE(wrote);
    // Exactly one alert in the whole test, so the refused write of the empty page raised none.
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find(path), std::string::npos) << alerts[0];
    EXPECT_NE(alerts[0].find(std::strerror(ENOSPC)), std::string::npos) << alerts[0];
    EXPECT_EQ(kit::readFile(path), first);
}

TEST_F(Output, WithEmbeddingOnTheEPSCarriesTheGraphicsAndReimportsThem) {
    auto& defaults = kit::UserDefaults::standardUserDefaults();
    auto original = filledBox(20, 30, 50, 40, 0.5f);
    original->setRotation(20);
    page->insertGraphic(original.get());
    QTemporaryDir dir;
    const std::string path = dir.filePath("page.eps").toStdString();
    // Spans two lines on purpose: the block must follow the end of the header comments directly,
    // with nothing between.
    const std::string header = "%%EndComments\n% Pellum(TM) Embedded Graphics\n";

    defaults.setBoolForKey(true, "EmbedPellumObjectsInEPS");
    std::string ps = eps();
    EXPECT_NE(ps.find(header), std::string::npos);
    EXPECT_LT(ps.find(header), ps.find("%%BeginProlog"));
    kit::writeFileAtomically(path, kit::Bytes(ps.begin(), ps.end()));
    kit::Ref<Graphic> back = GraphicViewTamberDesign::graphicForEmbeddedFile(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->className(), "Rectangle");
    // Position, fill and angle are compared exactly, without a tolerance, so the embedded form has
    // to keep the numbers in full.
    EXPECT_EQ(back->bounds(), original->bounds());
    EXPECT_EQ(back->isFilled(), original->isFilled());
    EXPECT_EQ(back->rotation(), original->rotation());
    // The block belongs to the EPS it was made for: a print job after it has none, and
    // output with embedding suppressed has none.
    EXPECT_EQ(job().find("Embedded Graphics"), std::string::npos);
    // This switch is not part of the page, so it is turned off again before the next output.
    GraphicViewTamberDesign::setShouldNotEmbed(true);
    EXPECT_EQ(eps().find("Embedded Graphics"), std::string::npos);
    GraphicViewTamberDesign::setShouldNotEmbed(false);

    // Takes the setting away instead of storing false, so this also checks that embedding is off
    // when nobody has chosen it.
    defaults.removeObjectForKey("EmbedPellumObjectsInEPS");
    ps = eps();
    EXPECT_EQ(ps.find("Embedded Graphics"), std::string::npos);
    kit::writeFileAtomically(path, kit::Bytes(ps.begin(), ps.end()));
    // An EPS without the block gives a null graphic.
    EXPECT_FALSE(GraphicViewTamberDesign::graphicForEmbeddedFile(path));
}

}  // namespace
}  // namespace pellum
