/*
 * Breaks styled text into lines, places its fragments, draws them, and maps between character
 * indexes and points. layout measures the text first, breaks paragraphs by those widths, then
 * places and shapes the fragments of the finished lines and gathers their ink. Line tops and
 * baselines count downward from the top of the text, while ink and shifts count upward from the
 * baseline, so drawing subtracts the baseline from top. drawClipped writes one verdict per
 * fragment into a list, which clipAbout and draw step through in the same order of lines and
 * fragments.
 */
#include "platform/appkit/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <QPainterPath>
#include <QRectF>

#include "platform/graphics/Font.h"
#include "platform/graphics/PSContext.h"

namespace kit {

namespace {

// Fonts by name and size for one layout, so a font is looked up once however many characters use
// it. A std::map keeps its entries in place as it grows, so references handed out earlier stay
// good.
struct Faces {
    std::map<std::pair<std::string, float>, Ref<Font>> fonts;
    const Ref<Font>& font(const std::string& name, float size) {
        auto& f = fonts[{name, size}];
        if (!f) f = Font::fontWithName(name, size);
        return f;
    }
    const Font& get(const std::string& name, float size) { return *font(name, size); }
};

// What the fragment's glyphs, underline and strike line paint, from its origin.
Rect inkOf(const TextFragment& fr) {
    const Font& f = *fr.font;
    // Outlines are joined in em units, each moved to its glyph's place. Blank glyphs such as
    // spaces add nothing.
    QRectF em;
    for (std::size_t i = 0; i < fr.shaped.glyphs.size(); ++i) {
        const QRectF g = f.glyphPath(fr.shaped.glyphs[i]).boundingRect();
        if (!g.isEmpty()) em |= g.translated(fr.shaped.emX[i], 0);
    }
    Rect ink;
    if (!em.isEmpty()) {
        // The font matrix may slant or turn the box, so all four corners are transformed and boxed
        // again.
        const Matrix& m = f.matrix();
        const Point c[4] = {m.transform(Point{float(em.left()), float(em.top())}),
                            m.transform(Point{float(em.right()), float(em.top())}),
                            m.transform(Point{float(em.left()), float(em.bottom())}),
                            m.transform(Point{float(em.right()), float(em.bottom())})};
        float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
        for (const Point& p : c) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        ink = Rect(x0, y0, x1 - x0, y1 - y0);
    }
    // The places and thickness of both lines have to match the rectfill calls in draw, or a line
    // could stick out of its ink and be taken for clipped away. At size 12 the line is 0.72 thick;
    // at size 6 the minimum of 0.5 holds.
    const float thick = std::max(0.5f, fr.fontSize * 0.06f);
    auto add = [&ink](const Rect& r) { ink = ink.isEmpty() ? r : unionRect(ink, r); };
    if (fr.underline) add(Rect(0, -fr.fontSize * 0.12f, fr.width, thick));
    if (fr.strikethrough) add(Rect(0, fr.fontSize * 0.28f, fr.width, thick));
    return ink;
}

Rect shifted(const Rect& r, float dx, float dy) { return Rect(r.origin.x + dx, r.origin.y + dy, r.size.width, r.size.height); }

using Lies = TextLayout::Lies;

// Where a rectangle of ink lies against a clip on the device of the matrix (which keeps
// axes): wholly in the pixels the clip covers fully, wholly off the pixels it touches, or
// across its edge. A margin of two pixels stands for the glyphs' smoothing.

Lies liesAgainst(const Matrix& ctm, const Rect& ink, const Rect& clip) {
    // A negative scale swaps the ends, so they are sorted again on the device.
    auto span = [](double a, double b) { return std::pair<double, double>(std::min(a, b), std::max(a, b)); };
    const auto [ix0, ix1] = span(ctm.a * ink.minX() + ctm.tx, ctm.a * ink.maxX() + ctm.tx);
    const auto [iy0, iy1] = span(ctm.d * ink.minY() + ctm.ty, ctm.d * ink.maxY() + ctm.ty);
    const auto [cx0, cx1] = span(ctm.a * clip.minX() + ctm.tx, ctm.a * clip.maxX() + ctm.tx);
    const auto [cy0, cy1] = span(ctm.d * clip.minY() + ctm.ty, ctm.d * clip.maxY() + ctm.ty);
    const double m = 2;
    const double x0 = std::floor(ix0) - m, x1 = std::ceil(ix1) + m, y0 = std::floor(iy0) - m, y1 = std::ceil(iy1) + m;
    // With unit scale and a clip from 0 to 100 across, ink from 103 to 110 widens to 101 to 112
    // and is off, ink from 10 to 50 widens to 8 to 52 and fits inside, and ink from 97 to 99
    // widens to 95 to 101 and lies across.
    if (x1 <= std::floor(cx0) || x0 >= std::ceil(cx1) || y1 <= std::floor(cy0) || y0 >= std::ceil(cy1)) return Lies::off;
    if (x0 >= std::ceil(cx0) && x1 <= std::floor(cx1) && y0 >= std::ceil(cy0) && y1 <= std::floor(cy1)) return Lies::inside;
    return Lies::across;
}

// The no-break space 0x00A0 counts as a space for hanging over the edge, trimming and justifying,
// but isBreakAfter leaves it out, so it offers no place to wrap.
bool isSpace(char16_t c) { return c == u' ' || c == 0x00A0 || c == 0x3000; }
// Units from 0x2E80 up allow a break after each character, as CJK text needs. Surrogates fall in
// that range too, which is why the caller records the break behind the whole pair.
bool isBreakAfter(char16_t c) { return c == u' ' || c == u'\t' || c == u'-' || c == 0x2014 || c == 0x2013 || c >= 0x2E80; }

// One measured piece of a line: a character range of one run.
struct Piece {
    size_t start, length;
    float width;
    bool tab;
};

// The advance of every UTF-16 unit of the text (0 for the second half of a pair), one
// glyph layout per run.
std::vector<float> advances(const TextStorage& text, Faces& faces) {
    const std::u16string& s = text.string();
    std::vector<float> adv(s.size(), 0);
    std::vector<unsigned> glyphs;
    std::vector<float> emX;
    for (const auto& r : text.runs()) {
        const Font& f = faces.get(r.attributes.fontName, r.attributes.fontSize);
        std::u16string_view run = std::u16string_view(s).substr(r.start, r.length);
        float emAdvance = 0;
        f.layout(utf16ToUtf8(run), glyphs, emX, &emAdvance);
        size_t points = 0;
        for (size_t k = 0; k < run.size(); ++k)
            if (!(run[k] >= 0xDC00 && run[k] < 0xE000 && k > 0 && run[k - 1] >= 0xD800 && run[k - 1] < 0xDC00)) ++points;
        // With as many glyphs as characters, they are matched one to one, and a character's width
        // is the distance to the next glyph. At size 10, glyphs at 0 and 0.5 with a total of 1.1
        // give 5 and 6.
        if (points == glyphs.size()) {
            size_t g = 0;
            for (size_t k = 0; k < run.size(); ++k) {
                if (run[k] >= 0xDC00 && run[k] < 0xE000 && k > 0 && run[k - 1] >= 0xD800 && run[k - 1] < 0xDC00) continue;
                float next = g + 1 < emX.size() ? emX[g + 1] : emAdvance;
                adv[r.start + k] = (next - emX[g]) * r.attributes.fontSize;
                ++g;
            }
        } else {
            // The counts differ, for instance when two letters share one glyph. No glyph can be
            // assigned to a character then, so each character is measured alone.
            for (size_t k = 0; k < run.size(); ++k) {
                size_t len = run[k] >= 0xD800 && run[k] < 0xDC00 && k + 1 < run.size() ? 2 : 1;
                adv[r.start + k] = f.advance(utf16ToUtf8(run.substr(k, len))).x;
                k += len - 1;
            }
        }
    }
    return adv;
}

}  // namespace

TextLayout TextLayout::layout(const TextStorage& text, float width, const TextAttributes* emptyAttributes) {
    TextLayout out;
    Faces faces;
    const std::u16string& s = text.string();
    const size_t n = s.size();
    float y = 0;
    size_t para = 0;
    bool firstPara = true;
    float maxWidth = 0;
    const std::vector<float> unitAdvance = advances(text, faces);
    // The end itself is included: empty text gets one line, and text that ends in a newline gets
    // an empty last line for the caret.
    while (para <= n) {
        size_t paraEnd = para;
        while (paraEnd < n && s[paraEnd] != u'\n') ++paraEnd;
        // The paragraph's first character decides its style. The index is held to the last
        // character, since an empty last paragraph starts at n.
        const TextAttributes& pa = text.attributesAt(std::min(para, n ? n - 1 : 0));
        const ParagraphStyle& ps = pa.paragraph;
        if (!firstPara) y += ps.spaceBefore;
        firstPara = false;

        // Break the paragraph into lines.
        size_t i = para;
        bool paraDone = false;
        while (!paraDone) {
            TextLine line;
            line.start = i;
            float x = 0;
            size_t lastBreak = std::string::npos;
            float ascent = 0, descent = 0;
            size_t k = i;
            // Measure character by character within runs, by words.
            std::vector<std::pair<size_t, float>> xs;  // char index -> x after it
            bool forced = false;
            while (k < paraEnd) {
                char16_t c = s[k];
                // A line separator ends the line but not the paragraph, so no paragraph spacing is
                // added and the same style goes on.
                if (c == 0x2028) { forced = true; break; }
                size_t rs, rl;
                const TextAttributes& a = text.attributesAt(k, &rs, &rl);
                const Font& f = faces.get(a.fontName, a.fontSize);
                // Text moved off the baseline needs room on the side it moves to: up adds to the
                // ascent, down to the descent.
                ascent = std::max(ascent, f.ascender() + std::max(0.f, a.baselineOffset));
                descent = std::max(descent, -f.descender() - std::min(0.f, a.baselineOffset));
                float adv;
                size_t len = 1;
                if (c == u'\t') {
                    float next = 0;
                    // The first stop beyond x wins: at x = 30, stops of 20 and 50 give 50. The
                    // 0.01 keeps a tab that already stands on a stop from going nowhere. Past the
                    // last stop the default interval takes over. The placing loop below repeats
                    // this rule and has to agree with it, or the fragments would not fit the
                    // measured line.
                    for (float t : ps.tabStops)
                        if (t > x + 0.01f) { next = t; break; }
                    if (next == 0) next = (std::floor(x / defaultTabInterval) + 1) * defaultTabInterval;
                    adv = next - x;
                } else {
                    if (c >= 0xD800 && c < 0xDC00 && k + 1 < paraEnd) len = 2;
                    adv = unitAdvance[k] + (len == 2 ? unitAdvance[k + 1] : 0);
                }
                if (width > 0 && x + adv > width && k > i && !isSpace(c)) {
                    // Wrap: at the last break opportunity, else before this character.
                    if (lastBreak != std::string::npos) k = lastBreak + 1;
                    break;
                }
                x += adv;
                if (isBreakAfter(c)) lastBreak = k + len - 1;
                k += len;
            }
            // Nothing was measured, as in an empty paragraph. The line takes the height of the
            // font at its newline or, for empty text, of the attributes the caller gave.
            if (ascent == 0 && descent == 0) {
                static const TextAttributes defaults;
                const TextAttributes& a = n ? text.attributesAt(std::min(i, n - 1))
                                            : (emptyAttributes ? *emptyAttributes : defaults);
                const Font& f = faces.get(a.fontName, a.fontSize);
                ascent = f.ascender();
                descent = -f.descender();
            }
            line.length = k - i;
            float h = ascent + descent;
            // A multiple wins over spacing. A negative spacing is an exact height and a positive
            // one a minimum: for a natural height of 15, -12 gives 12, 20 gives 20 and 10 leaves
            // 15.
            if (ps.lineHeightMultiple > 0) h *= ps.lineHeightMultiple;
            else if (ps.lineSpacing < 0) h = -ps.lineSpacing;
            else if (ps.lineSpacing > h) h = ps.lineSpacing;
            line.top = y;
            line.height = h;
            // The baseline depends on the ascent alone, so extra height goes below the text.
            line.baseline = y + ascent;
            y += h;
            out.lines_.push_back(std::move(line));
            // Steps over the separator, which belongs to no line's length.
            if (forced) k += 1;
            i = k;
            // A separator at the very end of the paragraph still has an empty line after it, hence
            // the test of forced.
            if (i >= paraEnd && !forced) paraDone = true;
        }
        y += ps.spaceAfter;
        // Skips the newline, which is not part of the line's length either.
        para = paraEnd + 1;
        if (paraEnd >= n) break;
    }

    // Place fragments: pieces of runs, words when justified.
    for (size_t li = 0; li < out.lines_.size(); ++li) {
        TextLine& line = out.lines_[li];
        const ParagraphStyle& ps = text.attributesAt(std::min(line.start, n ? n - 1 : 0)).paragraph;
        size_t end = line.start + line.length;
        // Spaces at the end get no fragments and no width, so right, centered and justified lines
        // meet the edge with their last visible character.
        size_t trimmed = end;
        while (trimmed > line.start && (isSpace(s[trimmed - 1]) || s[trimmed - 1] == u'\n')) --trimmed;
        // The last line of a paragraph, or one ended by a separator, is not stretched. The test
        // against n comes first because s[end] may only be read below it.
        bool lastOfPara = end >= n || s[end] == u'\n' || s[end] == 0x2028;
        bool justify = ps.alignment == JustifiedTextAlignment && !lastOfPara && width > 0;
        float x = 0;
        std::vector<TextFragment> frags;
        int spaces = 0;
        size_t k = line.start;
        while (k < trimmed) {
            size_t rs, rl;
            const TextAttributes& a = text.attributesAt(k, &rs, &rl);
            size_t runEnd = std::min(trimmed, rs + rl);
            size_t j = k;
            while (j < runEnd) {
                if (s[j] == u'\t') {
                    float next = 0;
                    for (float t : ps.tabStops)
                        if (t > x + 0.01f) { next = t; break; }
                    if (next == 0) next = (std::floor(x / defaultTabInterval) + 1) * defaultTabInterval;
                    x = next;
                    ++j;
                    continue;
                }
                size_t e = j;
                // Justified text is cut into words and single spaces so that the gaps can grow;
                // other text stays in one piece up to a tab or the end of the run.
                if (justify) {
                    while (e < runEnd && s[e] != u'\t' && !isSpace(s[e])) ++e;
                    if (e == j) {
                        ++e;
                        ++spaces;
                    }
                } else {
                    while (e < runEnd && s[e] != u'\t') ++e;
                }
                TextFragment fr;
                fr.start = j;
                fr.length = e - j;
                fr.utf8 = utf16ToUtf8(std::u16string_view(s).substr(j, e - j));
                fr.x = x;
                fr.width = 0;
                for (size_t u = j; u < e; ++u) fr.width += unitAdvance[u];
                fr.fontName = a.fontName;
                fr.fontSize = a.fontSize;
                fr.color = a.color;
                fr.underline = a.underline;
                fr.strikethrough = a.strikethrough;
                // At size 12 a superscript rises by 3.96 and a subscript drops by 2.4, on top of
                // the baseline offset.
                fr.shift = a.baselineOffset + (a.superscript > 0 ? a.fontSize * 0.33f : a.superscript < 0 ? -a.fontSize * 0.2f : 0);
                x += fr.width;
                // The space is kept for now as a fragment with no text. It marks a gap for the
                // stretching below and is dropped after that.
                bool space = justify && e == j + 1 && isSpace(s[j]);
                if (!space || !justify) frags.push_back(std::move(fr));
                else frags.push_back(std::move(fr)), frags.back().utf8.clear();
                j = e;
            }
            k = runEnd;
        }
        line.width = x;
        float offset = 0;
        if (width > 0) {
            if (ps.alignment == RightTextAlignment) offset = width - x;
            else if (ps.alignment == CenterTextAlignment) offset = (width - x) / 2;
        }
        if (justify && spaces > 0 && width > x) {
            float extra = (width - x) / spaces, add = 0;
            for (auto& fr : frags) {
                fr.x += add;
                if (fr.utf8.empty()) add += extra;
            }
            line.width = width;
        }
        for (auto& fr : frags) {
            fr.x += offset;
            if (fr.utf8.empty()) continue;
            // Shaping comes last, for the fragments that are kept, and has to come before inkOf,
            // which reads the font and the shaped glyphs.
            fr.font = faces.font(fr.fontName, fr.fontSize);
            fr.shaped = fr.font->shape(fr.utf8);
            fr.ink = inkOf(fr);
            line.fragments.push_back(std::move(fr));
        }
        // The natural width counts, not the stretched one or the alignment offset.
        maxWidth = std::max(maxWidth, x);
    }
    out.used_ = {std::ceil(maxWidth), std::ceil(y)};
    for (const TextLine& line : out.lines_)
        for (const TextFragment& fr : line.fragments)
            if (!fr.ink.isEmpty()) {
                // Ink is kept relative to the text's top left corner with y upward, so drawClipped
                // can test the whole text by adding x and top.
                const Rect r = shifted(fr.ink, fr.x, fr.shift - line.baseline);
                out.ink_ = out.ink_.isEmpty() ? r : unionRect(out.ink_, r);
            }
    return out;
}

Point TextLayout::caretPosition(const TextStorage& text, size_t i) const {
    if (lines_.empty()) return {0, 0};
    const TextLine* line = &lines_.back();
    for (const auto& l : lines_)
        if (i >= l.start && i <= l.start + l.length) {
            line = &l;
            if (i < l.start + l.length) break;
        }
    float x = line->fragments.empty() ? 0 : line->fragments.back().x + line->fragments.back().width;
    if (line->fragments.empty()) {
        // An empty line sits at the paragraph's alignment edge: left for the caret.
        x = 0;
    }
    for (const auto& fr : line->fragments) {
        // The index lies in a part without a fragment, such as a tab or a stretched space, so the
        // caret goes to the next fragment.
        if (i < fr.start) {
            x = fr.x;
            break;
        }
        if (i <= fr.start + fr.length) {
            std::u16string prefix = text.string().substr(fr.start, i - fr.start);
            x = fr.x + Font::fontWithName(fr.fontName, fr.fontSize)->advance(utf16ToUtf8(prefix)).x;
            break;
        }
    }
    return {x, line->baseline};
}

size_t TextLayout::characterIndexAt(const TextStorage& text, Point p) const {
    if (lines_.empty()) return 0;
    // A point below the text falls to the last line, and one above it to the first, as that is the
    // first whose bottom lies below the point.
    const TextLine* line = &lines_.back();
    for (const auto& l : lines_)
        if (p.y < l.top + l.height) {
            line = &l;
            break;
        }
    size_t end = line->start + line->length;
    if (end > line->start && end <= text.length() && text.string()[end - 1] == u'\n') --end;
    if (line->fragments.empty() || p.x <= line->fragments.front().x) return line->start;
    // The fragment under the point, then its character whose middle is nearest.
    for (const auto& fr : line->fragments) {
        if (p.x > fr.x + fr.width) continue;
        Ref<Font> f = Font::fontWithName(fr.fontName, fr.fontSize);
        float x = fr.x;
        for (size_t i = fr.start; i < fr.start + fr.length; ++i) {
            // A surrogate pair is measured as one character, so the answer does not fall between
            // its halves.
            size_t len = text.string()[i] >= 0xD800 && text.string()[i] < 0xDC00 && i + 1 < fr.start + fr.length ? 2 : 1;
            float w = f->advance(utf16ToUtf8(std::u16string_view(text.string()).substr(i, len))).x;
            // The left half of a character gives the index before it, the right half the one
            // after: a character from 10 to 18 divides at 14.
            if (p.x < x + w / 2) return i;
            x += w;
            i += len - 1;
        }
        return std::min(fr.start + fr.length, end);
    }
    return end;
}

void TextLayout::clipAbout(PSContext& ctx, const Rect& clip, const Lies* lies, float x, float top) const {
    float x0 = clip.origin.x, x1 = clip.origin.x + clip.size.width;
    float y0 = clip.origin.y, y1 = clip.origin.y + clip.size.height;
    const Matrix ctm = ctx.currentmatrix();
    // Lines are filled through the clip's coverage, which is cut with it: they keep it whole.
    bool lined = false;
    for (const auto& line : lines_)
        for (const auto& fr : line.fragments) lined = lined || fr.underline || fr.strikethrough;
    // Without a list of verdicts, or with a scale of zero that could not be divided out again
    // below, the clip is used as it is.
    if (lies && !lined && clip.size.width > 0 && clip.size.height > 0 && ctm.a != 0 && ctm.d != 0) {
        // The device pixels of the ink drawn, and four more on each side.
        double ix0 = HUGE_VAL, ix1 = -HUGE_VAL, iy0 = HUGE_VAL, iy1 = -HUGE_VAL;
        for (const auto& line : lines_)
            for (const auto& fr : line.fragments) {
                // The pointer moves on for skipped fragments too, which keeps it in step with the
                // loops.
                if (*lies++ == Lies::off) continue;
                const Rect r = shifted(fr.ink, x + fr.x, top - line.baseline + fr.shift);
                const double ax = ctm.a * r.minX() + ctm.tx, bx = ctm.a * r.maxX() + ctm.tx;
                const double ay = ctm.d * r.minY() + ctm.ty, by = ctm.d * r.maxY() + ctm.ty;
                ix0 = std::min({ix0, ax, bx}), ix1 = std::max({ix1, ax, bx});
                iy0 = std::min({iy0, ay, by}), iy1 = std::max({iy1, ay, by});
            }
        const double m = 4;
        // At unit scale, ink from 100 to 180 in a clip from 0 to 1000 cuts the clip to 96 to 184.
        // The margin is wider than the two pixels in liesAgainst, so the smoothing of the glyphs
        // stays inside.
        ix0 = std::floor(ix0) - m, ix1 = std::ceil(ix1) + m, iy0 = std::floor(iy0) - m, iy1 = std::ceil(iy1) + m;
        // Back in user space: each side of the clip beyond them moves in to them, the others
        // stay exactly where they are.
        const double ux0 = (ix0 - ctm.tx) / ctm.a, ux1 = (ix1 - ctm.tx) / ctm.a;
        const double uy0 = (iy0 - ctm.ty) / ctm.d, uy1 = (iy1 - ctm.ty) / ctm.d;
        const double lo = std::min(ux0, ux1), hi = std::max(ux0, ux1), bottom = std::min(uy0, uy1), up = std::max(uy0, uy1);
        // If no fragment was counted the bounds are still infinite, and the clip stays whole.
        if (std::isfinite(lo) && std::isfinite(hi) && std::isfinite(bottom) && std::isfinite(up)) {
            if (lo > x0) x0 = float(lo);
            if (hi < x1) x1 = float(hi);
            if (bottom > y0) y0 = float(bottom);
            if (up < y1) y1 = float(up);
        }
    }
    // As rectclip builds its rectangle.
    ctx.newpath();
    ctx.moveto(x0, y0);
    ctx.lineto(x0, y1);
    ctx.lineto(x1, y1);
    ctx.lineto(x1, y0);
    ctx.closepath();
    ctx.clip();
    ctx.newpath();
}

void TextLayout::drawClipped(PSContext& ctx, float x, float top, const Rect& clip) const {
    const Matrix ctm = ctx.currentmatrix();
    // A matrix that turns or slants has no upright rectangles to compare. Such text is drawn in
    // full under the clip, with no verdicts.
    const bool keepsAxes = ctm.b == 0 && ctm.c == 0;
    // Where each fragment lies, in drawing order.
    thread_local std::vector<Lies> lies;
    // The buffer is shared by calls on this thread, so the verdicts of the last call have to go.
    lies.clear();
    bool clipped = !keepsAxes;
    // All the ink wholly inside, widened past the rounding of each fragment's place: every
    // fragment is inside.
    bool allInside = false;
    if (keepsAxes && !ink_.isEmpty()) {
        // The slack grows with the coordinates, as float rounding does: magnitudes adding up to
        // 2000 give 0.001 + 0.02 = 0.021.
        const float e = 1e-3f + 1e-5f * (std::fabs(x) + std::fabs(top) + std::fabs(ink_.minX()) + std::fabs(ink_.maxX()) +
                                         std::fabs(ink_.minY()) + std::fabs(ink_.maxY()));
        const Rect all(ink_.origin.x + x - e, ink_.origin.y + top - e, ink_.size.width + 2 * e, ink_.size.height + 2 * e);
        allInside = liesAgainst(ctm, all, clip) == Lies::inside;
    }
    for (std::size_t li = 0; li < lines_.size() && allInside; ++li)
        for (const auto& fr : lines_[li].fragments) lies.push_back(fr.ink.isEmpty() ? Lies::off : Lies::inside);
    for (std::size_t li = 0; li < lines_.size() && keepsAxes && !allInside; ++li)
        for (const auto& fr : lines_[li].fragments) {
            // A fragment without ink counts as off, so draw passes over it.
            lies.push_back(fr.ink.isEmpty() ? Lies::off
                                            : liesAgainst(ctm, shifted(fr.ink, x + fr.x, top - lines_[li].baseline + fr.shift), clip));
            clipped = clipped || lies.back() == Lies::across;
        }
    // The clip, colour and font set from here on end with grestore, so the caller's state is kept.
    ctx.gsave();
    // Set when a fragment crosses the edge, or when the matrix ruled out the test. Otherwise the
    // fragments are wholly in or skipped, and drawing needs no clip.
    if (clipped) clipAbout(ctx, clip, keepsAxes ? lies.data() : nullptr, x, top);
    draw(ctx, x, top, keepsAxes ? lies.data() : nullptr);
    ctx.grestore();
}

void TextLayout::draw(PSContext& ctx, float x, float top, const Lies* lies) const {
    const Font* font = nullptr;
    // A placeholder: colorSet makes the first fragment set its colour even if it happens to match
    // this one.
    RGBColor color{1, 2, 3};
    bool colorSet = false;
    // Fragments in one font and colour go out together.
    thread_local std::vector<PSContext::PlacedText> run;
    run.clear();
    // showPlaced paints with the current colour and font, so what has been gathered has to go out
    // before either changes.
    auto flush = [&ctx] {
        if (!run.empty()) ctx.showPlaced(run.data(), run.size());
        run.clear();
    };
    for (const auto& line : lines_) {
        for (const auto& fr : line.fragments) {
            float bx = x + fr.x, by = top - line.baseline + fr.shift;
            // Read before anything else is decided, so the pointer advances once for each
            // fragment.
            if (lies && *lies++ == Lies::off) continue;
            if (!colorSet || !(fr.color == color)) {
                flush();
                ctx.setrgbcolor(fr.color.r / 255.f, fr.color.g / 255.f, fr.color.b / 255.f);
                color = fr.color;
                colorSet = true;
            }
            if (fr.font.get() != font) {
                flush();
                ctx.selectfont(fr.font);
                font = fr.font.get();
            }
            // Holds a pointer into the layout's own fragment, which stays in place until the run
            // is flushed within this call.
            run.push_back({bx, by, fr.utf8, &fr.shaped});
            if (!fr.underline && !fr.strikethrough) continue;
            // The text goes out before its lines, so the underline and strike are painted over the
            // glyphs and later fragments over both.
            flush();
            if (fr.underline) ctx.rectfill(bx, by - fr.fontSize * 0.12f, fr.width, std::max(0.5f, fr.fontSize * 0.06f));
            if (fr.strikethrough)
                ctx.rectfill(bx, by + fr.fontSize * 0.28f, fr.width, std::max(0.5f, fr.fontSize * 0.06f));
        }
    }
    // The last run has no change of colour or font after it to send it out.
    flush();
}

}  // namespace kit
