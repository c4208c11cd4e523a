// The rows of the layers panel: a name cell, a visible switch and a locked switch per row.
// A click on a name selects its row; with Ctrl, Alt or Super held the row is dragged to a
// new place, its switches with it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QWidget>

class QLineEdit;

namespace pellum {

class LayoutMatrix : public QWidget {
public:
    struct Row {
        std::string title;
        int tag = 0;
        bool visible = true;
        bool locked = false;
    };
    static constexpr int rowHeight = 20;
    static constexpr int nameWidth = 130;
    static constexpr int switchWidth = 40;

    explicit LayoutMatrix(QWidget* parent = nullptr);

    void renewRows(std::vector<Row> rows);
    const std::vector<Row>& rows() const { return rows_; }
    int selectedRow() const { return selected_; }
    // -1 selects nothing.
    void selectRow(int row);
    int rowWithTag(int tag) const;
    int movedCellTag() const { return movedCellTag_; }
    int movedCellRow() const { return movedCellRow_; }

    // The three columns' actions and the end of a move.
    std::function<void()> action;
    std::function<void(int row)> visibleChanged;
    std::function<void(int row)> lockedChanged;
    std::function<void()> cellDidMove;
    // A name typed into a row's cell, when its editing ends.
    std::function<void(int row, const std::string& name)> nameEdited;

    // Opens the name cell of the row for typing; its editor while it is open.
    void editName(int row);
    QLineEdit* nameEditor() const { return editor_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int rowAt(int y) const;
    void scrollRowIntoView(int row);

    std::vector<Row> rows_;
    int selected_ = -1;
    int movedCellTag_ = -1;
    int movedCellRow_ = -1;
    // The dragged row, and the offset of the mouse inside it; -1 when no row moves.
    int dragRow_ = -1;
    int dragOffset_ = 0;
    int dragTop_ = 0;
    QLineEdit* editor_ = nullptr;
    int editedRow_ = -1;
};

}  // namespace pellum
