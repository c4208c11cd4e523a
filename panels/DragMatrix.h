// DragMatrix: a Nifty2DMatrix whose cells are dragged out of the window, the data supplied
// by its owner; with the Control key (Super) held it rearranges its cells instead.
#pragma once

#include <functional>
#include <string>

#include <Qt>

#include "panels/Nifty2DMatrix.h"

class QDrag;

namespace kit {
class Pasteboard;
}

namespace pellum {

// What a DragMatrix asks of its owner for a drag.
class DragMatrixOwner {
public:
    virtual ~DragMatrixOwner() = default;
    virtual std::string pasteboardType() const = 0;
    // Writes the cell's data; false starts no drag.
    virtual bool fillPasteboardForCell(kit::Pasteboard& pasteboard, const NiftyMatrix::Cell& cell) = 0;
};

class DragMatrix : public Nifty2DMatrix {
public:
    DragMatrix(int rows, int columns, QSize cellSize, DragMatrixOwner* owner, QWidget* parent = nullptr);

    DragMatrixOwner* delegate() const { return owner_; }
    // The tag of the cell dragged last.
    int tag() const { return tag_; }
    bool weAreDragging() const { return weAreDragging_; }
    // Copy inside the application, nothing outside it.
    static Qt::DropActions draggingSourceOperationMaskForLocal(bool local);
    static bool acceptsFirstMouse() { return true; }
    // The pasteboard a drag is written on.
    static kit::Pasteboard* dragPasteboard();
    // Runs a drag session offering the actions (every drag out of a matrix or a well
    // starts here); while a test sets the hook, the hook runs in its place. The drag is
    // made on the heap with a parent: Qt deletes it when the session ends, or keeps it
    // while another program asks for the dropped data.
    static Qt::DropAction startDrag(QDrag& drag, Qt::DropActions actions, Qt::DropAction defaultAction);
    using DragSession = std::function<Qt::DropAction(QDrag& drag, Qt::DropActions actions)>;
    static DragSession& dragSessionForTesting();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void doMouseDown(QPoint at);
    // Runs the drag session; tests replace it.
    virtual Qt::DropAction dragImage(QDrag& drag);

private:
    DragMatrixOwner* owner_;
    int tag_ = 0;
    bool weAreDragging_ = false;
};

}  // namespace pellum
