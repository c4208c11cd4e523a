#include "panels/LayoutMatrix.h"

#include <algorithm>
#include <utility>

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionButton>

namespace pellum {

LayoutMatrix::LayoutMatrix(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::ClickFocus); }

QSize LayoutMatrix::sizeHint() const {
    return {nameWidth + 2 * switchWidth, std::max(1, int(rows_.size())) * rowHeight};
}

void LayoutMatrix::editName(int row) {
    if (row < 0 || row >= int(rows_.size())) return;
    if (!editor_) {
        editor_ = new QLineEdit(this);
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
    editor_->setText(QString::fromStdString(rows_[std::size_t(row)].title));
    editor_->selectAll();
    editor_->show();
    editor_->setFocus();
}

void LayoutMatrix::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const int row = rowAt(at.y());
    if (event->button() == Qt::LeftButton && row >= 0 && at.x() < nameWidth) editName(row);
    else QWidget::mouseDoubleClickEvent(event);
}

void LayoutMatrix::renewRows(std::vector<Row> rows) {
    if (editor_) {
        editedRow_ = -1;
        editor_->hide();
    }
    rows_ = std::move(rows);
    selected_ = -1;
    dragRow_ = -1;
    setFixedSize(nameWidth + 2 * switchWidth, int(rows_.size()) * rowHeight + 2);
    update();
}

void LayoutMatrix::selectRow(int row) {
    selected_ = (row >= 0 && row < int(rows_.size())) ? row : -1;
    if (selected_ >= 0) scrollRowIntoView(selected_);
    update();
}

int LayoutMatrix::rowWithTag(int tag) const {
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].tag == tag) return int(i);
    return -1;
}

int LayoutMatrix::rowAt(int y) const {
    if (y < 0 || rows_.empty()) return -1;
    int r = y / rowHeight;
    return r < int(rows_.size()) ? r : -1;
}

void LayoutMatrix::scrollRowIntoView(int row) {
    for (QWidget* p = parentWidget(); p; p = p->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(p)) {
            area->ensureVisible(0, row * rowHeight + rowHeight / 2, 0, rowHeight);
            return;
        }
}

void LayoutMatrix::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    auto drawRow = [&](const Row& r, int top, bool selected) {
        QRect name(0, top, nameWidth, rowHeight);
        if (selected) p.fillRect(name, palette().highlight());
        p.setPen(selected ? palette().highlightedText().color() : palette().text().color());
        p.drawText(name.adjusted(4, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   QString::fromStdString(r.title));
        for (int c = 0; c < 2; ++c) {
            QStyleOptionButton box;
            box.rect = QRect(nameWidth + c * switchWidth + (switchWidth - 16) / 2, top + 2, 16, 16);
            box.state = QStyle::State_Enabled | ((c == 0 ? r.visible : r.locked) ? QStyle::State_On : QStyle::State_Off);
            style()->drawControl(QStyle::CE_CheckBox, &box, &p, this);
        }
        p.setPen(palette().mid().color());
        p.drawLine(0, top + rowHeight - 1, width(), top + rowHeight - 1);
    };
    for (int i = 0; i < int(rows_.size()); ++i) {
        if (i == dragRow_) {
            // The sunken slot the moving row came from.
            p.fillRect(QRect(0, i * rowHeight, width(), rowHeight), palette().dark());
            continue;
        }
        drawRow(rows_[std::size_t(i)], i * rowHeight, i == selected_);
    }
    if (dragRow_ >= 0) drawRow(rows_[std::size_t(dragRow_)], dragTop_, true);
}

void LayoutMatrix::mousePressEvent(QMouseEvent* event) {
    movedCellTag_ = movedCellRow_ = -1;
    if (event->button() != Qt::LeftButton) return;
    const QPoint at = event->position().toPoint();
    const int row = rowAt(at.y());
    if (row < 0) return;
    if (at.x() >= nameWidth) {
        Row& r = rows_[std::size_t(row)];
        const bool visibleColumn = at.x() < nameWidth + switchWidth;
        (visibleColumn ? r.visible : r.locked) = !(visibleColumn ? r.visible : r.locked);
        update();
        if (visibleColumn && visibleChanged) visibleChanged(row);
        if (!visibleColumn && lockedChanged) lockedChanged(row);
        return;
    }
    selected_ = row;
    update();
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        dragRow_ = row;
        movedCellTag_ = rows_[std::size_t(row)].tag;
        dragOffset_ = at.y() - row * rowHeight;
        dragTop_ = row * rowHeight;
        setCursor(Qt::OpenHandCursor);
    }
    if (action) action();
}

void LayoutMatrix::mouseMoveEvent(QMouseEvent* event) {
    if (dragRow_ < 0) return;
    const int maxTop = std::max(0, int(rows_.size()) * rowHeight - rowHeight);
    dragTop_ = std::clamp(int(event->position().y()) - dragOffset_, 0, maxTop);
    scrollRowIntoView(std::clamp((dragTop_ + rowHeight / 2) / rowHeight, 0, int(rows_.size()) - 1));
    update();
}

void LayoutMatrix::mouseReleaseEvent(QMouseEvent* event) {
    if (dragRow_ < 0) return;
    const int from = dragRow_;
    dragRow_ = -1;
    unsetCursor();
    int target = rowAt(int(event->position().y()));
    if (target < 0) target = std::clamp(dragTop_ / rowHeight, 0, int(rows_.size()) - 1);
    if (target == from) {
        update();
        return;
    }
    Row moved = rows_[std::size_t(from)];
    rows_.erase(rows_.begin() + from);
    rows_.insert(rows_.begin() + target, moved);
    selected_ = target;
    movedCellRow_ = target;
    scrollRowIntoView(target);
    update();
    if (cellDidMove) cellDidMove();
}

}  // namespace pellum
