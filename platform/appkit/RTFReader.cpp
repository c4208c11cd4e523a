/*
 * Turns RTF bytes into styled text in a single forward pass. The loop in run splits the data into
 * braces, control words and plain bytes; an opening brace saves a copy of the formatting state and
 * the matching closing one restores it. Characters collect in pending_ and move to out_ with the
 * attributes of the current state, so flush has to come before that state changes. Paragraph style
 * is applied later, over the whole stretch since the last paragraph mark. Fonts, colours and the
 * code page belong to the parser and outlive the group that set them.
 */
#include "platform/appkit/RTFReader.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "platform/appkit/CodePages.h"
#include "platform/appkit/FontManager.h"

namespace kit {

namespace {

enum class Dest { Text, FontTable, ColorTable, Skip };

// Copied whole at an opening brace, so a field added here is scoped to its group without further
// code.
struct State {
    Dest dest = Dest::Text;
    int uc = 1;
    // -1 means the default font, which is looked up when text is flushed.
    int font = -1;
    bool bold = false;
    bool italic = false;
    float size = 12;
    int color = 0;
    bool underline = false;
    bool strikethrough = false;
    int superscript = 0;
    float offset = 0;
    int sizeProportion = 10000;  // size of raised or lowered text, in hundredths of a percent
    ParagraphStyle para;
};

struct FontEntry {
    std::string family;
    int charset = 0;
};

// A match turns the rest of the group into Dest::Skip, so a listed word hides everything after it
// up to the closing brace.
bool isSkippedDestination(std::string_view w) {
    static const char* names[] = {"stylesheet", "info", "pict", "header", "headerl", "headerr", "headerf",
                                  "footer", "footerl", "footerr", "footerf", "footnote", "fldinst", "object",
                                  "listtable", "listoverridetable", "rsidtbl", "generator", "xmlnstbl",
                                  "themedata", "colorschememapping", "latentstyles", "datastore", "pgdsctbl",
                                  "filetbl", "revtbl", "bkmkstart", "bkmkend", "pn", "comment", "annotation",
                                  "atnid", "atnauthor", "field0", "template", "userprops", "xe", "tc", "nonshppict",
                                  "shp", "shpinst", "mmathPr", "wgrffmtfilter", "falt", "panose", "fname"};
    for (const char* n : names)
        if (w == n) return true;
    return false;
}

class Parser {
public:
    explicit Parser(std::string_view d) : d_(d) {}

    TextStorage run() {
        if (!RTFReader::isRTF(d_)) throw RTFError("The data is not RTF.");
        std::vector<State> stack;
        State st;
        bool ignorable = false;
        size_t depth = 0;
        while (i_ < d_.size()) {
            char c = d_[i_];
            if (c == '{') {
                ++i_;
                // Text gathered so far belongs to the outer state. The fallback count is cleared
                // too, since a fallback does not reach across a brace.
                flush(st);
                skip_ = 0;
                if (depth >= static_cast<size_t>(RTFReader::maxDepth))
                    throw RTFError("The RTF groups are nested too deeply.");
                stack.push_back(st);
                ++depth;
                ignorable = false;
            } else if (c == '}') {
                ++i_;
                flush(st);
                skip_ = 0;
                // An entry may end at its brace without a semicolon. st is still the inner state,
                // so closing a skipped group inside an entry, such as \falt, does not end the
                // entry.
                if (st.dest == Dest::FontTable) endFontEntry();
                // The last paragraph takes its style from the outermost group, before the saved
                // state replaces it. The calls after the loop then find nothing left, unless the
                // data ended with groups still open.
                if (depth == 1) endParagraph(st, false);
                if (stack.empty()) break;
                // The proportion is written in a group of its own and holds for the enclosing one.
                int proportion = st.sizeProportion;
                bool proportionSet = proportionSet_;
                // Cleared at once, so the proportion rises by one group and not further.
                proportionSet_ = false;
                st = stack.back();
                stack.pop_back();
                if (proportionSet) st.sizeProportion = proportion;
                if (--depth == 0) break;
            } else if (c == '\\') {
                ++i_;
                controlWord(st, ignorable);
            } else if (c == '\r' || c == '\n') {
                // Raw line breaks only wrap the source; they are neither text nor fallback
                // characters.
                ++i_;
            } else {
                ++i_;
                if (st.dest == Dest::Skip) continue;
                if (skip_ > 0) { --skip_; continue; }
                literal(st, static_cast<unsigned char>(c));
            }
        }
        flush(st);
        endParagraph(st, false);
        // A final paragraph mark closes the last paragraph and starts no new one.
        if (out_.length() > 0 && out_.length() == lastBreakEnd_ && out_.string().back() == u'\n')
            out_.replace(out_.length() - 1, 1, u"");
        return std::move(out_);
    }

private:
    // A font with charset 77 decodes its bytes with code page 10000 whatever the document
    // declares; other fonts use the document's code page.
    int codePage(const State& st) const {
        auto it = fonts_.find(st.font < 0 ? deff_ : st.font);
        if (it != fonts_.end() && it->second.charset == 77) return 10000;
        return cp_;
    }

