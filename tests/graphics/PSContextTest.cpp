// Operators, procedures, wraps and fonts on both backends.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <atomic>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "platform/graphics/PSWriter.h"
#include "platform/graphics/PainterContext.h"
#include "platform/graphics/Wraps.h"

using namespace kit;

namespace {

int inkIn(const QImage& img, QRect r) {
    int n = 0;
    r = r.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(img.pixel(x, y)) < 128) ++n;
    return n;
}

struct Page {
    QImage img{200, 200, QImage::Format_RGB32};
    std::unique_ptr<PainterContext> ctx;
    std::unique_ptr<ScopedContext> scope;
    Page() {
        img.fill(Qt::white);
        ctx = std::make_unique<PainterContext>(&img);
        ctx->setAntialiasing(false);
        scope = std::make_unique<ScopedContext>(ctx.get());
    }
    QImage done() {
        scope.reset();
        ctx->end();
        return img;
    }
};

}  // namespace

TEST(PSContext, CurrentContextIsScoped) {
    EXPECT_EQ(PSContext::current(), nullptr);
    PSWriter a, b;
    {
        ScopedContext sa(&a);
        {
            ScopedContext sb(&b);
            EXPECT_EQ(PSContext::current(), &b);
        }
        EXPECT_EQ(PSContext::current(), &a);
    }
    EXPECT_EQ(PSContext::current(), nullptr);
    PSFramedOval(0, 0, 10, 10);  // no context: nothing happens
}

TEST(PSContext, GsaveRestoresMatrixPointLineStateAndFont) {
    Page page;
    PainterContext& c = *page.ctx;
    c.setlinewidth(3);
    c.moveto(10, 20);
    Matrix before = c.currentmatrix();
    c.gsave();
    c.translate(50, 50);
    c.rotate(30);
    c.setlinewidth(7);
    c.selectfont("Times-Roman", 30);
    c.moveto(1, 1);
    c.grestore();
    EXPECT_EQ(c.currentmatrix(), before);
    EXPECT_FLOAT_EQ(c.currentlinewidth(), 3);
    EXPECT_EQ(c.currentfont()->name(), "Helvetica");
    float x, y;
    ASSERT_TRUE(c.currentpoint(&x, &y));
    EXPECT_NEAR(x, 10, 1e-4);
    EXPECT_NEAR(y, 20, 1e-4);
}

TEST(PSContext, PathIsKeptInDeviceSpaceAsBuilt) {
    Page page;
    PainterContext& c = *page.ctx;
    c.moveto(10, 10);
    c.scale(2, 2);
    c.lineto(10, 10);  // (20, 20) on the page
    std::vector<PathElement> els = c.pathforall();
    ASSERT_EQ(els.size(), 2u);
    EXPECT_NEAR(els[0].pts[0].x, 5, 1e-4);  // read back in the new user space
    EXPECT_NEAR(els[1].pts[0].x, 10, 1e-4);
    // A line width taken in user space when stroking: 4 user units are 8 pixels.
    c.setlinewidth(4);
    c.newpath();
    c.moveto(10, 50);
    c.lineto(90, 50);
    c.stroke();
    QImage img = page.done();
    int thick = 0;
    for (int y = 0; y < 200; ++y) thick += qGray(img.pixel(100, y)) < 128;
    EXPECT_EQ(thick, 8);
}

TEST(PSContext, StrokeInDefaultMatrixIgnoresZoom) {
    Page page;
    page.ctx->scale(4, 4);
    page.ctx->setlinewidth(2);
    PSFramedOval(5, 5, 40, 40);  // 160 pixels wide, stroked 2 pixels wide
    QImage img = page.done();
    int thick = 0;
    for (int x = 0; x < 60; ++x) thick += qGray(img.pixel(x, 100)) < 128;
    EXPECT_EQ(thick, 2);
}

TEST(PSContext, ArrowPreviewAtOriginDrawsNothing) {
    Page page;
    PSarrow(0, 0, 10, 0, 3);
    EXPECT_EQ(inkIn(page.done(), QRect(0, 0, 200, 200)), 0);
    PSWriter w;
    ScopedContext s(&w);
    PSarrow(0, 0, 10, 0, 3);
    EXPECT_TRUE(w.text().empty());
    PSarrow(5, 0, 10, 0, 3);
    EXPECT_FALSE(w.text().empty());
}

