/*
 * Turns a plain left press on a cell into a drag session, while other presses go to the base
 * matrix. The owner names the type and writes the cell's data on the drag pasteboard; those bytes
 * are then read back and copied into the Qt drag. The press handler does not return until the
 * session is over, and an empty point, a missing owner or refused data ends it before a drag is
 * made.
 */
#include "panels/DragMatrix.h"

#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include "platform/appkit/Pasteboard.h"

namespace pellum {

DragMatrix::DragMatrix(int rows, int columns, QSize cellSize, DragMatrixOwner* owner, QWidget* parent)
    : Nifty2DMatrix(rows, columns, cellSize, parent), owner_(owner) {
    setShiftCells(false);
}

Qt::DropActions DragMatrix::draggingSourceOperationMaskForLocal(bool local) {
    return local ? Qt::CopyAction : Qt::IgnoreAction;
}

kit::Pasteboard* DragMatrix::dragPasteboard() { return kit::Pasteboard::named("Drag"); }

void DragMatrix::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && !(event->modifiers() & moveModifiers())) {
        doMouseDown(event->position().toPoint());
        return;
    }
    Nifty2DMatrix::mousePressEvent(event);
}

void DragMatrix::doMouseDown(QPoint at) {
    int r = 0, c = 0;
    if (!owner_ || !getRowColumnForPoint(at, r, c)) return;
    const Cell cell = *cellAt(r, c);
    const std::string type = owner_->pasteboardType();
    kit::Pasteboard* pb = dragPasteboard();
    pb->declareTypesOwner({type}, nullptr);
    // Set before the owner is asked, so the owner can already read tag() while it fills the
    // pasteboard.
    tag_ = cell.tag;
    if (!owner_->fillPasteboardForCell(*pb, cell)) return;
    const auto data = pb->dataForType(type);
    if (!data) return;

    // Only our own type travels, so no other program takes the drop.
    auto* mime = new QMimeData;
    mime->setData(QString::fromStdString(type),
                  QByteArray(reinterpret_cast<const char*>(data->data()), qsizetype(data->size())));
    // On the heap: Qt deletes it, or keeps it while another program takes the drop.
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    const QRect frame = cellFrame(r, c);
    QPixmap picture = cell.image;
    // A cell without an image is drawn into a transparent pixmap of its own size, with its corner
    // moved to the origin.
    if (picture.isNull()) {
        picture = QPixmap(frame.size());
        picture.fill(Qt::transparent);
        QPainter p(&picture);
        drawCell(p, cell, QRect(QPoint(0, 0), frame.size()), false);
    }
    drag->setPixmap(picture);
    // Keeps the picture under the pointer where it was grabbed: a press at (60, 10) in a cell
    // starting at (48, 0) gives (12, 10).
    drag->setHotSpot(at - frame.topLeft());
    weAreDragging_ = true;
    dragImage(*drag);
    weAreDragging_ = false;
}

Qt::DropAction DragMatrix::dragImage(QDrag& drag) {
    return startDrag(drag, draggingSourceOperationMaskForLocal(true), Qt::CopyAction);
}

DragMatrix::DragSession& DragMatrix::dragSessionForTesting() {
    static DragSession hook;
    return hook;
}

Qt::DropAction DragMatrix::startDrag(QDrag& drag, Qt::DropActions actions, Qt::DropAction defaultAction) {
    // An empty hook tests false, and the real session runs.
    if (DragSession& hook = dragSessionForTesting()) return hook(drag, actions);
    return drag.exec(actions, defaultAction);
}

}  // namespace pellum
