#include "platform/appkit/OpenPanel.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QStringList>
#include <cstdio>

namespace kit {

KIT_DEFINE_CLASS(OpenPanel, Object, 0)

namespace {

FilePanelHook& hook() {
    static FilePanelHook h;
    return h;
}

QString nameFilter(const std::vector<std::string>& types) {
    if (types.empty()) return {};
    QStringList patterns;
    for (const auto& t : types) patterns << QStringLiteral("*.") + QString::fromStdString(t);
    return patterns.join(QLatin1Char(' '));
}

}  // namespace

void setFilePanelHook(FilePanelHook h) { hook() = std::move(h); }

std::vector<std::string> runFilePanel(const FilePanelRequest& req) {
    if (hook()) return hook()(req);
    // No one could answer a dialog on a headless display: it counts as Cancel.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) ||
        QGuiApplication::platformName() == QLatin1String("offscreen")) {
        std::fprintf(stderr, "File panel: %s: cancelled (no display)\n", req.title.c_str());
        return {};
    }
    QFileDialog dialog(nullptr, QString::fromStdString(req.title), QString::fromStdString(req.directory));
    const bool save = req.kind == FilePanelRequest::Save;
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (save) dialog.setFileMode(QFileDialog::AnyFile);
    else if (req.canChooseDirectories && req.types.empty()) dialog.setFileMode(QFileDialog::Directory);
    else dialog.setFileMode(req.allowsMultipleSelection ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (QString filter = nameFilter(req.types); !filter.isEmpty()) dialog.setNameFilter(filter);
    if (save && !req.types.empty()) dialog.setDefaultSuffix(QString::fromStdString(req.types.front()));
    if (!req.fileName.empty()) dialog.selectFile(QString::fromStdString(req.fileName));
    if (req.accessoryView) {
        // The accessory goes below the dialog's own controls.
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
            grid->addWidget(req.accessoryView, grid->rowCount(), 0, 1, grid->columnCount());
    }
    std::vector<std::string> chosen;
    if (dialog.exec() == QDialog::Accepted)
        for (const QString& f : dialog.selectedFiles()) chosen.push_back(f.toStdString());
    if (req.accessoryView) req.accessoryView->setParent(nullptr);
    return chosen;
}

int OpenPanel::runModal() {
    chosen_.clear();
    std::vector<std::string> paths = runFilePanel(request_);
    if (paths.empty()) return PanelCancelButton;
    if (!request_.allowsMultipleSelection) paths.resize(1);
    chosen_ = std::move(paths);
    return PanelOKButton;
}

}  // namespace kit
