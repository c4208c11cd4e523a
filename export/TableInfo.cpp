/*
 * Turns the boxes of a page's graphics into an HTML table. Building makes a cell per graphic,
 * inserts its box sides into two ascending edge lists, then derives indexes and spans from
 * positions in those lists; the ordered cell list comes last, since it reads the finished edges.
 * Output and drawing only read that result, so the table must be built before either is called.
 * Distances in the edge lists count from the left margin rightwards and from the top margin
 * downwards, whereas page coordinates rise upwards.
 */
#include "export/TableInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>

#include "canvas/GraphicViewTamberDesign.h"
#include "canvas/PageHtmlRecord.h"
#include "model/DefaultsAccess.h"
#include "model/Graphic.h"
#include "model/TextGraphic.h"
#include "platform/graphics/PSContext.h"
#include "platform/graphics/Wraps.h"

namespace pellum {

KIT_DEFINE_CLASS(TableInfo, kit::Object, 0)

namespace {

std::string format(const char* f, int a) {
    char buf[64];
    std::snprintf(buf, sizeof buf, f, a);
    return buf;
}

// Keeps the layout switch in one place: compact output gets no line breaks at all, readable output
// gets n of them.
void lineBreaks(std::string& out, bool readable, int n = 2) {
    if (readable) out.append(std::size_t(n), '\n');
}

}  // namespace

TableInfo* TableInfo::initForViewInPRecordDocMoveThemNoGraphics(GraphicViewTamberDesign* view,
                                                               const std::optional<std::string>& folder,
                                                               PageHtmlRecord* record, DocumentVellix* doc,
                                                               bool move, bool noGraphics, WebFileNames* names) {
    document_ = doc;
    graphicView_ = view;
    pRecord_ = record;
    columnList_.clear();
    rowList_.clear();
    tdList_.clear();
    allCells_.clear();
    leftOut_.clear();
    if (!view) return this;
    viewBounds_ = view->bounds();
    // A copy: rendering a graphic may change the page's list while the cells are made.
    const GraphicList graphics = view->graphics();
    graphicCount_ = int(graphics.size());
    if (graphics.empty()) return this;

    // A graphic adds at most one start and one end edge to each list, and the zero edge makes one
    // more, hence 2n + 1.
    std::size_t n = graphics.size();
    allCells_.reserve(n);
    columnList_.reserve(2 * n + 1);
    rowList_.reserve(2 * n + 1);
    // Both lists begin with an edge at 0 that belongs to no cell, so the blank space before the
    // first graphic becomes a column or row of its own and counts in width() and height().
    columnList_.push_back(kit::make<TableCellInfo>());
    columnList_.back()->initValueTableDataStartsHere(0, nullptr, true);
    rowList_.push_back(kit::make<TableCellInfo>());
    rowList_.back()->initValueTableDataStartsHere(0, nullptr, true);

    for (const auto& g : graphics) {
        auto cell = kit::make<TableData>();
        if (!folder) {
            cell->initForGraphicForForViewPRecord(g.get(), doc, view, record);
            allCells_.push_back(cell);
            continue;
        }
        // A cell that answers null or throws a standard exception costs only its own graphic: it
        // is noted in leftOut_, takes no part in the edges, and the rest of the page is still laid
        // out.
        TableData* made = nullptr;
        try {
            made = cell->initForGraphicInForForViewPRecordNoGraphics(g.get(), *folder, doc, view, record, noGraphics,
                                                                     names);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            made = nullptr;
        }
        if (made) allCells_.push_back(cell);
        else leftOut_.push_back(g.get());
    }

    // Without a record there are no margins and the tolerance is 0, so only edges at exactly equal
    // positions are shared.
    int topMargin = record ? record->topMargin() : 0;
    int leftMargin = record ? record->leftMargin() : 0;
    int fudge = record ? record->gridSize() : 0;
    int height = int(viewBounds_.size.height - float(topMargin));
    for (const auto& cell : allCells_) findStartsAndStopsHeightLeftMarginMoveFudge(cell.get(), height, leftMargin, move, fudge);

    // Indexes are handed out only after all cells are placed, because an insertion during placing
    // would shift the position of every later edge.
    for (std::size_t i = 0; i < columnList_.size(); ++i) columnList_[i]->setStartsToIsColumn(int(i), true);
    for (std::size_t j = 0; j < rowList_.size(); ++j) rowList_[j]->setStartsToIsColumn(int(j), false);

    // A span is the number of edges from a cell's start to its end: a start at edge 1 and an end
    // at edge 4 give 3. It stays 0 when no later edge ends the cell, as with a box whose start and
    // end truncate to the same value.
    for (int pass = 0; pass < 2; ++pass) {
        auto& list = pass == 0 ? columnList_ : rowList_;
        for (std::size_t i = 0; i < list.size(); ++i) {
            for (TableData* cell : list[i]->startTableDataList()) {
                int span = 0;
                for (std::size_t k = i + 1; k < list.size(); ++k) {
                    if (list[k]->endsHere(cell)) {
                        span = int(k - i);
                        break;
                    }
                }
                if (pass == 0) cell->setColSpan(span);
                else cell->setRowSpan(span);
            }
        }
    }

    // Walking rows first and columns second gives the order in which HTML needs the cells. One
    // cell is taken per row and column, so another with the same start stays in allCells_ only.
    // The inner search finds the owning reference for the bare pointer.
    int rows = numberRows(), columns = numberColumns();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            TableData* cell = columnList_[std::size_t(c)]->startForRow(r);
            if (!cell) continue;
            for (const auto& owned : allCells_) {
                if (owned.get() == cell) {
                    tdList_.push_back(owned);
                    break;
                }
            }
        }
    }
    return this;
}

