// Table cells of a real document page: pictures rendered into "images" and referenced
// with their size, link, anchor and ALT text escaped; alternate images copied only when
// they are pictures; text, own HTML, mini pages and single images.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>
#include <regex>

#include "export/TableData.h"
#include "export/WebFileNames.h"
#include "model/HTMLRecord.h"
#include "model/Rectangle.h"
#include "model/TextGraphic.h"
#include "platform/graphics/Bitmap.h"
#include "tests/app/DocumentWindowFixture.h"
#include "tests/export/WebFixtures.h"

namespace pellum {
namespace {

namespace fs = std::filesystem;
using test::WebDefaults;

// Builds table cells from graphics on a real document canvas and checks both the HTML and the
// image files left on disk. SetUp gives each test an export folder with an empty "images" folder
// and a page record; addBox() puts a rectangle on a page and full() makes a cell from a graphic.
// srcOf() and decoded() lead from the cell's IMG back to the file, so that a test can open the
// picture and compare it with the tag. Tests that loop over cases remove the graphic at the end of
// each round, so the next case starts without it.
struct TableCells : testing_support::DocumentWindowFixture {
    void SetUp() override {
        DocumentWindowFixture::SetUp();
        folder = AppServices::shared().temporaryDirectory() + "/site";
        // Pictures left by an earlier test would upset the checks that "images" is empty or that a
        // file was copied, so the folder is made anew.
        fs::remove_all(folder);
        fs::create_directories(folder + "/images");
        record = kit::make<PageHtmlRecord>();
    }
    // The local reference ends with this method, so the returned pointer relies on the page's hold
    // on the graphic: don't use it after removeGraphic().
    Graphic* addBox(kit::Rect r, GraphicViewTamberDesign* page = nullptr) {
        auto g = kit::make<Rectangle>();
        g->setBounds(r);
        g->setFill(1);
        (page ? page : canvas)->insertGraphic(g.get());
        return g.get();
    }
    // Returns null when the initialiser refuses the graphic, so callers assert the cell before
    // they read it. A null page stands for the fixture's own canvas.
    kit::Ref<TableData> full(Graphic* g, bool noGraphics = false, WebFileNames* names = nullptr,
                             GraphicViewTamberDesign* page = nullptr) {
        auto cell = kit::make<TableData>();
        if (!cell->initForGraphicInForForViewPRecordNoGraphics(g, folder, doc.get(), page ? page : canvas,
                                                               record.get(), noGraphics, names))
            return nullptr;
        return cell;
    }
    // The file an IMG's SRC names, below the export folder.
    std::string srcOf(const std::string& html) {
        // Takes the first SRC as it is written, still percent-encoded, and gives an empty string
        // when there is none. Pass the result through decoded() before using it as a path.
        std::smatch m;
        if (!std::regex_search(html, m, std::regex("SRC=\"([^\"]*)\""))) return {};
        return m[1];
    }
    // Turns each percent code back into its byte, so "pic%20one.png" becomes "pic one.png". A
    // percent sign with fewer than two characters after it is copied as it stands; something like
    // %zz makes stoi throw.
    static std::string decoded(const std::string& s) {
        std::string out;
        for (std::size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '%' && i + 2 < s.size()) {
                out.push_back(char(std::stoi(s.substr(i + 1, 2), nullptr, 16)));
                i += 2;
            } else {
                out.push_back(s[i]);
            }
        }
        return out;
    }
    std::string folder;
    kit::Ref<PageHtmlRecord> record;
};

TEST_F(TableCells, ARenderedGraphicIsAPictureOfItsSizeWithItsLinkAnchorAndAltEscaped) {
    WebDefaults defaults{{"useGifs", false}};
    struct Case {
        const char* href;
        const char* anchor;
        const char* comment;
        const char* format;  // with @SRC@ and @SIZE@
    };
    // An anchor alone wraps the IMG. With a link as well, the anchor is closed empty and stands
    // before the link, so the two A elements never nest. Without a comment ALT is a single space.
    // The comparison is exact, so the double space after SRC in the linked cases counts.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, "<IMG SRC=\"@SRC@\" @SIZE@ BORDER=0 ALT=\" \"><BR>"},
        {"http://x.example/?a=1&b=\"2\"", nullptr, "say <hi> & \"bye\"",
         "<A HREF=\"http://x.example/?a=1&amp;b=&quot;2&quot;\"><IMG SRC=\"@SRC@\"  @SIZE@ BORDER=0 "
         "ALT=\"say &lt;hi&gt; &amp; &quot;bye&quot;\"></A><BR>"},
        {nullptr, "top\"><b>", nullptr,
         "<A NAME=\"top&quot;&gt;&lt;b&gt;\"><IMG SRC=\"@SRC@\" @SIZE@ BORDER=0 ALT=\" \"></A><BR>"},
        {"p.html", "here", "c",
         "<A NAME=\"here\"></A><A HREF=\"p.html\"><IMG SRC=\"@SRC@\"  @SIZE@ BORDER=0 ALT=\"c\"></A><BR>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        Graphic* g = addBox({100, 100, 40.4f, 30.6f});
        // A case with nothing set gets no web record at all, which is not the same as an empty
        // one.
        if (c.href || c.anchor || c.comment) {
            auto web = kit::make<HTMLRecord>();
            web->initForHREFAndCommentAndChapter(c.href ? std::optional<std::string>(c.href) : std::nullopt,
                                                 c.comment ? std::optional<std::string>(c.comment) : std::nullopt,
                                                 nullptr);
            if (c.anchor) web->setSourceAnchor(std::string(c.anchor));
            g->setHtmlRecord(web.get());
        }
        auto cell = full(g);
        ASSERT_TRUE(cell);
        const std::string src = srcOf(cell->htmlCode());
        // Besides the folder this guarantees at least seven characters, so src.size() - 4 below
        // cannot wrap around.
        ASSERT_EQ(src.rfind("images/", 0), 0u) << cell->htmlCode();
        EXPECT_EQ(src.substr(src.size() - 4), ".jpg");
        auto picture = kit::Bitmap::bitmapWithContentsOfFile(folder + "/" + decoded(src));
        ASSERT_TRUE(picture) << src;
        // The expected size is read from the written file, because a box of 40.4 by 30.6 has no
        // whole pixel size of its own. The separate check further down allows a width of 41 give
        // or take 2.
        const std::string size =
            "WIDTH=" + std::to_string(picture->image().width()) + " HEIGHT=" + std::to_string(picture->image().height());
        std::string want = std::regex_replace(std::regex_replace(c.format, std::regex("@SRC@"), src), std::regex("@SIZE@"), size);
        EXPECT_EQ(cell->htmlCode(), want);
        EXPECT_NEAR(picture->image().width(), 41, 2);
        canvas->removeGraphic(g);
    }
}

// One graphic is rendered twice with the same WebFileNames, so both cells ask for a name for the
// same thing. The second must get a different one, and both files must exist afterwards. The page
// number is written with two digits: page 2 gives _02_.
TEST_F(TableCells, PictureNamesCarryThePageAndNeverClash) {
    WebDefaults defaults{{"useGifs", true}};
    doc->addPage(nullptr);
    ASSERT_EQ(doc->numberPages(), 2);
    GraphicViewTamberDesign* second = doc->pageList()[1].get();
    Graphic* g = addBox({10, 10, 20, 20}, second);
    auto names = kit::make<WebFileNames>();
    auto a = full(g, false, names.get(), second);
    auto b = full(g, false, names.get(), second);
    ASSERT_TRUE(a && b);
    const std::string first = srcOf(a->htmlCode()), again = srcOf(b->htmlCode());
    EXPECT_NE(first.find("_02_"), std::string::npos) << first;
    EXPECT_EQ(first.substr(first.size() - 4), ".gif");
    EXPECT_NE(first, again);
    EXPECT_TRUE(fs::exists(folder + "/" + decoded(first)));
    EXPECT_TRUE(fs::exists(folder + "/" + decoded(again)));
}

TEST_F(TableCells, AnAlternateImageIsCopiedOnlyWhenItIsAPicture) {
    const std::string scratch = AppServices::shared().temporaryDirectory();
    const std::string picture = scratch + "/pic one.png";
    QImage(8, 6, QImage::Format_RGB32).save(QString::fromStdString(picture));
    const std::string text = scratch + "/notes.png";
    // The name ends in .png but the bytes are text, so this file can be told from a picture only
    // by its content. The temporary stream closes at the end of the statement, so the file is
    // complete before a cell reads it.
    std::ofstream(text) << "not a picture";
    struct Case {
        std::string alt;
        std::string src;       // empty: the graphic is rendered instead
        bool copied;
    };
    // An existing picture is copied and referenced by its percent-encoded name. A relative path
    // stays a reference, with its ampersand escaped and nothing copied. The last two, text and a
    // missing file, fall back to rendering the graphic.
    const Case cases[] = {
        {picture, "images/pic%20one.png", true},
        {"pics/b&w.gif", "pics/b&amp;w.gif", false},
        {text, "", false},
        {scratch + "/missing.png", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alt);
        Graphic* g = addBox({50, 50, 30, 20});
        auto web = kit::make<HTMLRecord>();
        web->setAltImageURL(c.alt);
        g->setHtmlRecord(web.get());
        auto cell = full(g);
        ASSERT_TRUE(cell);
        if (c.src.empty()) {
            // Rendered: a picture of the graphic, not a broken reference.
            const std::string src = srcOf(cell->htmlCode());
            EXPECT_TRUE(kit::Bitmap::bitmapWithContentsOfFile(folder + "/" + decoded(src))) << cell->htmlCode();
        } else {
            // The size is that of the 30 by 20 box, not of the 8 by 6 picture, so the image fills
            // the graphic's place in the table.
            EXPECT_EQ(cell->htmlCode(), "<IMG SRC=\"" + c.src + "\" BORDER=0  WIDTH=30 HEIGHT=20>");
        }
        EXPECT_EQ(fs::exists(folder + "/images/pic one.png"), c.copied);
        // Otherwise the copy made in the first case would still be there when the later cases
        // check that none was made.
        fs::remove(folder + "/images/pic one.png");
        canvas->removeGraphic(g);
    }
}

TEST_F(TableCells, TextAndOwnHTMLAreNeverPictures) {
    auto text = kit::make<TextGraphic>();
    text->init();
    const std::string rtf = "{\\rtf1\\ansi{\\fonttbl\\f0 Helvetica;}\\f0\\fs24 Hi}";
    text->doInitFromData(&rtf);
    text->setBounds({10, 10, 100, 30});
    auto web = kit::make<HTMLRecord>();
    // Both graphics below carry this record. If either cell used it, an IMG would appear in place
    // of the text or of the graphic's own HTML.
    web->setAltImageURL(std::string("/somewhere/pic.png"));
    text->setHtmlRecord(web.get());
    canvas->insertGraphic(text.get());
    auto textCell = full(text.get());
    ASSERT_TRUE(textCell);
    EXPECT_EQ(textCell->htmlCode(), "<FONT SIZE=\"2\" FACE=\"Arial, Helvetica\" COLOR=\"#000000\">Hi</FONT>");

    auto own = kit::make<test::CellGraphic>("<EMBED SRC=\"m.mov\">");
    own->setBounds({10, 100, 50, 50});
    own->setHtmlRecord(web.get());
    canvas->insertGraphic(own.get());
    auto ownCell = full(own.get());
    ASSERT_TRUE(ownCell);
    EXPECT_EQ(ownCell->htmlCode(), "<EMBED SRC=\"m.mov\">");
    EXPECT_TRUE(fs::is_empty(folder + "/images"));
}

TEST_F(TableCells, WithoutGraphicsNothingIsRenderedAndTheImgTakesTheBox) {
    Graphic* g = addBox({10, 10, 33, 22});
    auto cell = full(g, true);
    ASSERT_TRUE(cell);
    // No picture is written that could be measured, so the size comes from the box itself, 33 by
    // 22.
    EXPECT_NE(cell->htmlCode().find(" WIDTH=33 HEIGHT=22 BORDER=0"), std::string::npos) << cell->htmlCode();
    EXPECT_TRUE(fs::is_empty(folder + "/images"));
}

TEST_F(TableCells, AMiniPageAndASingleImage) {
    addBox({10, 10, 200, 100});
    auto mini = kit::make<TableData>();
    ASSERT_TRUE(mini->initForGraphicViewInHrefForNumberPRecord(canvas, folder, "page one.html", doc.get(), 1,
                                                               record.get()));
    // The link is kept and written as given, with its space, unlike a picture's SRC, where a space
    // becomes %20.
    EXPECT_EQ(mini->HREF(), "page one.html");
    const std::string src = srcOf(mini->htmlCode());
    EXPECT_EQ(src, "images/Mini_1.jpg");
    auto picture = kit::Bitmap::bitmapWithContentsOfFile(folder + "/" + src);
    ASSERT_TRUE(picture);
    // The limit is on the longer side, so it holds for upright and for wide pages alike.
    EXPECT_LE(std::max(picture->image().width(), picture->image().height()), 160);
    EXPECT_NE(mini->htmlCode().find("<A HREF=\"page one.html\">"), std::string::npos) << mini->htmlCode();

    auto image = kit::make<kit::Image>(kit::Size{12, 9});
    // Nothing is drawn between the two calls: the loop below checks only that each file can be
    // read back and is 12 wide, not what it shows.
    ASSERT_TRUE(image->lockFocus());
    image->unlockFocus();
    for (bool gif : {false, true}) {
        // Starts as false, so the check passes only if the call itself reports success.
        bool ok = false;
        const std::string path = folder + (gif ? "/images/bg.gif" : "/images/bg.jpg");
        TableData::outputImagePathUseGifferPRecordForView(image.get(), path, gif, record.get(), canvas, &ok);
        EXPECT_TRUE(ok);
        auto back = kit::Bitmap::bitmapWithContentsOfFile(path);
        ASSERT_TRUE(back) << path;
        EXPECT_EQ(back->image().width(), 12);
    }
}

}  // namespace
}  // namespace pellum
