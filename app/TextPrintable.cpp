/*
 * Wraps text into lines and prints them on pages stacked along the y axis. linesOf fills the lines
 * beforehand; page count, page rectangles and drawing all derive from paper, margin and lines, so
 * these must not change during a print.
 */
#include "app/TextPrintable.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/PSContext.h"

namespace pellum {

std::vector<std::string> TextPrintable::linesOf(const std::string& t, std::size_t lineLength) {
    // A length of 0 would cut nothing off and loop for ever.
    lineLength = std::max<std::size_t>(lineLength, 1);
    std::vector<std::string> lines;
    std::size_t pos = 0;
    // With "<=", empty text gives one empty line, and so does a final newline.
    while (pos <= t.size()) {
        std::size_t end = t.find('\n', pos);
        if (end == std::string::npos) end = t.size();
        std::string para = t.substr(pos, end - pos);
        while (para.size() > lineLength) {
            // The search includes the blank just past the limit: "aaa bbb ccc" at 7 splits into
            // "aaa bbb" and "ccc".
            std::size_t cut = para.rfind(' ', lineLength);
            if (cut == std::string::npos || cut == 0) cut = lineLength;
            lines.push_back(para.substr(0, cut));
            para.erase(0, cut + (para[cut] == ' ' ? 1 : 0));
        }
        lines.push_back(para);
        pos = end + 1;
    }
    return lines;
}

int TextPrintable::linesPerPage() const { return std::max(1, int((paper.height - 2 * margin) / lineHeight)); }

int TextPrintable::pageCount() const {
    // Rounds up: 61 lines at 60 a page give (61 + 59) / 60 = 2.
    return std::max(1, int((lines.size() + std::size_t(linesPerPage()) - 1) / std::size_t(linesPerPage())));
}

bool TextPrintable::knowsPagesFirstLast(int* first, int* last) {
    *first = 1;
    *last = pageCount();
    return true;
}

kit::Rect TextPrintable::rectForPage(int n) { return {0, float(n - 1) * paper.height, paper.width, paper.height}; }

void TextPrintable::drawPageRect(const kit::Rect& r) {
    // Recovers the zero-based page from rectForPage's origin, rounding away float error.
    const int page = int(std::lround(r.origin.y / paper.height));
    kit::PSContext& ctx = kit::currentContext();
    ctx.setgray(0);
    ctx.selectfont("Courier", fontSize);
    const int per = linesPerPage();
    for (int i = 0; i < per; ++i) {
        std::size_t at = std::size_t(page * per + i);
        if (at >= lines.size()) break;
        ctx.moveto(r.origin.x + margin, r.origin.y + paper.height - margin - lineHeight * float(i + 1));
        ctx.show(lines[at]);
    }
}

}  // namespace pellum