int TableInfo::width() const { return columnList_.empty() ? 0 : columnList_.back()->value(); }

int TableInfo::height() const { return rowList_.empty() ? 0 : rowList_.back()->value(); }

// The pointers stay owned by allCells_, so they must not outlive this table or its next layout.
std::vector<TableData*> TableInfo::droppedTableItems() const {
    std::vector<TableData*> dropped;
    for (const auto& cell : allCells_) {
        bool written = false;
        for (const auto& t : tdList_) written = written || t.get() == cell.get();
        if (!written) dropped.push_back(cell.get());
    }
    return dropped;
}

// Flips the box into table distances and enters it in both lists. With height 700 and left margin
// 20, a box at x 50, y 600, sized 100 by 50, gives columns 30 to 130 and rows 50 to 100. Starts
// before the margin are clamped to 0; ends are not.
void TableInfo::findStartsAndStopsHeightLeftMarginMoveFudge(TableData* cell, int height, int leftMargin, bool move,
                                                           int fudge) {
    kit::Rect r = cell->gRect();
    float x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
    float H = float(height), L = float(leftMargin);
    int colStart = x - L > 0 ? int(std::trunc(x - L)) : 0;
    int colEnd = int(std::trunc(x + w - L));
    float top = H - (y + h);
    int rowStart = top > 0 ? int(std::trunc(top)) : 0;
    int rowEnd = int(std::trunc(H - y));
    float dx = startsAndStopsIntoListStartValueEndValueCoalesce(cell, columnList_, colStart, colEnd, fudge);
    float dr = startsAndStopsIntoListStartValueEndValueCoalesce(cell, rowList_, rowStart, rowEnd, fudge);
    // Row offsets grow downwards and page coordinates upwards, so the vertical shift changes sign.
    if (move && (dx != 0 || dr != 0) && cell->graphic()) {
        kit::Point delta{dx, -dr};
        cell->graphic()->moveBy(&delta);
    }
}

