// Page tables: edges merged within the tolerance, spans, the order of the cells, and the
// HTML written for whole pages, compared character for character.
#include <gtest/gtest.h>

#include "export/TableInfo.h"
#include "model/TextGraphic.h"
#include "tests/export/WebFixtures.h"

namespace pellum {
namespace {

using test::Box;
using test::WebDefaults;
using test::WebPage;

// Lays out pages of boxes and checks the column edges, the spans and the HTML that come out.
// layout() runs the layout for one WebPage, compact() also writes it without the readable extras,
// and values() reduces a list of edges to plain numbers. The spacer, cell and table helpers build
// the expected markup piece by piece, so that a whole page can be matched exactly. Where a test
// depends on preferences, its WebDefaults object is made before the layout runs.
std::vector<int> values(const std::vector<kit::Ref<TableCellInfo>>& list) {
    std::vector<int> v;
    for (const auto& e : list) v.push_back(e->value());
    return v;
}

// Without withFolder no folder is passed at all. With move set the layout changes the bounds of
// the page's own graphics, which only the last test wants.
kit::Ref<TableInfo> layout(WebPage& page, bool withFolder = true, bool move = false) {
    auto table = kit::make<TableInfo>();
    std::optional<std::string> folder;
    if (withFolder) folder = std::string("/nonexistent-web-folder");
    table->initForViewInPRecordDocMoveThemNoGraphics(page.view.get(), folder, page.record.get(), nullptr, move, false);
    return table;
}

std::string compact(WebPage& page) {
    std::string out;
    layout(page)->outputToStreamReadable(out, false);
    return out;
}

const std::string kSpacer = "images/microdot.gif";
// One cell of the row that fixes the column widths in compatible mode: the image is as wide as its
// column, and the callers give it a height of 1.
std::string spacerCell(int w, int h) {
    return "<TD><IMG SRC=\"" + kSpacer + "\" WIDTH=" + std::to_string(w) + " HEIGHT=" + std::to_string(h) + "></TD>";
}
// A row with a single cell across all columns. Its image holds the table at full width, and the
// image's height is the empty space that the row stands for.
std::string spacerRow(int cols, int w, int h) {
    return "<TR><TD COLSPAN=" + std::to_string(cols) + "><IMG SRC=\"" + kSpacer + "\" WIDTH=" + std::to_string(w) +
           " HEIGHT=" + std::to_string(h) + "></TD></TR>";
}
// Only opens the row, so each expected string adds the closing TR itself after its last cell.
const std::string kRow = "<TR VALIGN=\"top\" ALIGN=\"left\">";
std::string cell(int rows, int cols, const std::string& html) {
    return "<TD ROWSPAN=" + std::to_string(rows) + " COLSPAN=" + std::to_string(cols) + ">" + html + "</TD>";
}
std::string table(int width, const std::string& body) {
    return "<TABLE BORDER=0 CELLPADDING=0 CELLSPACING=0 WIDTH=" + std::to_string(width) + ">" + body + "</TABLE>";
}

TEST(TableInfo, EdgesMergeWithinTheToleranceAndNarrowGraphicsNeverMerge) {
    struct Case {
        const char* what;
        std::vector<Box> boxes;
        std::vector<int> columns;
        std::vector<int> firstColumns;  // the column edge index each graphic starts at
        std::vector<int> colSpans;
    };
    // An end is measured from the left edge after merging, so the width is kept: the box at 13,
    // 100 wide, joins the edge at 10 and ends at 110, not 113. A span is the index of the end edge
    // less that of the start: with edges 0, 10, 12, 17 and 110, the box from 10 to 110 runs from
    // index 1 to index 4 and spans 3.
    const Case cases[] = {
        {"left edges 2 apart share an edge", {{0, 0, 100, 20}, {2, 40, 50, 20}}, {0, 50, 100}, {0, 0}, {2, 1}},
        {"3 apart still share it", {{10, 0, 100, 20}, {13, 40, 100, 20}}, {0, 10, 110}, {1, 1}, {1, 1}},
        {"4 apart do not", {{10, 0, 100, 20}, {14, 40, 100, 20}}, {0, 10, 14, 110, 114}, {1, 2}, {2, 2}},
        {"a 5 wide graphic joins no edge 2 away", {{10, 0, 100, 20}, {12, 40, 5, 20}}, {0, 10, 12, 17, 110}, {1, 2}, {3, 1}},
        {"a 6 wide graphic does join it", {{10, 0, 100, 20}, {12, 40, 6, 20}}, {0, 10, 16, 110}, {1, 1}, {2, 1}},
        {"a 5 wide graphic joins its own position", {{10, 0, 100, 20}, {10, 40, 5, 20}}, {0, 10, 15, 110}, {1, 1}, {2, 1}},
        {"an end merges with an edge up to 3 beyond", {{0, 0, 100, 20}, {0, 40, 98, 20}}, {0, 100}, {0, 0}, {1, 1}},
        {"an end never merges with an edge before it", {{0, 0, 100, 20}, {0, 40, 102, 20}}, {0, 100, 102}, {0, 0}, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WebPage ordered;
        ordered.place(c.boxes);
        auto t = layout(ordered, false);
        EXPECT_EQ(values(t->columnList()), c.columns);
        // Fatal, because the loop below indexes this list by the number of boxes.
        ASSERT_EQ(t->allTableItems().size(), c.boxes.size());
        for (std::size_t i = 0; i < c.boxes.size(); ++i) {
            const TableData& cell = *t->allTableItems()[i];
            EXPECT_EQ(cell.graphic(), ordered.graphics[i]);
            EXPECT_EQ(cell.column(), c.firstColumns[i]) << "graphic " << i;
            EXPECT_EQ(cell.colSpan(), c.colSpans[i]) << "graphic " << i;
        }
    }
}

TEST(TableInfo, GraphicsLeftOfTheMarginStartAtZeroAndOnesWhollyLeftEndBelowIt) {
    WebPage page;
    page.place({{-10, 0, 50, 20}, {-50, 40, 30, 20}});
    auto t = layout(page, false);
    // Both starts are drawn up to 0, but the ends come from the true positions: -10 + 50 gives 40
    // and -50 + 30 gives -20. The second graphic therefore ends at an edge before its start, and
    // its span is 0.
    EXPECT_EQ(values(t->columnList()), (std::vector<int>{-20, 0, 40}));
    const TableData& partly = *t->allTableItems()[0];
    const TableData& wholly = *t->allTableItems()[1];
    EXPECT_EQ(t->columnList()[std::size_t(partly.column())]->value(), 0);
    EXPECT_EQ(partly.colSpan(), 1);
    EXPECT_EQ(t->columnList()[std::size_t(wholly.column())]->value(), 0);
    EXPECT_EQ(wholly.colSpan(), 0);
}

TEST(TableInfo, WritesWholePages) {
    struct Case {
        const char* what;
        std::vector<Box> boxes;
        bool compat;
        int omniBug;
        std::string html;
    };
    // With compatibility on, the column spacers already take one pixel, so a gap of 30 leaves a
    // spacer row of 29. OmniVerticalBug turns an even 120 into 121 in the spacer only; the table's
    // own WIDTH stays 120. In the last case the row edges are 0, 20, 100, 130 and 150: the tall
    // graphic covers two rows, the second has no cell starting in it and is written as an empty
    // TR, and the band from 100 to 130 becomes a spacer row of 30.
    const Case cases[] = {
        {"one graphic on the top margin line", {{0, 0, 100, 50, "<X1>"}}, false, 0,
         table(100, spacerRow(1, 100, 1) + kRow + cell(1, 1, "<X1>") + "</TR>")},
        {"compatible: only the one-pixel row of column spacers", {{0, 0, 100, 50, "<X1>"}}, true, 0,
         table(100, "<TR>" + spacerCell(100, 1) + "</TR>" + kRow + cell(1, 1, "<X1>") + "</TR>")},
        {"below the top: a spacer row as tall as the first row, an empty first column",
         {{20, 30, 100, 50, "<X1>"}}, false, 0,
         table(120, spacerRow(2, 120, 30) + kRow + "<TD></TD>" + cell(1, 1, "<X1>") + "</TR>")},
        {"compatible: column spacers, then a spacer row one pixel shorter", {{20, 30, 100, 50, "<X1>"}}, true, 0,
         table(120, "<TR>" + spacerCell(20, 1) + spacerCell(100, 1) + "</TR>" + spacerRow(2, 120, 29) + kRow +
                        "<TD></TD>" + cell(1, 1, "<X1>") + "</TR>")},
        {"OmniVerticalBug widens spacers of an even table only", {{20, 30, 100, 50, "<X1>"}}, false, 1,
         table(120, spacerRow(2, 121, 30) + kRow + "<TD></TD>" + cell(1, 1, "<X1>") + "</TR>")},
        {"an odd width keeps its spacers", {{20, 30, 101, 50, "<X1>"}}, false, 1,
         table(121, spacerRow(2, 121, 30) + kRow + "<TD></TD>" + cell(1, 1, "<X1>") + "</TR>")},
        {"spans, and rows after the last cell are not written",
         {{0, 0, 200, 40, "<G1>"}, {0, 40, 100, 40, "<G2>"}, {100, 40, 100, 60, "<G3>"}}, false, 0,
         table(200, spacerRow(2, 200, 1) + kRow + cell(1, 2, "<G1>") + "</TR>" + kRow + cell(1, 1, "<G2>") +
                        cell(2, 1, "<G3>") + "</TR>")},
        {"an empty band between graphics is a spacer row; covered columns get no cell",
         {{0, 0, 50, 100, "<TALL>"}, {60, 0, 50, 20, "<A>"}, {0, 130, 110, 20, "<B>"}}, false, 0,
         table(110, spacerRow(3, 110, 1) + kRow + cell(2, 1, "<TALL>") + "<TD></TD>" + cell(1, 1, "<A>") + "</TR>" +
                        "<TR></TR>" + spacerRow(3, 110, 30) + kRow + cell(1, 3, "<B>") + "</TR>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WebDefaults defaults{{"HTML_OldBrowserCompatibility", c.compat}, {"OmniVerticalBug", std::int64_t(c.omniBug)}};
        WebPage page;
        page.place(c.boxes);
        EXPECT_EQ(compact(page), c.html);
    }
}

TEST(TableInfo, AnEmptyPageWritesNothing) {
    WebPage page;
    std::string out;
    // An empty page counts as success, and even readable output adds no comments to it.
    EXPECT_TRUE(layout(page)->outputToStreamReadable(out, true));
    EXPECT_EQ(out, "");
}

TEST(TableInfo, OfTwoGraphicsStartingAtTheSameEdgesTheLaterIsWrittenAndTheOtherReported) {
    WebDefaults defaults{{"HTML_OldBrowserCompatibility", false}};
    WebPage page;
    page.place({{0, 0, 100, 50, "<FIRST>"}});
    page.place({{0, 0, 60, 30, "<FRONT>"}});  // in front, so laid out first
    auto t = layout(page);
    // Only the starting row and column decide the clash, not the size: 100 by 50 and 60 by 30 both
    // open at the same corner, where the table has room for one cell. The loser goes to
    // droppedTableItems(), so it can still be reported.
    ASSERT_EQ(t->sortedTableItems().size(), 1u);
    EXPECT_EQ(t->sortedTableItems()[0]->htmlCode(), "<FIRST>");
    ASSERT_EQ(t->droppedTableItems().size(), 1u);
    EXPECT_EQ(t->droppedTableItems()[0]->htmlCode(), "<FRONT>");
    std::string out;
    t->outputToStreamReadable(out, false);
    EXPECT_EQ(out.find("<FRONT>"), std::string::npos);
}

TEST(TableInfo, OneTextGraphicAtTheMarginsIsWrittenWithoutATable) {
    struct Case {
        float dx, dy;
        int tolerance;
        bool quick;
    };
    // The offset must be strictly smaller than the tolerance, in either direction: 2.5 passes with
    // 3, but 3 does not. With a tolerance of 0 not even a graphic exactly at the margins
    // qualifies, since 0 is not below 0.
    const Case cases[] = {{2.5f, 0, 3, true}, {0, -2.5f, 3, true}, {3, 0, 3, false}, {0, 3, 3, false}, {0, 0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy) + " tolerance " + std::to_string(c.tolerance));
        WebPage page(c.tolerance);
        auto text = kit::make<TextGraphic>();
        text->init();
        text->setBounds(WebPage::pageRect({c.dx, c.dy, 200, 40}));
        page.view->insertGraphic(text.get());
        auto t = layout(page, false);
        EXPECT_EQ(t->canPlaceQuickly(), c.quick);
        std::string out;
        t->outputToStreamReadable(out, false);
        EXPECT_EQ(out.find("<TABLE") == std::string::npos, c.quick);
    }
}

TEST(TableInfo, ReadableOutputNamesEachCellInASafeComment) {
    WebDefaults defaults{{"HTML_OldBrowserCompatibility", false}};
    WebPage page;
    page.place({{0, 0, 100, 50, "<X1>"}});
    // A > inside the note could end the HTML comment early in a browser, so the note must not be
    // written as it stands.
    page.graphics[0]->setNote(std::string("a>b!c>"));
    std::string out;
    layout(page)->outputToStreamReadable(out, true);
    EXPECT_NE(out.find("<!-- a_b_c -->\n<TD ROWSPAN=1 COLSPAN=1><X1></TD>"), std::string::npos) << out;
    EXPECT_NE(out.find("<!-- these are the column widths: -->\n<!-- 100 :  -->"), std::string::npos) << out;

    // Unsafe characters become underscores and one at the end is dropped, so "ab>" gives "ab".
    // When nothing is left, as for "!", a single space takes its place. The two UTF-8 bytes of e
    // acute count as one character and give one underscore.
    const std::pair<const char*, const char*> comments[] = {
        {"plain", "plain"}, {"a>b", "a_b"}, {"ab>", "ab"}, {"!", " "}, {"x\xC3\xA9y", "x_y"}, {"\xC3\xA9", " "}};
    for (auto [in, safe] : comments) EXPECT_EQ(TableInfo::browserSafeComment(in), safe) << in;
}

TEST(TableInfo, AlignToTableMovesEachGraphicOntoItsMergedEdges) {
    WebPage page;
    // The second box starts 2 right of the first one's left edge and 2 below its bottom edge at
    // 20, so it moves to 0, 20 and keeps its size. The third is only 5 wide and has no edge of
    // another box within 3 of its left or top side, so it stays.
    page.place({{0, 0, 100, 20}, {2, 22, 50, 20}, {12, 100, 5, 5}});
    // Copied before the layout, which moves the graphics in place.
    kit::Rect narrow = page.graphics[2]->bounds();
    layout(page, false, true);
    // Two left and two up onto the first graphic's edges.
    EXPECT_EQ(page.graphics[1]->bounds(), WebPage::pageRect({0, 20, 50, 20}));
    EXPECT_EQ(page.graphics[0]->bounds(), WebPage::pageRect({0, 0, 100, 20}));
    EXPECT_EQ(page.graphics[2]->bounds(), narrow);
}

}  // namespace
}  // namespace pellum
