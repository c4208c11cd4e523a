// PatternMatrix: the Patterns palette's matrix. A quick click on a cell opens its pattern
// in the pattern editor; holding the button or moving starts a drag of the pattern. It
// takes dropped patterns and pattern files, but not its own drags.
#pragma once

#include <QImage>
#include <QTimer>
#include <functional>

class QMimeData;

#include "panels/DragMatrix.h"

namespace pellum {

class Pattern;
class PatternPalette;

class PatternMatrix : public DragMatrix {
public:
    // How long a still button waits before the press becomes a drag.
    static constexpr int holdMilliseconds = 200;

    PatternMatrix(int rows, int columns, QSize cellSize, PatternPalette* palette, QWidget* parent = nullptr);

    // The press on a cell ends as a click (the button came up in time) or as a drag.
    void doMouseDown(QPoint at);
    void endPressAsClick();
    void endPressAsDrag();
    bool pressPending() const { return pressed_; }
    void editAPatternInCell(const Cell& cell);
    // Whether a drop offers something to take, and takes it.
    bool acceptsDrop(const QMimeData* data) const;
    bool performDrop(const QMimeData* data, const QImage& image);
    bool loadFile(const std::string& path);
    void deleteSelection() {}  // patterns are deleted in the editor
    // Runs in place of the drag session when set (tests).
    static std::function<Qt::DropAction(QDrag&)>& dragHookForTesting();

protected:
    Qt::DropAction dragImage(QDrag& drag) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    PatternPalette* palette_;
    QTimer hold_;
    bool pressed_ = false;
    QPoint pressAt_;
};

}  // namespace pellum
