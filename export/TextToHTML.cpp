/*
 * Turns rich text into HTML by walking it character by character and writing elements as the font,
 * colour, alignment or underline changes. The static HTMLFor functions build a converter whose
 * init method parses the RTF into text_; spitOutHTMLCode then clears html_ and hands over to
 * getHTMLCode, which appends its output there. The open flags (font, bold, italic, centre, link)
 * are the state shared by that loop and the small writers it calls. Single characters go through
 * analyzeAndOutput, which picks a named entity, plain ASCII or a form that depends on encoding_.
 */
#include "export/TextToHTML.h"

#include <QChar>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "app/DocumentVellix.h"
#include "canvas/PageHtmlRecord.h"
#include "export/WebText.h"
#include "model/DefaultsAccess.h"
#include "model/HTMLRecord.h"
#include "model/TextGraphic.h"
#include "platform/appkit/FontManager.h"
#include "platform/appkit/RTFReader.h"

namespace pellum {

KIT_DEFINE_CLASS(TextToHTML, kit::Object, 0)

namespace {

// The Symbol character set: single code points and closed ranges.
struct CodeRange {
    // A single code point is stored with first equal to last, so isSymbolCharacter needs just one
    // inclusive test: 0x00B7 matches only itself, while the range 0x0391 to 0x03A1 covers 17
    // codes.
    char32_t first, last;
};
constexpr CodeRange kSymbolSet[] = {
    {0x0020, 0x0021}, {0x0023, 0x0023}, {0x0025, 0x0026}, {0x0028, 0x003F}, {0x005B, 0x005B}, {0x005D, 0x005D},
    {0x005F, 0x005F}, {0x007B, 0x007D}, {0x00AC, 0x00AC}, {0x00B0, 0x00B1}, {0x00B7, 0x00B7}, {0x00D7, 0x00D7},
    {0x00F7, 0x00F7}, {0x0192, 0x0192}, {0x0391, 0x03A1}, {0x03A3, 0x03A9}, {0x03B1, 0x03C9}, {0x03D1, 0x03D2},
    {0x03D5, 0x03D6}, {0x2032, 0x2033}, {0x203E, 0x203E}, {0x2044, 0x2044}, {0x2111, 0x2111}, {0x2118, 0x2118},
    {0x211C, 0x211C}, {0x2135, 0x2135}, {0x2190, 0x2194}, {0x21B5, 0x21B5}, {0x21D0, 0x21D4}, {0x2200, 0x2200},
    {0x2202, 0x2203}, {0x2205, 0x2205}, {0x2207, 0x220B}, {0x220D, 0x220D}, {0x220F, 0x220F}, {0x2211, 0x2212},
    {0x2219, 0x221A}, {0x221D, 0x221E}, {0x2220, 0x2220}, {0x2223, 0x2223}, {0x2227, 0x222B}, {0x2234, 0x2234},
    {0x223C, 0x223C}, {0x2245, 0x2245}, {0x2248, 0x2248}, {0x2260, 0x2261}, {0x2264, 0x2265}, {0x2282, 0x2284},
    {0x2286, 0x2287}, {0x2295, 0x2295}, {0x2297, 0x2297}, {0x22A5, 0x22A5}, {0x22C0, 0x22C5}, {0x22EF, 0x22EF},
    {0x2320, 0x2321}, {0x2329, 0x232A}, {0x240D, 0x240D}, {0x2500, 0x2500}, {0x2502, 0x2502}, {0x2660, 0x2660},
    {0x2663, 0x2663}, {0x2665, 0x2666},
};

// The Symbol encoding's bytes of the characters above U+00FF that it carries.
struct SymbolByte {
    char32_t code;
    unsigned char byte;
};
// Each code appears once, so the scan in symbolByteForUnichar can stop at the first hit. Bytes may
// repeat: 0x220B and 0x220D both give 0x27, so the table cannot be turned round to map a byte back
// to one character.
constexpr SymbolByte kSymbolBytes[] = {
    {0x0192, 0xA6}, {0x0391, 0x41}, {0x0392, 0x42}, {0x0393, 0x47}, {0x0394, 0x44}, {0x0395, 0x45},
    {0x0396, 0x5A}, {0x0397, 0x48}, {0x0398, 0x51}, {0x0399, 0x49}, {0x039A, 0x4B}, {0x039B, 0x4C},
    {0x039C, 0x4D}, {0x039D, 0x4E}, {0x039E, 0x58}, {0x039F, 0x4F}, {0x03A0, 0x50}, {0x03A1, 0x52},
    {0x03A3, 0x53}, {0x03A4, 0x54}, {0x03A5, 0x55}, {0x03A6, 0x46}, {0x03A7, 0x43}, {0x03A8, 0x59},
    {0x03A9, 0x57}, {0x03B1, 0x61}, {0x03B2, 0x62}, {0x03B3, 0x67}, {0x03B4, 0x64}, {0x03B5, 0x65},
    {0x03B6, 0x7A}, {0x03B7, 0x68}, {0x03B8, 0x71}, {0x03B9, 0x69}, {0x03BA, 0x6B}, {0x03BB, 0x6C},
    {0x03BC, 0x6D}, {0x03BD, 0x6E}, {0x03BE, 0x78}, {0x03BF, 0x6F}, {0x03C0, 0x70}, {0x03C1, 0x72},
    {0x03C2, 0x56}, {0x03C3, 0x73}, {0x03C4, 0x74}, {0x03C5, 0x75}, {0x03C6, 0x66}, {0x03C7, 0x63},
    {0x03C8, 0x79}, {0x03C9, 0x77}, {0x03D1, 0x4A}, {0x03D2, 0xA1}, {0x03D5, 0x6A}, {0x03D6, 0x76},
    {0x2032, 0xA2}, {0x2033, 0xB2}, {0x203E, 0x60}, {0x2044, 0xA4}, {0x2111, 0xC1}, {0x2118, 0xC3},
    {0x211C, 0xC2}, {0x2135, 0xC0}, {0x2190, 0xAC}, {0x2191, 0xAD}, {0x2192, 0xAE}, {0x2193, 0xAF},
    {0x2194, 0xAB}, {0x21B5, 0xBF}, {0x21D0, 0xDC}, {0x21D1, 0xDD}, {0x21D2, 0xDE}, {0x21D3, 0xDF},
    {0x21D4, 0xDB}, {0x2200, 0x22}, {0x2202, 0xB6}, {0x2203, 0x24}, {0x2205, 0xC6}, {0x2207, 0xD1},
    {0x2208, 0xCE}, {0x2209, 0xCF}, {0x220B, 0x27}, {0x220D, 0x27}, {0x220F, 0xD5}, {0x2211, 0xE5},
    {0x2212, 0x2D}, {0x2219, 0xB7}, {0x221A, 0xD6}, {0x221D, 0xB5}, {0x221E, 0xA5}, {0x2220, 0xD0},
    {0x2223, 0x7C}, {0x2227, 0xD9}, {0x2228, 0xDA}, {0x2229, 0xC7}, {0x222A, 0xC8}, {0x222B, 0xF2},
    {0x2234, 0x5C}, {0x223C, 0x7E}, {0x2245, 0x40}, {0x2248, 0xBB}, {0x2260, 0xB9}, {0x2261, 0xBA},
    {0x2264, 0xA3}, {0x2265, 0xB3}, {0x2282, 0xCC}, {0x2283, 0xC9}, {0x2284, 0xCB}, {0x2286, 0xCD},
    {0x2287, 0xCA}, {0x2295, 0xC5}, {0x2297, 0xC4}, {0x22A5, 0x5E}, {0x22C4, 0xE0}, {0x22C5, 0xD7},
    {0x22EF, 0xBC}, {0x2320, 0xF3}, {0x2321, 0xF5}, {0x2329, 0xE1}, {0x232A, 0xF1}, {0x240D, 0xBF},
    {0x2500, 0xBE}, {0x2502, 0xBD}, {0x2660, 0xAA}, {0x2663, 0xA7}, {0x2665, 0xA9}, {0x2666, 0xA8},
};

// Appends one code point as UTF-8: the lead byte carries the top bits and each later byte six
// more. For the euro sign 0x20AC the three-byte branch gives 0xE0 | 2, 0x80 | 2 and 0x80 | 0x2C,
// that is E2 82 AC. c must not exceed 0x10FFFF, since the last branch takes whatever is left.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

// A null colour object gives the fallback the caller passes, which is how a page record without a
// text or link colour still yields a usable value.
kit::RGBColor rgbOf(const kit::Color* color, kit::RGBColor otherwise) {
    if (!color) return otherwise;
    float r = 0, g = 0, b = 0;
    color->getRGB(&r, &g, &b);
    // The product is truncated, then clamped before the cast to uint8_t: 0.5 gives 127.5 and so
    // 127, while 1.2 gives 306, which becomes 255 instead of wrapping to 50.
    auto byte = [](float v) { return uint8_t(std::clamp(int(v * 255.0f), 0, 255)); };
    return {byte(r), byte(g), byte(b)};
}

std::string colorString(const kit::RGBColor& c) { return colorStringForRGB(c.r, c.g, c.b); }

}  // namespace

// otherFontsForFont picks from this list by index, so the order is fixed: 0 for Courier, 1 for
// Palatino, 2 for Times, 3 for script faces and 6 as the general fallback. The array is built on
// the first call and shared afterwards, so the returned reference stays valid.
const std::array<const char*, 7>& TextToHTML::fontFamilyPals() {
    static const std::array<const char*, 7> pals = {
        "Courier, Elite",          "Palatino, Book Antigua",        "Times-Roman, Times New Roman",
        "Cursive, Script",         "Old English, ITC Zapf Chancery", "Symbol, SymbolMT",
        "Arial, Helvetica",
    };
    return pals;
}

std::string TextToHTML::HTMLForTextGraphicInPRecordForForView(TextGraphic* graphic, const std::string& folder,
                                                             PageHtmlRecord* record, DocumentVellix* doc,
                                                             GraphicViewTamberDesign* view) {
    auto converter = kit::make<TextToHTML>();
    converter->initForTextGraphicInPRecordForForView(graphic, folder, record, doc, view);
    return converter->spitOutHTMLCode();
}

// Passes null for the links, so getHTMLCode counts zero records and underlined text opens no link.
std::string TextToHTML::HTMLForRTF(std::string_view rtf, PageHtmlRecord* record, int encoding) {
    auto converter = kit::make<TextToHTML>();
    converter->initForRTFLinksPRecordForEncoding(rtf, nullptr, record, nullptr, encoding);
    return converter->spitOutHTMLCode();
}

TextToHTML* TextToHTML::initForTextGraphicInPRecordForForView(TextGraphic* graphic, const std::string& folder,
                                                              PageHtmlRecord* record, DocumentVellix* doc,
                                                              GraphicViewTamberDesign* view) {
    (void)folder;
    (void)view;
    // The view only borrows the graphic's data, which must stay unchanged until the RTF has been
    // read. With no graphic or no rich text the view stays empty and still goes to the reader. The
    // final -1 makes the next method take the encoding from the defaults.
    std::string_view rtf;
    if (graphic && graphic->richTextData()) rtf = *graphic->richTextData();
    return initForRTFLinksPRecordForEncoding(rtf, graphic ? graphic->htmlRecord() : nullptr, record, doc, -1);
}

TextToHTML* TextToHTML::initForRTFLinksPRecordForEncoding(std::string_view rtf, HTMLRecord* links,
                                                          PageHtmlRecord* record, DocumentVellix* doc,
                                                          int encoding) {
    links_ = links;
    // The page record and the document are held as plain pointers and used later, in getHTMLCode,
    // so both must outlive the conversion.
    pRecord_ = record;
    document_ = doc;
    encoding_ = encoding < 0 ? TBGetDefaultIntValue("HTMLEncoding") : encoding;
    // Emptied before reading so that a converter set up a second time cannot keep its earlier
    // text. An RTFError leaves it empty too, which spitOutHTMLCode takes as the sign of failure;
    // other exceptions pass on to the caller.
    text_.reset();
    try {
        text_ = kit::RTFReader::read(rtf);
    } catch (const kit::RTFError&) {
        text_.reset();
    }
    return this;
}

std::string TextToHTML::spitOutHTMLCode() {
    if (!text_) {
        std::fprintf(stderr, "TextToHTML: could not create an attributed string. Using old method.\n");
        return std::string();
    }
    // getHTMLCode appends and does not clear html_, so without this a second call would return the
    // earlier output followed by the new.
    html_.clear();
    html_.reserve(200);
    return getHTMLCode();
}

// Returns the first step whose upper bound is not below the point size, so the bounds are
// inclusive and must stay ascending. 12 points gives 2 with the normal bounds and 3 with the
// bigger ones; anything beyond the last bound (32 or 24) gives 7.
int TextToHTML::htmlFontSizeForPointSize(float p) {
    static const float normal[] = {10, 12, 14, 18, 24, 32};
    static const float bigger[] = {8, 10, 12, 14, 18, 24};
    const float* bounds = TBGetDefaultBoolValue("HTML_BiggerFontSizes") ? bigger : normal;
    for (int i = 0; i < 6; ++i)
        if (p <= bounds[i]) return i + 1;
    return 7;
}

// The casts to unsigned char are needed because tolower is undefined for negative values, which
// non-ASCII bytes have where char is signed. An empty part counts as contained even in an empty
// string, where the search returns end().
bool TextToHTML::stringContains(const std::string& s, const std::string& part) {
    auto it = std::search(s.begin(), s.end(), part.begin(), part.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
    return it != s.end() || part.empty();
}

// The tests run from top to bottom and the first match wins, so a name holding both Courier and
// Times gets the Courier list. A family that matches nothing gets the Arial and Helvetica list.
std::string TextToHTML::otherFontsForFont(const std::string& family) {
    const auto& pals = fontFamilyPals();
    if (stringContains(family, "Ohlfs") || stringContains(family, "Courier")) return pals[0];
    if (stringContains(family, "Palatino")) return pals[1];
    if (stringContains(family, "Times") || stringContains(family, "Garamond")) return pals[2];
    if (stringContains(family, "Polo-SemiScript") || stringContains(family, "Lefty")) return pals[3];
    return pals[6];
}

// The family goes first unless its name already occurs in the list, so a browser tries the real
// font before the substitutes: Garamond gives "Garamond, Times-Roman, Times New Roman", while
// Courier gives just "Courier, Elite". Unlike the test in otherFontsForFont, this one is
// case-sensitive.
std::string TextToHTML::faceStringForFamily(const std::string& family) {
    if (family.empty()) return std::string();
    std::string list = otherFontsForFont(family);
    if (list.find(family) != std::string::npos) return list;
    return family + ", " + list;
}

std::string TextToHTML::faceStringForFont(const std::string& postScriptName) {
    if (postScriptName.empty()) return std::string();
    std::string family;
    kit::FontManager::familyAndTraits(postScriptName, &family, nullptr, nullptr);
    return faceStringForFamily(family);
}

// The flag starts as false, so a name for which the font manager sets nothing counts as not bold.
// isOblique works the same way.
bool TextToHTML::isBold(const std::string& postScriptName) {
    bool bold = false;
    kit::FontManager::familyAndTraits(postScriptName, nullptr, &bold, nullptr);
    return bold;
}

bool TextToHTML::isOblique(const std::string& postScriptName) {
    bool italic = false;
    kit::FontManager::familyAndTraits(postScriptName, nullptr, nullptr, &italic);
    return italic;
}

bool TextToHTML::isSymbolCharacter(char32_t c) {
    for (const auto& r : kSymbolSet)
        if (c >= r.first && c <= r.last) return true;
    return false;
}

int TextToHTML::symbolByteForUnichar(char32_t c) {
    // ASCII keeps its own value if the symbol set has it, so '+' gives 0x2B and the letter 'a'
    // gives 0. The table below holds no ASCII codes, so this has to be settled here.
    if (c < 0x80) return isSymbolCharacter(c) ? int(c) : 0;
    for (const auto& s : kSymbolBytes)
        if (s.code == c) return s.byte;
    switch (c) {
    case 0x00AC: return 0xD8;
    case 0x00B0: return 0xB0;
    case 0x00B1: return 0xB1;
    case 0x00B7: return 0xD7;
    case 0x00D7: return 0xB4;
    case 0x00F7: return 0xB8;
    default: return 0;
    }
}

// Latin-1 is tested before the symbol set because some codes are in both: the multiplication sign
// 0xD7 stays 215 and does not become its Symbol byte 0xB4. Above 0xFF a symbol character gives its
// byte, so 0x03B1 gives 0x61, and other characters keep their code, so 0x20AC gives 8364.
int TextToHTML::ISOCharForUnichar(char32_t c) const {
    if (c <= 0xFF) return int(c);
    if (isSymbolCharacter(c)) return symbolByteForUnichar(c);
    return int(c);
}

// A number of 0 means there is nothing to refer to, as for a symbol character without a byte;
// putUnichar then writes nothing.
std::optional<std::string> TextToHTML::htmlStringForHiCodeUnichar(char32_t c) const {
    int iso = ISOCharForUnichar(c);
    if (iso <= 0) return std::nullopt;
    return "&#" + std::to_string(iso) + ";";
}

// Neither branch escapes markup characters, so those must be dealt with by analyzeAndOutput before
// a character gets here.
void TextToHTML::putUnichar(char32_t c) {
    if (encoding_ > 2) {
        appendUtf8(html_, c);
        return;
    }
    if (auto s = htmlStringForHiCodeUnichar(c)) putString(*s);
}

// The switch comes before the test against 127 so that quotes, angle brackets and ampersands are
// not written raw, and so that a no-break space is written by name whatever encoding_ is.
void TextToHTML::analyzeAndOutput(char32_t c) {
    switch (c) {
    case 10:
    case 0x2028:  // a line break inside a paragraph
    case 0x2029: putString("<BR>\n"); return;
    // HTML collapses white space, so a tab becomes four no-break spaces to keep a visible gap.
    case 9: putString("&nbsp;&nbsp;&nbsp;&nbsp;"); return;
    case 34: putString("&quot;"); return;
    case 60: putString("&lt;"); return;
    case 62: putString("&gt;"); return;
    case 38: putString("&amp;"); return;
    case 0x00A0: putString("&nbsp;"); return;
    case 0x0141: putString("&#163;"); return;
    default: break;
    }
    if (c <= 127) putChar(char(c));
    else putUnichar(c);
}

// A change of font, size or colour is written as a whole new element; finishOld first closes the
// one still open, so that FONT elements do not pile up. The face list is escaped because it lands
// inside a quoted attribute.
void TextToHTML::startFont(const kit::TextAttributes& font, const std::string& color, bool finishOld) {
    if (finishOld && fontOpen_) putString("</FONT>");
    putString("<FONT SIZE=\"" + std::to_string(htmlFontSizeForPointSize(font.fontSize)) + "\" FACE=\"" +
              escapeHTML(faceStringForFont(font.fontName)) + "\" COLOR=\"" + color + "\">");
    fontOpen_ = true;
}

// Each branch leaves exactly one A element open, which endLink later closes. A elements cannot be
// nested in HTML, so with both an anchor and a target the named one is written empty and closed at
// once, and the text goes inside the link.
void TextToHTML::outputLinkAndAnchor(const std::string& href, const std::string& anchor) {
    if (!href.empty() && !anchor.empty())
        putString("<A NAME=\"" + escapeHTML(anchor) + "\"></A><A HREF=\"" + escapeHTML(href) + "\">");
    else if (!href.empty())
        putString("<A HREF=\"" + escapeHTML(href) + "\">");
    else
        putString("<A NAME=\"" + escapeHTML(anchor) + "\">");
    inLink_ = true;
}

std::string TextToHTML::getHTMLCode() {
    if (!text_) return std::string();
    const std::u16string& s = text_->string();
    fontOpen_ = boldOpen_ = italicOpen_ = centerOpen_ = inLink_ = false;

    const kit::RGBColor black{0, 0, 0};
    kit::RGBColor current = rgbOf(pRecord_ ? pRecord_->textColor() : nullptr, black);
    std::string currentString = colorString(current);
    std::string linkString = colorString(rgbOf(pRecord_ ? pRecord_->linkColor() : nullptr, {0, 0, 255}));
    const kit::TextAttributes* font = nullptr;
    const kit::TextAttributes* previous = nullptr;
    std::size_t nextLink = 0;
    std::size_t linkCount = links_ && links_->chapterList() ? links_->chapterList()->count() : 0;

    for (std::size_t i = 0; i < s.size(); ++i) {
        const kit::TextAttributes& attrs = text_->attributesAt(i);
        bool underline = attrs.underline;

        bool colorChanged = false;
        // Tracked inside links too, where it causes no output, so that currentString is right for
        // the FONT that is opened once the link ends.
        if (!colorEquals(attrs.color, current)) {
            current = attrs.color;
            currentString = colorString(current);
            colorChanged = true;
        }

        bool centred = attrs.paragraph.alignment == kit::CenterTextAlignment;
        if (centred && !centerOpen_) {
            putString("<CENTER>");
            centerOpen_ = true;
        } else if (!centred && centerOpen_) {
            putString("</CENTER>");
            centerOpen_ = false;
        }

        bool linkChanged = underline != inLink_ || (!inLink_ && colorChanged);
        // Comparing name and size first avoids asking the font manager about characters whose font
        // is the same as before.
        bool fontObjectChanged = !font || font->fontName != attrs.fontName || font->fontSize != attrs.fontSize;
        bool examined = false, bold = false, italic = false, fontChanged = false;
        if (fontObjectChanged || linkChanged) {
            examined = true;
            bold = isBold(attrs.fontName);
            italic = isOblique(attrs.fontName);
            std::string oldFamily, newFamily;
            if (font) kit::FontManager::familyAndTraits(font->fontName, &oldFamily, nullptr, nullptr);
            kit::FontManager::familyAndTraits(attrs.fontName, &newFamily, nullptr, nullptr);
            // A new FONT is needed only if the HTML size or the family differs. Going from 13 to
            // 14 points keeps the same size in both tables, and going from the regular to the bold
            // face of one family only opens B.
            fontChanged = !font || htmlFontSizeForPointSize(font->fontSize) != htmlFontSizeForPointSize(attrs.fontSize) ||
                          oldFamily != newFamily;
            previous = font;
            if (italicOpen_ && (fontChanged || linkChanged || !italic)) {
                putString("</I>");
                italicOpen_ = false;
            }
            // The address is kept beyond this pass of the loop, so text_ must not be altered
            // during the walk.
            font = &attrs;
            if (boldOpen_ && (fontChanged || linkChanged || !bold)) {
                putString("</B>");
                boldOpen_ = false;
            }
        }
        (void)previous;

        if (!inLink_ && underline) {
            // The run's first character uses up one record, and inLink_ then keeps the rest of the
            // run in the same link. Underlined runs beyond the last record get no link.
            if (nextLink < linkCount) {
                auto* record = dynamic_cast<HTMLRecord*>(links_->chapterList()->objectAt(nextLink));
                if (record) {
                    // A record that is only an anchor has no target to show, so its text keeps its
                    // own colour, while a real link starts in the page's link colour.
                    if (!record->hasSourceAnchorOnly()) startFont(attrs, linkString, true);
                    else if (fontObjectChanged) startFont(attrs, currentString, true);
                    outputLinkAndAnchor(record->HREFForDoc(document_).value_or(std::string()), record->sourceAnchor());
                }
                ++nextLink;
            }
        } else if (!inLink_ && !underline) {
            if (fontChanged || colorChanged) startFont(attrs, currentString, true);
        } else if (inLink_ && underline) {
            if (fontChanged) startFont(attrs, linkString, true);
        } else {
            // The link is closed first because startFont closes the old FONT element, which would
            // otherwise happen inside the link.
            endLink();
            startFont(attrs, currentString, true);
        }

        // bold and italic are worked out only when examined is set; other characters leave the
        // open elements as they are.
        if (!boldOpen_ && examined && bold) {
            putString("<B>");
            boldOpen_ = true;
        }
        if (!italicOpen_ && examined && italic) {
            putString("<I>");
            italicOpen_ = true;
        }

        // A composed sequence (a surrogate pair, a base with its marks) goes out unchanged.
        std::size_t end = i + 1;
        char32_t c = s[i];
        if (QChar::isHighSurrogate(s[i]) && end < s.size() && QChar::isLowSurrogate(s[end])) {
            c = QChar::surrogateToUcs4(s[i], s[end]);
            ++end;
        }
        // The three mark categories of QChar lie side by side, so two comparisons cover them. An
        // "e" followed by U+0301 gives end - i == 2 and goes out as UTF-8 even if encoding_ is 2
        // or less, styled as a whole by its first unit.
        while (end < s.size() && QChar::category(char32_t(s[end])) >= QChar::Mark_NonSpacing &&
               QChar::category(char32_t(s[end])) <= QChar::Mark_Enclosing)
            ++end;
        if (end - i > 1) {
            html_ += escapeHTML(kit::utf16ToUtf8(std::u16string_view(s).substr(i, end - i)));
            // The loop's own increment then lands on the first unit after the sequence.
            i = end - 1;
        } else {
            analyzeAndOutput(c);
        }
    }
    if (inLink_) endLink();
    // The loop closes an element only when a later character calls for it, so what the last run
    // left open has to be closed here.
    if (italicOpen_) putString("</I>");
    if (boldOpen_) putString("</B>");
    if (fontOpen_) putString("</FONT>");
    if (centerOpen_) putString("</CENTER>");
    italicOpen_ = boldOpen_ = fontOpen_ = centerOpen_ = false;
    return html_;
}

}  // namespace pellum
