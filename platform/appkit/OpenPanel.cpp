/*
 * Runs a file dialog for a request and answers the chosen paths, with an empty list standing for
 * Cancel. OpenPanel::runModal hands its request to runFilePanel, which asks an installed hook or
 * else shows a PanelFileDialog. That dialog adds packages to Qt's: directories with certain
 * suffixes, which are chosen like files instead of being entered.
 */
#include "platform/appkit/OpenPanel.h"

#include <QApplication>
#include <algorithm>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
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

// The types "png" and "txt" give "*.png *.txt"; no types give an empty string, and the dialog then
// sets no filter.
QString nameFilter(const std::vector<std::string>& types) {
    if (types.empty()) return {};
    QStringList patterns;
    for (const auto& t : types) patterns << QStringLiteral("*.") + QString::fromStdString(t);
    return patterns.join(QLatin1Char(' '));
}

}  // namespace

void setFilePanelHook(FilePanelHook h) { hook() = std::move(h); }

std::vector<std::string> runFilePanel(const FilePanelRequest& req) {
    // The hook is asked before the display is checked, so it also answers where no dialog could be
    // shown.
    if (hook()) return hook()(req);
    // No one could answer a dialog on a headless display: it counts as Cancel.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) ||
        QGuiApplication::platformName() == QLatin1String("offscreen")) {
        std::fprintf(stderr, "File panel: %s: cancelled (no display)\n", req.title.c_str());
        return {};
    }
    PanelFileDialog dialog(req);
    std::vector<std::string> chosen;
    if (dialog.exec() == QDialog::Accepted) chosen = dialog.chosen();
    // Takes the view out of the dialog, whose destructor would otherwise delete it along with its
    // other children.
    if (req.accessoryView) req.accessoryView->setParent(nullptr);
    return chosen;
}

PanelFileDialog::PanelFileDialog(const FilePanelRequest& req)
    : QFileDialog(nullptr, QString::fromStdString(req.title), QString::fromStdString(req.directory)) {
    const bool save = req.kind == FilePanelRequest::Save;
    setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Directories can be chosen only when no types are given; with types, the request falls
    // through to the file modes.
    if (save) setFileMode(QFileDialog::AnyFile);
    else if (req.canChooseDirectories && req.types.empty()) setFileMode(QFileDialog::Directory);
    else setFileMode(req.allowsMultipleSelection ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (QString filter = nameFilter(req.types); !filter.isEmpty()) setNameFilter(filter);
    // Qt adds the suffix to a name typed without one: with "png" first, "chart" is saved as
    // "chart.png".
    if (save && !req.types.empty()) setDefaultSuffix(QString::fromStdString(req.types.front()));
    if (!req.fileName.empty()) selectFile(QString::fromStdString(req.fileName));
    if (!save)
        for (const auto& t : req.packageTypes) packageTypes_ << QString::fromStdString(t);
    // A native dialog has neither the layout that takes the accessory nor the file system model
    // that reports entering a package.
    if (req.accessoryView || !packageTypes_.isEmpty()) setOption(QFileDialog::DontUseNativeDialog, true);
    if (req.accessoryView) {
        // The accessory goes below the dialog's own controls.
        if (auto* grid = qobject_cast<QGridLayout*>(layout()))
            grid->addWidget(req.accessoryView, grid->rowCount(), 0, 1, grid->columnCount());
    }
    // QFileDialog::accept emits this signal. The package paths call QDialog::accept directly,
    // which does not, so they fill chosen_ themselves.
    connect(this, &QFileDialog::filesSelected, this, [this](const QStringList& files) {
        chosen_.clear();
        for (const QString& f : files) chosen_.push_back(f.toStdString());
    });
    // Entering a package (a double click) chooses it.
    if (auto* model = findChild<QFileSystemModel*>(); model && !packageTypes_.isEmpty())
        connect(model, &QFileSystemModel::rootPathChanged, this, [this](const QString& dir) {
            if (isPackage(dir)) choosePackage(dir);
        });
}

// Goes by the last suffix and by case, and only for directories: a plain file with a package
// suffix is no package.
bool PanelFileDialog::isPackage(const QString& path) const {
    QFileInfo info(path);
    return info.isDir() && packageTypes_.contains(info.suffix());
}

void PanelFileDialog::choosePackage(const QString& path) {
    chosen_ = {QFileInfo(path).absoluteFilePath().toStdString()};
    QDialog::accept();
}

void PanelFileDialog::accept() {
    const QStringList files = selectedFiles();
    // QFileDialog would enter a selected directory instead of choosing it. The selection is
    // therefore taken here if it holds at least one package and otherwise only packages and files;
    // a package with an ordinary folder, or files alone, goes to Qt's own handling.
    if (!packageTypes_.isEmpty() && !files.isEmpty() && std::all_of(files.begin(), files.end(), [this](const QString& f) {
            return isPackage(f) || QFileInfo(f).isFile();
        }) && std::any_of(files.begin(), files.end(), [this](const QString& f) { return isPackage(f); })) {
        chosen_.clear();
        for (const QString& f : files) chosen_.push_back(QFileInfo(f).absoluteFilePath().toStdString());
        QDialog::accept();
        return;
    }
    QFileDialog::accept();
}

int OpenPanel::runModal() {
    chosen_.clear();
    std::vector<std::string> paths = runFilePanel(request_);
    if (paths.empty()) return PanelCancelButton;
    // Comes after the empty test, since resize(1) on an empty list would add an empty path and
    // turn Cancel into OK. It also cuts a longer answer from the hook to its first path.
    if (!request_.allowsMultipleSelection) paths.resize(1);
    chosen_ = std::move(paths);
    return PanelOKButton;
}

}  // namespace kit