TEST(PSContext, EmptyStringShowsNothingAndKeepsThePoint) {
    Page page;
    page.ctx->moveto(30, 40);
    PSshow("");
    float x, y;
    ASSERT_TRUE(page.ctx->currentpoint(&x, &y));
    EXPECT_EQ(x, 30);
    EXPECT_EQ(PSWriter::escapeString(""), "()");
    EXPECT_EQ(inkIn(page.done(), QRect(0, 0, 200, 200)), 0);
}

TEST(Wraps, OutlineStreamOfASpaceHasOnlyTheAdvance) {
    PSWriter w;
    ScopedContext s(&w);
    PSselectfont("Helvetica", 10);
    OutlineStream st = PSGenerateBezPathInfoAboutString(" ");
    EXPECT_EQ(st.readInt(), kOutlineNumPaths);
    EXPECT_EQ(st.readInt(), 0);
    EXPECT_EQ(st.readInt(), kOutlineMoveTo);
    EXPECT_FLOAT_EQ(st.readFloat(), 0);               // dy
    EXPECT_NEAR(st.readFloat(), 2.78f, 0.01f);        // dx: Helvetica's space is 278 units
    EXPECT_TRUE(st.empty());
}

TEST(Wraps, OutlineStreamReadsBackAsSubpaths) {
    PSWriter w;
    ScopedContext s(&w);
    PSselectfont("Times-Roman", 100);
    OutlineStream st = PSGenerateBezPathInfoAboutString("o");
    ASSERT_EQ(st.readInt(), kOutlineNumPaths);
    int paths = st.readInt();
    EXPECT_EQ(paths, 2);  // the outer contour and the hole
    ASSERT_EQ(st.readInt(), kOutlineMoveTo);
    st.readFloat();
    EXPECT_GT(st.readFloat(), 40);  // the advance
    for (int p = 0; p < paths; ++p) {
        ASSERT_EQ(st.readInt(), kOutlineClosePath);
        int m = st.readInt();
        ASSERT_GT(m, 1);
        for (int i = m - 1; i >= 0; --i) {
            int tag = st.readInt();
            int values = tag == kOutlineCurveTo ? 6 : 2;
            ASSERT_TRUE(tag == kOutlineCurveTo || tag == kOutlineLineTo || tag == kOutlineMoveTo) << tag;
            EXPECT_EQ(tag == kOutlineMoveTo, i == 0);
            for (int v = 0; v < values; ++v) st.readFloat();
        }
    }
    EXPECT_TRUE(st.empty());
    MaxPtsAndPathCount mp = PSGetMaxPtsAndPathCountForString("o");
    EXPECT_EQ(mp.pathCount, 2);
    EXPECT_GT(mp.maxPts, 2);
    CharBBox bb = PSgetCharBBox("o");
    EXPECT_GT(bb.top, 40);
    EXPECT_NEAR(bb.bottom, 0, 3);
    EXPECT_GT(bb.right, bb.left);
    CharBBox none = PSGetCharBoundingBox("");
    EXPECT_EQ(none.top, 0);
    EXPECT_EQ(none.right, 0);
}

TEST(Font, StandardNamesResolveToTheirURWFaces) {
    struct {
        const char* name;
        const char* file;
    } table[] = {{"Times-Roman", "NimbusRoman-Regular"},
                 {"Helvetica-Bold", "NimbusSans-Bold"},
                 {"Courier-Oblique", "NimbusMonoPS-Italic"},
                 {"ZapfDingbats", "D050000L"},
                 {"Palatino-BoldItalic", "P052-BoldItalic"}};
    for (const auto& t : table) {
        Ref<Font> f = Font::fontWithName(t.name, 12);
        EXPECT_NE(f->fileName().find(t.file), std::string::npos) << t.name << " -> " << f->fileName();
        EXPECT_TRUE(f->isStandardName());
        EXPECT_EQ(f->name(), t.name);
    }
    Ref<Font> other = Font::fontWithName("NoSuchFont-Regular", 12);
    EXPECT_FALSE(other->fileName().empty());  // fontconfig's nearest face
    EXPECT_GT(other->advance("abc").x, 0);
}

