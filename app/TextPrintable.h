// TextPrintable: plain text printed in Courier on sheets of the paper size inside equal
// margins, long lines broken at blanks, one sheet after another.
#pragma once

#include <string>
#include <vector>

#include "platform/appkit/PrintOperation.h"

namespace pellum {

struct TextPrintable : kit::Printable {
    static constexpr float lineHeight = 13;
    static constexpr float fontSize = 10;

    kit::Size paper{612, 792};
    float margin = 36;
    std::vector<std::string> lines;
    std::string title;

    // The text as printed lines: paragraphs broken at blanks to fit the line length.
    static std::vector<std::string> linesOf(const std::string& text, std::size_t lineLength);
    int linesPerPage() const;
    int pageCount() const;
    bool knowsPagesFirstLast(int* first, int* last) override;
    kit::Rect rectForPage(int n) override;
    void drawPageRect(const kit::Rect& r) override;
    std::string jobTitle() const override { return title; }
};

}  // namespace pellum
