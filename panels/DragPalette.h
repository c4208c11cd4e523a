// DragPalette: the palette that owns one DragMatrix and supplies the data of its drags;
// one instance, shared by the class and its subclasses.
#pragma once

#include <memory>

#include "panels/DragMatrix.h"
#include "panels/SwappableView.h"

class QScrollArea;

namespace pellum {

class DragPalette : public SwappableView, public DragMatrixOwner {
    KIT_CLASS(DragPalette)
public:
    // The drag type of patterns.
    static const char* const patternDragType;

    DragPalette();
    ~DragPalette() override;
    static DragPalette* instance();

    void loadNib() override;
    DragMatrix* matrix() const { return matrix_; }
    // Takes the matrix into the scroll view.
    void setMatrix(DragMatrix* matrix);
    QScrollArea* scrollView() const { return scrollView_; }

    std::string pasteboardType() const override;
    // Writes the cell's title as a string of the pasteboard type.
    bool fillPasteboardForCell(kit::Pasteboard& pasteboard, const NiftyMatrix::Cell& cell) override;
    // Subclasses fill their matrix their own way.
    virtual void loadMatrixFromBundleNamed(DragMatrix* matrix, const std::string& name);

private:
    std::unique_ptr<QWidget> container_;
    QScrollArea* scrollView_ = nullptr;
    DragMatrix* matrix_ = nullptr;
};

}  // namespace pellum