    void literal(State& st, unsigned char b) {
        if (st.dest == Dest::FontTable) {
            if (b == ';') endFontEntry();
            else if (fontName_.size() < 256) {
                if (b < 0x80) fontName_.push_back(static_cast<char>(b));
                else fontName_ += utf16ToUtf8(std::u16string(1, decodeCodePageByte(cp_, b)));
            }
            return;
        }
        if (st.dest == Dest::ColorTable) {
            // A semicolon stores the colour built so far, even if no component was given. In
            // "\colortbl;\red255;" entry 0 is therefore the default colour and entry 1 is red.
            if (b == ';') {
                if (colors_.size() >= RTFReader::maxColors) throw RTFError("The RTF colour table is too long.");
                colors_.push_back(color_);
                color_ = {};
            }
            return;
        }
        if (b < 0x20) return;
        put(st, decodeCodePageByte(codePage(st), b));
    }

    // All body text enters here, so the length bound is checked here and counts the characters
    // still pending.
    void put(State& st, char16_t c) {
        if (st.dest != Dest::Text) return;
        if (c < 0x20 && c != u'\t' && c != u'\n') return;  // control characters are not text
        if (out_.length() + pending_.size() >= TextStorage::maxLength) throw RTFError("The RTF text is too long.");
        pending_.push_back(c);
    }

    void flush(const State& st) {
        if (pending_.empty()) return;
        out_.append(pending_, attributes(st));
        pending_.clear();
    }

    TextAttributes attributes(const State& st) {
        TextAttributes a;
        auto it = fonts_.find(st.font < 0 ? deff_ : st.font);
        std::string family = it != fonts_.end() && !it->second.family.empty() ? it->second.family : "Helvetica";
        // The last digit encodes the traits: 0 plain, 1 bold, 2 italic, 3 both. The cache spares a
        // font lookup on each flush.
        std::string key = family + char('0' + st.bold + 2 * st.italic);
        auto n = names_.find(key);
        if (n == names_.end()) n = names_.emplace(key, fontName(family, st.bold, st.italic)).first;
        a.fontName = n->second;
        a.fontSize = st.size;
        // The proportion matters only for raised or lowered text. Example: size 12 with 5833 gives
        // 12 * 5833 / 5000 = 13.999, rounded to 14 half points, so 7 points.
        if ((st.superscript != 0 || st.offset != 0) && st.sizeProportion != 10000)
            a.fontSize = std::max(0.5f, std::round(st.size * st.sizeProportion / 5000.0f) / 2);  // half points
        a.strikethrough = st.strikethrough;
        if (st.color > 0 && static_cast<size_t>(st.color) < colors_.size()) a.color = colors_[st.color];
        a.underline = st.underline;
        a.superscript = st.superscript;
        a.baselineOffset = st.offset;
        a.paragraph = st.para;
        return a;
    }

