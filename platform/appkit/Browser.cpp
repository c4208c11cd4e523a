/*
 * Shows a hierarchy as a strip of list columns, where choosing a row that is not a leaf opens a
 * further column to its right. The delegate supplies row counts, cells and titles, and can refuse
 * a choice. A mouse or keyboard choice goes through userChose, which calls selectRowInColumn and
 * then the action; setPath uses selectRowInColumn directly, so no action runs. Each column keeps
 * its cells and its list rows in step, and quiet_ silences the list's signals while code changes
 * them. An open cell editor is ended before its column is refilled or removed.
 */
#include "platform/appkit/Browser.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace kit {

namespace {

constexpr int LeafRole = Qt::UserRole + 1;

// Rows that hold more show an arrow at their right end.
class BranchDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyledItemDelegate::paint(p, option, index);
        if (index.data(LeafRole).toBool()) return;
        QRect r = option.rect;
        // The arrow shrinks with low rows: 20 pixels high gives h = 8, 10 pixels gives h = 5. Its
        // tip ends 4 pixels short of the right edge.
        int h = std::min(8, r.height() / 2), x = r.right() - 4 - h / 2, y = r.center().y();
        QPolygon arrow({QPoint(x, y - h / 2), QPoint(x + h / 2, y), QPoint(x, y + h / 2)});
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(Qt::NoPen);
        p->setBrush(option.state & QStyle::State_Selected ? option.palette.highlightedText() : option.palette.text());
        p->drawPolygon(arrow);
        p->restore();
    }
};

}  // namespace

Browser::Browser(QWidget* parent) : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip_ = new QWidget;
    stripLayout_ = new QHBoxLayout(strip_);
    stripLayout_->setContentsMargins(0, 0, 0, 0);
    stripLayout_->setSpacing(2);
    stripLayout_->addStretch(1);
    scroll_->setWidget(strip_);
    outer->addWidget(scroll_);
}

Browser::~Browser() {
    // The edit is dropped, not ended: nothing is told while the widgets go.
    if (editor_) editor_->removeEventFilter(this);
    editor_ = nullptr;
}

void Browser::setPathSeparator(std::string separator) {
    // An empty separator is ignored: with one, pathComponents would find it at the same place for
    // ever.
    if (!separator.empty()) separator_ = std::move(separator);
}

void Browser::setTitled(bool flag) {
    titled_ = flag;
    for (auto& c : columns_) c.title->setVisible(titled_);
}

void Browser::setColumnWidth(int width) {
    columnWidth_ = std::max(40, width);
    for (auto& c : columns_) c.box->setFixedWidth(columnWidth_);
}

// ---- Columns --------------------------------------------------------------------------------

