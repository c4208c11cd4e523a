// RTF in and out: hand-made cases, files of other programs, damaged data.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/appkit/FontManager.h"
#include "platform/appkit/RTFReader.h"
#include "platform/appkit/RTFWriter.h"

using namespace kit;

namespace {

// Reads in binary so that raw 8-bit bytes and line ends reach the reader unchanged. A file that
// can't be opened gives an empty string, with no error raised here.
std::string fileBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::u16string u(const char* s) { return utf8ToUtf16(s); }

// The attributes at the first occurrence of the text.
const TextAttributes& at(const TextStorage& t, const char* s) {
    // The first match wins, so callers pick text that is unique up to that point, such as "2O" for
    // the subscript and "2 H" for the superscript. When the text is missing, the failure is
    // recorded and index 0 is used, which avoids a lookup at npos. The result refers into the
    // storage, which must outlive it.
    size_t i = t.string().find(u(s));
    EXPECT_NE(i, std::u16string::npos) << s;
    return t.attributesAt(i == std::u16string::npos ? 0 : i);
}

const char* const handMade =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Helvetica;}{\\f1\\froman Times;}}"
    "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
    "{\\*\\generator Hand 1.0;}{\\info{\\title Skipped title}}{\\stylesheet{\\s0 Normal;}}"
    "\\pard\\qc\\sb120\\sa240\\f1\\fs36\\b Title\\b0\\par\n"
    "\\pard\\qj\\tx720\\tx1440\\f0\\fs24 plain {\\i ital}{\\b\\i bothface} {\\ul under}\\ulnone  "
    "{\\cf1 red}{\\cf2 blue} x{\\super 2} H{\\sub 2}O {\\up6 up}{\\dn4 dn}\\tab t\\line l\\par\n"
    "\\pard\\qr caf\\'e9 \\u8364\\'80 \\uc2\\u955 xx\\uc1 \\u-10179?\\u-8704? "
    "{\\field{\\*\\fldinst HYPERLINK \"https://example.org\"}{\\fldrslt link}} "
    "{\\*\\unknowndest gone}{\\pict\\bin4 {}{}}x}end}";

}  // namespace

TEST(RTFReader, HandMadeCorpusReadsIntoTheExpectedStorage) {
    TextStorage t = RTFReader::read(handMade);
    // \line becomes U+2028 and stays inside its paragraph, while \par becomes a newline. Spaces
    // that only end a control word are not text.
    EXPECT_EQ(t.string(), u("Title\nplain italbothface under redblue x2 H2O updn\tt\u2028l\n"
                            "caf\u00e9 \u20ac \u03bb\U0001F600 link x"));
    // Groups that hold no body text must leave none behind: the info title, an unknown destination
    // marked with \*, and the field's instruction, whose result "link" is kept.
    EXPECT_EQ(t.string().find(u("Skipped")), std::u16string::npos);
    EXPECT_EQ(t.string().find(u("gone")), std::u16string::npos);
    EXPECT_EQ(t.string().find(u("HYPERLINK")), std::u16string::npos);

    const auto& title = at(t, "Title");
    // The face name is built from the font table entry and the style: Times with \b gives
    // Times-Bold.
    EXPECT_EQ(title.fontName, "Times-Bold");
    // \fs counts half points, so 36 is 18 points. Paragraph spacing is in twips, twenty to a
    // point: 120 gives 6 and 240 gives 12.
    EXPECT_EQ(title.fontSize, 18);
    EXPECT_EQ(title.paragraph.alignment, CenterTextAlignment);
    EXPECT_EQ(title.paragraph.spaceBefore, 6);
    EXPECT_EQ(title.paragraph.spaceAfter, 12);

    struct Case { const char* text; const char* font; bool underline; RGBColor color; int script; float offset; };
    const Case cases[] = {
        {"plain", "Helvetica", false, {}, 0, 0},
        {"ital", "Helvetica-Oblique", false, {}, 0, 0},
        {"bothface", "Helvetica-BoldOblique", false, {}, 0, 0},
        {"under", "Helvetica", true, {}, 0, 0},
        {"red", "Helvetica", false, {255, 0, 0}, 0, 0},
        {"blue", "Helvetica", false, {0, 0, 255}, 0, 0},
        {"2 H", "Helvetica", false, {}, 1, 0},
        {"2O", "Helvetica", false, {}, -1, 0},
        {"up", "Helvetica", false, {}, 0, 3},
        {"dn", "Helvetica", false, {}, 0, -2},
    };
    // Size, alignment and tab stops are the same for every piece, which shows that closing a group
    // restores the character style and leaves the paragraph settings alone. The tab stops 720 and
    // 1440 twips are 36 and 72 points.
    for (const auto& c : cases) {
        const auto& a = at(t, c.text);
        EXPECT_EQ(a.fontName, c.font) << c.text;
        EXPECT_EQ(a.underline, c.underline) << c.text;
        EXPECT_EQ(a.color, c.color) << c.text;
        EXPECT_EQ(a.superscript, c.script) << c.text;
        EXPECT_EQ(a.baselineOffset, c.offset) << c.text;
        EXPECT_EQ(a.fontSize, 12) << c.text;
        EXPECT_EQ(a.paragraph.alignment, JustifiedTextAlignment) << c.text;
        EXPECT_EQ(a.paragraph.tabStops, (std::vector<float>{36, 72})) << c.text;
    }
    EXPECT_EQ(at(t, "caf").paragraph.alignment, RightTextAlignment);
    // The \pard before this paragraph clears the tab stops set for the one above.
    EXPECT_TRUE(at(t, "caf").paragraph.tabStops.empty());
}

