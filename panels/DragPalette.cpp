/*
 * Holds a scrolled matrix in a floating panel and answers its requests for drag data with the
 * title of the dragged cell. The shared instance builds its views on first use and starts with a
 * matrix of one cell, which setMatrix can replace later.
 */
#include "panels/DragPalette.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include "model/DefaultsAccess.h"
#include "model/PatternServices.h"
#include "platform/appkit/Pasteboard.h"

namespace pellum {

KIT_DEFINE_CLASS(DragPalette, SwappableView, 0)

const char* const DragPalette::patternDragType = NEW_PATTERN_DRAG_PBTYPE;

DragPalette::DragPalette() = default;

DragPalette::~DragPalette() {
    // The container also has a Qt parent, the panel's widget; detaching it leaves the unique_ptr
    // as its single owner.
    if (container_) container_->setParent(nullptr);
}

DragPalette* DragPalette::instance() {
    // Kept to the end of the process, like the other panels.
    static DragPalette* shared = [] {
        kit::Ref<DragPalette> made = kit::make<DragPalette>();
        // This extra reference keeps the palette alive once the local one is released at the end
        // of the lambda.
        made->retain();
        made->loadNib();
        return made.get();
    }();
    return shared;
}

void DragPalette::loadNib() {
    // A second call must not build another set of views over the first.
    if (container_) return;
    container_ = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(container_.get());
    column->setContentsMargins(0, 0, 0, 0);
    scrollView_ = new QScrollArea;
    scrollView_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(scrollView_);
    auto panel = kit::make<kit::Panel>(kit::Rect(160, 200, 200, 240), std::string());
    panel->setFloatingPanel(!TBGetDefaultBoolValue("DontFloatPanels"));
    container_->setParent(panel->widget());
    container_->resize(200, 240);
    container_->show();
    setWindow(panel);
    setContainerView(container_.get());
    setMatrix(new DragMatrix(1, 1, {48, 48}, this));
}

void DragPalette::setMatrix(DragMatrix* matrix) {
    // Until loadNib has made the scroll view, a matrix passed in is neither stored nor placed.
    if (!scrollView_) return;
    matrix_ = matrix;
    matrix_->placeIn(scrollView_);
}

std::string DragPalette::pasteboardType() const { return patternDragType; }

bool DragPalette::fillPasteboardForCell(kit::Pasteboard& pasteboard, const NiftyMatrix::Cell& cell) {
    pasteboard.setStringForType(cell.title, pasteboardType());
    return true;
}

void DragPalette::loadMatrixFromBundleNamed(DragMatrix*, const std::string&) {}

}  // namespace pellum
