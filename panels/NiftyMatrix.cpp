/*
 * Lays out, draws and selects a grid of cells kept row by row in one vector, and runs the drag
 * that moves one of them. beginMove selects the cell, sends the action and takes the two pictures;
 * mouse moves and the periodic timer both go through followMouse, which places the moving frame
 * and scrolls when needed. The release lets the virtual dropMovedCell rearrange the cells, then
 * sends cellDidMove. Until that drop the cells themselves stay where they were, and only the
 * pictures show the move.
 */
#include "panels/NiftyMatrix.h"

#include <algorithm>

#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include "app/AppTamberDesign.h"

namespace pellum {

// Moving 1 to 3 turns A B C D into A C D B: an entry at 2 goes to 1, one at 3 goes to 2, and 0
// stays. A selection of -1 comes back unchanged.
int NiftyMatrix::followShift(int at, int from, int to) {
    if (at == from) return to;
    if (from < to && at > from && at <= to) return at - 1;
    if (to < from && at >= to && at < from) return at + 1;
    return at;
}

NiftyMatrix::NiftyMatrix(int rows, int columns, QSize cellSize, QWidget* parent)
    : QWidget(parent), cellSize_(cellSize) {
    renewRowsColumns(rows, columns);
    // The timer is only set up here; followMouse starts it when a move has to scroll.
    periodic_.setInterval(periodicMilliseconds);
    QObject::connect(&periodic_, &QTimer::timeout, this, [this] { periodicEvent(); });
    sizeToCells();
}

NiftyMatrix::~NiftyMatrix() = default;

// Negative counts are taken as 0. The widget keeps its size until sizeToCells is called, and
// pointers got from cellAt are no longer valid afterwards.
void NiftyMatrix::renewRowsColumns(int rows, int columns) {
    rows = std::max(0, rows);
    columns = std::max(0, columns);
    std::vector<Cell> renewed(std::size_t(rows * columns));
    // Old places are counted with columns_ and new ones with columns, so the members may change
    // only after this copy. Going from 3 columns to 2, the cell at row 1, column 0 moves from
    // index 3 to index 2.
    for (int r = 0; r < std::min(rows, rows_); ++r)
        for (int c = 0; c < std::min(columns, columns_); ++c)
            renewed[std::size_t(r * columns + c)] = std::move(cells_[std::size_t(r * columns_ + c)]);
    cells_ = std::move(renewed);
    rows_ = rows;
    columns_ = columns;
    selRow_ = selCol_ = -1;
    update();
}

NiftyMatrix::Cell* NiftyMatrix::cellAt(int row, int column) {
    if (row < 0 || column < 0 || row >= rows_ || column >= columns_) return nullptr;
    return &cells_[std::size_t(row * columns_ + column)];
}

const NiftyMatrix::Cell* NiftyMatrix::cellAt(int row, int column) const {
    return const_cast<NiftyMatrix*>(this)->cellAt(row, column);
}

void NiftyMatrix::putCell(int row, int column, Cell cell) {
    if (Cell* c = cellAt(row, column)) {
        *c = std::move(cell);
        update(cellFrame(row, column));
    }
}

// Only repaints; the widget takes its new size at the next sizeToCells. The same holds for the
// spacing.
void NiftyMatrix::setCellSize(QSize size) {
    cellSize_ = size;
    update();
}

void NiftyMatrix::setIntercellSpacing(QSize spacing) {
    spacing_ = spacing;
    update();
}

QRect NiftyMatrix::cellFrame(int row, int column) const {
    return {column * (cellSize_.width() + spacing_.width()), row * (cellSize_.height() + spacing_.height()),
            cellSize_.width(), cellSize_.height()};
}

bool NiftyMatrix::getRowColumnForPoint(QPoint point, int& row, int& column) const {
    if (point.x() < 0 || point.y() < 0) return false;
    const int r = point.y() / (cellSize_.height() + spacing_.height());
    const int c = point.x() / (cellSize_.width() + spacing_.width());
    // The division counts the spacing as part of the cell before it. With cells 20 high and a
    // spacing of 4, y = 22 gives row 0 but lies below that cell's frame, so it is refused. On
    // failure row and column keep their old values, which mouseReleaseEvent relies on.
    if (r >= rows_ || c >= columns_ || !cellFrame(r, c).contains(point)) return false;
    row = r;
    column = c;
    return true;
}

void NiftyMatrix::sizeToCells() {
    // Spacing stands only between cells: 3 columns of 40 with a spacing of 2 make 124, not 126.
    const int w = columns_ * cellSize_.width() + std::max(0, columns_ - 1) * spacing_.width();
    const int h = rows_ * cellSize_.height() + std::max(0, rows_ - 1) * spacing_.height();
    setFixedSize(std::max(w, 1), std::max(h, 1));
}

void NiftyMatrix::placeIn(QScrollArea* scrollView) {
    sizeToCells();
    scrollView->setWidget(this);
    autoscroll_ = true;
}

// Sends no action; the mouse methods do that themselves after selecting.
void NiftyMatrix::selectCellAt(int row, int column) {
    if (cellAt(row, column)) {
        selRow_ = row;
        selCol_ = column;
    } else {
        selRow_ = selCol_ = -1;
    }
    update();
}

QScrollArea* NiftyMatrix::scrollView() const {
    // The direct parent inside a scroll area is its viewport, so the search climbs. The nearest
    // scroll area counts only when this matrix is its document, not when it sits deeper inside
    // another one.
    for (QWidget* p = parentWidget(); p; p = p->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(p)) return area->widget() == this ? area : nullptr;
    return nullptr;
}

void NiftyMatrix::scrollCellToVisible(int row, int column) {
    if (QScrollArea* area = scrollView()) {
        const QRect f = cellFrame(row, column);
        area->ensureVisible(f.center().x(), f.center().y(), f.width() / 2, f.height() / 2);
    }
}

QRect NiftyMatrix::visibleRect() const {
    // The viewport's corner is taken into matrix coordinates, then cut to the matrix, as the
    // viewport may be larger than it.
    if (QScrollArea* area = scrollView())
        return QRect(mapFrom(area->viewport(), QPoint(0, 0)), area->viewport()->size()) & rect();
    return rect();
}

// ---- Caches --------------------------------------------------------------------------------

bool NiftyMatrix::sizeCacheWindowTo(QPixmap& image, QSize size) {
    if (!image.isNull() && image.size() == size) return false;
    // A pixmap of zero size would be null and could not be painted into.
    image = QPixmap(size.expandedTo({1, 1}));
    image.fill(Qt::transparent);
    return true;
}

void NiftyMatrix::setupCacheWindows() {
    sizeCacheWindowTo(matrixCache_, visibleRect().size());
    sizeCacheWindowTo(cellCache_, cellSize_);
}

void NiftyMatrix::grabMatrixBits() {
    const QRect visible = visibleRect();
    sizeCacheWindowTo(matrixCache_, visible.size());
    matrixCache_.fill(Qt::transparent);
    // render() comes back through paintEvent, which during a move would copy the cached picture
    // into itself. This flag makes it draw the cells instead.
    grabbing_ = true;
    render(&matrixCache_, QPoint(0, 0), QRegion(visible), QWidget::DrawWindowBackground);
    grabbing_ = false;
}

void NiftyMatrix::grabCellBits() {
    if (!moving_) return;
    sizeCacheWindowTo(cellCache_, cellSize_);
    cellCache_.fill(Qt::transparent);
    QPainter p(&cellCache_);
    ++cellDraws_;
    drawCell(p, active_, QRect(QPoint(0, 0), cellSize_), true);
}

// ---- Drawing -------------------------------------------------------------------------------

void NiftyMatrix::drawCell(QPainter& p, const Cell& cell, const QRect& frame, bool selected) {
    if (selected) p.fillRect(frame, palette().highlight());
    int textLeft = frame.left() + 4;
    if (!cell.image.isNull()) {
        // An image is shrunk to fit but never enlarged: in a 40 by 40 frame, 100 by 50 becomes 40
        // by 20, while 16 by 16 keeps its size.
        const QSize s = cell.image.size().scaled(frame.size(), Qt::KeepAspectRatio).boundedTo(cell.image.size());
        const QRect at(QPoint(frame.left() + (cell.title.empty() ? (frame.width() - s.width()) / 2 : 2),
                              frame.top() + (frame.height() - s.height()) / 2), s);
        p.drawPixmap(at, cell.image);
        textLeft = at.right() + 4;
    }
    if (!cell.title.empty()) {
        QColor ink = selected ? palette().highlightedText().color() : palette().text().color();
        // Comes last so that a disabled cell keeps its disabled ink even when selected.
        if (!cell.enabled) ink = palette().color(QPalette::Disabled, QPalette::Text);
        p.setPen(ink);
        p.drawText(QRect(textLeft, frame.top(), frame.right() - textLeft, frame.height()),
                   Qt::AlignVCenter | Qt::AlignLeft, QString::fromStdString(cell.title));
    }
}

void NiftyMatrix::drawSlot(QPainter& p, const QRect& f) {
    // Outer ring dark grey at left and bottom, white at right and top; a black inner ring at
    // left and bottom; the inside at 17% grey.
    p.fillRect(f, QColor::fromRgbF(0.17f, 0.17f, 0.17f));
    p.fillRect(QRect(f.left(), f.top(), f.width(), 1), Qt::white);
    p.fillRect(QRect(f.right(), f.top(), 1, f.height()), Qt::white);
    // Filled after the white edges, so the dark ones take the top left and bottom right corners.
    p.fillRect(QRect(f.left(), f.top(), 1, f.height()), Qt::darkGray);
    p.fillRect(QRect(f.left(), f.bottom(), f.width(), 1), Qt::darkGray);
    p.fillRect(QRect(f.left() + 1, f.top() + 1, 1, f.height() - 2), Qt::black);
    p.fillRect(QRect(f.left() + 1, f.bottom() - 1, f.width() - 2, 1), Qt::black);
}

void NiftyMatrix::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    if (moving_ && !grabbing_) {
        // Only the two pictures while a cell moves.
        const QRect visible = visibleRect();
        p.setClipRect(event->rect());
        // The picture holds only the visible part, so its origin is the visible corner: scrolled
        // down by 200, matrix y = 250 is read from picture y = 50.
        p.drawPixmap(event->rect() & visible, matrixCache_, (event->rect() & visible).translated(-visible.topLeft()));
        p.drawPixmap(frame_.topLeft(), cellCache_);
        return;
    }
    p.fillRect(event->rect(), palette().base());
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < columns_; ++c) {
            const QRect f = cellFrame(r, c);
            if (!f.intersects(event->rect())) continue;
            // Reached during a move only while grabMatrixBits renders, which is how the slot gets
            // into the cached picture.
            if (moving_ && r == fromRow_ && c == fromCol_) {
                drawSlot(p, f);
                continue;
            }
            ++cellDraws_;
            drawCell(p, cells_[std::size_t(r * columns_ + c)], f, r == selRow_ && c == selCol_);
        }
}

