// FXMatrix: the effects panel's matrix. Its cells drag out as file names (to other
// programs too); effect files and single-graphic image files dropped on it are taken by
// the panel, but not its own drags.
#pragma once

#include <string>
#include <vector>

#include "panels/DragMatrix.h"

class QMimeData;

namespace pellum {

class FXManager;

class FXMatrix : public DragMatrix {
public:
    FXMatrix(int rows, int columns, QSize cellSize, FXManager* manager, QWidget* parent = nullptr);

    // "pellumFX" and "pellumImage", exactly.
    static bool isLoadableFXFile(const std::string& extension);
    static std::vector<std::string> loadableFiles(const QMimeData* data);
    bool acceptsDrop(const QMimeData* data) const;
    // Every dropped file in order goes to the panel; true when one was taken.
    bool performDrop(const QMimeData* data);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    Qt::DropAction dragImage(QDrag& drag) override;
    void drawCell(QPainter& painter, const Cell& cell, const QRect& frame, bool selected) override;

private:
    FXManager* manager_;
};

}  // namespace pellum
