// PatternPalette: the Patterns palette, a grid of the library's 28 x 28 previews. Its
// cells are drag sources of the pattern drag type; patterns and pattern files dropped on
// it join the library, with a question when the name is taken.
#pragma once

#include <QImage>
#include <functional>
#include <optional>
#include <vector>

#include "panels/DragPalette.h"
#include "panels/Pattern.h"
#include "platform/appkit/Window.h"

namespace pellum {

class PatternMatrix;

class PatternPalette : public DragPalette, public kit::WindowDelegate {
    KIT_CLASS(PatternPalette)
public:
    static constexpr int cellPoints = 28;

    PatternPalette();
    ~PatternPalette() override;
    // The one palette, made on the first call; null when it cannot be made (no window
    // system), and a later call tries again.
    static PatternPalette* new_();
    // The palette when it is made; null otherwise.
    static PatternPalette* existing();

    void loadNib() override;
    void doWindowStuff();
    void orderFront(kit::Object* sender = nullptr);
    PatternMatrix* patternMatrix() const;
    int numberColumns() const { return numberColumns_; }

    std::string pasteboardType() const override;
    bool fillPasteboardForCell(kit::Pasteboard& pasteboard, const NiftyMatrix::Cell& cell) override;

    // The pattern a cell carries; null for an empty cell.
    Pattern* patternForCell(const NiftyMatrix::Cell& cell) const;
    // The cell showing the pattern of that name; false when none does.
    bool cellOfPatternNamed(const std::string& name, int& row, int& column) const;

    void loadMatrix();
    bool addPatternToMatrixAt(Pattern* pattern, int index);
    void addPatternToMatrixImage(Pattern* pattern, const QImage& image);
    // Enters the pattern into the library, shows its cell and writes its file; a name in
    // use asks Update, Cancel or Rename.
    bool addPatternImage(Pattern* pattern, const QImage& image);
    bool addPatternToMatrix(Pattern* pattern) { return addPatternImage(pattern, QImage()); }
    int patternCount() const { return Pattern::patternCount(); }
    void resizeMatrix(bool always);
    void resizeMatrix() { resizeMatrix(true); }
    void editAPattern(Pattern* pattern);

    // Column count and width of the palette for a proposed width: whole cells of 28
    // points, a remainder over 13 points rounding up, one column at least.
    static int columnsForWidth(float proposed, float extraWidth, float* width);
    std::optional<kit::Size> windowWillResizeToSize(kit::Window* window, kit::Size size) override;
    void windowDidResize(kit::Window* window) override;
    void windowDidMove(kit::Window* window) override;

    // Opens a pattern in the pattern editor; set by the editor.
    static std::function<void(Pattern*)>& editPatternHook();

private:
    int numberColumns_ = 10;
    // The patterns the cells carry; a cell's tag is its pattern's index here.
    std::vector<kit::Ref<Pattern>> cellPatterns_;
    int tagFor(Pattern* pattern);
    float extraWidth() const;
    float extraHeight() const;
};

}  // namespace pellum
