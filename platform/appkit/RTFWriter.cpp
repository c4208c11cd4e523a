/*
 * Writes styled text as RTF in two passes over its runs. The first gives each font family and each
 * non-default colour a table index; the second writes the characters, with paragraph controls at
 * each paragraph start and character controls at each run or paragraph start. Both passes must see
 * the same runs, because the second looks up what the first stored. The output is plain ASCII,
 * with other characters as escapes.
 */
#include "platform/appkit/RTFWriter.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "platform/appkit/CodePages.h"
#include "platform/appkit/FontManager.h"

namespace kit {

namespace {

// How a font name is expressed in RTF: an index in the font table plus the \b and \i switches.
struct Face {
    int font = 0;
    bool bold = false;
    bool italic = false;
};

// Converts points to a whole number of RTF units: scale 20 for twips, 2 for half points. The line
// height multiple uses 240, so 1.5 gives 360.
std::string num(float points, float scale) { return std::to_string(static_cast<long>(std::lround(points * scale))); }

void escapeFamily(std::string& out, const std::string& family) {
    for (char16_t c : utf8ToUtf16(family)) {
        // These characters would end the entry or open a group or control word, so they are left
        // out of the name.
        if (c == ';' || c == '{' || c == '}' || c == '\\' || c < 0x20) continue;
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            int b = encodeCodePageChar(1252, c);
            if (b < 0) continue;
            static const char* hexd = "0123456789abcdef";
            out += "\\'";
            out.push_back(hexd[b >> 4]);
            out.push_back(hexd[b & 15]);
        }
    }
}

void paragraphControls(std::string& out, const ParagraphStyle& p) {
    // \pard clears the previous paragraph's settings, which is why fields equal to zero can be
    // left out below.
    out += "\\pard";
    static const char* align[] = {"\\ql", "\\qr", "\\qc", "\\qj", "\\ql"};
    out += align[p.alignment >= 0 && p.alignment <= 4 ? p.alignment : 0];
    if (p.spaceBefore != 0) out += "\\sb" + num(p.spaceBefore, 20);
    if (p.spaceAfter != 0) out += "\\sa" + num(p.spaceAfter, 20);
    if (p.firstLineIndent != 0) out += "\\fi" + num(p.firstLineIndent, 20);
    if (p.leftIndent != 0) out += "\\li" + num(p.leftIndent, 20);
    if (p.rightIndent != 0) out += "\\ri" + num(p.rightIndent, 20);
    // The multiple wins over fixed spacing. \slmult has to follow \sl, as it says how to read that
    // value.
    if (p.lineHeightMultiple > 0) out += "\\sl" + num(p.lineHeightMultiple, 240) + "\\slmult1";
    else if (p.lineSpacing != 0) out += "\\sl" + num(p.lineSpacing, 20) + "\\slmult0";
    for (float t : p.tabStops) out += "\\tx" + num(t, 20);
}

}  // namespace