TEST(PathText, LeavesNoPathAndClosedPathsWalkTheClosingSide) {
    auto draw = [](bool closed, float offset) {
        Page page;
        PSselectfont("Helvetica", 14);
        PSnewpath();
        PSmoveto(40, 40);  // up the left side, across the top, down the right side
        PSlineto(40, 160);
        PSlineto(160, 160);
        PSlineto(160, 40);
        if (closed) PSclosepath();
        // Longer than the path: what does not fit is dropped.
        PSpathtext("A long text that runs all the way round the square path and on past its end", offset);
        float x, y;
        EXPECT_FALSE(page.ctx->currentpoint(&x, &y));
        EXPECT_TRUE(page.ctx->pathforall().empty());
        return page.done();
    };
    QImage open = draw(false, 0), closed = draw(true, 0);
    QRect bottom(50, 200 - 60, 100, 40);  // around the closing side y = 40
    EXPECT_EQ(inkIn(open, bottom), 0);
    EXPECT_GT(inkIn(closed, bottom), 20);
    EXPECT_GT(inkIn(open, QRect(0, 0, 200, 200)), 100);
    // An offset past the end of the path sets nothing.
    EXPECT_EQ(inkIn(draw(false, 1000), QRect(0, 0, 200, 200)), 0);
}

TEST(PSWriter, WritesProceduresByNameAndAbbreviations) {
    PSWriter w;
    w.moveto(1, 2);
    EXPECT_NE(w.text().find("1 2 moveto"), std::string::npos);  // no set yet: full names
    w.PSInit();
    ASSERT_TRUE(w.procedureSetWritten());
    std::string prolog = w.takeText();
    for (const char* name : {"/acsRect", "/oval", "/ovalPath", "/ff02", "/ffr2", "/line", "/SU", "/arrow",
                             "/plainarrow", "/frrb", "/firb", "/rbp", "/pieceOfRadius", "/strokedRoundBox",
                             "/filledRoundBox", "/roundBoxPath", "/ffrb", "/rbox", "/rboxfilled", "/rffb", "/roval",
                             "/rovalstroke", "/rovalfill", "/rofs", "/flipH", "/flipV", "/pathtext", "/pathtextdict",
                             "/movetoproc", "/linetoproc", "/curvetoproc", "/closepathproc", "/getNextWidth",
                             "/setchar"})
        EXPECT_NE(prolog.find(std::string(name) + " "), std::string::npos) << name;
    {
        ScopedContext s(&w);
        PSrectpath(10, 20, 30, 40);
        TBmoveto(5, 6);
        TBlineto(7, 8);
        TBstroke();
    }
    EXPECT_EQ(w.text(), "30 40 10 20 acsRect 5 6 m 7 8 l s");
    // The shadow state follows the procedures: oval leaves the system translated and scaled.
    w.oval(10, 20, 3, 4);
    Matrix m = w.currentmatrix();
    EXPECT_NEAR(m.a, 10, 1e-6);
    EXPECT_NEAR(m.d, 20, 1e-6);
    EXPECT_NEAR(m.tx, 3, 1e-6);
}

TEST(PSWriter, DocumentTextCannotInjectPostScript) {
    PSWriter w;
    w.moveto(0, 0);
    w.show("a) show (b\\c\t");
    EXPECT_NE(w.text().find("(a\\) show \\(b\\\\c) show"), std::string::npos) << w.text();
    w.comment("note\n/showpage 0 def\r% x");
    EXPECT_NE(w.text().find("% note /showpage 0 def % x\n"), std::string::npos) << w.text();
    size_t before = w.text().size();
    w.setpattern("bad) name");
    w.setpattern("");
    w.vmsave("x{");
    w.definePattern("a/b", make<Bitmap>(2, 2), {4, 4});
    EXPECT_EQ(w.text().size(), before);
    w.selectfont("Evil) def (", 12);
    EXPECT_NE(w.text().find("/Helvetica 12 selectfont"), std::string::npos);
    w.dscComment("Title", "A\nB");
    EXPECT_NE(w.text().find("%%Title: A B\n"), std::string::npos);
    EXPECT_FALSE(PSWriter::isValidName("12"));
    EXPECT_TRUE(PSWriter::isValidName("Pattern_1"));
    // Long strings continue on the next line without changing their text.
    std::string longText(500, 'x');
    std::string lit = PSWriter::escapeString(longText);
    for (size_t start = 0, nl; (nl = lit.find('\n', start)) != std::string::npos; start = nl + 1)
        EXPECT_LE(nl - start, 256u);
}