// Needs the list in ascending order and keeps it so. With edges 0 and 100, tolerance 5 and an
// extent of 97 to 197, the start joins 100, the offset is 3 and the end moves to 200, where a new
// edge is added.
float TableInfo::startsAndStopsIntoListStartValueEndValueCoalesce(TableData* cell,
                                                                 std::vector<kit::Ref<TableCellInfo>>& list,
                                                                 int start, int end, int coalesce) {
    // An extent shorter than twice the tolerance is matched exactly, since otherwise both of its
    // sides could merge into one edge and leave it without a span. With tolerance 8, an extent of
    // 10 is treated this way and one of 16 is not.
    int c = end - start < 2 * coalesce ? 0 : coalesce;
    float offset = 0;
    auto edge = [](int value, TableData* td, bool startsHere) {
        auto e = kit::make<TableCellInfo>();
        e->initValueTableDataStartsHere(value, td, startsHere);
        return e;
    };
    std::size_t i = 0;
    // Finds the first edge not below the tolerance range. It is either within the range and
    // shared, or beyond it, and then the new edge belongs just before it.
    for (; i < list.size(); ++i)
        if (list[i]->value() >= start - c) break;
    if (i == list.size()) {
        list.push_back(edge(start, cell, true));
    } else if (list[i]->value() <= start + c) {
        list[i]->addTableDataStartsHere(cell, true);
        offset = float(list[i]->value() - start);
    } else {
        list.insert(list.begin() + std::ptrdiff_t(i), edge(start, cell, true));
    }
    // The end follows the shifted start, so the extent keeps its length.
    end += int(offset);
    // Unlike a start, an end joins only an edge at its own position or up to c above it, never one
    // below, so the cell is not made smaller than its graphic.
    for (i = 0; i < list.size(); ++i)
        if (list[i]->value() >= end) break;
    if (i == list.size()) list.push_back(edge(end, cell, false));
    else if (list[i]->value() <= end + c) list[i]->addTableDataStartsHere(cell, false);
    else list.insert(list.begin() + std::ptrdiff_t(i), edge(end, cell, false));
    return offset;
}

// True when the page holds a single text graphic whose top left corner lies within the tolerance
// of the margin corner. The comparison is strict, so a missing record or a tolerance of 0 answers
// false even for an exact fit.
bool TableInfo::canPlaceQuickly() const {
    if (!graphicView_ || graphicView_->graphics().size() != 1) return false;
    auto* text = dynamic_cast<TextGraphic*>(graphicView_->graphics().front().get());
    if (!text) return false;
    kit::Rect b = text->bounds();
    float c = pRecord_ ? float(pRecord_->gridSize()) : 0;
    float L = pRecord_ ? float(pRecord_->leftMargin()) : 0;
    float T = pRecord_ ? float(pRecord_->topMargin()) : 0;
    return std::fabs(b.origin.x - (viewBounds_.origin.x + L)) < c &&
           std::fabs(b.origin.y + b.size.height - (viewBounds_.size.height - T)) < c;
}

// Only even widths are changed: with a default of 1, 600 becomes 601 and 601 stays. A default of 0
// turns the adjustment off.
int TableInfo::gifWidthForTableWidth(int width) const {
    int bug = TBGetDefaultIntValue("OmniVerticalBug");
    return bug != 0 && width % 2 == 0 ? width + bug : width;
}

std::string TableInfo::browserSafeComment(const std::string& text) {
    // Characters, not bytes: a UTF-8 sequence is one character above 127.
    std::vector<std::string> chars;
    for (std::size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length of the sequence. A stray byte counts as one character, as
        // does a lead byte whose sequence runs past the end of the text; both are above 127 and so
        // are replaced.
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        if (i + len > text.size()) len = 1;
        chars.push_back(text.substr(i, len));
        i += len;
    }
    // Replacing ">" keeps the text from containing the "-->" that would close the HTML comment
    // around it.
    auto unsafe = [](const std::string& ch) {
        return static_cast<unsigned char>(ch[0]) > 127 || ch == "!" || ch == ">";
    };
    // A lone unsafe character would otherwise be dropped as the last one and leave nothing; longer
    // text such as "a>b!" becomes "a_b".
    if (chars.size() == 1 && unsafe(chars[0])) return " ";
    std::string out;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        if (!unsafe(chars[i])) out += chars[i];
        else if (i + 1 < chars.size()) out += '_';
    }
    return out;
}