void Browser::addColumn() {
    Column c;
    c.box = new QWidget(strip_);
    c.box->setFixedWidth(columnWidth_);
    auto* v = new QVBoxLayout(c.box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(1);
    c.title = new QLabel(c.box);
    c.title->setAlignment(Qt::AlignCenter);
    c.title->setFrameShape(QFrame::StyledPanel);
    c.title->setVisible(titled_);
    c.list = new QListWidget(c.box);
    c.list->setSelectionMode(QAbstractItemView::SingleSelection);
    c.list->setItemDelegate(new BranchDelegate(c.list));
    c.list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->addWidget(c.title);
    v->addWidget(c.list, 1);
    stripLayout_->insertWidget(int(columns_.size()), c.box);
    // Taken before the push, so it is this column's own place. It stays right, as columns are
    // removed only from the end.
    const int index = int(columns_.size());
    // A press on a new row changes the current row first; a press on the chosen row
    // chooses it again.
    QObject::connect(c.list, &QListWidget::currentRowChanged, this, [this, index](int row) {
        if (quiet_ || row < 0) return;
        choseByRowChange_ = true;
        // A keyboard move has no press to follow and clear the flag, so the event loop clears it;
        // otherwise the next click on the chosen row would be ignored.
        QTimer::singleShot(0, this, [this] { choseByRowChange_ = false; });
        userChose(index, row);
    });
    QObject::connect(c.list, &QListWidget::pressed, this, [this, index](const QModelIndex& at) {
        if (!choseByRowChange_ && at.isValid()) userChose(index, at.row());
        choseByRowChange_ = false;
    });
    QObject::connect(c.list, &QListWidget::itemDoubleClicked, this,
                     [this, index](QListWidgetItem*) { userDoubleClicked(index); });
    columns_.push_back(std::move(c));
}

void Browser::fillColumn(int column) {
    Column& c = columns_[column];
    // Clearing the list and resetting its row emit currentRowChanged, which must not count as the
    // user's choice. A counter, so nested spans work.
    ++quiet_;
    c.list->clear();
    c.cells.clear();
    int rows = delegate_ ? std::clamp(delegate_->browserNumberOfRowsInColumn(*this, column), 0, MaxRows) : 0;
    c.cells.resize(rows);
    for (int r = 0; r < rows; ++r) {
        BrowserCell& cell = c.cells[r];
        delegate_->browserWillDisplayCellAtRowColumn(*this, cell, r, column);
        // The item copies the cell, so a later change of text must go to both, as
        // setStringValueAtRowColumn does.
        auto* item = new QListWidgetItem(QString::fromStdString(cell.stringValue));
        item->setFont(cell.font);
        item->setData(LeafRole, cell.leaf);
        c.list->addItem(item);
    }
    c.list->setCurrentRow(-1);
    --quiet_;
}

void Browser::removeColumnsAfter(int column) {
    // Ended while its column still exists, so editingEnded can still look up the cell it is told
    // about.
    if (editor_ && editColumn_ > column) endEditing(TextMovement::Other);
    while (int(columns_.size()) > column + 1) {
        Column& c = columns_.back();
        c.box->hide();
        // Deleted later, not at once, because this can run inside a signal from the very list
        // being removed.
        c.box->deleteLater();
        columns_.pop_back();
    }
}

void Browser::loadColumnZero() {
    removeColumnsAfter(-1);
    addColumn();
    fillColumn(0);
    updateTitles();
}

void Browser::reloadColumn(int column) {
    if (column < 0 || column > lastColumn()) return;
    if (editor_ && editColumn_ >= column) endEditing(TextMovement::Other);
    // The columns to the right showed what a row here held, and the refill leaves no row chosen.
    removeColumnsAfter(column);
    fillColumn(column);
    updateTitles();
}

void Browser::validateVisibleColumns() {
    if (!delegate_) return;
    for (int c = 0; c <= lastColumn(); ++c)
        if (!delegate_->browserIsColumnValid(*this, c)) {
            // Reloading removes the columns after this one, so there is nothing further to check.
            reloadColumn(c);
            return;
        }
}

int Browser::numberOfRowsInColumn(int column) const {
    return column >= 0 && column <= lastColumn() ? int(columns_[column].cells.size()) : 0;
}

const BrowserCell* Browser::cellAtRowColumn(int row, int column) const {
    if (row < 0 || row >= numberOfRowsInColumn(column)) return nullptr;
    return &columns_[column].cells[row];
}

void Browser::setStringValueAtRowColumn(const std::string& text, int row, int column) {
    if (!cellAtRowColumn(row, column)) return;
    columns_[column].cells[row].stringValue = text;
    columns_[column].list->item(row)->setText(QString::fromStdString(text));
    updateTitles();
}

std::string Browser::titleOfColumn(int column) const {
    return column >= 0 && column <= lastColumn() ? columns_[column].title->text().toStdString() : std::string();
}

void Browser::updateTitles() {
    for (int c = 0; c <= lastColumn(); ++c)
        columns_[c].title->setText(
            QString::fromStdString(delegate_ ? delegate_->browserTitleOfColumn(*this, c) : std::string()));
}

// ---- Choice ---------------------------------------------------------------------------------

int Browser::selectedColumn() const {
    // Searched from the right, since the deepest choice is the one that counts: rows chosen in
    // columns 0 and 1 give 1.
    for (int c = lastColumn(); c >= 0; --c)
        if (selectedRowInColumn(c) >= 0) return c;
    return -1;
}

int Browser::selectedRowInColumn(int column) const {
    if (column < 0 || column > lastColumn()) return -1;
    QListWidget* l = columns_[column].list;
    QListWidgetItem* item = l->currentItem();
    // A list can have a current row that is not selected, so both are required.
    return item && item->isSelected() ? l->row(item) : -1;
}

const BrowserCell* Browser::selectedCell() const {
    int c = selectedColumn();
    return c < 0 ? nullptr : cellAtRowColumn(selectedRowInColumn(c), c);
}

bool Browser::selectRowInColumn(int row, int column) {
    if (column < 0 || column > lastColumn() || row < -1 || row >= numberOfRowsInColumn(column)) return false;
    // Asked first, so on a refusal this method has changed nothing.
    if (row >= 0 && delegate_ && !delegate_->browserSelectRowInColumn(*this, row, column)) return false;
    if (editor_) endEditing(TextMovement::Other);
    removeColumnsAfter(column);
    ++quiet_;
    columns_[column].list->setCurrentRow(row);
    if (row < 0) columns_[column].list->clearSelection();
    --quiet_;
    if (row >= 0 && !columns_[column].cells[row].leaf) {
        addColumn();
        fillColumn(column + 1);
    }
    updateTitles();
    // The newest column is in sight.
    QPointer<QScrollArea> s(scroll_);
    // Queued, because the scroll range widens only after the layout has taken in the new column.
    QMetaObject::invokeMethod(scroll_, [s] { if (s) s->horizontalScrollBar()->setValue(s->horizontalScrollBar()->maximum()); },
                              Qt::QueuedConnection);
    return true;
}

void Browser::userChose(int column, int row) {
    // Ended before the choice, so editingEnded is told while the edited cell still exists. It may
    // reload columns, so selectRowInColumn checks row and column again.
    if (editor_) endEditing(TextMovement::Other);
    if (!selectRowInColumn(row, column)) return;
    if (action) action();
}

void Browser::userDoubleClicked(int column) {
    if (selectedColumn() != column) return;
    if (doubleAction) doubleAction();
}

// ---- Paths ----------------------------------------------------------------------------------

std::vector<std::string> Browser::pathComponents(const std::string& path) const {
    std::vector<std::string> parts;
    // Empty parts are dropped. With "/" as separator, "/a//b" is cut at 0, 2 and 3, and gives a
    // and b.
    std::size_t at = 0;
    while (at <= path.size()) {
        std::size_t next = path.find(separator_, at);
        if (next == std::string::npos) next = path.size();
        if (next > at) parts.push_back(path.substr(at, next - at));
        at = next + separator_.size();
    }
    return parts;
}

std::string Browser::pathToColumn(int column) const {
    // The leading separator also serves the first part, so one is added only from column 1 on.
    // With "/" and the choices a and b, pathToColumn(2) gives "/a/b"; with no choice the path is
    // the separator alone.
    std::string p = separator_;
    for (int c = 0; c < column && c <= lastColumn(); ++c) {
        const BrowserCell* cell = cellAtRowColumn(selectedRowInColumn(c), c);
        if (!cell) break;
        if (c > 0) p += separator_;
        p += cell->stringValue;
    }
    return p;
}

std::string Browser::path() const { return pathToColumn(selectedColumn() + 1); }

bool Browser::setPath(const std::string& path) {
    if (columns_.empty()) loadColumnZero();
    std::vector<std::string> parts = pathComponents(path);
    for (int c = 0; c < int(parts.size()); ++c) {
        // Parts are left but the last row was a leaf. The choices made so far stay in place, as
        // they do for each failure below.
        if (c > lastColumn()) return false;
        const std::vector<BrowserCell>& cells = columns_[c].cells;
        auto it = std::find_if(cells.begin(), cells.end(),
                               [&](const BrowserCell& cell) { return cell.stringValue == parts[c]; });
        if (it == cells.end()) return false;
        if (delegate_ && !delegate_->browserSelectCellWithStringInColumn(*this, parts[c], c)) return false;
        // The row number is worked out before the call, which may grow columns_ and leave cells
        // dangling.
        if (!selectRowInColumn(int(it - cells.begin()), c)) return false;
    }
    // An empty path, or one of separators alone, clears the choice and leaves only column 0.
    if (parts.empty() && lastColumn() >= 0) selectRowInColumn(-1, 0);
    return true;
}

// ---- Editing in place -----------------------------------------------------------------------

bool Browser::editSelectedCell() {
    // Ending the old edit can change the choice, so row and column are read afterwards.
    if (editor_) endEditing(TextMovement::Other);
    int column = selectedColumn();
    int row = selectedRowInColumn(column);
    if (column < 0 || row < 0) return false;
    QListWidget* list = columns_[column].list;
    // A child of the viewport, because visualItemRect answers in viewport coordinates.
    editor_ = new QLineEdit(list->viewport());
    editor_->setFrame(true);
    editor_->setFont(columns_[column].cells[row].font);
    editor_->setGeometry(list->visualItemRect(list->item(row)));
    editor_->setText(QString::fromStdString(columns_[column].cells[row].stringValue));
    editor_->selectAll();
    editor_->installEventFilter(this);
    editor_->show();
    editor_->setFocus(Qt::OtherFocusReason);
    editRow_ = row;
    editColumn_ = column;
    return true;
}

bool Browser::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor_) {
        if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            switch (k->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter: endEditing(TextMovement::Return); return true;
            case Qt::Key_Tab:
                endEditing(k->modifiers() & Qt::ShiftModifier ? TextMovement::Backtab : TextMovement::Tab);
                return true;
            case Qt::Key_Backtab: endEditing(TextMovement::Backtab); return true;
            case Qt::Key_Escape: endEditing(TextMovement::Cancel); return true;
            default: break;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // Not swallowed, so the line edit still handles its own loss of focus.
            endEditing(TextMovement::Other);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Browser::endEditing(TextMovement movement) {
    if (!editor_) return;
    QLineEdit* e = editor_;
    editor_ = nullptr;  // before anything is told: ending is not entered twice
    // Before hide(), which takes the focus away and would send FocusOut through the filter.
    e->removeEventFilter(this);
    std::string text = e->text().toStdString();
    e->hide();
    e->deleteLater();
    // Copied and reset before the call, since editingEnded may start another edit.
    const int row = editRow_, column = editColumn_;
    editRow_ = editColumn_ = -1;
    bool moveOn = editingEnded ? editingEnded(row, column, text, movement) : false;
    if (!moveOn || (movement != TextMovement::Tab && movement != TextMovement::Backtab)) return;
    // editingEnded may have reloaded columns, so rows and choice are looked up anew. A single row
    // leaves nowhere to move.
    int rows = numberOfRowsInColumn(column);
    if (rows < 2 || selectedColumn() < column) return;
    int from = selectedRowInColumn(column);
    if (from < 0) return;
    // Wraps at both ends: of 5 rows, Tab from row 4 goes to 0, and Backtab from row 0 goes to (0 +
    // 5 - 1) % 5 = 4.
    int next = movement == TextMovement::Tab ? (from + 1) % rows : (from + rows - 1) % rows;
    selectRowInColumn(next, column);
}

QListWidget* Browser::matrixInColumn(int column) const {
    return column >= 0 && column <= lastColumn() ? columns_[column].list : nullptr;
}

}  // namespace kit
