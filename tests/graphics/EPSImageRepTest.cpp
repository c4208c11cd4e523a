// EPS pictures: the header reader, Ghostscript renderings with their limits, and EPS
// embedded in PostScript output.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/EPSImageRep.h"
#include "platform/graphics/Image.h"
#include "tests/graphics/PictureCompare.h"
#include "platform/graphics/PSWriter.h"
#include "platform/graphics/PainterContext.h"

namespace kit {
namespace {

// Takes EPS pictures through the header reader and through Ghostscript, and compares the rendered
// pixels with what the painter draws. A rep is made first, which reads or measures its box and
// reports failure through the error argument; renderAt then gives a bitmap, or null with the
// reason in lastError. The pixel limit, the time limit, the run counter and PATH belong to the
// whole process, so a test that changes a limit or PATH sets it again for the tests that follow.
std::string corpus(const std::string& name) { return std::string(PELLUM_SOURCE_DIR) + "/../shared/corpus/" + name; }
Bytes bytesOf(std::string_view s) { return Bytes(s.begin(), s.end()); }

// A red square at (10, 10, 30, 20) and a blue disc, in a 0 0 60 40 box.
const char* kTestEPS =
    "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 60 40\n%%EndComments\n"
    "1 0 0 setrgbcolor 10 10 30 20 rectfill 0 0 1 setrgbcolor 45 25 10 0 360 arc fill showpage\n";


// Puts a binary header before the PostScript: 4 mark bytes, six little-endian 32-bit numbers and 2
// closing bytes, 4 + 24 + 2 = 30 in all. An offset of 30 therefore points at the first byte of the
// text, and a smaller one points into the header itself.
Bytes withBinaryHeader(const std::string& ps, std::uint32_t offset, std::uint32_t length) {
    Bytes d = {0xC5, 0xD0, 0xD3, 0xC6};
    for (std::uint32_t v : {offset, length, 0u, 0u, 0u, 0u})
        for (int i = 0; i < 4; ++i) d.push_back(std::uint8_t(v >> (8 * i)));
    d.push_back(0xFF), d.push_back(0xFF);
    d.insert(d.end(), ps.begin(), ps.end());
    return d;
}

TEST(EPSImageRep, HeaderTable) {
    struct Case {
        const char* name;
        Bytes data;
        bool ok;
        bool hasBox;
        Rect box;
    };
    std::string trailer = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: (atend)\n%%EndComments\nnewpath\n%%Trailer\n"
                          "%%BoundingBox: 5 6 105 56\n";
    // The comments give two corners while a Rect holds origin and size, so 10 20 110 70 becomes
    // {10, 20, 100, 50}. A box of no width counts as none, yet the file is still accepted. In the
    // good binary case the text has 28 bytes and the length says 27, so the last box number ends
    // with the data, with no newline after it.
    const Case cases[] = {
        {"comments", bytesOf("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 10 20 110 70\n"), true, true, {10, 20, 100, 50}},
        {"hi-res first", bytesOf("%!PS\n%%BoundingBox: 0 0 11 11\n%%HiResBoundingBox: 0.5 0.25 10.5 10.75\n"), true, true,
         {0.5f, 0.25f, 10, 10.5f}},
        {"at end", bytesOf(trailer), true, true, {5, 6, 100, 50}},
        {"embedded picture's box ignored",
         bytesOf("%!PS\n%%BoundingBox: 0 0 200 100\n%%EndComments\n%%BeginDocument: a\n%!PS\n%%BoundingBox: 0 0 5 5\n"),
         true, true, {0, 0, 200, 100}},
        {"no box", bytesOf("%!PS\nnewpath\n"), true, false, {}},
        {"empty box ignored", bytesOf("%!PS\n%%BoundingBox: 10 10 10 50\n"), true, false, {}},
        {"binary header", withBinaryHeader("%!PS\n%%BoundingBox: 1 2 3 4\n", 30, 27), true, true, {1, 2, 2, 2}},
        {"header past the end", withBinaryHeader("%!PS\n", 30, 500), false, false, {}},
        {"header before itself", withBinaryHeader("%!PS\n", 4, 5), false, false, {}},
        {"cut header", Bytes{0xC5, 0xD0, 0xD3, 0xC6, 1}, false, false, {}},
        {"not PostScript", bytesOf("GIF89a"), false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EPSHeader h;
        std::string error;
        ASSERT_EQ(EPSImageRep::parseHeader(c.data.data(), c.data.size(), &h, &error), c.ok) << error;
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(h.hasBoundingBox, c.hasBox);
        if (c.hasBox) EXPECT_EQ(h.boundingBox, c.box);
    }
}

TEST(EPSImageRep, RendersLikeThePainter) {
    std::string error;
    Ref<EPSImageRep> rep = EPSImageRep::imageRepWithData(bytesOf(kTestEPS), &error);
    ASSERT_TRUE(rep) << error;
    EXPECT_EQ(rep->size(), (Size{60, 40}));
    // At twice the size: 120 x 80 pixels.
    Ref<Bitmap> gs = rep->renderAt(120, 80, false);
    ASSERT_TRUE(gs) << rep->lastError();
    QImage painted(120, 80, QImage::Format_ARGB32_Premultiplied);
    painted.fill(Qt::transparent);
    {
        // The scale of 2 makes the 60 x 40 box fill 120 x 80 pixels, so the coordinates of
        // kTestEPS can be used as they are.
        PainterContext ctx(&painted, 2.0);
        ctx.setAntialiasing(false);
        ScopedContext scope(&ctx);
        ctx.setrgbcolor(1, 0, 0);
        ctx.rectfill(10, 10, 30, 20);
        ctx.setrgbcolor(0, 0, 1);
        ctx.arc(45, 25, 10, 0, 360);
        ctx.fill();
        ctx.end();
    }
    EXPECT_LT(meanDifference(gs->image(), painted), 4.0);
    if (HasFailure()) gs->image().save(QString(PELLUM_BINARY_DIR) + "/eps-render-gs.png");
}

TEST(EPSImageRep, CorpusFilesRender) {
    for (const char* file : {"eps/inkscape-shapes.eps", "eps/gs-eps2write.eps"}) {
        SCOPED_TRACE(file);
        std::string error;
        Ref<EPSImageRep> rep = EPSImageRep::imageRepWithContentsOfFile(corpus(file), &error);
        ASSERT_TRUE(rep) << error;
        ASSERT_GT(rep->size().width, 0);
        int w = int(std::ceil(rep->size().width / 4)), h = int(std::ceil(rep->size().height / 4));
        Ref<Bitmap> b = rep->renderAt(w, h, true);
        ASSERT_TRUE(b) << rep->lastError();
        int inked = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) inked += qAlpha(b->image().pixel(x, y)) > 0;
        // A blank, fully transparent rendering would come back without an error; more than a
        // fiftieth of the pixels must have some alpha.
        EXPECT_GT(inked, w * h / 50);
    }
}

TEST(EPSImageRep, GhostscriptRunsAreBounded) {
    struct Case {
        const char* name;
        const char* body;
        const char* why;
    };
    std::string probe = ::testing::TempDir() + "safer-probe.txt";
    // A file left by an earlier run would make the check after the loop fail.
    std::filesystem::remove(probe);
    // The table keeps only a pointer to this text, so the string has to live until the loop is
    // done.
    std::string write = "(" + probe + ") (w) file (written) writestring";
    const Case cases[] = {
        {"looping", "{} loop", "was stopped"},
        {"reading a file", "(/etc/passwd) (r) file pop", "invalidfileaccess"},
        {"writing a file", write.c_str(), "invalidfileaccess"},
        {"running a program", "(%pipe%echo hi) (r) file pop", "invalidfileaccess"},
        {"an error", "1 0 div", "undefinedresult"},
        // Output goes to a file read only up to what a picture holds.
        {"printing in a loop", "{ (xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx) print } loop",
         "wrote more than a picture holds"},
    };
    const std::uint64_t pixels = EPSImageRep::pixelLimit();
    // The pictures below are 10 x 10, or 100 pixels, so they pass the size check; the lowered
    // limit serves to cut off the output of the print loop sooner.
    EPSImageRep::setPixelLimit(10000);
    EPSImageRep::setTimeLimit(1500);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The box comment spares these programs a measuring run, so the rep is made without error
        // and the body's failure shows in renderAt.
        std::string eps = std::string("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n") + c.body + "\n";
        std::string error;
        Ref<EPSImageRep> rep = EPSImageRep::imageRepWithData(bytesOf(eps), &error);
        ASSERT_TRUE(rep) << error;
        EXPECT_FALSE(rep->renderAt(10, 10, false));
        EXPECT_NE(rep->lastError().find(c.why), std::string::npos) << rep->lastError();
    }
    EPSImageRep::setTimeLimit(15000);
    EPSImageRep::setPixelLimit(pixels);
    EXPECT_FALSE(std::filesystem::exists(probe));

