/*
 * Shows each layer as one wide cell, with the name on the left and two painted switches on the
 * right. Only title and tag live in the cell; the switch states sit in visible_ and locked_,
 * indexed by row, so whatever renews or moves rows has to change all three alike. A press is
 * sorted by its x position and modifiers into a switch flip, a row drag or a plain selection.
 * Results leave through the callbacks, which run after the matrix's own state is up to date.
 */
#include "panels/LayoutMatrix.h"

#include <algorithm>
#include <utility>

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace pellum {

LayoutMatrix::LayoutMatrix(QWidget* parent)
    : NiftyMatrix(0, 1, {nameWidth + 2 * switchWidth, rowHeight}, parent) {
    setFocusPolicy(Qt::ClickFocus);
}

QSize LayoutMatrix::sizeHint() const {
    // An empty matrix still asks for the height of one row, 20.
    return {nameWidth + 2 * switchWidth, std::max(1, numberOfRows()) * rowHeight};
}

void LayoutMatrix::renewRows(const std::vector<Row>& rows) {
    if (editor_) {
        // Cleared before hiding: hiding takes the focus from the editor, and the editingFinished
        // this sends must find no edited row, or the old text would be reported for a row that is
        // being replaced.
        editedRow_ = -1;
        editor_->hide();
    }
    renewRowsColumns(int(rows.size()), 1);
    visible_.assign(rows.size(), true);
    locked_.assign(rows.size(), false);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        putCell(int(i), 0, Cell{rows[i].title, {}, false, rows[i].tag, true});
        visible_[i] = rows[i].visible;
        locked_[i] = rows[i].locked;
    }
    sizeToCells();
    update();
}

LayoutMatrix::Row LayoutMatrix::rowAt(int row) const {
    const Cell* c = cellAt(row, 0);
    // A row that does not exist gives a default Row, whose tag is 0. That is also a valid layer
    // number, so callers check the index first.
    if (!c) return {};
    return {c->title, c->tag, visible_[std::size_t(row)], locked_[std::size_t(row)]};
}

std::vector<LayoutMatrix::Row> LayoutMatrix::rows() const {
    std::vector<Row> all;
    for (int r = 0; r < numberOfRows(); ++r) all.push_back(rowAt(r));
    return all;
}

void LayoutMatrix::selectRow(int row) {
    selectCellAt(row, 0);
    if (selectedRow() >= 0) scrollCellToVisible(selectedRow(), 0);
}

// The first row with the tag wins; -1 means that no row has it.
int LayoutMatrix::rowWithTag(int tag) const {
    for (int r = 0; r < numberOfRows(); ++r)
        if (cellAt(r, 0)->tag == tag) return r;
    return -1;
}

int LayoutMatrix::rowUnder(QPoint at) const {
    int r = -1, c = 0;
    return getRowColumnForPoint(at, r, c) ? r : -1;
}

void LayoutMatrix::editName(int row) {
    if (!cellAt(row, 0)) return;
    if (!editor_) {
        editor_ = new QLineEdit(this);
        // One editor is made on first use and serves all rows. Taking editedRow_ out first turns a
        // second editingFinished, such as the one caused by hide(), into a no-op. The callback
        // comes last because it may renew the rows.
        QObject::connect(editor_, &QLineEdit::editingFinished, this, [this] {
            if (editedRow_ < 0) return;
            const int row = std::exchange(editedRow_, -1);
            const std::string typed = editor_->text().toStdString();
            editor_->hide();
            if (nameEdited) nameEdited(row, typed);
        });
    }
    editedRow_ = row;
    editor_->setGeometry(0, row * rowHeight, nameWidth, rowHeight);
    editor_->setText(QString::fromStdString(cellAt(row, 0)->title));
    editor_->selectAll();
    editor_->show();
    editor_->setFocus();
}

void LayoutMatrix::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const int row = rowUnder(at);
    // Elsewhere the base widget treats the double click as another press, so a quick second click
    // on a switch flips it back. NiftyMatrix's own handler is passed over.
    if (event->button() == Qt::LeftButton && row >= 0 && at.x() < nameWidth) editName(row);
    else QWidget::mouseDoubleClickEvent(event);
}

void LayoutMatrix::drawCell(QPainter& p, const Cell& cell, const QRect& frame, bool selected) {
    const QRect name(frame.left(), frame.top(), nameWidth, frame.height());
    if (selected) p.fillRect(name, palette().highlight());
    p.setPen(selected ? palette().highlightedText().color() : palette().text().color());
    p.drawText(name.adjusted(4, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft, QString::fromStdString(cell.title));
    // The switches of the cell's row: a moving cell keeps those of the row it came from.
    const int row = rowWithTag(cell.tag);
    for (int c = 0; c < 2 && row >= 0; ++c) {
        const bool on = (c == 0 ? visible_ : locked_)[std::size_t(row)];
        QStyleOptionButton box;
        // Each 16-pixel box is centred in its 40-pixel column: with the frame at x 0 the boxes
        // start at 130 + 12 = 142 and 182.
        box.rect = QRect(frame.left() + nameWidth + c * switchWidth + (switchWidth - 16) / 2, frame.top() + 2, 16, 16);
        box.state = QStyle::State_Enabled | (on ? QStyle::State_On : QStyle::State_Off);
        style()->drawControl(QStyle::CE_CheckBox, &box, &p, this);
    }
    p.setPen(palette().mid().color());
    p.drawLine(frame.left(), frame.bottom(), frame.right(), frame.bottom());
}

void LayoutMatrix::mousePressEvent(QMouseEvent* event) {
    // Forgets the previous drag, so that its row and tag are not taken for those of a new one.
    movedCellTag_ = movedCellRow_ = -1;
    if (event->button() != Qt::LeftButton) return;
    const QPoint at = event->position().toPoint();
    const int row = rowUnder(at);
    if (row < 0) return;
    if (at.x() >= nameWidth) {
        // x from 130 to 169 is the visible switch, from 170 on the locked one. The flip happens
        // before the callback, which reads the new state through rowAt.
        const bool visibleColumn = at.x() < nameWidth + switchWidth;
        std::vector<bool>& column = visibleColumn ? visible_ : locked_;
        column[std::size_t(row)] = !column[std::size_t(row)];
        update();
        if (visibleColumn && visibleChanged) visibleChanged(row);
        if (!visibleColumn && lockedChanged) lockedChanged(row);
        return;
    }
    if (event->modifiers() & moveModifiers()) {
        // The tag is read while the row is still in its place. It is kept only if the drag begins,
        // and movedCellRow_ stays -1 until a drop succeeds.
        const int tag = cellAt(row, 0)->tag;
        if (beginMove(at, false, true)) movedCellTag_ = tag;
        return;
    }
    plainMouseDown(at);
}

bool LayoutMatrix::dropMovedCell(int fromRow, int fromColumn, int toRow, int toColumn) {
    // If the base class refuses the drop, nothing here changes. Otherwise both switch columns must
    // make the same move as the cell, or the switches would end up beside other names.
    if (!NiftyMatrix::dropMovedCell(fromRow, fromColumn, toRow, toColumn)) return false;
    shiftEntry(visible_, fromRow, toRow);
    shiftEntry(locked_, fromRow, toRow);
    movedCellRow_ = toRow;
    return true;
}

}  // namespace pellum
