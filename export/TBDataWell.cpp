/*
 * Shows an icon for the current data type and acts as the source of file drags and, if a subclass
 * allows it, as a drop target. On a press, mouseDown has copyDataTo fill the drag pasteboard,
 * reads the file URLs back from it and starts a Qt drag with them. Subclasses supply the data, the
 * accepted extensions and the icons in imageList_; dataMode_ indexes that list, and -1 means no
 * type. isDragging_ keeps the well from accepting its own drag, and dragStatus_ carries the
 * decision made on entry over to the moves.
 */
#include "export/TBDataWell.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFrame>
#include <QRegularExpression>
#include <QUrl>
#include <cstdio>
#include <sys/stat.h>

#include "model/AppServices.h"
#include "panels/DragMatrix.h"
#include "platform/appkit/Pasteboard.h"

namespace pellum {

// The master may be null; dropped files are then refused by loadTheFile.
TBDataWell::TBDataWell(QWidget* parent, DataWellMaster* master) : QWidget(parent), master_(master) {
    setObjectName("dataWellView");
    setFixedSize(40, 40);
    setAcceptDrops(true);  // registerForDragging: file names
    setToolTip(QStringLiteral("Drag out the page or its selection"));
}

TBDataWell::~TBDataWell() = default;

// The plain well has nothing to give, so mouseDown ends here without a drag unless a subclass
// overrides this.
bool TBDataWell::copyDataTo(kit::Pasteboard&) { return false; }

bool TBDataWell::acceptsExtension(const std::string&) const { return false; }

bool TBDataWell::loadTheFile(const std::string& path) {
    std::fprintf(stderr, "Loading %s...\n", path.c_str());
    return master_ && master_->loadTheFile(path);
}

QPixmap TBDataWell::currentImage() {
    // Covers both the cleared state, -1, and a type without an icon; the null pixmap tells
    // mouseDown to set no drag picture.
    if (dataMode_ < 0 || dataMode_ >= int(imageList_.size())) return {};
    return imageList_[std::size_t(dataMode_)];
}

Qt::DropActions TBDataWell::draggingSourceOperationMaskForLocal(bool) const { return Qt::CopyAction; }

void TBDataWell::switchToDataType(int type) {
    // A request outside the icon list is logged and the current type stays.
    if (type < 0 || type >= int(imageList_.size())) {
        std::fprintf(stderr, "%d Data Well type requested; %d is max\n", type, int(imageList_.size()));
        return;
    }
    dataMode_ = type;
    update();
}

void TBDataWell::advanceState() {
    if (imageList_.empty()) return;
    // Wraps at the end: with 8 icons, 7 goes to 0. From the cleared state, -1 goes to 0 as well.
    dataMode_ = dataMode_ + 1 >= int(imageList_.size()) ? 0 : dataMode_ + 1;
    update();
}

void TBDataWell::clear() {
    // No type: mouseDown does nothing and only the empty frame is painted.
    dataMode_ = -1;
    update();
}

// Puts a counter before the extension and takes the first free name: with QM_1.ps present, "QM.ps"
// gives QM_2.ps. The answer is also kept in tempName_, replacing the previous one.
std::string TBDataWell::nextUniqueNameUsing(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    // A dot in a folder name is no extension: in "/a.b/QM" it comes before the last slash, so the
    // number goes at the very end.
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string stem = hasExtension ? path.substr(0, dot) : path;
    const std::string extension = hasExtension ? path.substr(dot + 1) : "";
    for (int n = 1;; ++n) {
        std::string candidate = stem + "_" + std::to_string(n) + (hasExtension ? "." + extension : "");
        struct stat st;
        // lstat does not follow links, so a link whose target is gone still counts as a taken
        // name.
        if (lstat(candidate.c_str(), &st) != 0) {
            tempName_ = candidate;
            return tempName_;
        }
    }
}

namespace {
std::string privateFolder() {
    return AppServices::shared().temporaryDirectory();
}
}  // namespace

std::string TBDataWell::getPSTempFileName() { return nextUniqueNameUsing(privateFolder() + "/QM.ps"); }
std::string TBDataWell::getEPSTempFileName() { return nextUniqueNameUsing(privateFolder() + "/QM.eps"); }

void TBDataWell::mouseDown() {
    if (dataMode_ < 0) return;
    // Raised before the data is written and lowered on each way out; while it is up,
    // dragEnterEvent refuses drags over this well.
    isDragging_ = true;
    kit::Pasteboard* pasteboard = DragMatrix::dragPasteboard();
    if (!copyDataTo(*pasteboard)) {
        isDragging_ = false;
        return;
    }
    QList<QUrl> urls;
    if (auto names = pasteboard->stringForType(kit::FilenamesPboardType))
        for (const QString& line : QString::fromStdString(*names).split(QRegularExpression("[\r\n]+"), Qt::SkipEmptyParts))
            urls.push_back(QUrl(line.trimmed()));
    if (urls.isEmpty()) {
        isDragging_ = false;
        return;
    }
    auto* mime = new QMimeData;
    mime->setUrls(urls);
    auto* drag = new QDrag(this);  // Qt deletes it when the other program has the data
    drag->setMimeData(mime);
    // Asked for only after copyDataTo, because a subclass may choose the picture by the file just
    // written.
    QPixmap image = currentImage();
    if (!image.isNull()) {
        drag->setPixmap(image);
        // Holds the picture by its middle under the pointer.
        drag->setHotSpot(QPoint(image.width() / 2, image.height() / 2));
    }
    // The target is not known yet, so the mask for other programs is used, with copy as the
    // default action.
    DragMatrix::startDrag(*drag, draggingSourceOperationMaskForLocal(false), Qt::CopyAction);
    isDragging_ = false;
}

void TBDataWell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QStyleOptionFrame frame;
    frame.initFrom(this);
    frame.rect = rect();
    frame.lineWidth = 2;
    frame.state |= QStyle::State_Sunken;
    p.fillRect(rect(), palette().color(QPalette::Mid).lighter(130));
    style()->drawPrimitive(QStyle::PE_Frame, &frame, &p, this);
    // The frame is already drawn, so a well without a type still shows as an empty box.
    if (dataMode_ < 0 || dataMode_ >= int(imageList_.size())) return;
    QPixmap icon = imageList_[std::size_t(dataMode_)];
    // Leaves room for the 2-pixel frame on both sides. In a 40 by 40 well a 48 by 48 icon shrinks
    // to 36 by 36 and is drawn at (40 - 36) / 2 + 1 = 3. Smaller icons keep their size.
    if (icon.width() > width() - 4 || icon.height() > height() - 4)
        icon = icon.scaled(width() - 4, height() - 4, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    p.drawPixmap((width() - icon.width()) / 2 + 1, (height() - icon.height()) / 2 + 1, icon);
}

void TBDataWell::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    if (event->modifiers() & Qt::ControlModifier) {  // commandClick:
        advanceState();
        return;
    }
    mouseDown();
}

