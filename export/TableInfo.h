// TableInfo: the layout table of one page. The left and right edges of every graphic
// make the sorted column edges, the top and bottom edges the row edges; edges within the
// page record's tolerance are merged, every graphic gets a cell with its starting row and
// column and its spans, and the cells are ordered row by row for output. Serves the web
// export, the overlap check, the table display and Align to Table.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "export/TableCellInfo.h"
#include "export/TableData.h"
#include "platform/foundation/Geometry.h"

namespace pellum {

class DocumentVellix;
class Graphic;
class GraphicViewTamberDesign;
class PageHtmlRecord;
class WebFileNames;

class TableInfo : public kit::Object {
    KIT_CLASS(TableInfo)
public:
    TableInfo() = default;

    // Lays out the page. With a folder the cells carry their HTML and their pictures are
    // written (a graphic whose cell cannot be made is left out); without one the cells
    // only carry their boxes. With move every graphic is moved onto the edges it was
    // merged with.
    TableInfo* initForViewInPRecordDocMoveThemNoGraphics(GraphicViewTamberDesign* view,
                                                        const std::optional<std::string>& folder,
                                                        PageHtmlRecord* record, DocumentVellix* doc, bool move,
                                                        bool noGraphics, WebFileNames* names = nullptr);

    int width() const;
    int height() const;
    int numberColumns() const { return columnList_.empty() ? 0 : int(columnList_.size()) - 1; }
    int numberRows() const { return rowList_.empty() ? 0 : int(rowList_.size()) - 1; }
    const std::vector<kit::Ref<TableCellInfo>>& columnList() const { return columnList_; }
    const std::vector<kit::Ref<TableCellInfo>>& rowList() const { return rowList_; }
    // The cells in output order.
    const std::vector<kit::Ref<TableData>>& sortedTableItems() const { return tdList_; }
    // Every cell made, in the order of the graphics list (also those the output drops).
    const std::vector<kit::Ref<TableData>>& allTableItems() const { return allCells_; }
    // Cells that start at the same row and column edges as a written one and are dropped.
    std::vector<TableData*> droppedTableItems() const;
    // The graphics whose cell could not be made, in list order.
    const std::vector<Graphic*>& graphicsLeftOut() const { return leftOut_; }

    // Appends the page's HTML; "readable" adds line breaks and comments.
    bool outputToStreamReadable(std::string& out, bool readable) const;
    // The grid in red into the current drawing context, then the selected graphic's cell.
    void drawTableCellsTopLeft(const kit::Rect& r, int top, int left) const;
    void drawSelectedIfOneTopLeft(int top, int left) const;

    bool canPlaceQuickly() const;
    int gifWidthForTableWidth(int width) const;
    // Characters above 127, "!" and ">" become "_"; one in the last place is dropped.
    static std::string browserSafeComment(const std::string& text);
    bool isTotallyEmptyMaxCol(int row, int maxCol) const;
    void outputTopRowReadableHasHeight(std::string& out, bool readable, bool hasHeight) const;
    void outputEmptyRowAndTerminateLastToReadable(int row, bool terminateLast, std::string& out,
                                                  bool readable) const;
    static void outputEmptyColumnsTo(int count, std::string& out);

    // The insertion of one extent into an edge list; answers the start's offset.
    static float startsAndStopsIntoListStartValueEndValueCoalesce(TableData* cell,
                                                                  std::vector<kit::Ref<TableCellInfo>>& list,
                                                                  int start, int end, int coalesce);

private:
    void findStartsAndStopsHeightLeftMarginMoveFudge(TableData* cell, int height, int leftMargin, bool move,
                                                     int fudge);
    std::string spacerPath() const;
    void outputCell(const TableData& cell, std::string& out, bool readable) const;

    std::vector<kit::Ref<TableCellInfo>> columnList_;
    std::vector<kit::Ref<TableCellInfo>> rowList_;
    std::vector<kit::Ref<TableData>> tdList_;
    std::vector<kit::Ref<TableData>> allCells_;
    std::vector<Graphic*> leftOut_;
    DocumentVellix* document_ = nullptr;
    GraphicViewTamberDesign* graphicView_ = nullptr;
    PageHtmlRecord* pRecord_ = nullptr;
    kit::Rect viewBounds_;
    int graphicCount_ = 0;
};

}  // namespace pellum
