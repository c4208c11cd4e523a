/*
 * Tells a click from a drag on a grid of cells and takes in dropped patterns. A plain left press
 * is only recorded at first and a timer started; the button coming up makes it an edit, while a
 * move or the timer makes it a drag, which the base class carries out. The pressed_ flag is shared
 * by both endings, so one press cannot end twice. Dropped data or files are read into patterns and
 * passed to the palette, which enters them in the library.
 */
#include "panels/PatternMatrix.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

#include "panels/Pattern.h"
#include "panels/PatternPalette.h"

namespace pellum {

namespace {

QString patternType() { return QString::fromLatin1(NEW_PATTERN_DRAG_PBTYPE); }

// Goes by the suffix alone and skips URLs that are not local. The contents are not looked at here,
// so a listed file can still fail to load.
std::vector<std::string> patternFiles(const QMimeData* data) {
    std::vector<std::string> out;
    if (!data || !data->hasUrls()) return out;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && Pattern::isPatternFile(QFileInfo(url.toLocalFile()).suffix().toStdString()))
            out.push_back(url.toLocalFile().toStdString());
    return out;
}

}  // namespace

PatternMatrix::PatternMatrix(int rows, int columns, QSize cellSize, PatternPalette* palette, QWidget* parent)
    : DragMatrix(rows, columns, cellSize, palette, parent), palette_(palette) {
    setAcceptDrops(true);
    hold_.setSingleShot(true);
    hold_.setInterval(holdMilliseconds);
    QObject::connect(&hold_, &QTimer::timeout, [this] { endPressAsDrag(); });
}

void PatternMatrix::doMouseDown(QPoint at) {
    int r = 0, c = 0;
    // A press between cells, or on a cell without an image or a pattern, records nothing, so
    // neither a click nor a drag can follow from it.
    if (!getRowColumnForPoint(at, r, c)) return;
    const Cell* cell = cellAt(r, c);
    if (!cell || cell->image.isNull() || !palette_->patternForCell(*cell)) return;
    pressed_ = true;
    pressAt_ = at;
    hold_.start();
}

void PatternMatrix::endPressAsClick() {
    if (!pressed_) return;
    pressed_ = false;
    hold_.stop();
    int r = 0, c = 0;
    if (getRowColumnForPoint(pressAt_, r, c)) editAPatternInCell(*cellAt(r, c));
}

void PatternMatrix::endPressAsDrag() {
    if (!pressed_) return;
    pressed_ = false;
    hold_.stop();
    // The call must name the base class: this class's own doMouseDown would only start the wait
    // again. The drag begins at the press point, not where the pointer is by now.
    DragMatrix::doMouseDown(pressAt_);
}

std::function<Qt::DropAction(QDrag&)>& PatternMatrix::dragHookForTesting() {
    static std::function<Qt::DropAction(QDrag&)> hook;
    return hook;
}

Qt::DropAction PatternMatrix::dragImage(QDrag& drag) {
    if (auto& hook = dragHookForTesting()) return hook(drag);
    return DragMatrix::dragImage(drag);
}

void PatternMatrix::editAPatternInCell(const Cell& cell) { palette_->editAPattern(palette_->patternForCell(cell)); }

void PatternMatrix::mousePressEvent(QMouseEvent* event) {
    // Presses with another button or with a move modifier skip the wait and go straight to the
    // base class.
    if (event->button() == Qt::LeftButton && !(event->modifiers() & moveModifiers())) {
        doMouseDown(event->position().toPoint());
        return;
    }
    DragMatrix::mousePressEvent(event);
}

void PatternMatrix::mouseMoveEvent(QMouseEvent* event) {
    if (pressed_) {
        endPressAsDrag();
        return;
    }
    DragMatrix::mouseMoveEvent(event);
}

void PatternMatrix::mouseReleaseEvent(QMouseEvent* event) {
    if (pressed_ && event->button() == Qt::LeftButton) {
        endPressAsClick();
        return;
    }
    DragMatrix::mouseReleaseEvent(event);
}

bool PatternMatrix::acceptsDrop(const QMimeData* data) const {
    if (!data || weAreDragging()) return false;
    return data->hasFormat(patternType()) || !patternFiles(data).empty();
}

bool PatternMatrix::performDrop(const QMimeData* data, const QImage& image) {
    if (!data || weAreDragging()) return false;
    if (data->hasFormat(patternType())) {
        const QByteArray bytes = data->data(patternType());
        kit::Ref<Pattern> p;
        try {
            p = Pattern::readPatternFromData(kit::Bytes(bytes.begin(), bytes.end()));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "dropped pattern: %s\n", e.what());
        }
        // Covers both kinds of failed read: an exception, which leaves p null, and a null result.
        if (!p) return false;
        palette_->addPatternImage(p.get(), image);
        return true;
    }
    bool any = false;
    // loadFile stands on the left of the || so that it runs for every path; the other way round,
    // the first success would skip the remaining files.
    for (const std::string& path : patternFiles(data)) any = loadFile(path) || any;
    return any;
}

bool PatternMatrix::loadFile(const std::string& path) {
    kit::Ref<Pattern> p = Pattern::readPatternFromFile(path);
    if (!p) return false;
    return palette_->addPatternImage(p.get(), p->image());
}

void PatternMatrix::dragEnterEvent(QDragEnterEvent* event) {
    if (acceptsDrop(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void PatternMatrix::dragMoveEvent(QDragMoveEvent* event) {
    // What the drag carries is judged on entry and again at the drop, so here only the view's own
    // drags are turned away.
    if (!weAreDragging()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void PatternMatrix::dropEvent(QDropEvent* event) {
    if (performDrop(event->mimeData(), QImage())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

}  // namespace pellum
