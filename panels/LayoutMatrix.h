// The rows of the layers panel: a name cell, a visible switch and a locked switch per row.
// A click on a name selects its row; with Ctrl, Alt or Super held the row is dragged to a
// new place, its switches with it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "panels/NiftyMatrix.h"

class QLineEdit;

namespace pellum {

class LayoutMatrix : public NiftyMatrix {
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

    void renewRows(const std::vector<Row>& rows);
    std::vector<Row> rows() const;
    Row rowAt(int row) const;
    int rowCount() const { return numberOfRows(); }
    // -1 selects nothing.
    void selectRow(int row);
    int rowWithTag(int tag) const;
    // The tag of the row dragged last (-1 before a drag) and the row it was dropped into
    // (-1 when the last drag moved nothing).
    int movedCellTag() const { return movedCellTag_; }
    int movedCellRow() const { return movedCellRow_; }

    // The switch columns' actions.
    std::function<void(int row)> visibleChanged;
    std::function<void(int row)> lockedChanged;
    // A name typed into a row's cell, when its editing ends.
    std::function<void(int row, const std::string& name)> nameEdited;

    // Opens the name cell of the row for typing; its editor while it is open.
    void editName(int row);
    QLineEdit* nameEditor() const { return editor_; }

    QSize sizeHint() const override;

protected:
    Qt::KeyboardModifiers moveModifiers() const override {
        return Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    }
    void drawCell(QPainter& painter, const Cell& cell, const QRect& frame, bool selected) override;
    bool dropMovedCell(int fromRow, int fromColumn, int toRow, int toColumn) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int rowUnder(QPoint at) const;

    // The companion columns, row by row.
    std::vector<bool> visible_;
    std::vector<bool> locked_;
    int movedCellTag_ = -1;
    int movedCellRow_ = -1;
    QLineEdit* editor_ = nullptr;
    int editedRow_ = -1;
};

}  // namespace pellum