    // Too many pixels: refused before Ghostscript starts.
    Ref<EPSImageRep> rep = EPSImageRep::imageRepWithData(bytesOf(kTestEPS), nullptr);
    // The normal limit is back by now. 30000 x 30000 is 900 million pixels, and an unchanged run
    // count shows that the refusal comes from the size check, not from a run that failed.
    int before = EPSImageRep::ghostscriptRuns();
    EXPECT_FALSE(rep->renderAt(30000, 30000, false));
    EXPECT_EQ(EPSImageRep::ghostscriptRuns(), before);
    EXPECT_NE(rep->lastError().find("too large"), std::string::npos);
}

TEST(EPSImageRep, MissingGhostscriptIsReported) {
    // Copied into a string because setenv may invalidate the pointer that getenv returns.
    std::string path = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", "/nonexistent", 1);
    std::string error;
    // Without a box the data must be measured by Ghostscript, so making the rep already fails and
    // fills error. With a box the rep is made, and the failure waits until renderAt.
    Ref<EPSImageRep> noBox = EPSImageRep::imageRepWithData(bytesOf("%!PS\nnewpath\n"), &error);
    Ref<EPSImageRep> rep = EPSImageRep::imageRepWithData(bytesOf(kTestEPS), nullptr);
    Ref<Bitmap> b = rep->renderAt(10, 10, false);
    setenv("PATH", path.c_str(), 1);
    EXPECT_FALSE(noBox);
    EXPECT_NE(error.find("not installed"), std::string::npos) << error;
    EXPECT_FALSE(b);
    EXPECT_NE(rep->lastError().find("not installed"), std::string::npos) << rep->lastError();
}

TEST(EPSImageRep, BoxMeasuredByGhostscriptWithoutComments) {
    std::string error;
    // With no box comment the box is taken from the painted marks, here origin (20, 30) and size
    // 40 x 10, give or take one unit.
    Ref<EPSImageRep> rep =
        EPSImageRep::imageRepWithData(bytesOf("%!PS\n0 setgray 20 30 40 10 rectfill\n"), &error);
    ASSERT_TRUE(rep) << error;
    EXPECT_NEAR(rep->boundingBox().origin.x, 20, 1);
    EXPECT_NEAR(rep->boundingBox().origin.y, 30, 1);
    EXPECT_NEAR(rep->size().width, 40, 1);
    EXPECT_NEAR(rep->size().height, 10, 1);
}

// A page with an EPS picture and a TIFF picture: its PostScript, rendered by Ghostscript,
// looks like the page drawn on the screen.
TEST(EPSImageRep, PostScriptOfAPageWithPicturesLooksLikeTheScreen) {
    std::string error;
    Ref<Image> eps = make<Image>(), tiff = make<Image>();
    ASSERT_TRUE(eps->initWithData(bytesOf(kTestEPS), &error)) << error;
    ASSERT_TRUE(tiff->initWithContentsOfFile(corpus("tiff/rgb8-lzw.tif"), &error)) << error;
    // Draws on whichever context is current, so the same calls serve the painter and the
    // PostScript writer.
    auto page = [&] {
        eps->compositeToPoint({20, 150});
        tiff->compositeToPoint({30, 10});
    };
    QImage screen(200, 200, QImage::Format_RGB32);
    screen.fill(Qt::white);
    {
        PainterContext ctx(&screen, 1.0, true);
        ScopedContext scope(&ctx);
        page();
        ctx.end();
    }
    PSWriter writer;
    // The box matches the 200 x 200 screen image, so the text can be read back as an EPS and
    // rendered at the same scale.
    writer.writeTrustedCode("%!PS-Adobe-3.0\n%%BoundingBox: 0 0 200 200");
    {
        ScopedContext scope(&writer);
        page();
    }
    writer.writeTrustedCode("showpage");
    std::string ps = writer.takeText();
    EXPECT_NE(ps.find("%%BeginDocument"), std::string::npos);
    Ref<EPSImageRep> printed = EPSImageRep::imageRepWithData(bytesOf(ps), &error);
    ASSERT_TRUE(printed) << error;
    Ref<Bitmap> gs = printed->renderAt(200, 200, false);
    ASSERT_TRUE(gs) << printed->lastError();
    // The rendering can be clear where nothing was painted, while the screen image starts white;
    // laying it over white makes the two comparable.
    QImage onWhite(200, 200, QImage::Format_RGB32);
    onWhite.fill(Qt::white);
    {
        QPainter p(&onWhite);
        p.drawImage(0, 0, gs->image());
    }
    EXPECT_LT(meanDifference(onWhite, screen), 3.0);
    if (HasFailure()) {
        onWhite.save(QString(PELLUM_BINARY_DIR) + "/page-pictures-gs.png");
        screen.save(QString(PELLUM_BINARY_DIR) + "/page-pictures-screen.png");
        std::ofstream(std::string(PELLUM_BINARY_DIR) + "/page-pictures.ps") << ps;
    }
}

}  // namespace
}  // namespace kit