std::string RTFWriter::write(const TextStorage& text) {
    // Tables of families and colours in order of first use.
    std::vector<std::string> families;
    std::map<std::string, Face> faces;
    std::vector<RGBColor> colors;
    for (const auto& r : text.runs()) {
        const auto& a = r.attributes;
        if (!faces.count(a.fontName)) {
            Face f;
            std::string family;
            FontManager::familyAndTraits(a.fontName, &family, &f.bold, &f.italic);
            // A face the family and traits do not reach (ExtraLight, Condensed) is named itself.
            if (FontManager::postScriptName(family, f.bold, f.italic) != a.fontName) family = a.fontName;
            size_t k = 0;
            while (k < families.size() && families[k] != family) ++k;
            // k reaches the size only when the family is new; its position is then its \f number.
            if (k == families.size()) families.push_back(family);
            f.font = static_cast<int>(k);
            faces[a.fontName] = f;
        }
        // The default colour gets no entry; text in it is written without \cf.
        if (!(a.color == RGBColor()) && std::find(colors.begin(), colors.end(), a.color) == colors.end())
            colors.push_back(a.color);
    }
    // Text without runs still needs a font 0, since the header names it with \deff0.
    if (families.empty()) families.push_back("Helvetica");

    std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl";
    for (size_t k = 0; k < families.size(); ++k) {
        out += "\\f" + std::to_string(k) + "\\fnil ";
        escapeFamily(out, families[k]);
        out += ";";
    }
    // The lone semicolon is entry 0, the default colour, so colors[k] is written as \cf followed
    // by k + 1.
    out += "}\n{\\colortbl;";
    for (const auto& c : colors)
        out += "\\red" + std::to_string(c.r) + "\\green" + std::to_string(c.g) + "\\blue" + std::to_string(c.b) + ";";
    out += "}\n";

    const std::u16string& s = text.string();
    bool paraStart = true;
    static const char* hexd = "0123456789abcdef";
    for (const auto& r : text.runs()) {
        const auto& a = r.attributes;
        const Face& f = faces[a.fontName];
        // \plain drops what the previous run set, so only attributes that are on need writing. A
        // size of 12.5 becomes \fs25.
        std::string controls = "\\plain\\f" + std::to_string(f.font) + "\\fs" + num(a.fontSize, 2);
        if (f.bold) controls += "\\b";
        if (f.italic) controls += "\\i";
        if (a.underline) controls += "\\ul";
        if (a.strikethrough) controls += "\\strike";
        if (!(a.color == RGBColor()))
            controls += "\\cf" + std::to_string(std::find(colors.begin(), colors.end(), a.color) - colors.begin() + 1);
        if (a.superscript > 0) controls += "\\super";
        if (a.superscript < 0) controls += "\\sub";
        if (a.baselineOffset > 0) controls += "\\up" + num(a.baselineOffset, 2);
        // \dn takes a positive distance, hence the sign change.
        if (a.baselineOffset < 0) controls += "\\dn" + num(-a.baselineOffset, 2);
        // Ends the last control word; without the space, a following letter or digit would be read
        // as part of it.
        controls += " ";
        bool controlsDue = true;
        for (size_t i = r.start; i < r.start + r.length; ++i) {
            // The paragraph's style comes from the run holding its first character; styles of
            // later runs in the same paragraph are not written.
            if (paraStart) {
                paragraphControls(out, a.paragraph);
                paraStart = false;
                controlsDue = true;
            }
            if (controlsDue) {
                out += controls;
                controlsDue = false;
            }
            char16_t c = s[i];
            if (c == u'\n') {
                out += "\\par\n";
                paraStart = true;
            } else if (c == u'\t') {
                out += "\\tab ";
            } else if (c == 0x2028) {
                out += "\\line ";
            } else if (c == '\\' || c == '{' || c == '}') {
                out.push_back('\\');
                out.push_back(static_cast<char>(c));
            } else if (c < 0x20) {
                continue;
            } else if (c < 0x80) {
                out.push_back(static_cast<char>(c));
            } else {
                out += "\\u" + std::to_string(static_cast<int16_t>(c));
                int b = encodeCodePageChar(1252, c);
                if (b < 0) {
                    out += "?";
                } else {
                    out += "\\'";
                    out.push_back(hexd[b >> 4]);
                    out.push_back(hexd[b & 15]);
                }
            }
        }
        // Readers that keep the raised state across \plain would raise the rest too.
        if (r.length > 0) {
            if (a.superscript != 0) out += "\\nosupersub ";
            if (a.baselineOffset != 0) out += "\\up0 ";
        }
    }
    // A final paragraph mark only closes the last paragraph: an ending line break needs one more.
    if (!s.empty() && s.back() == u'\n') out += "\\par\n";
    // Example: text "a" with an ending line break has two \par by now; the reader drops the last
    // and gets the same text back.
    out += "}\n";
    return out;
}

}  // namespace kit
