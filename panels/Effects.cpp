/*
 * Ties a folder of files to a menu: building scans the folder, files of the kind become entries,
 * and choosing an entry's item hands its path to the opener. effectsList_ is indexed like the
 * menu, with blank entries for the fixed items, so file entries begin at menuCount_. Adding copies
 * the file first and lists it afterwards; deleting removes the file first and drops the entry only
 * when that succeeded. The menu and the delete cell have to be set before the list is built.
 */
#include "panels/Effects.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "platform/appkit/Alert.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/OpenPanel.h"
#include "platform/foundation/FileAccess.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/Resources.h"

namespace pellum {

KIT_DEFINE_CLASS(Effects, kit::Object, 0)

namespace {

std::string pl(const char* key) { return kit::localized("Pellum", key); }
std::string tl(const char* key) { return kit::localized("tamberLib", key); }

std::string withArgument(std::string text, const std::string& value) {
    if (auto at = text.find("%@"); at != std::string::npos) text.replace(at, 2, value);
    return text;
}

// Static inside the function, so the list exists as soon as the first Effects is made. It holds
// plain pointers; the destructor takes its object out, or libraryOfItem would walk into a dead
// one.
std::vector<Effects*>& libraries() {
    static std::vector<Effects*> all;
    return all;
}

// A left click or a key press, taken while Open All runs.
class StopOnInput : public QObject {
public:
    bool stop = false;
    bool eventFilter(QObject* watched, QEvent* e) override {
        if ((e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) ||
            e->type() == QEvent::KeyPress) {
            stop = true;
            return true;
        }
        return QObject::eventFilter(watched, e);
    }
};

// The folder a path's file lies in, resolved; "" when it cannot be resolved.
std::string realFolderOf(const std::string& path) {
    // The last component is dropped before resolving, so a link lying in the folder counts as
    // lying there, wherever it points.
    const QFileInfo info(QString::fromStdString(path));
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.toStdString();
}

}  // namespace

Effects::Effects() { libraries().push_back(this); }

Effects::~Effects() {
    auto& all = libraries();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

// Compares item pointers, not titles, since two libraries may list files of the same name. A null
// item matches nothing, not even an entry without a menu cell.
Effects* Effects::libraryOfItem(const kit::MenuItem* item) {
    for (Effects* e : libraries())
        for (const auto& d : e->effectsList_)
            if (item && d->menuCell() == item) return e;
    return nullptr;
}

void Effects::registerOpenAction() {
    kit::Application::shared().registerAction("openEffect:", [](kit::Object* sender) {
        auto* item = kit::cast<kit::MenuItem>(sender);
        if (Effects* e = libraryOfItem(item)) e->openEffect(item);
    });
}

bool Effects::buildEffectsListInKindUsingTo(const std::string& folder, const std::string& kind, Opener opener) {
    fileType_ = kind;
    opener_ = std::move(opener);
    if (!menu_) {
        std::fprintf(stderr, "Couldn't find menu for:%s filetype:%s\n", folder.c_str(), kind.c_str());
        return false;
    }
    const bool absolute = !folder.empty() && (folder[0] == '/' || (folder.size() > 1 && folder[1] == ':'));
    folder_ = absolute ? folder : kit::resourcePath(folder);
    // A library folder of the user is made when missing; the program's own are never.
    if (!QFileInfo(QString::fromStdString(folder_)).isDir() &&
        (!absolute || !QDir().mkpath(QString::fromStdString(folder_))))
        return false;
    // Counts the fixed items before any file is appended. With 3 fixed items, entries 0 to 2 are
    // blank and the first file gets index 3, both in effectsList_ and as the place passed for its
    // menu item.
    menuCount_ = menu_->numberOfItems();
    effectsList_.clear();
    for (int i = 0; i < menuCount_; ++i) effectsList_.push_back(kit::make<DocInfo>());
    // The delete list must exist before the files are added, because addEffectToList puts each
    // name into it as well.
    makeDeletePanel();
    QDir dir(QString::fromStdString(folder_));
    std::vector<std::string> names;
    // Directories count as well as files, as long as their suffix is the kind in any mix of
    // capitals.
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
        if (info.suffix().compare(QString::fromStdString(kind), Qt::CaseInsensitive) == 0)
            names.push_back(info.fileName().toStdString());
    std::sort(names.begin(), names.end());
    for (const std::string& n : names)
        addEffectToList(folder_ + "/" + n, QFileInfo(QString::fromStdString(n)).completeBaseName().toStdString());
    deleteFlag_ = deleteCell_ != nullptr;
    if (deleteFlag_) setDeleteEnable();
    return true;
}

bool Effects::openEffect(const kit::MenuItem* item) {
    if (!item) return false;
    for (const auto& d : effectsList_)
        if (d->menuCell() && d->menuCell()->title() == item->title()) {
            if (opener_) opener_(d->path());
            return true;
        }
    std::fprintf(stderr, "%s not found\n", item->title().c_str());
    return false;
}

void Effects::openAll() {
    StopOnInput watch;
    QCoreApplication* app = QCoreApplication::instance();
    if (app) app->installEventFilter(&watch);
    // Works on a copy, because the opener and the events handled below may add or remove entries
    // while the loop runs; the Refs keep removed ones alive.
    const std::vector<kit::Ref<DocInfo>> entries = effectsList_;
    for (const auto& d : entries) {
        if (d->path().empty()) continue;
        // Waiting input reaches the watch only when events are processed, so this has to come
        // before the test of stop.
        if (app) QCoreApplication::processEvents();
        if (watch.stop) break;
        if (opener_) opener_(d->path());
    }
    if (app) app->removeEventFilter(&watch);
}

bool Effects::addEffectToList(const std::string& path, const std::string& name) {
    // Starts past the fixed items, so a file may share a fixed item's title but not another
    // file's. Sky.tiff and Sky.TIFF both give the name Sky, and the second is refused.
    for (std::size_t i = std::size_t(menuCount_); i < effectsList_.size(); ++i)
        if (effectsList_[i]->menuCell() && effectsList_[i]->menuCell()->title() == name) {
            kit::runAlert(pl("Add Image"), withArgument(pl("Image name %@ is already in use"), name), tl("OK"));
            return false;
        }
    const int index = int(effectsList_.size());
    effectsList_.push_back(DocInfo::newPathNameMenuWhere(path, name, menu_, index));
    if (deleteList_) deleteList_->addItem(QString::fromStdString(name));
    return true;
}

bool Effects::addEffectNamed(const std::string& path) {
    const QFileInfo info(QString::fromStdString(path));
    const std::string name = info.completeBaseName().toStdString();
    const std::string destination = folder_ + "/" + info.fileName().toStdString();
    // The name is tested before anything is copied, so a name already in use leaves nothing new in
    // the folder.
    for (std::size_t i = std::size_t(menuCount_); i < effectsList_.size(); ++i)
        if (effectsList_[i]->menuCell() && effectsList_[i]->menuCell()->title() == name) {
            kit::runAlert(pl("Add Image"), withArgument(pl("Image name %@ is already in use"), name), tl("OK"));
            return false;
        }
    // Copied first, whole, never over a file already there; listed only when copied.
    bool copied = false;
    const QString here = QFileInfo(QString::fromStdString(path)).canonicalFilePath();
    // Both canonical paths are empty when neither file exists; the empty test keeps that from
    // passing as the same file.
    if (!here.isEmpty() && here == QFileInfo(QString::fromStdString(destination)).canonicalFilePath()) {
        copied = true;  // already in the folder (Save Image saved it there)
    } else {
        try {
            const kit::Bytes data = kit::readFile(path);
            // The temporary file is made in the library folder itself because link() cannot cross
            // file systems.
            const std::string temporary = kit::writeTemporaryFile(folder_, info.fileName().toStdString(), data,
                                                                  kit::modeForReplacing(destination));
            // link() fails when the destination exists, where a rename would replace it. On
            // success the file has two names until the temporary one is unlinked; the data stays
            // under the other.
            copied = ::link(temporary.c_str(), destination.c_str()) == 0;
            // Saved at once, since unlink() may change errno.
            const int error = errno;
            ::unlink(temporary.c_str());
            if (copied) kit::syncFolder(folder_);
            else std::fprintf(stderr, "%s: %s\n", destination.c_str(), std::strerror(error));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
        }
    }
    if (!copied) {
        kit::runAlert(pl("Image"), withArgument(tl("Can't save image file: %@."), destination), tl("OK"));
        return false;
    }
    // The entry gets the path inside the folder, not the one chosen, so it still opens if the
    // original goes away.
    addEffectToList(destination, name);
    if (deleteFlag_) setDeleteEnable();
    return true;
}

void Effects::addEffect() {
    kit::Ref<kit::OpenPanel> panel = kit::OpenPanel::openPanel();
    panel->setTitle(pl("Add Image"));
    panel->setAllowsMultipleSelection(true);
    panel->setAllowedFileTypes({fileType_});
    if (panel->runModal() != kit::PanelOKButton) return;
    for (const std::string& path : panel->filenames()) addEffectNamed(path);
    if (deleteFlag_) setDeleteEnable();
}

bool Effects::removeEffectFromList(const std::string& name) {
    for (std::size_t i = std::size_t(menuCount_); i < effectsList_.size(); ++i) {
        // This Ref keeps the entry alive after the erase, so that removeSelf can still be called
        // on it.
        kit::Ref<DocInfo> d = effectsList_[i];
        if (!d->menuCell() || d->menuCell()->title() != name) continue;
        effectsList_.erase(effectsList_.begin() + std::ptrdiff_t(i));
        d->removeSelf();
        // takeItem hands the item over to the caller, so it is deleted here. With 3 fixed items,
        // entry 5 is row 2.
        if (deleteList_) delete deleteList_->takeItem(int(i) - menuCount_);
        return true;
    }
    return false;
}

bool Effects::removeFileOfEntry(const std::string& path) {
    // Only a file of the library folder itself; a link is removed, never what it names.
    const std::string folder = QFileInfo(QString::fromStdString(folder_)).canonicalFilePath().toStdString();
    // Both sides are canonical, so a library reached through a link still matches. A library
    // folder that cannot be resolved is refused first; its empty name would otherwise equal that
    // of a path that cannot be resolved either.
    if (folder.empty() || realFolderOf(path) != folder) return false;
    try {
        kit::removePath(path);
        return true;
    } catch (const kit::FileError& e) {
        const int answer = kit::runAlert(tl("File Error"), e.what(), tl("OK"), tl("Abort"));
        (void)answer;
        return false;
    }
}

void Effects::makeDeletePanel() {
    if (deletePanel_) return;
    deletePanel_ = kit::make<kit::Panel>(kit::Rect(200, 200, 240, 300), pl("Delete Image"));
    auto* content = new QWidget(deletePanel_->widget());
    auto* column = new QVBoxLayout(content);
    deleteList_ = new QListWidget;
    column->addWidget(deleteList_);
    auto* row = new QHBoxLayout;
    auto* cancel = new QPushButton(QString::fromStdString(tl("Cancel")));
    auto* remove = new QPushButton(QString::fromStdString(tl("Delete")));
    QObject::connect(cancel, &QPushButton::clicked, [this] { cancelDelete(); });
    QObject::connect(remove, &QPushButton::clicked, [this] { acceptDelete(); });
    row->addStretch();
    row->addWidget(cancel);
    row->addWidget(remove);
    column->addLayout(row);
    content->resize(240, 300);
}

void Effects::runDeletePanel() {
    if (effectsList_.size() <= std::size_t(menuCount_) || !deletePanel_) return;
    deletePanel_->makeKeyAndOrderFront();
}

void Effects::acceptDelete() {
    if (!deleteList_) return;
    const int r = deleteList_->currentRow();
    // With 3 fixed items, row 1 is entry 4. No selection gives row -1, which the test of r turns
    // away before the index is used.
    const std::size_t at = std::size_t(menuCount_ + r);
    if (r < 0 || at >= effectsList_.size()) return;
    kit::Ref<DocInfo> d = effectsList_[at];
    if (removeFileOfEntry(d->path())) removeEffectFromList(deleteList_->item(r)->text().toStdString());
    if (deleteFlag_) setDeleteEnable();
}

void Effects::cancelDelete() {
    if (deleteList_) deleteList_->setCurrentRow(-1);
    if (deletePanel_) deletePanel_->orderOut();
}

void Effects::deleteEffect() {
    if (effectsList_.size() <= std::size_t(menuCount_)) return;
    kit::Ref<kit::OpenPanel> panel = kit::OpenPanel::openPanel();
    panel->setTitle(pl("Delete Image"));
    panel->setAllowsMultipleSelection(true);
    panel->setDirectory(folder_);
    panel->setAllowedFileTypes({fileType_});
    if (panel->runModal() == kit::PanelOKButton) {
        for (const std::string& path : panel->filenames()) {
            const std::string name = QFileInfo(QString::fromStdString(path)).completeBaseName().toStdString();
            // A file of that name elsewhere is not the listed one: it stays, and so does the entry.
            if (removeFileOfEntry(path)) removeEffectFromList(name);
        }
    }
    if (deleteFlag_) setDeleteEnable();
}

void Effects::setDeleteEnable() {
    // Enabled only while at least one entry follows the fixed items.
    if (deleteCell_) deleteCell_->setEnabled(effectsList_.size() > std::size_t(menuCount_));
}

}  // namespace pellum