    // The face of a font table entry: an entry may name a face itself ("DejaVuSans-ExtraLight")
    // where the family and traits cannot reach it.
    static std::string fontName(const std::string& entry, bool bold, bool italic) {
        std::string family;
        bool b = false, i = false;
        FontManager::familyAndTraits(entry, &family, &b, &i);
        if (family != entry && !family.empty()) {
            // The named face is kept only if its own traits equal the requested ones; otherwise
            // bold or italic would be lost, so the face is looked up from the family.
            if (b == bold && i == italic) return entry;
            return FontManager::postScriptName(family, bold, italic);
        }
        return FontManager::postScriptName(entry, bold, italic);
    }

    void endFontEntry() {
        // Makes repeated calls harmless: the semicolon, the closing brace and the next \f can each
        // try to end the same entry.
        if (fontEntry_ < 0) return;
        size_t b = fontName_.find_first_not_of(' ');
        size_t e = fontName_.find_last_not_of(' ');
        std::string name = b == std::string::npos ? std::string() : fontName_.substr(b, e - b + 1);
        // Redefining a known font number replaces its entry and does not count against the bound.
        if (fonts_.size() >= RTFReader::maxFonts && !fonts_.count(fontEntry_))
            throw RTFError("The RTF font table is too long.");
        fonts_[fontEntry_] = {name, fontCharset_};
        fontEntry_ = -1;
        fontName_.clear();
        fontCharset_ = 0;
    }

    // Applies the paragraph's style to the characters since its start.
    void endParagraph(const State& st, bool withBreak) {
        // The mark is added and flushed first, so it lies inside the paragraph it ends and takes
        // the same style. The style is the one in force at the mark: a \qc in mid-paragraph
        // centres all of it.
        if (withBreak) {
            put(const_cast<State&>(st), u'\n');
            flush(st);
            lastBreakEnd_ = out_.length();
        }
        if (out_.length() > paraStart_) out_.setParagraphOfTail(paraStart_, st.para);
        paraStart_ = out_.length();
    }

    // Called with i_ just past the backslash. ignorable is set by \* and used up by the next
    // control word, which then opens a skipped group unless it is handled before that test.
    void controlWord(State& st, bool& ignorable) {
        if (i_ >= d_.size()) return;
        char c = d_[i_];
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++i_;
            if (c == '*') { ignorable = true; return; }
            if (c == '\'') {
                if (i_ + 2 > d_.size()) throw RTFError("The RTF data ends inside a character escape.");
                int hi = hex(d_[i_]), lo = hex(d_[i_ + 1]);
                i_ += 2;
                if (hi < 0 || lo < 0) return;
                if (st.dest == Dest::Skip) return;
                // A whole \'hh escape counts as one fallback character, as does a control word or
                // symbol.
                if (skip_ > 0) { --skip_; return; }
                unsigned char b = static_cast<unsigned char>(hi * 16 + lo);
                // Body text bypasses literal, which drops raw bytes below 0x20; put filters the
                // decoded character instead and lets tab and newline through.
                if (st.dest == Dest::Text) put(st, decodeCodePageByte(codePage(st), b));
                else literal(st, b);
                return;
            }
            if (st.dest == Dest::Skip) return;
            if (skip_ > 0) { --skip_; return; }
            if (c == '\\' || c == '{' || c == '}') literal(st, static_cast<unsigned char>(c));
            else if (c == '~') put(st, 0x00A0);
            else if (c == '_') put(st, 0x2011);
            else if (c == '\n' || c == '\r') { flush(st); endParagraph(st, true); }
            return;
        }
        size_t b = i_;
        while (i_ < d_.size() && std::isalpha(static_cast<unsigned char>(d_[i_]))) {
            if (i_ - b >= 32) throw RTFError("An RTF control word is too long.");
            ++i_;
        }
        std::string_view w = d_.substr(b, i_ - b);
        bool hasParam = false;
        long long v = 0;
        bool neg = false;
        // A minus sign belongs to the number only when a digit follows; otherwise it stays in the
        // data as text.
        if (i_ < d_.size() && d_[i_] == '-' && i_ + 1 < d_.size() && std::isdigit(static_cast<unsigned char>(d_[i_ + 1]))) {
            neg = true;
            ++i_;
        }
        size_t db = i_;
        while (i_ < d_.size() && std::isdigit(static_cast<unsigned char>(d_[i_]))) {
            // Ten digits cannot overflow long long, so the range check below sees the true value.
            if (i_ - db >= 10) throw RTFError("An RTF number is too long.");
            v = v * 10 + (d_[i_] - '0');
            ++i_;
            hasParam = true;
        }
        if (neg) v = -v;
        if (v > INT_MAX || v < INT_MIN) throw RTFError("An RTF number is out of range.");
        int p = static_cast<int>(v);
        // One space ends the control word and is not text; a second space is.
        if (i_ < d_.size() && d_[i_] == ' ') ++i_;
        bool wasIgnorable = ignorable;
        ignorable = false;

