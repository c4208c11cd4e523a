// Browser: columns of rows, side by side. Column 0 is loaded from the delegate; choosing
// a row that is not a leaf loads the next column, which lists what that row holds. Each
// column may show a title. A path names the chosen rows: the separator, then their
// texts joined with the separator. One click sends the action, a double click the
// double action; a chosen cell can be edited in place, and the edit ends on Return,
// Tab, Backtab, Escape or when the field loses the keyboard.
#pragma once

#include <QFont>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QHBoxLayout;
class QScrollArea;

namespace kit {

class Browser;

// What a column shows of one row.
struct BrowserCell {
    std::string stringValue;
    bool leaf = true;
    QFont font;
};

class BrowserDelegate {
public:
    virtual ~BrowserDelegate() = default;
    virtual int browserNumberOfRowsInColumn(Browser& browser, int column) = 0;
    virtual void browserWillDisplayCellAtRowColumn(Browser& browser, BrowserCell& cell, int row, int column) = 0;
    virtual std::string browserTitleOfColumn(Browser& browser, int column) {
        (void)browser; (void)column;
        return {};
    }
    // An invalid column is loaded again when the visible columns are validated.
    virtual bool browserIsColumnValid(Browser& browser, int column) {
        (void)browser; (void)column;
        return true;
    }
    // Whether the browser may choose the cell of that text (a path) or that row.
    virtual bool browserSelectCellWithStringInColumn(Browser& browser, const std::string& text, int column) {
        (void)browser; (void)text; (void)column;
        return true;
    }
    virtual bool browserSelectRowInColumn(Browser& browser, int row, int column) {
        (void)browser; (void)row; (void)column;
        return true;
    }
};

class Browser : public QWidget {
public:
    // How an edit in place ended.
    enum class TextMovement { Other, Return, Tab, Backtab, Cancel };
    // Rows a column lists at most; the delegate's further rows are not shown.
    static constexpr int MaxRows = 100000;

    explicit Browser(QWidget* parent = nullptr);
    ~Browser() override;

    void setDelegate(BrowserDelegate* delegate) { delegate_ = delegate; }
    BrowserDelegate* delegate() const { return delegate_; }
    const std::string& pathSeparator() const { return separator_; }
    void setPathSeparator(std::string separator);
    bool isTitled() const { return titled_; }
    void setTitled(bool flag);
    void setColumnWidth(int width);

    std::function<void()> action;
    std::function<void()> doubleAction;
    // An edit in place ended with the text typed. Answering YES after Tab or Backtab moves
    // the choice to the next or the previous row of the column (round at the ends).
    std::function<bool(int row, int column, const std::string& text, TextMovement movement)> editingEnded;

    // ---- Columns -------------------------------------------------------------------------
    // Column 0 again from the delegate; every other column goes.
    void loadColumnZero();
    // Index of the last column shown; -1 before column 0 is loaded.
    int lastColumn() const { return int(columns_.size()) - 1; }
    // The column again from the delegate, its choice dropped; the columns after it go.
    void reloadColumn(int column);
    // Asks the delegate about each column from the first; the first invalid one is loaded
    // again (and the columns after it go).
    void validateVisibleColumns();
    int numberOfRowsInColumn(int column) const;
    const BrowserCell* cellAtRowColumn(int row, int column) const;
    // Shows another text in a cell; the path follows.
    void setStringValueAtRowColumn(const std::string& text, int row, int column);
    std::string titleOfColumn(int column) const;

    // ---- Choice --------------------------------------------------------------------------
    // The last column with a chosen row; -1 when none.
    int selectedColumn() const;
    // -1 when the column has no chosen row or is not shown.
    int selectedRowInColumn(int column) const;
    const BrowserCell* selectedCell() const;
    // Chooses the row (-1: none); the columns after it go and, for a row that is not a
    // leaf, the next column is loaded. No action is sent. NO when refused or out of range.
    bool selectRowInColumn(int row, int column);

    // ---- Paths ---------------------------------------------------------------------------
    std::string path() const;
    // The separator and the chosen texts of the columns before the column.
    std::string pathToColumn(int column) const;
    // Chooses the rows the components name, from column 0 on; NO when a component names
    // no row (the rows before it stay chosen).
    bool setPath(const std::string& path);
    // The components of a path, without empty ones.
    std::vector<std::string> pathComponents(const std::string& path) const;

    // ---- Editing in place ----------------------------------------------------------------
    // Opens the chosen cell for editing, its text chosen; an edit in progress ends first.
    // NO without a chosen cell.
    bool editSelectedCell();
    bool isEditing() const { return editor_ != nullptr; }
    // The field of the edit in progress; null when none.
    QLineEdit* fieldEditor() const { return editor_; }
    void endEditing(TextMovement movement = TextMovement::Other);

    // The list of a column, for scripted clicks; null outside the columns.
    QListWidget* matrixInColumn(int column) const;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Column {
        QWidget* box = nullptr;
        QLabel* title = nullptr;
        QListWidget* list = nullptr;
        std::vector<BrowserCell> cells;
    };
    BrowserDelegate* delegate_ = nullptr;
    std::string separator_ = "/";
    bool titled_ = true;
    int columnWidth_ = 150;
    std::vector<Column> columns_;
    QScrollArea* scroll_ = nullptr;
    QWidget* strip_ = nullptr;
    QHBoxLayout* stripLayout_ = nullptr;
    QLineEdit* editor_ = nullptr;
    int editRow_ = -1, editColumn_ = -1;
    int quiet_ = 0;  // choices made here, not by the user
    bool choseByRowChange_ = false;

    void addColumn();
    void fillColumn(int column);
    void removeColumnsAfter(int column);
    void updateTitles();
    void userChose(int column, int row);
    void userDoubleClicked(int column);
};

}  // namespace kit
