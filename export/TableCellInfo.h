// TableCellInfo: one edge of a page table (a column or a row edge) with the cells that
// start and end there, each list ordered by the top of the cells' boxes, highest first.
#pragma once

#include <vector>

#include "platform/foundation/Object.h"

namespace pellum {

class TableData;

class TableCellInfo : public kit::Object {
    KIT_CLASS(TableCellInfo)
public:
    TableCellInfo() = default;
    // A new edge; the cell, when given, becomes its first start or end.
    TableCellInfo* initValueTableDataStartsHere(int value, TableData* cell, bool startsHere);

    void addTableDataStartsHere(TableData* cell, bool startsHere);
    void addTableDataToStart(TableData* cell);
    void addTableDataToEnd(TableData* cell);
    static void insertTableDataAtStart(std::vector<TableData*>& list, TableData* cell);

    int value() const { return value_; }
    bool hasStart() const { return !starts_.empty(); }
    int numberStarts() const { return int(starts_.size()); }
    const std::vector<TableData*>& startTableDataList() const { return starts_; }
    const std::vector<TableData*>& endTableDataList() const { return ends_; }
    // The cell of the start list, searched from its end, whose row is r; null when none.
    TableData* startForRow(int r) const;
    bool endsHere(const TableData* cell) const;
    // Sets the column (or the row) of every cell starting here to the edge index.
    void setStartsToIsColumn(int index, bool isColumn);

private:
    int value_ = 0;
    // Borrowed: the table owns the cells.
    std::vector<TableData*> starts_;
    std::vector<TableData*> ends_;
};

}  // namespace pellum