TEST(PSWriter, WindowServerOperatorsAreGuarded) {
    PSWriter w;
    ScopedContext s(&w);
    copyIconPicture(2, 0, 0, 5, 5);
    set_pressure_rect(0, 0, 5, 5, true, false, 3);
    PSTurnAntiAliasOn();
    const std::string& t = w.text();
    EXPECT_NE(t.find("mark /composite where"), std::string::npos);
    EXPECT_NE(t.find("mark /settrackingrect where"), std::string::npos);
    EXPECT_NE(t.find("/setantialias where {pop true setantialias} if"), std::string::npos);
}

Ref<Bitmap> tileOf(QColor c) {
    auto b = make<Bitmap>(2, 2, false);
    b->image().fill(c);
    return b;
}

// A state keeps the pattern it was given though the name is defined again meanwhile.
TEST(PSContext, RedefinedPatternLeavesTheStatesPatternAlive) {
    Page page;
    PainterContext& c = *page.ctx;
    c.definePattern("p", tileOf(Qt::red), {4, 4});
    c.setpattern("p");
    c.gsave();
    c.definePattern("p", tileOf(Qt::blue), {4, 4});
    c.rectfill(0, 0, 20, 20);
    c.setpattern("p");
    c.rectfill(20, 0, 20, 20);
    c.grestore();
    c.rectfill(40, 0, 20, 20);  // the state saved before holds the first pattern
    c.setpattern("unknown");
    QImage img = page.done();
    EXPECT_EQ(img.pixelColor(10, 190), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(30, 190), QColor(Qt::blue));
    EXPECT_EQ(img.pixelColor(50, 190), QColor(Qt::red));
}

// Loops stepped by floats: a step too small to change a large value would never end.
// Each ends, on both backends, drawing at most its bounded number of passes.
TEST(Wraps, FloatLoopsEndWhateverTheirValues) {
    Page page;
    PSWriter w;
    for (PSContext* ctx : {static_cast<PSContext*>(page.ctx.get()), static_cast<PSContext*>(&w)}) {
        ScopedContext s(ctx);
        PSnewpath();
        PSarc(100, 100, 40, 0, -1e30f);
        std::vector<PathElement> path = ctx->pathforall();
        EXPECT_LE(path.size(), 6u);  // at most a full circle
        PSnewpath();
        PSarcn(100, 100, 40, 0, 1e30f);
        PSarc(100, 100, 40, 0, std::numeric_limits<float>::infinity());
        PSdither(0, 1, 1, 0, 1e8f, 10, 100);
        PSSetScreenViewInit();
        PSdither(0, 1, 1e-7f, 0, 0, 10, 1e9f);
        spirodef(90, 1, 1e8f, 1e8f + 100);
    }
    // The arc goes out with its end within one turn, the written dither counts its bands.
    EXPECT_EQ(w.text().find("1e+30"), std::string::npos) << w.text().substr(0, 200);
    EXPECT_NE(w.text().find("cvi { incr mul yy add"), std::string::npos);
}

TEST(Wraps, DitherWithNoStepDrawsNothing) {
    Page page;
    PSdither(0, 1, 0, 10, 10, 100, 100);   // would never end
    PShditherStandAlone(0, 1, -5, 10, 10, 100, 100);
    spirodef(90, 0, 1, 10);
    EXPECT_EQ(inkIn(page.done(), QRect(0, 0, 200, 200)), 0);
}