// ---- Mouse ---------------------------------------------------------------------------------

void NiftyMatrix::plainMouseDown(QPoint at) {
    int r = 0, c = 0;
    // A click on a disabled cell or between cells leaves the selection alone and sends nothing.
    if (!getRowColumnForPoint(at, r, c) || !cellAt(r, c)->enabled) return;
    selectCellAt(r, c);
    if (action) action(this);
}

void NiftyMatrix::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    const QPoint at = event->position().toPoint();
    // A press with the key held that starts no move is handled as a plain click.
    if ((event->modifiers() & moveModifiers()) && beginMove(at, false, false)) return;
    plainMouseDown(at);
}

bool NiftyMatrix::beginMove(QPoint at, bool bothDirections, bool handCursor) {
    int r = 0, c = 0;
    if (moving_ || !getRowColumnForPoint(at, r, c) || !cellAt(r, c)->enabled) return false;
    bothDirections_ = bothDirections;
    fromRow_ = r;
    fromCol_ = c;
    active_ = *cellAt(r, c);
    selectCellAt(r, c);
    if (action) action(this);
    // The action may have renewed the cells.
    if (!cellAt(r, c)) return false;
    active_ = *cellAt(r, c);
    // Must come before the pictures are taken: grabMatrixBits draws the slot only while moving_ is
    // set, and grabCellBits does nothing without it.
    moving_ = true;
    frame_ = cellFrame(r, c);
    // Where inside the cell it was gripped, so that the cell does not jump to put its corner under
    // the mouse.
    offset_ = at - frame_.topLeft();
    // Kept in screen coordinates, because a scroll changes which matrix point lies under a resting
    // mouse.
    lastGlobal_ = mapToGlobal(at);
    setupCacheWindows();
    grabMatrixBits();
    grabCellBits();
    if (handCursor) setCursor(AppTamberDesign::handCursor());
    update();
    return true;
}

