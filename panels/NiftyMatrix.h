// NiftyMatrix: a matrix of cells in which the user moves a cell to another row of its column
// by dragging it with the Control key (Super) held. While a cell moves the matrix shows two
// cached pictures, the visible part of the matrix and the moving cell, and draws no cell;
// near an edge of its scroll view it keeps scrolling every 0.1 s while the mouse rests.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QPixmap>
#include <QTimer>
#include <QWidget>

class QScrollArea;

namespace pellum {

class NiftyMatrix : public QWidget {
public:
    struct Cell {
        std::string title;
        QPixmap image;
        bool state = false;
        int tag = 0;
        bool enabled = true;
    };
    // The interval of the periodic events that keep a move scrolling.
    static constexpr int periodicMilliseconds = 100;

    NiftyMatrix(int rows, int columns, QSize cellSize, QWidget* parent = nullptr);
    ~NiftyMatrix() override;

    // ---- Cells ----------------------------------------------------------------------------
    int numberOfRows() const { return rows_; }
    int numberOfColumns() const { return columns_; }
    // Cells inside both sizes keep their contents; the selection is cleared.
    void renewRowsColumns(int rows, int columns);
    Cell* cellAt(int row, int column);
    const Cell* cellAt(int row, int column) const;
    void putCell(int row, int column, Cell cell);
    QSize cellSize() const { return cellSize_; }
    void setCellSize(QSize size);
    QSize intercellSpacing() const { return spacing_; }
    void setIntercellSpacing(QSize spacing);
    QRect cellFrame(int row, int column) const;
    // The cell under the point; false over no cell.
    bool getRowColumnForPoint(QPoint point, int& row, int& column) const;
    void sizeToCells();
    // Puts the matrix into the scroll view as its document, sized to its cells, autoscroll on.
    void placeIn(QScrollArea* scrollView);

    int selectedRow() const { return selRow_; }
    int selectedColumn() const { return selCol_; }
    // Out of range (-1) selects nothing.
    void selectCellAt(int row, int column);
    bool autoscroll() const { return autoscroll_; }
    void setAutoscroll(bool on) { autoscroll_ = on; }
    void scrollCellToVisible(int row, int column);

    // Sent when the user chooses a cell, and after a move put a cell in another place.
    std::function<void(NiftyMatrix*)> action;
    std::function<void(NiftyMatrix*)> cellDidMove;

    // ---- The move and its caches -----------------------------------------------------------
    // The cell being moved, or null.
    const Cell* activeCell() const { return moving_ ? &active_ : nullptr; }
    QRect movingFrame() const { return frame_; }
    void setupCacheWindows();
    // Keeps the image when it has that size, else makes a transparent one of that size;
    // answers whether it made one.
    static bool sizeCacheWindowTo(QPixmap& image, QSize size);
    void grabMatrixBits();
    void grabCellBits();
    const QPixmap& matrixCache() const { return matrixCache_; }
    const QPixmap& cellCache() const { return cellCache_; }
    // The part of the matrix its scroll view shows (all of it outside one).
    QRect visibleRect() const;
    // One periodic event of a move: the moving cell follows the last mouse location.
    void periodicEvent();
    bool periodicEventsRunning() const { return periodic_.isActive(); }
    // Cells drawn so far (a move draws none).
    long cellDrawCount() const { return cellDraws_; }

protected:
    // The keys that start a move: Super, the Control key.
    virtual Qt::KeyboardModifiers moveModifiers() const { return Qt::MetaModifier; }
    virtual void drawCell(QPainter& painter, const Cell& cell, const QRect& frame, bool selected);
    // The empty slot a moving cell left.
    void drawSlot(QPainter& painter, const QRect& frame);
    // An ordinary click: the enabled cell under the mouse is selected and the action sent.
    void plainMouseDown(QPoint at);
    // Starts moving the enabled cell under the point; false when none starts.
    bool beginMove(QPoint at, bool bothDirections, bool handCursor);
    // The move ended over the cell; moves the cells and answers whether any moved.
    virtual bool dropMovedCell(int fromRow, int fromColumn, int toRow, int toColumn);
    // Moves the entry at position from to position to, shifting those between by one.
    template <class T>
    static void shiftEntry(std::vector<T>& v, int from, int to, int stride = 1, int offset = 0) {
        T moved = v[std::size_t(from * stride + offset)];
        for (int p = from; p != to; p += (to > from ? 1 : -1))
            v[std::size_t(p * stride + offset)] = v[std::size_t((p + (to > from ? 1 : -1)) * stride + offset)];
        v[std::size_t(to * stride + offset)] = moved;
    }
    // Where an entry at position at ends up when the entry at from moves to to.
    static int followShift(int at, int from, int to);
    std::vector<Cell>& cells() { return cells_; }
    void setSelection(int row, int column) { selRow_ = row; selCol_ = column; }
    bool isMoving() const { return moving_; }

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void followMouse(QPoint at);
    bool frameIsVisible() const;
    QScrollArea* scrollView() const;

    int rows_ = 0, columns_ = 0;
    std::vector<Cell> cells_;
    QSize cellSize_;
    QSize spacing_{0, 0};
    int selRow_ = -1, selCol_ = -1;
    bool autoscroll_ = false;

    QPixmap matrixCache_;
    QPixmap cellCache_;
    bool moving_ = false;
    bool bothDirections_ = false;
    bool grabbing_ = false;
    Cell active_;
    int fromRow_ = -1, fromCol_ = -1;
    QRect frame_;
    QPoint offset_;
    QPoint lastGlobal_;
    QTimer periodic_;
    long cellDraws_ = 0;
};

}  // namespace pellum
