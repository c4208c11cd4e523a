// ToolMatrix: the grid of tool buttons of the tool strip and the tool palette. Each cell
// has an image name (the graphic class it creates; "pointer" is the selection tool) and
// a tag; one cell is selected at a time.
#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Object.h"

class QButtonGroup;
class QGridLayout;
class QToolButton;
class QWidget;

namespace pellum {

class ToolMatrix : public kit::Object {
    KIT_CLASS(ToolMatrix)
public:
    static constexpr int cellSize = 28;

    ToolMatrix();
    ~ToolMatrix() override;

    QWidget* widget() const { return widget_.data(); }
    int numberOfRows() const { return rows_; }
    int numberOfColumns() const { return cols_; }
    int cellCount() const { return rows_ * cols_; }
    // Renews the matrix to the size; cells inside both sizes keep their contents.
    void renewRowsCols(int rows, int cols);
    void addColumn() { renewRowsCols(rows_ == 0 ? 1 : rows_, cols_ + 1); }
    void sizeToCells();

    // Cell contents; out-of-range cells answer empty values and ignore setters.
    std::string imageNameAt(int row, int col) const;
    int tagAt(int row, int col) const;
    QToolButton* buttonAt(int row, int col) const;
    void setCell(int row, int col, const std::string& imageName, const QPixmap& image, int tag = 0);

    bool selectCellAtRowCol(int row, int col);
    bool selectCellWithTag(int tag);
    int selectedRow() const { return selRow_; }
    int selectedColumn() const { return selCol_; }
    std::string selectedImageName() const { return imageNameAt(selRow_, selCol_); }
    // The action run when the user clicks a cell (after it is selected).
    void setAction(std::function<void()> action) { action_ = std::move(action); }
    // Clicks a cell as the user would.
    void performClickAt(int row, int col);

private:
    struct Cell {
        QToolButton* button = nullptr;
        std::string imageName;
        int tag = 0;
    };
    Cell* cellAt(int row, int col);
    const Cell* cellAt(int row, int col) const;

    QPointer<QWidget> widget_;
    QGridLayout* grid_;
    QButtonGroup* group_;
    std::vector<Cell> cells_;  // row-major
    int rows_ = 0;
    int cols_ = 0;
    int selRow_ = -1;
    int selCol_ = -1;
    std::function<void()> action_;
};

}  // namespace pellum