// The same letter has a different byte in each table: é is e9 in code page 1252, 8e in the Mac set
// and 82 in the PC set. An \ansicpg10000 after \ansi selects the Mac table.
TEST(RTFReader, CodePagesDecodeHighBytes) {
    struct Case { const char* rtf; const char* text; };
    const Case cases[] = {
        {"{\\rtf1\\ansi \\'e9\\'80\\'93}", "\u00e9\u20ac\u201c"},
        {"{\\rtf1\\mac \\'8e\\'a5}", "\u00e9\u2022"},
        {"{\\rtf1\\ansi\\ansicpg10000 \\'8e}", "\u00e9"},
        {"{\\rtf1\\pc \\'82}", "\u00e9"},
        {"{\\rtf1\\ansi\\ansicpg932 \\'e9}", "\u00e9"},  // unknown code page reads as 1252
        {"{\\rtf1\\ansi caf\xe9}", "caf\u00e9"},          // raw 8-bit bytes too
    };
    for (const auto& c : cases) EXPECT_EQ(RTFReader::read(c.rtf).string(), u(c.text)) << c.rtf;
}

// A foreign file may hold things the storage can't keep, so the input itself is not compared with
// the output. What is read once must survive writing and reading exactly, and the second writing
// must match the first byte for byte.
TEST(RTFWriter, WriteReadWriteIsStable) {
    std::vector<std::string> inputs = {handMade};
    // Every file in the folder takes part, so adding a sample extends the test. A missing folder
    // makes the iterator throw, which fails the test instead of passing on the hand-made case
    // alone.
    for (const auto& e : std::filesystem::directory_iterator(PELLUM_SOURCE_DIR "/../shared/corpus/rtf"))
        inputs.push_back(fileBytes(e.path()));
    for (const auto& in : inputs) {
        TextStorage first = RTFReader::read(in);
        std::string once = RTFWriter::write(first);
        TextStorage second = RTFReader::read(once);
        // The text is compared separately from the whole storage, so a failure shows whether
        // characters or only attributes differ.
        EXPECT_EQ(second.string(), first.string());
        EXPECT_TRUE(second == first) << once;
        EXPECT_EQ(RTFWriter::write(second), once);
    }
}

TEST(RTFWriter, NamedAttributesAreNotWrittenAndSpecialCharactersAreEscaped) {
    TextStorage t;
    TextAttributes a;
    a.fontName = "Courier-Bold";
    // Braces and backslashes are RTF syntax, and the two last letters lie outside ASCII; the
    // Chinese one is also outside code page 1252.
    t.appendUtf8("{a\\b}\tc\n\u00e9\u4e2d", a);
    t.setNamed("TBTextLink", "http://x", 0, 2);
    std::string rtf = RTFWriter::write(t);
    // The link covers the first two characters but has no place in the RTF, so neither its value
    // nor a named attribute may come back.
    EXPECT_EQ(rtf.find("http"), std::string::npos);
    TextStorage back = RTFReader::read(rtf);
    EXPECT_EQ(back.string(), t.string());
    EXPECT_EQ(back.attributesAt(0).fontName, "Courier-Bold");
    EXPECT_TRUE(back.attributesAt(0).named.empty());
}