// A bitmap composited by its painted parts gives the picture of the whole bitmap; the
// parts hold every painted pixel and leave the empty tiles out.
TEST(PSContext, CompositingThePaintedPartsMatchesTheWholeBitmap) {
    Bitmap ring(150, 120, true);
    {
        QPainter p(&ring.image());
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(200, 30, 60, 180), 3));
        p.drawEllipse(QRectF(5.5, 4.5, 138, 110));
        p.fillRect(QRect(149, 0, 1, 1), QColor(0, 0, 255));  // a corner pixel in a tile of its own
    }
    const std::vector<Bitmap::Part> parts = ring.paintedParts();
    long covered = 0;
    for (const Bitmap::Part& part : parts) covered += long(part.w) * part.h;
    EXPECT_LT(covered, 150L * 120 * 3 / 4);  // the ring's middle is left out
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 150; ++x) {
            if (!ring.image().pixel(x, y)) continue;
            bool in = false;
            for (const Bitmap::Part& part : parts)
                in = in || (x >= part.x && x < part.x + part.w && y >= part.y && y < part.y + part.h);
            ASSERT_TRUE(in) << x << "," << y;
        }

    // Over a background of every kind of pixel (or opaque ones), through no clip, a clip of
    // whole pixels and another: the whole bitmap, its parts, and a cut of them placed where
    // it lay, paint what the painter paints for the whole bitmap.
    const QRect cut(3, 0, 147, 118);  // all the paint
    Bitmap piece(ring.image().copy(cut));
    std::vector<Bitmap::Part> pieceParts = piece.paintedParts();
    // Parts of one row each, every row's first to last painted pixel, as kept images hold.
    std::vector<Bitmap::Part> rowParts;
    for (int y = 0; y < 120; ++y) {
        int a = 0, b = 150;
        while (a < b && !ring.image().pixel(a, y)) ++a;
        while (b > a && !ring.image().pixel(b - 1, y)) --b;
        if (a < b) rowParts.push_back({a, y, b - a, 1});
    }
    enum Way { whole, byParts, byCut, byRows, painter };
    auto draw = [&](Way way, int clip, QImage::Format format) {
        QImage img(200, 200, format);
        unsigned seed = 5;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) {
                seed = seed * 1103515245u + 12345u;
                const int a = format == QImage::Format_RGB32 ? 255 : int((seed >> 8) & 0xff);
                img.setPixel(x, y, qPremultiply(qRgba(int(seed >> 16) & 0xff, int(seed >> 24), (x * 7) & 0xff, a)));
            }
        if (way == painter) {
            // The painter's own blend, at the corner the context rounds the point to.
            QPainter p(&img);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            if (clip == 1) p.setClipRect(QRect(40, 200 - 50 - 70, 90, 70));
            p.drawImage(QPoint(30, 158 - ring.pixelsHigh()), ring.image());
            return img;
        }
        PainterContext ctx(&img);
        ScopedContext scope(&ctx);
        if (clip == 1) ctx.rectclip(40, 50, 90, 70);
        if (clip == 2) ctx.rectclip(40.3f, 50.5f, 90, 70.2f);
        if (way == whole) ctx.composite(ring, {30.4f, 41.6f});
        if (way == byParts) ctx.composite(ring, {30.4f, 41.6f}, parts, 0, 0);
        if (way == byRows) ctx.composite(ring, {30.4f, 41.6f}, rowParts, 0, 0);
        if (way == byCut)
            ctx.composite(piece, {30.4f, 41.6f}, pieceParts, cut.x(), ring.pixelsHigh() - cut.y() - cut.height());
        ctx.end();
        return img;
    };
    for (QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32})
        for (int clip : {0, 1, 2}) {
            const QImage want = draw(whole, clip, format);
            EXPECT_EQ(draw(byParts, clip, format), want) << "clip " << clip << " format " << format;
            EXPECT_EQ(draw(byCut, clip, format), want) << "clip " << clip << " format " << format;
            EXPECT_EQ(draw(byRows, clip, format), want) << "clip " << clip << " format " << format;
            if (clip < 2) {
                EXPECT_EQ(want, draw(painter, clip, format)) << "clip " << clip << " format " << format;
            }
        }
}

