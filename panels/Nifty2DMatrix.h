// Nifty2DMatrix: a NiftyMatrix whose cells move anywhere, either swapping places with the
// cell they are dropped on or shifting the cells between in reading order.
#pragma once

#include "panels/NiftyMatrix.h"

namespace pellum {

class Nifty2DMatrix : public NiftyMatrix {
public:
    Nifty2DMatrix(int rows, int columns, QSize cellSize, QWidget* parent = nullptr);

    bool shiftCells() const { return shiftCells_; }
    void setShiftCells(bool on) { shiftCells_ = on; }
    bool doesntNeedControl() const { return doesntNeedControl_; }
    void setDoesntNeedControl(bool on) { doesntNeedControl_ = on; }

    // Positions count in reading order.
    int positionForRowColumn(int row, int column) const { return row * numberOfColumns() + column; }
    void getRowAndColumnForPosition(int& row, int& column, int position) const;
    // Puts the cell found at position a into position b.
    void putCellAtInto(int a, int b);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    bool dropMovedCell(int fromRow, int fromColumn, int toRow, int toColumn) override;

private:
    bool shiftCells_ = true;
    bool doesntNeedControl_ = false;
};

}  // namespace pellum