// Sizes are written in half points: a half-point size comes back as it was.
TEST(RTFWriter, HalfPointFontSizesComeBack) {
    // 10.5 points is \fs21 and 0.5 is \fs1. These sizes are exact in binary, so comparing floats
    // for equality is sound.
    for (float size : {10.5f, 7.5f, 24.0f, 0.5f}) {
        TextStorage t;
        TextAttributes a;
        a.fontSize = size;
        t.appendUtf8("x", a);
        EXPECT_EQ(RTFReader::read(RTFWriter::write(t)).attributesAt(0).fontSize, size) << RTFWriter::write(t);
    }
}

// Two files with the same text from different programs must give the same result, so one set of
// checks serves both.
TEST(RTFReader, FilesOfOtherProgramsKeepTextFontsSizesStylesColoursAlignment) {
    const std::string dir = PELLUM_SOURCE_DIR "/../shared/corpus/rtf/";
    for (const char* name : {"styled.rtf", "styled-from-docx.rtf"}) {
        SCOPED_TRACE(name);
        TextStorage t = RTFReader::read(fileBytes(dir + name));
        const std::u16string& s = t.string();
        EXPECT_NE(s.find(u("Spring catalogue")), std::u16string::npos);
        EXPECT_NE(s.find(u("Prices in \u20ac and \u00a3; caf\u00e9, na\u00efve")), std::u16string::npos);
        EXPECT_NE(s.find(u("\u201cquoted\u201d")), std::u16string::npos);
        EXPECT_NE(s.find(u("Greek \u03b1\u03b2\u03b3, Cyrillic \u0436\u0438\u0437\u043d\u044c, CJK \u6f22\u5b57")),
                  std::u16string::npos);
        EXPECT_NE(s.find(u("emoji \U0001F600.")), std::u16string::npos);
        EXPECT_NE(s.find(u("Tab:\tafter the tab.\u2028Line break above.")), std::u16string::npos);
        EXPECT_NE(s.find(u("with a link.")), std::u16string::npos);
        EXPECT_EQ(s.find(u("HYPERLINK")), std::u16string::npos);
        EXPECT_EQ(at(t, "Spring").paragraph.alignment, CenterTextAlignment);
        EXPECT_EQ(at(t, "Spring").fontSize, 24);
        EXPECT_EQ(at(t, "Our ").paragraph.alignment, JustifiedTextAlignment);
        EXPECT_EQ(at(t, "Our ").fontSize, 11);
        EXPECT_EQ(at(t, "Right aligned").paragraph.alignment, RightTextAlignment);
        EXPECT_EQ(at(t, "Right aligned").fontSize, 9);
        std::string family;
        bool bold = false, italic = false;
        // Only the traits are checked, since the two files need not use the same font family.
        FontManager::familyAndTraits(at(t, "bold").fontName, &family, &bold, &italic);
        EXPECT_TRUE(bold && !italic) << at(t, "bold").fontName;
        FontManager::familyAndTraits(at(t, "italic").fontName, &family, &bold, &italic);
        EXPECT_TRUE(italic && !bold) << at(t, "italic").fontName;
        EXPECT_TRUE(at(t, "underlined").underline);
        EXPECT_EQ(at(t, "red text").color, (RGBColor{192, 0, 0}));
    }
    // For these files it is enough that reading succeeds and yields a fair amount of text; finer
    // checks follow for one of them.
    for (const char* name : {"styled-pandoc.rtf", "notes-pandoc.rtf", "letter.rtf"}) {
        TextStorage t = RTFReader::read(fileBytes(dir + name));
        EXPECT_GT(t.length(), 20u) << name;
    }
    TextStorage p = RTFReader::read(fileBytes(dir + "styled-pandoc.rtf"));
    EXPECT_EQ(at(p, "Styled").fontName, "Helvetica-Bold");
    EXPECT_EQ(at(p, "Styled").paragraph.alignment, CenterTextAlignment);
    EXPECT_EQ(at(p, "italic").fontName, "Helvetica-Oblique");
    EXPECT_EQ(at(p, "2O").superscript, -1);
}

