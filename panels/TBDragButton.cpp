/*
 * Accepts drags that offer a registered type and passes what was dropped to the drag action.
 * Entering tests the types, and dropping collects the values first and only then calls the action
 * once for each. A drop that yields no value is ignored and the action is not called.
 */
#include "panels/TBDragButton.h"

#include <algorithm>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "platform/appkit/Pasteboard.h"

namespace pellum {

namespace {
std::vector<std::string> typesOf(const QMimeData* data) {
    std::vector<std::string> types;
    if (data)
        for (const QString& f : data->formats()) types.push_back(f.toStdString());
    return types;
}
}  // namespace

TBDragButton::TBDragButton(const QString& title, QWidget* parent) : QPushButton(title, parent) {}

// An empty list also turns drops off for the widget.
void TBDragButton::setAcceptableTypes(std::vector<std::string> types) {
    types_ = std::move(types);
    setAcceptDrops(!types_.empty());
}

// The order of registration decides, not the order in which the drag offers its types.
std::optional<std::string> TBDragButton::hasMyType(const std::vector<std::string>& types) const {
    for (const std::string& mine : types_)
        if (std::find(types.begin(), types.end(), mine) != types.end()) return mine;
    return std::nullopt;
}

void TBDragButton::dragEnterEvent(QDragEnterEvent* event) {
    if (hasMyType(typesOf(event->mimeData()))) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

// No type test is needed: Qt sends move events only after the enter event was accepted.
void TBDragButton::dragMoveEvent(QDragMoveEvent* event) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TBDragButton::dropEvent(QDropEvent* event) {
    const QMimeData* data = event->mimeData();
    const std::optional<std::string> type = hasMyType(typesOf(data));
    if (!type || !dragAction_) return event->ignore();
    std::vector<std::string> values;
    // Tested apart from the first match, so files win even when a string type is registered ahead
    // of them.
    const bool files = data->hasUrls() && hasMyType({kit::FilenamesPboardType});
    if (files) {
        // Local files only; other addresses are refused.
        for (const QUrl& url : data->urls())
            if (url.isLocalFile()) values.push_back(url.toLocalFile().toStdString());
    } else {
        const QByteArray bytes = data->data(QString::fromStdString(*type));
        // Data over the pasteboard's size limit adds no value, so the drop is ignored below.
        if (std::size_t(bytes.size()) <= kit::Pasteboard::maxDataSize)
            values.push_back(*type == kit::StringPboardType ? data->text().toStdString() : bytes.toStdString());
    }
    if (values.empty()) return event->ignore();
    event->setDropAction(Qt::CopyAction);
    event->accept();
    for (const std::string& v : values) dragAction_(v);
    if (QWidget* top = window()) top->activateWindow();
}

}  // namespace pellum
