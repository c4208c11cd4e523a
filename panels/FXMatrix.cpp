/*
 * Lets the effect grid take dropped files and paints its cells. On entering, a drag is accepted
 * when it brings a local file with a usable suffix; the drop then hands each such file to the
 * manager's copyFXFile. Drags that began in the grid itself are refused throughout, or an effect
 * would be copied back into its own list.
 */
#include "panels/FXMatrix.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

#include "panels/FXManager.h"

namespace pellum {

FXMatrix::FXMatrix(int rows, int columns, QSize cellSize, FXManager* manager, QWidget* parent)
    : DragMatrix(rows, columns, cellSize, manager, parent), manager_(manager) {
    setAcceptDrops(true);
}

bool FXMatrix::isLoadableFXFile(const std::string& extension) {
    // Case counts here, as it does in copyFXFile: Star.PELLUMFX is not taken.
    return extension == "pellumFX" || extension == "pellumImage";
}

std::vector<std::string> FXMatrix::loadableFiles(const QMimeData* data) {
    std::vector<std::string> out;
    if (!data || !data->hasUrls()) return out;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && isLoadableFXFile(QFileInfo(url.toLocalFile()).suffix().toStdString()))
            out.push_back(url.toLocalFile().toStdString());
    return out;
}

bool FXMatrix::acceptsDrop(const QMimeData* data) const { return !weAreDragging() && !loadableFiles(data).empty(); }

bool FXMatrix::performDrop(const QMimeData* data) {
    if (weAreDragging()) return false;
    bool any = false;
    // copyFXFile stands before the || so that it runs for each file; the other way round, the
    // first success would stop the copying.
    for (const std::string& path : loadableFiles(data)) any = manager_->copyFXFile(path) || any;
    return any;
}

void FXMatrix::dragEnterEvent(QDragEnterEvent* event) {
    if (acceptsDrop(event->mimeData())) event->acceptProposedAction();
    else event->ignore();
}

void FXMatrix::dragMoveEvent(QDragMoveEvent* event) {
    if (!weAreDragging()) event->acceptProposedAction();
    else event->ignore();
}

void FXMatrix::dropEvent(QDropEvent* event) {
    if (performDrop(event->mimeData())) event->acceptProposedAction();
    else event->ignore();
}

// Copy, to this program and to others alike.
Qt::DropAction FXMatrix::dragImage(QDrag& drag) { return drag.exec(Qt::CopyAction | Qt::LinkAction, Qt::CopyAction); }

void FXMatrix::drawCell(QPainter& p, const Cell& cell, const QRect& frame, bool selected) {
    if (selected) p.fillRect(frame, palette().highlight());
    if (!cell.image.isNull()) {
        // A thumbnail of 160 x 100 pixels at ratio 2 counts as 80 x 50 here, the room kept above
        // the title.
        const QSize s = cell.image.deviceIndependentSize().toSize();
        p.drawPixmap(QRect(QPoint(frame.left() + (frame.width() - s.width()) / 2, frame.top() + 1), s), cell.image);
    }
    if (!cell.title.empty()) {
        p.setPen(palette().text().color());
        // In a frame 66 high, the title gets the 15 left under the picture.
        p.drawText(QRect(frame.left(), frame.top() + FXManager::imageHeight + 1, frame.width(),
                         frame.height() - FXManager::imageHeight - 1),
                   Qt::AlignCenter, QString::fromStdString(cell.title));
    }
}

}  // namespace pellum