TEST(RTFReader, DamagedDataGivesAClearErrorOrBoundedText) {
    std::string deep = "{\\rtf1 ";
    // Opens five groups more than the limit, on top of the outer one.
    for (int i = 0; i < RTFReader::maxDepth + 5; ++i) deep += "{";
    std::string manyFonts = "{\\rtf1{\\fonttbl";
    // The <= makes one entry more than maxFonts, the smallest table that must be refused.
    for (size_t i = 0; i <= RTFReader::maxFonts; ++i) manyFonts += "\\f" + std::to_string(i) + " F;";
    // Besides the two limits, these are a header that is missing or not at the very start, binary
    // data longer than the input or of negative length, a number of eleven digits, a control word
    // of 36 letters, and a hex escape cut off after one digit.
    const std::string bad[] = {
        "not rtf at all",
        " {\\rtf1 leading space}",
        deep,
        manyFonts,
        "{\\rtf1 \\bin99 ab}",
        "{\\rtf1 \\bin-1 ab}",
        "{\\rtf1 \\fs12345678901 x}",
        "{\\rtf1 \\abcdefghijklmnopqrstuvwxyzabcdefghij x}",
        "{\\rtf1 \\'4",
    };
    // Shortens the message, since two of the inputs are very long.
    for (const auto& b : bad) EXPECT_THROW(RTFReader::read(b), RTFError) << b.substr(0, 40);
    // Lenient where nothing is lost: a missing close brace, junk after the end, a bad font number.
    EXPECT_EQ(RTFReader::read("{\\rtf1 open").utf8(), "open");
    EXPECT_EQ(RTFReader::read("{\\rtf1 a}trailing").utf8(), "a");
    // Neither font 99 nor colour 42 is defined; the text falls back to Helvetica and reading goes
    // on.
    EXPECT_EQ(RTFReader::read("{\\rtf1 \\f99\\cf42 a\\bin2 xyb}").attributesAt(0).fontName, "Helvetica");
    // The space after \bin2 ends the control word and is not counted, so the two bytes skipped are
    // "xy" and "b" remains.
    EXPECT_EQ(RTFReader::read("{\\rtf1 \\bin2 xyb}").utf8(), "b");
    // Control characters are no text, however they are written.
    EXPECT_EQ(RTFReader::read("{\\rtf1 a\\'08\\u7?b\\'09c}").utf8(), "ab\tc");
}