// maxCol is exclusive, so a maxCol of 0 answers true without looking at a cell.
bool TableInfo::isTotallyEmptyMaxCol(int row, int maxCol) const {
    for (int k = 0; k < maxCol; ++k)
        for (const auto& cell : tdList_)
            if (cell->usesRowAndCol(row, k)) return false;
    return true;
}

// The path is relative to the page. One picture serves for every gap, because the tags stretch it
// with WIDTH and HEIGHT.
std::string TableInfo::spacerPath() const { return "images/microdot.gif"; }

// Writes the spacer rows above the cells. With hasHeight the spacer stands for the whole first row
// band, which the caller must then skip; otherwise it is 1 high.
void TableInfo::outputTopRowReadableHasHeight(std::string& out, bool readable, bool hasHeight) const {
    int W = gifWidthForTableWidth(width());
    bool compat = TBGetDefaultBoolValue("HTML_OldBrowserCompatibility") && columnList_.size() > 1;
    int first = hasHeight && rowList_.size() > 1 ? rowList_[1]->value() : 1;
    if (readable) {
        out += "\n<!-- these are the column widths: -->\n<!-- ";
        for (std::size_t i = 0; i + 1 < columnList_.size(); ++i)
            out += format("%d : ", columnList_[i + 1]->value() - columnList_[i]->value());
        out += " -->";
        out += "\n<!-- these are the row heights: -->\n<!-- ";
        if (compat) out += "1 : ";
        for (std::size_t i = 0; i + 1 < rowList_.size(); ++i) {
            int h = rowList_[i + 1]->value() - rowList_[i]->value();
            if (compat && i == 0) h -= 1;
            out += format("%d : ", h);
        }
        out += " -->\n\n";
    }
    // The extra row holds one spacer per column to fix the column widths. Its height of 1 is taken
    // from the next spacer, so a band of 30 is written as 1 and 29, and a band of 1 needs no
    // second row.
    if (compat) {
        first -= 1;
        if (readable) out += "\n<!-- This row included for unintelligent browsers -->\n";
        out += "<TR>";
        for (std::size_t i = 0; i + 1 < columnList_.size(); ++i) {
            out += "<TD><IMG SRC=\"" + spacerPath() + "\" WIDTH=" +
                   std::to_string(columnList_[i + 1]->value() - columnList_[i]->value()) + " HEIGHT=1></TD>";
        }
        out += "</TR>";
        lineBreaks(out, readable);
    }
    if (first > 0) {
        out += "<TR>";
        out += "<TD COLSPAN=" + std::to_string(numberColumns()) + "><IMG SRC=\"" + spacerPath() +
               "\" WIDTH=" + std::to_string(W) + " HEIGHT=" + std::to_string(first) + "></TD>";
        out += "</TR>";
        lineBreaks(out, readable);
    }
}

// Fills a row that no cell touches with one spacer as high as the gap between its two edges.
// terminateLast is for a caller that still has a row open.
void TableInfo::outputEmptyRowAndTerminateLastToReadable(int row, bool terminateLast, std::string& out,
                                                        bool readable) const {
    if (terminateLast) {
        out += "</TR>";
        lineBreaks(out, readable);
    }
    int h = std::size_t(row + 1) < rowList_.size() ? rowList_[std::size_t(row) + 1]->value() -
                                                         rowList_[std::size_t(row)]->value()
                                                   : 0;
    out += "<TR><TD COLSPAN=" + std::to_string(numberColumns()) + "><IMG SRC=\"" + spacerPath() + "\" WIDTH=" +
           std::to_string(gifWidthForTableWidth(width())) + " HEIGHT=" + std::to_string(h) + "></TD></TR>";
    lineBreaks(out, readable);
}

