// Rich text as web page HTML: faces, sizes, colours, bold, centring, links and the
// characters that become entities or references, compared character for character.
#include <gtest/gtest.h>

#include "canvas/PageHtmlRecord.h"
#include "export/TextToHTML.h"
#include "model/HTMLRecord.h"
#include "model/TextLinkRecord.h"
#include "platform/foundation/Array.h"
#include "tests/export/WebFixtures.h"

namespace pellum {
namespace {

using test::WebDefaults;

// Converts short rich-text bodies and compares the HTML with strings built from a few shared
// pieces. rtf() wraps a body in a font table, a colour table and a start in 12 point Helvetica;
// html() converts the result, in encoding 2 unless told otherwise, and font() gives the FONT tag
// expected around it. The link tests set up a TextToHTML object with an HTMLRecord whose chapter
// list holds the links, then call spitOutHTMLCode(). The other tests call static functions for
// sizes, faces and unreadable input.
const std::string kFonts = "{\\fonttbl\\f0\\fswiss Helvetica;\\f1\\fnil Optima;\\f2\\fmodern Courier;"
                           "\\f3\\froman Times-Roman;}";
// The entry before the first semicolon is empty and stands for the default colour, so red is
// number 1, the one that \cf1 selects.
const std::string kColors = "{\\colortbl;\\red255\\green0\\blue0;}";

// \fs counts in half points, so \fs24 is 12 points. The space after it ends the control word and
// is not part of the text; without it a body starting with a digit would change the size.
std::string rtf(const std::string& body) { return "{\\rtf1\\ansi" + kFonts + kColors + "\\f0\\fs24 " + body + "}"; }

// Gives the opening tag only; each expected string closes its FONT itself.
std::string font(int size, const std::string& face, const std::string& color = "#000000") {
    return "<FONT SIZE=\"" + std::to_string(size) + "\" FACE=\"" + face + "\" COLOR=\"" + color + "\">";
}
const std::string kHelvetica = "Arial, Helvetica";

std::string html(const std::string& body, int encoding = 2) { return TextToHTML::HTMLForRTF(rtf(body), nullptr, encoding); }

TEST(TextToHTML, WritesFacesSizesColoursAndStyles) {
    WebDefaults defaults{{"HTML_BiggerFontSizes", false}};
    struct Case {
        const char* what;
        std::string body;
        std::string html;
    };
    // Bold and italic are nested in the open FONT, while a new size or colour closes it and opens
    // another. Centring leaves it alone: in the last case the FONT opened inside CENTER is still
    // open after CENTER ends, and closes only after "left". The break that ends the centred
    // paragraph is written before CENTER closes.
    const Case cases[] = {
        {"empty text", "", ""},
        {"Helvetica 12: size 2, the family found in the list", "Hello", font(2, kHelvetica) + "Hello</FONT>"},
        {"Optima first, then the list", "\\f1 x", font(2, "Optima, " + kHelvetica) + "x</FONT>"},
        {"Courier", "\\f2 x", font(2, "Courier, Elite") + "x</FONT>"},
        {"Times", "\\f3 x", font(2, "Times-Roman, Times New Roman") + "x</FONT>"},
        {"9 points", "\\fs18 x", font(1, kHelvetica) + "x</FONT>"},
        {"30 points", "\\fs60 x", font(6, kHelvetica) + "x</FONT>"},
        {"a size change starts a new FONT", "a{\\fs48 b}", font(2, kHelvetica) + "a</FONT>" + font(5, kHelvetica) + "b</FONT>"},
        {"a colour of its own", "a{\\cf1 b}c",
         font(2, kHelvetica) + "a</FONT>" + font(2, kHelvetica, "#FF0000") + "b</FONT>" + font(2, kHelvetica) + "c</FONT>"},
        {"bold inside the same FONT", "plain {\\b bold} plain", font(2, kHelvetica) + "plain <B>bold</B> plain</FONT>"},
        {"italic", "{\\i it}", font(2, kHelvetica) + "<I>it</I></FONT>"},
        {"centred paragraph then a left one", "\\qc mid\\par\\ql left",
         "<CENTER>" + font(2, kHelvetica) + "mid<BR>\n</CENTER>left</FONT>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(html(c.body), c.html);
    }
}

TEST(TextToHTML, BiggerFontSizesShiftTheScale) {
    struct Case {
        float points;
        bool bigger;
        int size;
    };
    // The steps can fall between whole point sizes: 10 points gives 1, but 10.5 already gives 2.
    // The bigger scale lifts 9 points from 1 to 2 and 30 points from 6 to 7, yet 8 points still
    // gives 1.
    const Case cases[] = {{9, false, 1},  {10, false, 1}, {10.5f, false, 2}, {12, false, 2}, {30, false, 6},
                          {33, false, 7}, {8, true, 1},   {9, true, 2},      {24, true, 6},  {30, true, 7}};
    for (const Case& c : cases) {
        WebDefaults defaults{{"HTML_BiggerFontSizes", c.bigger}};
        EXPECT_EQ(TextToHTML::htmlFontSizeForPointSize(c.points), c.size) << c.points << (c.bigger ? " bigger" : "");
    }
    // Checks that the preference also reaches a whole conversion: \fs18 is 9 points, which gives
    // size 1 without it.
    WebDefaults defaults{{"HTML_BiggerFontSizes", true}};
    EXPECT_EQ(html("\\fs18 x"), font(2, kHelvetica) + "x</FONT>");
}

TEST(TextToHTML, CharactersBecomeEntitiesOrReferencesByEncoding) {
    struct Case {
        const char* what;
        std::string body;
        int encoding;
        std::string text;
    };
    const Case cases[] = {
        {"markup characters", "a<b&c\"d>e", 2, "a&lt;b&amp;c&quot;d&gt;e"},
        {"tab and line feed", "a\\tab b\\line c", 2, "a&nbsp;&nbsp;&nbsp;&nbsp;b<BR>\nc"},
        {"no-break space in every encoding", "a\\~b", 4, "a&nbsp;b"},
        {"e acute as its Latin 1 number", "caf\\'e9", 2, "caf&#233;"},
        {"alpha as its Symbol byte", "\\u945?", 2, "&#97;"},
        {"a character outside Latin 1 and Symbol keeps its number", "\\u8364?", 2, "&#8364;"},
        {"e acute as itself", "caf\\'e9", 4, "caf\xC3\xA9"},
        {"alpha as itself", "\\u945?", 4, "\xCE\xB1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(html(c.body, c.encoding), font(2, kHelvetica) + c.text + "</FONT>");
    }
}

TEST(TextToHTML, UnderlinedRunsTakeTheLinkRecordsInOrder) {
    auto links = kit::make<HTMLRecord>();
    auto list = kit::make<kit::Array>();
    for (const char* href : {"http://a.example/x?y=1&z=2", "b.html"}) {
        auto r = kit::make<TextLinkRecord>();
        // Both records say start 0 and length 1, although A and B stand at later places in the
        // text: what pairs a run with its link is the order of addObject(), not the position.
        r->initForHREFAndCommentStartLengthLinksToDocPageNumberSourceAnchorDestAnchor(std::string(href), std::nullopt,
                                                                                  0, 1, false, 0, std::nullopt,
                                                                                  std::nullopt);
        list->addObject(r);
    }
    links->setChapterList(list);
    auto converter = kit::make<TextToHTML>();
    converter->initForRTFLinksPRecordForEncoding(rtf("x {\\ul A} y {\\ul B} z {\\ul C}"), links.get(), nullptr, nullptr,
                                                 2);
    const std::string black = font(2, kHelvetica), blue = font(2, kHelvetica, "#0000FF");
    // There are two links for three underlined runs. C finds no record left, so it gets neither an
    // A element nor the link colour and stays in the black FONT with the text before it. Blue is
    // the link colour when no page record is passed.
    EXPECT_EQ(converter->spitOutHTMLCode(),
              black + "x </FONT>" + blue + "<A HREF=\"http://a.example/x?y=1&amp;z=2\">A</A></FONT>" + black +
                  " y </FONT>" + blue + "<A HREF=\"b.html\">B</A></FONT>" + black + " z C</FONT>");
}

TEST(TextToHTML, ThePageRecordGivesTextAndLinkColours) {
    auto record = kit::make<PageHtmlRecord>();
    record->setTheTextColor(kit::Color::colorWithCalibratedRGB(0, 0, 0).get());
    // Green differs from the blue used without a page record, so the expected FONT shows that the
    // record's colour was taken.
    record->setLinkColor(kit::Color::colorWithCalibratedRGB(0, 1, 0).get());
    auto links = kit::make<HTMLRecord>();
    auto list = kit::make<kit::Array>();
    auto r = kit::make<TextLinkRecord>();
    r->initForHREFAndCommentStartLengthLinksToDocPageNumberSourceAnchorDestAnchor(std::string("p.html"), std::nullopt,
                                                                              0, 1, false, 0, std::nullopt, std::nullopt);
    list->addObject(r);
    links->setChapterList(list);
    auto converter = kit::make<TextToHTML>();
    converter->initForRTFLinksPRecordForEncoding(rtf("{\\ul L}"), links.get(), record.get(), nullptr, 2);
    EXPECT_EQ(converter->spitOutHTMLCode(), font(2, kHelvetica, "#00FF00") + "<A HREF=\"p.html\">L</A></FONT>");
}

TEST(TextToHTML, UnreadableRichTextGivesAnEmptyCell) {
    // Failure shows only as an empty string, which is also the answer for empty text, so a caller
    // cannot tell the two apart from the result.
    EXPECT_EQ(TextToHTML::HTMLForRTF("not rich text", nullptr, 2), "");
    // Nesting past the reader's bound.
    EXPECT_EQ(TextToHTML::HTMLForRTF("{\\rtf1" + std::string(300, '{') + "x", nullptr, 2), "");
}

TEST(TextToHTML, FacesOfFamilies) {
    // The family itself comes first, followed by substitutes of a similar kind, or by Arial and
    // Helvetica when the name suggests none. Helvetica is already in that list and is not
    // repeated. An empty family gives an empty string with no substitutes, and quotation marks
    // come back unescaped.
    const std::pair<const char*, const char*> faces[] = {
        {"Helvetica", "Arial, Helvetica"},   {"Optima", "Optima, Arial, Helvetica"},
        {"Ohlfs", "Ohlfs, Courier, Elite"},  {"Palatino", "Palatino, Book Antigua"},
        {"Garamond", "Garamond, Times-Roman, Times New Roman"},
        {"Lefty Casual", "Lefty Casual, Cursive, Script"}, {"", ""},
        {"A \"quoted\" family", "A \"quoted\" family, Arial, Helvetica"},
    };
    for (auto [family, face] : faces) EXPECT_EQ(TextToHTML::faceStringForFamily(family), face) << family;
}

}  // namespace
}  // namespace pellum
