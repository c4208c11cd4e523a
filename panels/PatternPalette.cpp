/*
 * Keeps a grid of cells in step with the pattern library and takes new patterns into it. The one
 * shared palette is made on demand: its window and matrix are built first, then the grid is filled
 * from the pattern table. A filled cell's tag is an index into cellPatterns_, and edits, drags and
 * searches by name get from a cell to its pattern that way. Adding a pattern changes the table,
 * the grid and the pattern's file together. Resizing the window works out a new column count, and
 * a changed count rebuilds the grid.
 */
#include "panels/PatternPalette.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <cmath>
#include <cstdio>

#include "app/AppTamberDesign.h"
#include "model/DefaultsAccess.h"
#include "panels/GetValue.h"
#include "panels/PatternMatrix.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/Pasteboard.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/SafeNames.h"

namespace pellum {

KIT_DEFINE_CLASS(PatternPalette, DragPalette, 0)

namespace {

std::string tl(const char* key) { return kit::localized("tamberLib", key); }

// Replaces the first %@ only, and gives back a text without one unchanged. The inserted name is
// not searched again, so a %@ inside it stays as it is.
std::string withName(std::string text, const std::string& name) {
    auto at = text.find("%@");
    if (at != std::string::npos) text.replace(at, 2, name);
    return text;
}

PatternPalette*& sharedSlot() {
    static PatternPalette* palette = nullptr;
    return palette;
}

// The library reaches the palette through these, making it on first use.
[[maybe_unused]] const bool hooksRegistered = [] {
    // Set while statics are initialised. An empty optional means that there is no palette, which
    // the caller can tell apart from false, a pattern that was not added.
    Pattern::paletteHooks().addPatternToMatrix = [](Pattern* p) -> std::optional<bool> {
        PatternPalette* palette = PatternPalette::new_();
        if (!palette) return std::nullopt;
        return palette->addPatternToMatrix(p);
    };
    Pattern::paletteHooks().resizeMatrix = [] {
        if (PatternPalette* palette = PatternPalette::new_()) palette->resizeMatrix();
    };
    return true;
}();

}  // namespace

PatternPalette::PatternPalette() = default;
PatternPalette::~PatternPalette() = default;

std::function<void(Pattern*)>& PatternPalette::editPatternHook() {
    static std::function<void(Pattern*)> hook;
    return hook;
}

PatternPalette* PatternPalette::existing() { return sharedSlot(); }

PatternPalette* PatternPalette::new_() {
    if (sharedSlot()) return sharedSlot();
    // Windows need the window system's application.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
    kit::Ref<PatternPalette> made = kit::make<PatternPalette>();
    Pattern::patternHash();
    made->loadNib();
    // The slot is still empty here, so the half-made palette goes away with its reference and the
    // next call starts afresh.
    if (!made->window()) return nullptr;
    made->retain();  // kept for the process
    // Filled before loadMatrix runs, so a call to new_ made during loading finds this palette and
    // does not build a second one. The slot is a bare pointer; the retain above is what keeps the
    // object alive.
    sharedSlot() = made.get();
    made->window()->setTitle(kit::localized("tamberLib", "Loading Patterns..."));
    try {
        made->loadMatrix();
    } catch (...) {
        // A failed load still gives the window its final title and brings it forward before the
        // exception goes on to the caller.
        made->doWindowStuff();
        std::fprintf(stderr, "loadMatrix in PatternPalette failed:%s\n", "");
        throw;
    }
    made->doWindowStuff();
    return made.get();
}

void PatternPalette::loadNib() {
    numberColumns_ = 10;
    DragPalette::loadNib();
    if (!window()) return;
    // The matrix starts with a single row, and filling it adds rows as they are needed. The window
    // below is sized for four rows whatever the number of patterns.
    auto* m = new PatternMatrix(1, numberColumns_, {cellPoints, cellPoints}, this);
    setMatrix(m);
    window()->setDelegate(this);
    const float w = extraWidth() + float(cellPoints * numberColumns_);
    const float h = extraHeight() + float(4 * cellPoints);
    window()->setContentSize({w, h});
    containerView()->resize(int(w), int(h));
    scrollView()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scrollView()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // When the call returns false, the resize handler is run by hand so that the container and the
    // column count agree with the window.
    if (!window()->setFrameAutosaveName("Pattern_Palette")) windowDidResize(window());
}

void PatternPalette::doWindowStuff() {
    window()->setTitle(kit::localized("tamberLib", "Patterns"));
    window()->setFloatingPanel(!TBGetDefaultBoolValue("DontFloatPanels"));
    window()->makeKeyAndOrderFront();
}

void PatternPalette::orderFront(kit::Object* sender) {
    if (window()) window()->orderFront(sender);
}

// The cast holds because loadNib installs a PatternMatrix as the matrix.
PatternMatrix* PatternPalette::patternMatrix() const { return static_cast<PatternMatrix*>(matrix()); }

std::string PatternPalette::pasteboardType() const { return NEW_PATTERN_DRAG_PBTYPE; }

bool PatternPalette::fillPasteboardForCell(kit::Pasteboard& pasteboard, const NiftyMatrix::Cell& cell) {
    Pattern* p = patternForCell(cell);
    return p && Pattern::writePatternToPasteboard(p, pasteboard);
}

Pattern* PatternPalette::patternForCell(const NiftyMatrix::Cell& cell) const {
    // Blank cells are disabled and have tag -1. The upper bound also stops a tag that is no longer
    // covered by cellPatterns_ after the list was cleared.
    if (!cell.enabled || cell.tag < 0 || std::size_t(cell.tag) >= cellPatterns_.size()) return nullptr;
    return cellPatterns_[std::size_t(cell.tag)].get();
}

// Searches row by row and stops at the first match; row and column are left untouched when there
// is none. Names are compared through the cells, not the pattern table, so a pattern the table no
// longer holds can still be found.
bool PatternPalette::cellOfPatternNamed(const std::string& name, int& row, int& column) const {
    PatternMatrix* m = patternMatrix();
    for (int r = 0; r < m->numberOfRows(); ++r)
        for (int c = 0; c < m->numberOfColumns(); ++c)
            if (Pattern* p = patternForCell(*m->cellAt(r, c)); p && p->patternName() == name) {
                row = r;
                column = c;
                return true;
            }
    return false;
}

// Entries are only appended, so tags already handed out stay valid. A replaced pattern keeps its
// old entry, and its reference, until loadMatrix clears the list.
int PatternPalette::tagFor(Pattern* pattern) {
    cellPatterns_.push_back(kit::Ref<Pattern>(pattern));
    return int(cellPatterns_.size()) - 1;
}

void PatternPalette::loadMatrix() {
    PatternMatrix* m = patternMatrix();
    // Clearing the list makes the tags in the existing cells stale, so the two loops below must
    // rewrite every cell. With 23 patterns in 10 columns, starting from one row, the grid grows to
    // 3 rows and cells 23 to 29 are blanked.
    cellPatterns_.clear();
    int i = 0;
    for (auto& [name, pattern] : Pattern::patternHash()) addPatternToMatrixAt(pattern.get(), i++);
    // The cell count is taken only now, because the loop above may have added rows.
    for (const int n = m->numberOfRows() * m->numberOfColumns(); i < n; ++i) addPatternToMatrixAt(nullptr, i);
    m->sizeToCells();
}

bool PatternPalette::addPatternToMatrixAt(Pattern* pattern, int index) {
    PatternMatrix* m = patternMatrix();
    const int columns = m->numberOfColumns();
    // Adds one row at most, so an index may lie no further than one row past the end; loadMatrix
    // keeps to this by counting upwards. With 10 columns and one row, index 12 adds a row and
    // lands in row 1, column 2.
    if (index >= m->numberOfRows() * columns) m->renewRowsColumns(m->numberOfRows() + 1, columns);
    NiftyMatrix::Cell cell;
    if (pattern) {
        cell.image = QPixmap::fromImage(pattern->image());
        cell.tag = tagFor(pattern);
        cell.enabled = true;
    } else {
        cell.tag = -1;
        cell.enabled = false;
    }
    m->putCell(index / columns, index % columns, cell);
    return true;
}

// Places a pattern in the last cell in use, taking the library's count to include it already. That
// is why addPatternImage enters it in the table before calling here.
void PatternPalette::addPatternToMatrixImage(Pattern* pattern, const QImage& image) {
    PatternMatrix* m = patternMatrix();
    const int n = Pattern::patternCount();
    if (n == 0) return;
    const int columns = m->numberOfColumns();
    // This is (n - 1) % columns. With 10 columns, 20 patterns give column 9 of the second row; 21
    // give column 0, and the row test below then adds a third row.
    const int column = n % columns == 0 ? columns - 1 : n % columns - 1;
    if (m->numberOfRows() * columns < n) m->renewRowsColumns(m->numberOfRows() + 1, columns);
    const int row = m->numberOfRows() - 1;
    NiftyMatrix::Cell cell;
    cell.image = QPixmap::fromImage(image.isNull() ? pattern->image() : image);
    cell.tag = tagFor(pattern);
    m->putCell(row, column, cell);
    // The rest of the last row is blanked so that no cell after the new one carries a pattern.
    for (int c = column + 1; c < columns; ++c) {
        NiftyMatrix::Cell empty;
        empty.enabled = false;
        empty.tag = -1;
        m->putCell(row, c, empty);
    }
    m->sizeToCells();
    m->scrollCellToVisible(row, column);
    m->update();
}

bool PatternPalette::addPatternImage(Pattern* pattern, const QImage& image) {
    if (!pattern) return false;
    // Holds the pattern through the modal questions and the table changes below, whatever the
    // caller does with its own reference.
    kit::Ref<Pattern> keep(pattern);
    auto& table = Pattern::patternHash();
    // Names from outside (drops, files, Rename) are checked where they enter; a read
    // pattern's stored procedure was checked by its reader.
    if (!Pattern::isUsableName(pattern->patternName())) return false;
    // Only Rename goes round again; every other path returns. The new name is then looked up
    // afresh, and normally it is free and the pattern is entered.
    while (true) {
        const std::string name = pattern->patternName();
        auto it = table.find(name);
        if (it == table.end()) {
            pattern->setXUID(0);
            pattern->setInitialized(false);
            table[name] = keep;
            addPatternToMatrixImage(pattern, image);
            Pattern::writePatternToOwnFile(pattern);
            return true;
        }
        const int answer = kit::runAlert(tl("Add A Pattern"), withName(tl("The pattern '%@' already exists."), name),
                                         tl("Update"), tl("Cancel"), tl("Rename"));
        if (answer == kit::AlertDefaultReturn) {
            int row = 0, column = 0;
            // Looked up first, while the cell still carries the old pattern under this name. The
            // new pattern then takes over the same cell with a new tag; if no cell showed the old
            // one, it gets a cell at the end.
            const bool shown = cellOfPatternNamed(name, row, column);
            table.erase(it);
            pattern->setXUID(0);
            pattern->setInitialized(false);
            table[name] = keep;
            if (shown) addPatternToMatrixAt(pattern, row * patternMatrix()->numberOfColumns() + column);
            else addPatternToMatrixImage(pattern, image);
            patternMatrix()->update();
            Pattern::writePatternToOwnFile(pattern);
            if (AppTamberDesign* app = AppTamberDesign::shared()) app->redrawWindows();
            return true;
        }
        // Cancel leaves the table, the grid and the files as they were.
        if (answer != kit::AlertOtherReturn) return false;
        // Rename: asked again while the name is taken or cannot be used.
        std::optional<std::string> renamed = GetStringValue::instance()->runModalForString(name);
        // Ends when the question is cancelled, the name comes back unchanged, or the name is both
        // free and usable. The first two count as giving up. Each retry offers the last name
        // typed, not the original one.
        while (renamed && *renamed != name && (table.count(*renamed) || !Pattern::isUsableName(*renamed))) {
            if (!Pattern::isUsableName(*renamed))
                kit::runAlert(tl("Add A Pattern"), withName(tl("'%@' cannot name a pattern."), *renamed), tl("OK"));
            renamed = GetStringValue::instance()->runModalForString(*renamed);
        }
        if (!renamed || *renamed == name) return false;
        pattern->setPatternName(*renamed);
        if (auto& edit = editPatternHook()) edit(pattern);
    }
}

void PatternPalette::resizeMatrix(bool always) {
    PatternMatrix* m = patternMatrix();
    // Without always, an unchanged column count costs nothing, so this can run on every resize
    // event.
    if (!m || (m->numberOfColumns() == numberColumns_ && !always)) return;
    // Back to one row first, because filling only ever adds rows. Twenty patterns need 4 rows at 5
    // columns but 2 at 10, and the spare rows would otherwise remain.
    m->renewRowsColumns(1, numberColumns_);
    loadMatrix();
}

void PatternPalette::editAPattern(Pattern* pattern) {
    if (pattern)
        if (auto& edit = editPatternHook()) edit(pattern);
}

// With extra 19, a proposed width of 200 leaves 181: 6 columns and a remainder of 13, so the width
// becomes 187. At 201 the remainder is 14, which gives 7 columns and a width of 215. Too little
// room for one cell still gives one column.
int PatternPalette::columnsForWidth(float proposed, float extra, float* width) {
    int columns = 1;
    if (proposed >= extra + cellPoints) {
        const int m = int(proposed - extra);
        columns = m / cellPoints + (m % cellPoints > 13 ? 1 : 0);
    }
    if (width) *width = extra + float(cellPoints * columns);
    return columns;
}

// The window's width beyond the part of the scroll view that shows cells: the scroll
// view's frame and its vertical scroller.
float PatternPalette::extraWidth() const {
    QScrollArea* s = scrollView();
    if (!s) return 19;
    return float(2 * s->frameWidth() + s->verticalScrollBar()->sizeHint().width());
}

float PatternPalette::extraHeight() const {
    QScrollArea* s = scrollView();
    return s ? float(2 * s->frameWidth()) : 0;
}

std::optional<kit::Size> PatternPalette::windowWillResizeToSize(kit::Window*, kit::Size size) {
    float width = 0;
    // Storing the count before the grid has changed does not hide the change, because resizeMatrix
    // compares it with the matrix's own column count. The height is kept to at least one row plus
    // 5 points.
    numberColumns_ = columnsForWidth(size.width, extraWidth(), &width);
    return kit::Size{width, std::max(size.height, extraHeight() + cellPoints + 5)};
}

void PatternPalette::windowDidResize(kit::Window* window) {
    if (containerView() && window) {
        containerView()->resize(int(window->contentSize().width), int(window->contentSize().height));
        numberColumns_ = columnsForWidth(window->contentSize().width, extraWidth(), nullptr);
    }
    resizeMatrix(false);
    // Must be the same name that loadNib gives to setFrameAutosaveName, or the saved frame would
    // not be found again.
    if (window) window->saveFrameUsingName("Pattern_Palette");
}

void PatternPalette::windowDidMove(kit::Window* window) {
    if (window) window->saveFrameUsingName("Pattern_Palette");
}

}  // namespace pellum
