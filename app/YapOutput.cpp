/*
 * Runs PostScript in a Ghostscript child and keeps the resulting picture in an off-screen image,
 * which painting copies to the widget. A run puts the caller's code between set-up text and an
 * epilogue, turns the event loop while the child works, then rebuilds the image as white, optional
 * grid and picture, and last sends a title. Mouse drags are separate: they are turned into
 * coordinates with the origin at the lower left and leave their rectangle for later use. The
 * view's size ties these together, since it sets the image, the Ghostscript page and the vertical
 * flip.
 */
#include "app/YapOutput.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QThread>
#include <cmath>
#include <cstdio>

#include "model/DefaultsAccess.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/Task.h"
#include "platform/graphics/EPSImageRep.h"
#include "platform/graphics/PainterContext.h"
#include "platform/graphics/Wraps.h"

namespace pellum {

namespace {

std::string num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%f", double(v));
    return buf;
}

}  // namespace

YapOutput::YapOutput(QWidget* parent) : QWidget(parent) {
    // Qt then skips erasing the background, which holds only as long as paintEvent covers the
    // whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::CrossCursor);
    clearCache();
}

YapOutput::~YapOutput() { stopRequested_ = true; }

void YapOutput::setFrameSize(kit::Size size) {
    if (size == size_) return;
    size_ = size;
    resize(int(size.width), int(size.height));
    // clearCache reads size_, so the new size has to be stored first. The old picture is dropped,
    // not scaled.
    clearCache();
    update();
    showLowerLeft();
}

void YapOutput::showLowerLeft() {
    // A scroll area holds its widget inside a viewport, so the direct parent is not the scroll
    // area itself; the nearest one further up is used.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            scroll->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->minimum());
            return;
        }
}

void YapOutput::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Once the scroll area has its size.
    QTimer::singleShot(0, this, [this] { showLowerLeft(); });
}

void YapOutput::setTitle(const std::string& title) {
    lastTitle_ = title;
    if (titleSink_) titleSink_(title);
}

void YapOutput::clearCache() {
    // An image with a zero side would be null and could not be painted on, hence at least one
    // pixel each way. Fractions are cut: 612.7 gives 612.
    cache_ = QImage(std::max(1, int(size_.width)), std::max(1, int(size_.height)), QImage::Format_ARGB32_Premultiplied);
    cache_.fill(Qt::white);
}

// initgraphics also resets the clip, so rectclip has to come after it.
std::string YapOutput::switchContextsWithFocus(kit::Size s) {
    // The user's code draws in the view's coordinates, clipped to the view.
    return "initgraphics 0 0 " + num(s.width) + " " + num(s.height) + " rectclip\n";
}

// yaptime is defined before the save and so outlives the restore in the epilogue. The empty
// showpage is defined after it, so the restore brings back the real one.
std::string YapOutput::prologue(kit::Size s) {
    return "/yaptime usertime def /yapsave save def /yapwidth " + num(s.width) + " def /yapheight " + num(s.height) +
           " def /showpage {} def\n";
}

// The leading newline ends a comment the user's code may stop in; without it the restore would be
// swallowed. The closing showpage is the real one again and puts out the page.
std::string YapOutput::epilogue() {
    return "\nyapsave restore /yaptime usertime yaptime sub def\n"
           "(%stderr) (w) file dup (yaptime=) writestring dup yaptime 20 string cvs writestring dup (\\n) "
           "writestring flushfile\nshowpage\n";
}

int YapOutput::getUserTime(const std::string& err) {
    // The last marker counts, because the user's code may have written the same text earlier.
    // "yaptime=125" gives 125: 8 is the length of the marker.
    std::size_t at = err.rfind("yaptime=");
    if (at == std::string::npos) return -1;
    return std::atoi(err.c_str() + at + 8);
}

int YapOutput::timeLimitSeconds() {
    int s = TBGetDefaultIntValue("NSNetTimeout");
    // The cap of 86400 seconds also keeps the later conversion to milliseconds, 86,400,000, within
    // an int.
    return s > 0 ? std::min(s, 24 * 3600) : 60;
}

