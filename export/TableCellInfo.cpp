/*
 * Keeps the cells that start and end at one table edge in two lists, both filled through the same
 * sorted insertion. The pointers are borrowed, so the cells must outlive their use here.
 */
#include "export/TableCellInfo.h"

#include "export/TableData.h"

namespace pellum {

KIT_DEFINE_CLASS(TableCellInfo, kit::Object, 0)

TableCellInfo* TableCellInfo::initValueTableDataStartsHere(int value, TableData* cell, bool startsHere) {
    value_ = value;
    if (cell) addTableDataStartsHere(cell, startsHere);
    return this;
}

void TableCellInfo::addTableDataStartsHere(TableData* cell, bool startsHere) {
    if (startsHere) addTableDataToStart(cell);
    else addTableDataToEnd(cell);
}

void TableCellInfo::addTableDataToStart(TableData* cell) { insertTableDataAtStart(starts_, cell); }

void TableCellInfo::addTableDataToEnd(TableData* cell) { insertTableDataAtStart(ends_, cell); }

// Ordered by the top of the box, highest first; an equal top goes after those listed.
void TableCellInfo::insertTableDataAtStart(std::vector<TableData*>& list, TableData* cell) {
    kit::Rect r = cell->gRect();
    // The y axis points up, so the top is the origin plus the height.
    float top = r.origin.y + r.size.height;
    auto at = list.begin();
    while (at != list.end()) {
        kit::Rect o = (*at)->gRect();
        // The strict comparison keeps equal tops in order of arrival: a new 500 in a list of 700,
        // 500, 300 lands before 300.
        if (top > o.origin.y + o.size.height) break;
        ++at;
    }
    list.insert(at, cell);
}

TableData* TableCellInfo::startForRow(int r) const {
    for (auto it = starts_.rbegin(); it != starts_.rend(); ++it)
        if ((*it)->row() == r) return *it;
    return nullptr;
}

// Compares pointers, not positions or contents.
bool TableCellInfo::endsHere(const TableData* cell) const {
    for (TableData* c : ends_)
        if (c == cell) return true;
    return false;
}

// Cells in the end list are not touched.
void TableCellInfo::setStartsToIsColumn(int index, bool isColumn) {
    for (TableData* c : starts_) {
        if (isColumn) c->setColumn(index);
        else c->setRow(index);
    }
}

}  // namespace pellum
