/*
 * Lets a cell be dragged in both directions and dropped on another enabled cell, working with
 * positions counted in reading order. The press starts the base class's move, whose release
 * handler calls dropMovedCell to rearrange the cells and carry the selection along.
 */
#include "panels/Nifty2DMatrix.h"

#include <QMouseEvent>

namespace pellum {

Nifty2DMatrix::Nifty2DMatrix(int rows, int columns, QSize cellSize, QWidget* parent)
    : NiftyMatrix(rows, columns, cellSize, parent) {}

void Nifty2DMatrix::getRowAndColumnForPosition(int& row, int& column, int position) const {
    // At least 1, so that a matrix without columns does not divide by zero.
    const int columns = std::max(1, numberOfColumns());
    row = position / columns;
    column = position % columns;
}

// The cell is copied, so position a keeps it too; a position outside the matrix changes nothing.
void Nifty2DMatrix::putCellAtInto(int a, int b) {
    int ra = 0, ca = 0, rb = 0, cb = 0;
    getRowAndColumnForPosition(ra, ca, a);
    getRowAndColumnForPosition(rb, cb, b);
    if (const Cell* from = cellAt(ra, ca)) putCell(rb, cb, *from);
}

void Nifty2DMatrix::mousePressEvent(QMouseEvent* event) {
    // beginMove selects the cell and sends the action itself, so a press without a drag still acts
    // as a click.
    if (event->button() == Qt::LeftButton && (doesntNeedControl_ || (event->modifiers() & moveModifiers()))) {
        // A disabled cell starts no move and leaves the matrix as it was.
        beginMove(event->position().toPoint(), true, true);
        return;
    }
    NiftyMatrix::mousePressEvent(event);
}

bool Nifty2DMatrix::dropMovedCell(int fromRow, int fromColumn, int toRow, int toColumn) {
    const int p = positionForRowColumn(fromRow, fromColumn), q = positionForRowColumn(toRow, toColumn);
    if (p == q || !cellAt(toRow, toColumn)->enabled) return false;
    const int sel = selectedRow() < 0 ? -1 : positionForRowColumn(selectedRow(), selectedColumn());
    int now = sel;
    // Moving position 0 to 2 turns A B C D into B C A D, and a selection on B follows from 1 to 0;
    // a swap gives C B A D and leaves B alone.
    if (shiftCells_) {
        shiftEntry(cells(), p, q);
        if (sel >= 0) now = followShift(sel, p, q);
    } else {
        std::swap(cells()[std::size_t(p)], cells()[std::size_t(q)]);
        if (sel == p) now = q;
        else if (sel == q) now = p;
    }
    int r = -1, c = -1;
    if (now >= 0) getRowAndColumnForPosition(r, c, now);
    setSelection(r, c);
    return true;
}

}  // namespace pellum
