/*
 * Shows the edited pattern as a fill of the whole widget and moves patterns in and out by drag and
 * drop under one data type. A drop is decoded by patternFromMime and goes to editPattern, which
 * stores it and then calls updateForPattern so that the editor can load it. While an outgoing drag
 * runs, weAreDragging_ makes the view refuse its own pattern.
 */
#include "panels/ShowPatternView.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <cstdio>

#include "platform/graphics/PainterContext.h"

namespace pellum {

namespace {
QString patternType() { return QString::fromLatin1(NEW_PATTERN_DRAG_PBTYPE); }
}  // namespace

ShowPatternView::ShowPatternView(QWidget* parent) : QWidget(parent) { setAcceptDrops(true); }

// Clearing the initialized flag makes the pattern set itself up afresh for the preview. Null is
// accepted and leaves the preview white.
void ShowPatternView::setPattern(kit::Ref<Pattern> pattern) {
    pattern_ = std::move(pattern);
    if (pattern_) {
        pattern_->setXUID(1);
        pattern_->setInitialized(false);
    }
    update();
}

void ShowPatternView::editPattern(kit::Ref<Pattern> pattern) {
    setPattern(pattern);
    if (updateForPattern && pattern_) updateForPattern(pattern_.get());
}

kit::Ref<Pattern> ShowPatternView::patternFromMime(const QMimeData* data) {
    if (!data || !data->hasFormat(patternType())) return nullptr;
    const QByteArray bytes = data->data(patternType());
    // The bytes can come from another program, so a decoding error is printed and ends as null,
    // the same answer as for data of another type.
    try {
        return Pattern::readPatternFromData(kit::Bytes(bytes.begin(), bytes.end()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "dropped pattern: %s\n", e.what());
    }
    return nullptr;
}

void ShowPatternView::paintEvent(QPaintEvent*) {
    // Sized in device pixels: a view 100 wide at a ratio of 2 is drawn 200 pixels wide and stays
    // sharp.
    QImage image(size() * devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    if (pattern_ && isVisible()) {
        kit::PainterContext ctx(&image, devicePixelRatioF(), true, 1.0);
        kit::ScopedContext focus(&ctx);
        ctx.PSInit();
        pattern_->setInitialized(false);  // each picture is a new destination
        pattern_->set();
        ctx.rectfill(0, 0, float(width()), float(height()));
        ctx.end();
    }
    image.setDevicePixelRatio(devicePixelRatioF());  // once drawn: the context scales
    QPainter(this).drawImage(0, 0, image);
}

void ShowPatternView::mousePressEvent(QMouseEvent* event) {
    if (!pattern_ || event->button() != Qt::LeftButton) return;
    auto* mime = new QMimeData;
    const kit::Bytes data = Pattern::dataForPattern(pattern_.get());
    mime->setData(patternType(), QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size())));
    QDrag drag(this);
    drag.setMimeData(mime);
    drag.setPixmap(QPixmap::fromImage(pattern_->image()));
    drag.setHotSpot(QPoint(14, 14));
    // exec returns only when the drag has ended, and this widget can receive drag events
    // meanwhile, so the flag has to span the whole call.
    weAreDragging_ = true;
    drag.exec(Qt::CopyAction, Qt::CopyAction);
    weAreDragging_ = false;
}

bool ShowPatternView::performDrop(const QMimeData* data) {
    if (weAreDragging_) return false;
    kit::Ref<Pattern> p = patternFromMime(data);
    if (!p) return false;
    editPattern(p);
    return true;
}

void ShowPatternView::dragEnterEvent(QDragEnterEvent* event) {
    if (!weAreDragging_ && event->mimeData()->hasFormat(patternType())) event->acceptProposedAction();
    else event->ignore();
}

// The type is not tested again, as Qt sends moves only after an accepted enter.
void ShowPatternView::dragMoveEvent(QDragMoveEvent* event) {
    if (!weAreDragging_) event->acceptProposedAction();
    else event->ignore();
}

void ShowPatternView::dropEvent(QDropEvent* event) {
    if (performDrop(event->mimeData())) event->acceptProposedAction();
    else event->ignore();
}

}  // namespace pellum