void NiftyMatrix::followMouse(QPoint at) {
    QPoint origin = at - offset_;
    if (!bothDirections_) origin.setX(frame_.x());
    // The inner maximum keeps the upper bound from falling below 0, as std::clamp needs its bounds
    // in order.
    origin.setX(std::clamp(origin.x(), 0, std::max(0, width() - frame_.width())));
    origin.setY(std::clamp(origin.y(), 0, std::max(0, height() - frame_.height())));
    const QRect before = frame_;
    frame_.moveTopLeft(origin);
    bool scrolled = false;
    const bool inside = frameIsVisible();
    if (!inside && autoscroll_ && scrollView()) {
        QScrollArea* area = scrollView();
        // The centre with half the size as margins asks for the whole cell to be shown, not just
        // one point of it.
        area->ensureVisible(frame_.center().x(), frame_.center().y(), frame_.width() / 2, frame_.height() / 2);
        // The scroll changed the visible part, so the old picture no longer fits it.
        grabMatrixBits();
        scrolled = true;
        // Each tick maps the saved screen point into the scrolled matrix, which pushes the frame
        // past the edge again. That goes on until the frame lies inside the visible part, for
        // example when it is stopped at the end of the matrix.
        if (!periodic_.isActive()) periodic_.start();
    } else if (inside) {
        periodic_.stop();
    }
    // Only where the cell was and is, unless the matrix scrolled under it.
    if (scrolled) update(visibleRect());
    else update(before | frame_);
}