bool YapOutput::executePostScriptData(const std::string& data) {
    // Events are handled during a run, so a second call can arrive before the first has returned;
    // it is refused with the title left alone.
    if (running_) return false;
    if (kit::Task::findProgram("gs").empty()) {
        std::fprintf(stderr, "Pellum: no Ghostscript (gs) to run PostScript code\n");
        setTitle(kit::localized("Pellum", "Could not connect to window server."));
        return false;
    }
    running_ = true;
    // A stop asked for while nothing ran would otherwise end this run at its first check.
    stopRequested_ = false;
    setTitle(kit::localized("Pellum", "BUSY"));
    const int w = std::max(1, int(size_.width)), h = std::max(1, int(size_.height));
    std::string program = switchContextsWithFocus(size_) + prologue(size_) + data + epilogue();
    // Handling events can destroy this view. The guarded pointer then turns null, which ends the
    // run and is tested before a member is touched again.
    QPointer<YapOutput> self(this);
    kit::GhostscriptLimits limits;
    limits.timeMs = timeLimitSeconds() * 1000;
    limits.memoryBytes = kMemoryLimit;
    limits.whileRunning = [self] {
        // The program stays responsive; Stop (or the view going away) ends the run.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents returns early when nothing is pending; the short sleep keeps the wait from
        // using a whole processor.
        QThread::msleep(2);
        return self && !self->stopRequested_;
    };
    // At 72 dots per inch one point is one pixel, so the page matches the cache. Unpainted parts
    // stay transparent, which lets the grid show through.
    kit::GhostscriptRun run = kit::runSandboxedGhostscript(
        {"-sDEVICE=pngalpha", "-g" + std::to_string(w) + "x" + std::to_string(h), "-r72", "-dFIXEDMEDIA",
         "-dGraphicsAlphaBits=4", "-dTextAlphaBits=4", "-sOutputFile=-"},
        std::move(program), limits);
    if (!self) return false;
    running_ = false;
    // The output is erased before each run; the grid is drawn under the code's picture.
    clearCache();
    if (TBGetDefaultBoolValue("GridShownInUserPS")) {
        kit::PainterContext ctx(&cache_);
        kit::ScopedContext scope(&ctx);
        ctx.setlinewidth(0);
        kit::DrawGrid(float(w), float(h), 72);
    }
    std::string title;
    if (run.ok) {
        // The picture shares standard output with whatever the code prints, so it is looked for by
        // its signature.
        std::size_t start = run.out.find("\x89PNG");
        QImage picture;
        if (start != std::string::npos)
            picture.loadFromData(reinterpret_cast<const uchar*>(run.out.data() + start), int(run.out.size() - start),
                                 "PNG");
        if (!picture.isNull()) {
            QPainter p(&cache_);
            p.drawImage(0, 0, picture);
        }
        std::string format = kit::localized("Pellum", "Postscript Output (Execution Time %d ms)");
        int ms = std::max(0, getUserTime(run.err));
        std::size_t at = format.find("%d");
        // The number is put in by hand, so a translated text without "%d" is simply shown as it
        // is.
        title = at == std::string::npos ? format : format.substr(0, at) + std::to_string(ms) + format.substr(at + 2);
    } else if (run.stopped) {
        title = kit::localized("Pellum", "Stopped");
    } else if (run.missing) {
        std::fprintf(stderr, "Pellum: %s\n", run.why.c_str());
        title = kit::localized("Pellum", "Could not connect to window server.");
    } else {
        // The interpreter's own report of the error: "Error: /undefined in foo".
        std::string text = run.out + "\n" + run.err;
        std::size_t e = text.find("Error: ");
        if (e != std::string::npos) {
            std::size_t end = text.find_first_of("\r\n", e);
            title = text.substr(e, std::min<std::size_t>(end == std::string::npos ? text.size() - e : end - e, 160));
            // The cast matters where char is signed: bytes of 128 and up would be negative and be
            // blanked too.
            for (char& c : title)
                if (static_cast<unsigned char>(c) < 32) c = ' ';
        } else {
            title = run.why;
        }
    }
    update();
    setTitle(title);
    return run.ok;
}

// Works for a drag in any direction: (10, 50) and (30, 20) give origin (10, 20), width 20 and
// height 30. Equal points give an empty rectangle.
kit::Rect YapOutput::getRegion(kit::Point p, kit::Point q) {
    kit::Rect r;
    r.size.width = p.x - q.x;
    r.size.height = p.y - q.y;
    if (r.size.width < 0) {
        r.origin.x = p.x;
        r.size.width = -r.size.width;
    } else {
        r.origin.x = q.x;
    }
    if (r.size.height < 0) {
        r.origin.y = p.y;
        r.size.height = -r.size.height;
    } else {
        r.origin.y = q.y;
    }
    return r;
}

// Flips y and holds the point inside the page: at height 792 a widget y of 700 becomes 92, and -5,
// above the view, becomes 792.
kit::Point YapOutput::viewPoint(const QPointF& p) const {
    return {float(std::clamp(p.x(), 0.0, double(size_.width))),
            float(std::clamp(double(size_.height) - p.y(), 0.0, double(size_.height)))};
}

void YapOutput::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.drawImage(0, 0, cache_);
    if (!dragging_) return;
    // The lines through the start of the drag and the rectangle so far.
    p.setPen(QPen(QColor(85, 85, 85), 0));
    const double y0 = size_.height - dragStart_.y;
    p.drawLine(QPointF(0, y0), QPointF(size_.width, y0));
    p.drawLine(QPointF(dragStart_.x, 0), QPointF(dragStart_.x, size_.height));
    kit::Rect r = getRegion(dragNow_, dragStart_);
    // The widget wants the top edge: origin y 100 and height 200 in a 792 page start at 492.
    p.drawRect(QRectF(r.origin.x, size_.height - r.origin.y - r.size.height, r.size.width, r.size.height));
}

void YapOutput::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    dragging_ = true;
    dragStart_ = dragNow_ = viewPoint(e->position());
    update();
}

void YapOutput::mouseMoveEvent(QMouseEvent* e) {
    if (!dragging_) return;
    kit::Point p = viewPoint(e->position());
    if (p == dragNow_) return;
    dragNow_ = p;
    update();
}

void YapOutput::mouseReleaseEvent(QMouseEvent* e) {
    if (!dragging_ || e->button() != Qt::LeftButton) return;
    dragNow_ = viewPoint(e->position());
    // Set only on release, so the previous rectangle stays valid during a drag. A plain click
    // leaves an empty one.
    copyRect_ = getRegion(dragNow_, dragStart_);
    dragging_ = false;
    update();
}

}  // namespace pellum