// Counting from 1 writes one cell fewer than count: 3 gives two, and 1 or less gives none.
void TableInfo::outputEmptyColumnsTo(int count, std::string& out) {
    for (int i = 1; i < count; ++i) out += "<TD></TD>";
}

// In readable output a non-empty note replaces the title and identifier as the cell's label. Both
// pass through browserSafeComment because they end up inside an HTML comment.
void TableInfo::outputCell(const TableData& cell, std::string& out, bool readable) const {
    if (readable && cell.graphic()) {
        Graphic* g = cell.graphic();
        const auto& note = g->note();
        if (note && !note->empty()) out += "<!-- " + browserSafeComment(*note) + " -->\n";
        else out += "\n\n<!-- " + browserSafeComment(g->title()) + " " + std::to_string(g->identifier()) + " -->\n";
    }
    out += "<TD ROWSPAN=" + std::to_string(cell.rowSpan()) + " COLSPAN=" + std::to_string(cell.colSpan()) + ">" +
           cell.htmlCode() + "</TD>";
}

bool TableInfo::outputToStreamReadable(std::string& out, bool readable) const {
    if (graphicCount_ == 0 || tdList_.empty()) return true;
    // A single text graphic at the margin corner needs no table, so its HTML goes out bare. The
    // check above guarantees that there is a first cell.
    if (canPlaceQuickly()) {
        lineBreaks(out, readable);
        out += tdList_.front()->htmlCode();
        lineBreaks(out, readable);
        std::fprintf(stderr, "Attempting to optimize the text layout by reducing tables...\n");
        return true;
    }
    out += "<TABLE BORDER=0 CELLPADDING=0 CELLSPACING=0 WIDTH=" + std::to_string(width()) + ">";
    lineBreaks(out, readable);
    int first = 0;
    // When nothing starts at the top edge, the first band is blank: the top row writes it at its
    // full height and the loop below begins with row 1.
    if (!rowList_.empty() && !rowList_.front()->hasStart()) {
        outputTopRowReadableHasHeight(out, readable, true);
        first = 1;
    } else {
        outputTopRowReadableHasHeight(out, readable, false);
    }
    // The cells by starting row (in column order, as the list is), and a sweep of the
    // cells that cover each row, so that a large page costs what its table costs.
    const int rows = numberRows(), columns = numberColumns();
    std::vector<std::vector<const TableData*>> startsIn(std::size_t(std::max(rows, 0)));
    for (const auto& cell : tdList_)
        if (cell->row() >= 0 && cell->row() < rows) startsIn[std::size_t(cell->row())].push_back(cell.get());
    std::vector<const TableData*> active;
    std::vector<char> covered(std::size_t(std::max(columns, 0)));
    // Cells from skipped rows still join the sweep, so that they count as covering the rows below.
    for (int r = 0; r < first && r < rows; ++r)
        for (const TableData* c : startsIn[std::size_t(r)]) active.push_back(c);
    std::size_t written = 0;
    // Stops as soon as every cell is out, so no rows are written below the last one in which a
    // cell starts.
    for (int r = first; r < rows && written < tdList_.size(); ++r) {
        for (const TableData* c : startsIn[std::size_t(r)]) active.push_back(c);
        // maxRSpan is one past the last covered row: a cell at row 2 with span 3 covers 2, 3 and 4
        // and leaves at row 5.
        std::erase_if(active, [r](const TableData* c) { return c->maxRSpan() <= r || c->rowSpan() <= 0; });
        std::fill(covered.begin(), covered.end(), 0);
        bool any = false;
        for (const TableData* c : active)
            for (int k = std::max(c->column(), 0); k < c->maxCSpan() && k < columns; ++k) covered[std::size_t(k)] = any = 1;
        if (!any) {
            outputEmptyRowAndTerminateLastToReadable(r, false, out, readable);
            continue;
        }
        const TableCellInfo& edge = *rowList_[std::size_t(r)];
        // The row is covered only by cells reaching down from above. It still needs its own TR,
        // since their ROWSPAN counts it.
        if (!edge.hasStart()) {
            out += "<TR></TR>";
            continue;
        }
        out += "<TR VALIGN=\"top\" ALIGN=\"left\">";
        int inRow = 0;
        std::size_t next = 0;
        const auto& starts = startsIn[std::size_t(r)];
        for (int k = 0; k < columns && inRow < edge.numberStarts(); ++k) {
            while (next < starts.size() && starts[next]->column() < k) ++next;
            if (next < starts.size() && starts[next]->column() == k) {
                outputCell(*starts[next++], out, readable);
                ++written;
                ++inRow;
                continue;
            }
            // Only uncovered columns get a filler. A TD under a spanning cell would push the later
            // cells to the right: with a cell at column 1 spanning 2, column 0 is filled and
            // column 2 is not.
            if (!covered[std::size_t(k)]) out += "<TD></TD>";
        }
        out += "</TR>";
        lineBreaks(out, readable);
    }
    out += "</TABLE>";
    lineBreaks(out, readable);
    return true;
}