bool NiftyMatrix::frameIsVisible() const {
    // An axis along which the cell is larger than the visible part, or along which it cannot
    // move, never asks for a scroll.
    const QRect visible = visibleRect();
    // A cell wider than the view could never lie wholly inside it, and the timer would keep
    // running until the release.
    const bool xInside = !bothDirections_ || frame_.width() > visible.width() ||
                         (frame_.left() >= visible.left() && frame_.right() <= visible.right());
    const bool yInside = frame_.height() > visible.height() ||
                         (frame_.top() >= visible.top() && frame_.bottom() <= visible.bottom());
    return xInside && yInside;
}

void NiftyMatrix::periodicEvent() {
    if (moving_) followMouse(mapFromGlobal(lastGlobal_));
    else periodic_.stop();
}

void NiftyMatrix::mouseMoveEvent(QMouseEvent* event) {
    if (!moving_) return QWidget::mouseMoveEvent(event);
    lastGlobal_ = event->globalPosition().toPoint();
    followMouse(event->position().toPoint());
}

void NiftyMatrix::mouseReleaseEvent(QMouseEvent* event) {
    if (!moving_) return QWidget::mouseReleaseEvent(event);
    periodic_.stop();
    moving_ = false;
    unsetCursor();
    int r = 0, c = 0;
    const QPoint at = event->position().toPoint();
    // The cell under the mouse decides. When the mouse is over none, the moving cell's top left
    // corner does, and that is held within the matrix: dragged above the top, the frame stands at
    // y = 0 and gives row 0.
    const bool over = getRowColumnForPoint(at, r, c) || getRowColumnForPoint(frame_.topLeft(), r, c);
    const bool moved = over && dropMovedCell(fromRow_, fromCol_, r, c);
    fromRow_ = fromCol_ = -1;
    if (moved) {
        // An override may have changed the number of rows or columns, so the size is worked out
        // again before scrolling.
        sizeToCells();
        if (autoscroll_) scrollCellToVisible(selRow_ >= 0 ? selRow_ : r, selCol_ >= 0 ? selCol_ : c);
    }
    update();
    // Sent last, when the move is over and the selection and size are settled, so the receiver may
    // read or change the matrix.
    if (moved && cellDidMove) cellDidMove(this);
}

// The target column is ignored, as a cell here stays in its own column.
bool NiftyMatrix::dropMovedCell(int fromRow, int fromColumn, int toRow, int) {
    if (toRow == fromRow) return false;
    // The stride steps from row to row: with 3 columns, moving column 1 from row 0 to row 2
    // touches indexes 1, 4 and 7 only.
    shiftEntry(cells_, fromRow, toRow, columns_, fromColumn);
    // The other columns did not shift, so a selection there keeps its row.
    if (selCol_ == fromColumn) selRow_ = followShift(selRow_, fromRow, toRow);
    return true;
}

}  // namespace pellum
