/*
 * Keeps a row-major array of cells in step with the buttons of a Qt grid, and remembers which cell
 * is selected. renewRowsCols makes and removes the buttons, so a cell has one by the time setCell
 * or a selection uses it. A click selects its cell and then runs the action, while selecting from
 * code runs no action. The widget owns the layout, the button group and the buttons.
 */
#include "panels/ToolMatrix.h"
#include "panels/ToolBar.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QToolButton>
#include <QWidget>

namespace pellum {

KIT_DEFINE_CLASS(ToolMatrix, kit::Object, 0)

ToolMatrix::ToolMatrix() : widget_(new QWidget), grid_(new QGridLayout(widget_)), group_(new QButtonGroup(widget_)) {
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setSpacing(0);
    group_->setExclusive(true);
}

// Once the widget has a parent, the parent owns it. If that parent has already deleted it, the
// QPointer is null and nothing happens here.
ToolMatrix::~ToolMatrix() {
    if (widget_ && !widget_->parent()) delete widget_.data();
}

ToolMatrix::Cell* ToolMatrix::cellAt(int row, int col) {
    if (row < 0 || col < 0 || row >= rows_ || col >= cols_) return nullptr;
    return &cells_[static_cast<std::size_t>(row * cols_ + col)];
}
const ToolMatrix::Cell* ToolMatrix::cellAt(int row, int col) const {
    return const_cast<ToolMatrix*>(this)->cellAt(row, col);
}

void ToolMatrix::renewRowsCols(int rows, int cols) {
    std::vector<Cell> old = std::move(cells_);
    int oldRows = rows_, oldCols = cols_;
    cells_.assign(static_cast<std::size_t>(rows * cols), Cell{});
    rows_ = rows;
    cols_ = cols;
    // The index depends on the column count, so cells move one by one: going from 2 by 2 to 2 by
    // 3, cell (1,0) moves from index 2 to 3. Buttons outside the new size leave the group before
    // they are deleted.
    for (int r = 0; r < oldRows; ++r) {
        for (int c = 0; c < oldCols; ++c) {
            Cell& from = old[static_cast<std::size_t>(r * oldCols + c)];
            if (r < rows && c < cols) {
                cells_[static_cast<std::size_t>(r * cols + c)] = from;
            } else if (from.button) {
                group_->removeButton(from.button);
                delete from.button;
            }
        }
    }
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            Cell& cell = cells_[static_cast<std::size_t>(r * cols + c)];
            if (!cell.button) {
                cell.button = new QToolButton(widget_);
                cell.button->setCheckable(true);
                cell.button->setFixedSize(cellSize, cellSize);
                cell.button->setIconSize(QSize(cellSize - 4, cellSize - 4));
                cell.button->setFocusPolicy(Qt::NoFocus);
                group_->addButton(cell.button);
                QToolButton* b = cell.button;
                QObject::connect(b, &QToolButton::clicked, [this, b] {
                    for (int rr = 0; rr < rows_; ++rr)
                        for (int cc = 0; cc < cols_; ++cc)
                            if (buttonAt(rr, cc) == b) performClickAt(rr, cc);
                });
            }
            grid_->addWidget(cell.button, r, c);
        }
    }
    // A selection cut off by the new size becomes (-1,-1), for which selectedImageName gives an
    // empty string.
    if (!cellAt(selRow_, selCol_)) selRow_ = selCol_ = -1;
}

// renewRowsCols leaves the widget's size alone, so callers run this after it; 2 rows of 16 give
// 448 by 56.
void ToolMatrix::sizeToCells() { widget_->setFixedSize(cols_ * cellSize, rows_ * cellSize); }

std::string ToolMatrix::imageNameAt(int row, int col) const {
    const Cell* c = cellAt(row, col);
    return c ? c->imageName : std::string();
}
int ToolMatrix::tagAt(int row, int col) const {
    const Cell* c = cellAt(row, col);
    return c ? c->tag : 0;
}
QToolButton* ToolMatrix::buttonAt(int row, int col) const {
    const Cell* c = cellAt(row, col);
    return c ? c->button : nullptr;
}

void ToolMatrix::setCell(int row, int col, const std::string& imageName, const QPixmap& image, int tag) {
    Cell* c = cellAt(row, col);
    if (!c) return;
    c->imageName = imageName;
    c->tag = tag;
    c->button->setIcon(QIcon(image));
    c->button->setToolTip(QString::fromStdString(ToolBar::toolTitle(imageName)));
}

bool ToolMatrix::selectCellAtRowCol(int row, int col) {
    Cell* c = cellAt(row, col);
    if (!c) return false;
    // setChecked does not emit clicked, so the action does not run; the exclusive group unchecks
    // the button that was checked before.
    c->button->setChecked(true);
    selRow_ = row;
    selCol_ = col;
    return true;
}

bool ToolMatrix::selectCellWithTag(int tag) {
    // The first match in row order wins. Plug-in and blank cells have tag 0 like the pointer, so
    // in the strip tag 0 finds the pointer at (0,0).
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < cols_; ++c)
            if (cellAt(r, c)->tag == tag) return selectCellAtRowCol(r, c);
    return false;
}

void ToolMatrix::performClickAt(int row, int col) {
    // The selection comes first because the strip's and the palette's actions read
    // selectedImageName.
    if (!selectCellAtRowCol(row, col)) return;
    if (action_) action_();
}

}  // namespace pellum