void TBDataWell::mouseDoubleClickEvent(QMouseEvent*) { advanceState(); }

void TBDataWell::dragEnterEvent(QDragEnterEvent* event) {
    // Starts each visit from a refusal, so the answer given to an earlier drag cannot carry over.
    dragStatus_ = Qt::IgnoreAction;
    if (isDragging_ || !event->mimeData()->hasUrls()) return event->ignore();
    for (const QUrl& url : event->mimeData()->urls()) {
        if (!url.isLocalFile()) continue;
        const std::string path = url.toLocalFile().toStdString();
        const std::size_t dot = path.rfind('.');
        // One file with an accepted extension is enough to take the whole drag; the rest are not
        // checked.
        if (dot != std::string::npos && acceptsExtension(path.substr(dot + 1))) {
            dragStatus_ = dragOperationAllowed();
            break;
        }
    }
    if (dragStatus_ == Qt::IgnoreAction) return event->ignore();
    event->acceptProposedAction();
}

void TBDataWell::dragMoveEvent(QDragMoveEvent* event) {
    // Moves repeat the decision made on entry without looking at the files again.
    if (dragStatus_ == Qt::IgnoreAction) return event->ignore();
    event->acceptProposedAction();
}

void TBDataWell::dropEvent(QDropEvent* event) {
    bool loaded = false;
    // Tries the local files in order and stops at the first that loads, so one drop loads at most
    // one file.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile() && loadTheFile(url.toLocalFile().toStdString())) {
            loaded = true;
            break;
        }
    event->acceptProposedAction();
    // The window comes to the front only when something was loaded.
    if (loaded) {
        window()->activateWindow();
        window()->raise();
    }
}

}  // namespace pellum