void TableInfo::drawTableCellsTopLeft(const kit::Rect& r, int top, int left) const {
    kit::PSContext& ctx = kit::currentContext();
    ctx.setrgbcolor(1, 0, 0);
    ctx.setlinewidth(0);
    const float t = float(top), l = float(left), w = float(width()), h = float(height());
    // One path of the edges that cross the area drawn (an empty area: all of them).
    const bool all = r.size.width <= 0 || r.size.height <= 0;
    // The area is widened by 1 on each side so that lines right on its border are drawn too.
    const float x0 = all ? l : std::max(l, r.minX() - 1), x1 = all ? l + w : std::min(l + w, r.maxX() + 1);
    const float y0 = all ? t - h : std::max(t - h, r.minY() - 1), y1 = all ? t : std::min(t, r.maxY() + 1);
    ctx.newpath();
    bool any = false;
    for (const auto& e : columnList_) {
        const float x = l + float(e->value());
        if (x < x0 || x > x1 || y0 > y1) continue;
        ctx.moveto(x, y1);
        ctx.lineto(x, y0);
        any = true;
    }
    for (const auto& e : rowList_) {
        const float y = t - float(e->value());
        if (y < y0 || y > y1 || x0 > x1) continue;
        ctx.moveto(x0, y);
        ctx.lineto(x1, y);
        any = true;
    }
    if (any) ctx.stroke();
    else ctx.newpath();
    // Comes after the red grid so that the green outline lies on top of it.
    drawSelectedIfOneTopLeft(top, left);
}

// Draws nothing without a selection, or when the selected graphic has no cell in the output list,
// as for a dropped one.
void TableInfo::drawSelectedIfOneTopLeft(int top, int left) const {
    if (!graphicView_) return;
    Graphic* selected = graphicView_->selectedGraphic();
    if (!selected) return;
    const TableData* cell = nullptr;
    for (const auto& c : tdList_)
        if (c->graphic() == selected) cell = c.get();
    if (!cell) return;
    auto edge = [](const std::vector<kit::Ref<TableCellInfo>>& list, int i) {
        return i >= 0 && std::size_t(i) < list.size() ? list[std::size_t(i)]->value() : 0;
    };
    int x0 = edge(columnList_, cell->column()), x1 = edge(columnList_, cell->maxCSpan());
    int y0 = edge(rowList_, cell->row()), y1 = edge(rowList_, cell->maxRSpan());
    kit::PSContext& ctx = kit::currentContext();
    ctx.setrgbcolor(0, 1, 0);
    // The height is negative because the rectangle starts at its upper side: with top 700 and rows
    // at 50 and 100 it runs from 650 down to 600.
    ctx.rectstroke(float(left + x0), float(top - y0), float(x1 - x0), float(y0 - y1));
}

}  // namespace pellum