        // Must come before the test for skipped groups: the raw bytes may hold braces or
        // backslashes that would upset the group count.
        if (w == "bin") {
            if (!hasParam || p < 0 || static_cast<size_t>(p) > d_.size() - i_)
                throw RTFError("An RTF binary block is longer than the data.");
            i_ += static_cast<size_t>(p);
            return;
        }
        if (st.dest == Dest::Skip) return;
        if (w == "u" && hasParam) {
            if (skip_ > 0) { --skip_; return; }
            put(st, static_cast<char16_t>(p < 0 ? p + 65536 : p));
            skip_ = st.uc;
            return;
        }
        if (skip_ > 0) { --skip_; return; }
        // From here on words may change the state, so the text before them is stored first.
        flush(st);
        if (w == "uc") { st.uc = std::max(0, std::min(p, 16)); return; }
        // Handled ahead of the \* test, which would otherwise skip it. Only the starred form is
        // passed to the enclosing group.
        if (w == "updnprop") {
            if (hasParam && p > 0) {
                st.sizeProportion = std::min(p, 100000);
                proportionSet_ = wasIgnorable;
            }
            return;
        }
        if (w == "fonttbl") { st.dest = Dest::FontTable; return; }
        if (w == "colortbl") { st.dest = Dest::ColorTable; color_ = {}; return; }
        if (wasIgnorable || isSkippedDestination(w)) { st.dest = Dest::Skip; return; }
        if (st.dest == Dest::FontTable) {
            // A new \f also closes an entry that lacked its semicolon.
            if (w == "f") { endFontEntry(); fontEntry_ = p; }
            else if (w == "fcharset") fontCharset_ = p;
            return;
        }
        if (st.dest == Dest::ColorTable) {
            uint8_t x = static_cast<uint8_t>(std::max(0, std::min(p, 255)));
            if (w == "red") color_.r = x;
            else if (w == "green") color_.g = x;
            else if (w == "blue") color_.b = x;
            return;
        }
        // \b and \b1 switch on, \b0 switches off.
        bool on = !hasParam || p != 0;
        if (w == "par") endParagraph(st, true);
        else if (w == "line") put(st, 0x2028);
        else if (w == "tab") put(st, u'\t');
        else if (w == "emdash") put(st, 0x2014);
        else if (w == "endash") put(st, 0x2013);
        else if (w == "bullet") put(st, 0x2022);
        else if (w == "lquote") put(st, 0x2018);
        else if (w == "rquote") put(st, 0x2019);
        else if (w == "ldblquote") put(st, 0x201C);
        else if (w == "rdblquote") put(st, 0x201D);
        else if (w == "ansi") cp_ = 1252;
        else if (w == "mac") cp_ = 10000;
        else if (w == "pc") cp_ = 437;
        else if (w == "pca") cp_ = 1252;
        else if (w == "ansicpg") cp_ = (p == 10000 || p == 437) ? p : 1252;
        else if (w == "deff") deff_ = p;
        else if (w == "plain") {
            // Resets the character formatting only; paragraph style waits for \pard.
            st.font = -1; st.bold = st.italic = st.underline = false; st.size = 12; st.color = 0;
            st.superscript = 0; st.offset = 0; st.strikethrough = false; st.sizeProportion = 10000;
        } else if (w == "pard") st.para = ParagraphStyle();
        else if (w == "f") st.font = p;
        else if (w == "fs") { if (hasParam && p > 0) st.size = std::min(p, 32000) / 2.0f; }
        else if (w == "b") st.bold = on;
        else if (w == "i") st.italic = on;
        else if (w == "ul" || w == "uld" || w == "uldb" || w == "ulw" || w == "ulth" || w == "ulwave" || w == "uldash")
            st.underline = on;
        else if (w == "ulnone") st.underline = false;
        else if (w == "strike" || w == "striked") st.strikethrough = on;
        else if (w == "cf") st.color = p;
        else if (w == "super") st.superscript = 1;
        else if (w == "sub") st.superscript = -1;
        else if (w == "nosupersub") st.superscript = 0;
        else if (w == "up") st.offset = (hasParam ? std::min(std::max(p, -32000), 32000) : 6) / 2.0f;
        else if (w == "dn") st.offset = -(hasParam ? std::min(std::max(p, -32000), 32000) : 6) / 2.0f;
        else if (w == "ql") st.para.alignment = LeftTextAlignment;
        else if (w == "qr") st.para.alignment = RightTextAlignment;
        else if (w == "qc") st.para.alignment = CenterTextAlignment;
        else if (w == "qj") st.para.alignment = JustifiedTextAlignment;
        else if (w == "sb") st.para.spaceBefore = twips(p);
        else if (w == "sa") st.para.spaceAfter = twips(p);
        else if (w == "sl") { st.para.lineSpacing = twips(p); st.para.lineHeightMultiple = 0; }
        else if (w == "slmult") {
            // Reinterprets the preceding \sl, so the order matters: \sl360 is stored as 18 points,
            // and \slmult1 makes it 18 * 20 / 240 = 1.5 lines.
            if (p == 1 && st.para.lineSpacing > 0) {
                st.para.lineHeightMultiple = st.para.lineSpacing * 20 / 240.0f;
                st.para.lineSpacing = 0;
            }
        } else if (w == "li") st.para.leftIndent = twips(p);
        else if (w == "fi") st.para.firstLineIndent = twips(p);
        else if (w == "ri") st.para.rightIndent = twips(p);
        else if (w == "tx" || w == "tb") {
            // Tab stops past the bound are dropped without an error, unlike too many fonts or
            // colours.
            if (st.para.tabStops.size() < RTFReader::maxTabStops) st.para.tabStops.push_back(twips(p));
        }
    }

    // Twentieths of a point, limited to 1000 points either way: 720 gives 36.
    static float twips(int p) { return std::max(-20000, std::min(p, 20000)) / 20.0f; }
    static int hex(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // A view, not a copy: the data must outlive the parser.
    std::string_view d_;
    size_t i_ = 0;
    int skip_ = 0;
    int cp_ = 1252;
    int deff_ = 0;
    std::map<int, FontEntry> fonts_;
    int fontEntry_ = -1;
    int fontCharset_ = 0;
    std::string fontName_;
    std::vector<RGBColor> colors_;
    RGBColor color_;
    std::map<std::string, std::string> names_;
    // Characters not yet in out_, all sharing the attributes of the current state.
    std::u16string pending_;
    size_t paraStart_ = 0;
    size_t lastBreakEnd_ = 0;      // the text's length after the last paragraph mark
    bool proportionSet_ = false;   // the group being closed set a size proportion
    TextStorage out_;
};

}  // namespace

bool RTFReader::isRTF(std::string_view data) { return data.size() >= 5 && data.substr(0, 5) == "{\\rtf"; }

// A new parser for each call, so no tables or state carry over.
TextStorage RTFReader::read(std::string_view data) { return Parser(data).run(); }

}  // namespace kit
