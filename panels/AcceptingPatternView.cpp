/*
 * Lets a text field be filled by drag and drop: entry is filtered by the drag format, then the
 * drop decodes the pattern, and one that cannot be decoded is refused.
 */
#include "panels/AcceptingPatternView.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>

#include "panels/ShowPatternView.h"

namespace pellum {

AcceptingPatternView::AcceptingPatternView(QWidget* parent) : QWidget(parent) { setAcceptDrops(true); }

bool AcceptingPatternView::performDrop(const QMimeData* data) {
    kit::Ref<Pattern> p = ShowPatternView::patternFromMime(data);
    if (!p) return false;
    if (textField_) {
        textField_->setText(QString::fromStdString(p->patternName()));
        // setText alone does not emit editingFinished, so it is emitted here to run the field's
        // listeners as after typing.
        emit textField_->editingFinished();
    }
    return true;
}

void AcceptingPatternView::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasFormat(QString::fromLatin1(NEW_PATTERN_DRAG_PBTYPE))) event->acceptProposedAction();
    else event->ignore();
}

void AcceptingPatternView::dragMoveEvent(QDragMoveEvent* event) { event->acceptProposedAction(); }

void AcceptingPatternView::dropEvent(QDropEvent* event) {
    if (performDrop(event->mimeData())) event->acceptProposedAction();
    else event->ignore();
}

}  // namespace pellum