// Each styled text goes out and comes back exactly; the written RTF holds what other
// readers need.
TEST(RTFWriter, StylesFacesAndParagraphEndsComeBack) {
    // style is a plain function pointer, so the lambdas in the table can't capture anything.
    struct Piece { const char* text; void (*style)(TextAttributes&); };
    // mustHave is a piece of RTF that has to appear in the output; null means that the round trip
    // alone is checked.
    struct Case { const char* name; std::vector<Piece> pieces; const char* mustHave; };
    auto plain = [](TextAttributes&) {};
    const Case cases[] = {
        {"superscript ends", {{"x", plain}, {"2", [](TextAttributes& a) { a.superscript = 1; }}, {" rest", plain}},
         "2\\nosupersub "},
        {"subscript ends", {{"H", plain}, {"2", [](TextAttributes& a) { a.superscript = -1; }}, {"O", plain}},
         "2\\nosupersub "},
        {"raised ends", {{"a", plain}, {"up", [](TextAttributes& a) { a.baselineOffset = 3; }}, {"b", plain}},
         "up\\up0 "},
        {"strikethrough", {{"gone", [](TextAttributes& a) { a.strikethrough = true; }}, {" kept", plain}}, "\\strike"},
        {"indents", {{"one\n", [](TextAttributes& a) {
                          // In twips these are 36 * 20 = 720, -18 * 20 = -360 and 9 * 20 = 180,
                          // the numbers expected in \li, \fi and \ri.
                          a.paragraph.leftIndent = 36;
                          a.paragraph.firstLineIndent = -18;
                          a.paragraph.rightIndent = 9;
                      }},
                     {"two", plain}},
         "\\fi-360\\li720\\ri180"},
        {"ending line break", {{"a\nb\n", plain}}, nullptr},
        {"ending empty lines", {{"a\n\n", plain}}, nullptr},
        {"only a line break", {{"\n", plain}}, nullptr},
        {"extra light", {{"thin", [](TextAttributes& a) { a.fontName = "DejaVuSans-ExtraLight"; }}}, nullptr},
        {"condensed bold", {{"narrow", [](TextAttributes& a) { a.fontName = "DejaVuSansCondensed-Bold"; }},
                            {" wide", [](TextAttributes& a) { a.fontName = "DejaVuSans-Bold"; }}},
         nullptr},
        {"standard faces", {{"r", [](TextAttributes& a) { a.fontName = "Times-Roman"; }},
                            {"bi", [](TextAttributes& a) { a.fontName = "Times-BoldItalic"; }},
                            {"unknown", [](TextAttributes& a) { a.fontName = "NoSuchFace-Light"; }}},
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextStorage t;
        for (const auto& p : c.pieces) {
            // Each piece starts from default attributes, so a style that appears on the next piece
            // after reading has leaked from the RTF.
            TextAttributes a;
            p.style(a);
            t.appendUtf8(p.text, a);
        }
        std::string rtf = RTFWriter::write(t);
        TextStorage back = RTFReader::read(rtf);
        // Cases that end in a line break depend on writer and reader agreeing: the reader takes a
        // last \par as the end of the paragraph, not as a newline, so the writer has to mark a
        // real final newline in a way that survives.
        EXPECT_EQ(back.utf8(), t.utf8()) << rtf;
        // Comparing runs also catches a style that begins or ends at the wrong character, and a
        // font name that was changed on the way, even for a face that doesn't exist.
        EXPECT_TRUE(back.runs() == t.runs()) << rtf;
        if (c.mustHave) EXPECT_NE(rtf.find(c.mustHave), std::string::npos) << rtf;
    }
}

TEST(RTFReader, ForeignStrikethroughIndentsRaisedSizeAndFinalParagraphMark) {
    TextStorage t = RTFReader::read(
        "{\\rtf1\\ansi{\\fonttbl\\f0 Helvetica;}\\pard\\li720\\fi-360\\ri360 {\\strike gone}{\\strike\\strike0 kept}"
        " {\\fs22{\\*\\updnprop8000}\\up7 hi}{\\fs22\\dn2 lo} after\\par"
        "\\pard second\\par}");
    // The first \par separates two paragraphs and gives a newline; the last one only ends the text
    // and gives none.
    EXPECT_EQ(t.utf8(), "gonekept hilo after\nsecond");
    EXPECT_TRUE(at(t, "gone").strikethrough);
    EXPECT_FALSE(at(t, "kept").strikethrough);
    EXPECT_EQ(at(t, "gone").paragraph.leftIndent, 36);
    EXPECT_EQ(at(t, "gone").paragraph.firstLineIndent, -18);
    EXPECT_EQ(at(t, "gone").paragraph.rightIndent, 18);
    // The second \pard resets the indent, which would otherwise carry over from the first
    // paragraph.
    EXPECT_EQ(at(t, "second").paragraph.leftIndent, 0);
    // The proportion is in hundredths of a percent: 11 * 0.8 = 8.8 points is 17.6 half points,
    // rounded to 18, which is 9 points.
    EXPECT_EQ(at(t, "hi").fontSize, 9);  // 80 % of 11, in half points
    EXPECT_EQ(at(t, "hi").baselineOffset, 3.5f);
    EXPECT_EQ(at(t, "lo").fontSize, 11);  // no proportion: the size stands
    // No size is set outside the groups, so closing them brings back the default of 12.
    EXPECT_EQ(at(t, " after").fontSize, 12);
    // Files of other programs end their last paragraph with a mark.
    const std::string dir = PELLUM_SOURCE_DIR "/../shared/corpus/rtf/";
    for (const char* name : {"styled.rtf", "styled-from-docx.rtf", "styled-pandoc.rtf"}) {
        TextStorage f = RTFReader::read(fileBytes(dir + name));
        EXPECT_NE(f.string().back(), u'\n') << name;
    }
    TextStorage s = RTFReader::read(fileBytes(dir + "styled.rtf"));
    // The surrounding text of this file is 11 points, so the raised or lowered "2" must have come
    // out smaller.
    EXPECT_LT(at(s, "2 and").fontSize, 11);
}