// Faces whose glyph numbers overlap answer each their own advances and outlines, asked
// in turn and from several threads at once, as when first asked alone.
TEST(Font, EachFaceAnswersItsOwnWidthsAndOutlinesOnEveryThread) {
    const std::vector<Ref<Font>> fonts = {Font::fontWithName("Helvetica", 10), Font::fontWithName("Times-Roman", 10),
                                          Font::fontWithName("Courier", 10)};
    std::vector<std::string> chars;
    for (char c = '!'; c <= '~'; ++c) chars.emplace_back(1, c);
    struct Answer {
        float advance, height;
        bool operator==(const Answer& o) const { return advance == o.advance && height == o.height; }
    };
    auto ask = [&](std::size_t f, const std::string& c) {
        return Answer{fonts[f]->advance(c).x, fonts[f]->boundingRectForCharacter(c).size.height};
    };
    std::vector<std::vector<Answer>> first(fonts.size());
    for (std::size_t f = 0; f < fonts.size(); ++f)
        for (const std::string& c : chars) first[f].push_back(ask(f, c));
    ASSERT_NE(first[0][0].advance, first[2][0].advance);  // the faces differ where compared
    std::atomic<int> wrong{0};
    auto askAll = [&] {
        for (int round = 0; round < 3; ++round)
            for (std::size_t i = 0; i < chars.size(); ++i)
                for (std::size_t f = 0; f < fonts.size(); ++f)
                    if (!(ask(f, chars[i]) == first[f][i])) ++wrong;
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) threads.emplace_back(askAll);
    askAll();
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
}

// Hebrew letters are in no standard face: they come from a face fontconfig finds.
TEST(Font, CharactersTheFaceLacksComeFromAFaceThatHasThem) {
    const char* alef = "\xD7\x90";  // U+05D0
    Ref<Font> f = Font::fontWithName("Helvetica", 40);
    std::vector<unsigned> glyphs;
    std::vector<float> emX;
    float em = 0;
    f->layout(std::string("A") + alef + "B", glyphs, emX, &em);
    ASSERT_EQ(glyphs.size(), 3u);
    ASSERT_TRUE(Font::isFallbackGlyph(glyphs[1])) << "no installed face has U+05D0 (fonts-dejavu-core)";
    EXPECT_FALSE(Font::isFallbackGlyph(glyphs[0]));
    EXPECT_GT(emX[2] - emX[1], 0.3f);  // the letter takes its own width
    EXPECT_GT(f->glyphPath(glyphs[1]).elementCount(), 4);
    EXPECT_GT(f->advance(alef).x, 10);
    std::vector<OutlineElement> els;
    f->outline(alef, els);
    EXPECT_GT(els.size(), 4u);
    EXPECT_GT(f->boundingRectForCharacter(alef).size.height, 10);

    // On screen, aliased and smoothed.
    for (bool smooth : {false, true}) {
        Page page;
        page.ctx->setAntialiasing(smooth);
        PSselectfont("Helvetica", 40);
        PSmoveto(20, 100);
        PSshow(alef);
        EXPECT_GT(inkIn(page.done(), QRect(15, 50, 50, 55)), 40) << smooth;
    }

    // In print the letter is an outline, never a "?", shown or set along a path.
    PSWriter w;
    w.PSInit();
    w.takeText();
    {
        ScopedContext s(&w);
        PSselectfont("Helvetica", 40);
        PSmoveto(20, 100);
        PSshow(std::string("A") + alef);
        PSnewpath();
        PSmoveto(0, 0);
        PSlineto(400, 0);
        PSpathtext(std::string("B") + alef + "C", 0);
    }
    const std::string& t = w.text();
    EXPECT_EQ(t.find('?'), std::string::npos) << t;
    EXPECT_NE(t.find("(A) show"), std::string::npos) << t;
    EXPECT_NE(t.find("(B) show"), std::string::npos) << t;
    size_t first = t.find("currentpoint translate");
    ASSERT_NE(first, std::string::npos) << t;
    EXPECT_NE(t.find("currentpoint translate", first + 1), std::string::npos) << t;
}
