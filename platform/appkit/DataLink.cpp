/*
 * Keeps parts of a document in step with the file or document they were copied from. A link
 * records a source path, page and selection; a manager, one per document, holds the links that end
 * in it and the links that start from it. Saves, edits and file system changes lead to update,
 * which fetches the source's content and hands it to the delegate to put at the destination
 * selection. A process-wide list of managers lets one document find the others, and stamps of the
 * source files keep unchanged sources from being read again. Links travel as archives, through
 * pasteboards, files and the document itself.
 */
#include "platform/appkit/DataLink.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QFileSystemWatcher>
#include <QObject>
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform/appkit/Opener.h"
#include "platform/appkit/Pasteboard.h"
#include "platform/foundation/FileAccess.h"

namespace kit {

const char* const DataLinkPboardType = "application/x-pellum-data-link";
const char* const SelectionPboardType = "application/x-pellum-selection";
// The data is a count followed by that many archived links, as writeLinksToPasteboard writes it
// and addLinkPreviouslyAt reads it.
const char* const DataLinkListPboardType = "application/x-pellum-data-link-list";
const char* const DataLinkFilenameExtension = "pellumLink";

// Registered as "KitDataLink": the program's own link class owns "DataLink".
Class& DataLink::classObject() {
    // A local static is made at the first call, so the class exists whichever static initialiser
    // asks for it first.
    static Class c("KitDataLink", &Object::classObject(), 1, &detail::makeInstance<DataLink>, true);
    return c;
}
Class* DataLink::isa() const { return &DataLink::classObject(); }
namespace {
[[maybe_unused]] const bool registeredDataLink = (static_cast<void>(DataLink::classObject()), true);
}

namespace {

// Bounds on a decoded link: initWithCoder refuses more than 64 types, and acceptablePath refuses a
// path above 4096 bytes.
constexpr std::size_t kMaxTypes = 64;
constexpr std::size_t kMaxPath = 4096;

// Holds the living managers: the constructor adds one and the destructor takes it out.
// noteSourceEdited, readSource and noteDocumentSaved go through it to reach other documents.
std::vector<DataLinkManager*>& managers() {
    static auto* list = new std::vector<DataLinkManager*>();  // kept for the process
    return *list;
}

// The fallback of readSource, for a source that no open document supplies; it is empty until
// setSourceReader is called.
DataLinkManager::SourceReader& sourceReader() {
    static auto* reader = new DataLinkManager::SourceReader();
    return *reader;
}

// A stored source path: absolute, without NUL or "." and ".." steps.
bool acceptablePath(const std::string& path) {
    if (path.empty() || path.size() > kMaxPath || path[0] != '/' || path.find('\0') != std::string::npos) return false;
    // The path must equal its own normal form: "/a/../b" becomes "/b" and "/a//b" becomes "/a/b",
    // so both are refused, while "/a/b" passes.
    return std::filesystem::path(path).lexically_normal().string() == path ||
           std::filesystem::path(path).lexically_normal().string() + "/" == path;
}

// When the source last changed: a package's archive, or the file itself.
std::string sourceStamp(const std::string& path) {
    struct stat st{};
    std::string target = path;
    if (::stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        // Rewriting the archive in place need not change the folder's own time, so the file inside
        // is examined instead.
        target = path + "/document.pellum";
        if (::stat(target.c_str(), &st) != 0) return {};
    } else if (::stat(target.c_str(), &st) != 0) {
        return {};
    }
    return std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + ":" +
           std::to_string(st.st_size) + ":" + std::to_string(st.st_ino);
}

void encodeSelection(Archiver& coder, const Selection& s) {
    coder.encode("C", static_cast<unsigned char>(s.kind));
    coder.encodeBytes(s.data);
}

Selection decodeSelection(Unarchiver& coder) {
    unsigned char kind = 0;
    coder.decode("C", &kind);
    // Checked before the cast below, so that no value beyond the last kind gets into a Selection.
    if (kind > Selection::Described) coder.fail("unknown selection kind " + std::to_string(kind));
    Selection s;
    s.kind = static_cast<Selection::Kind>(kind);
    s.data = coder.decodeBytes();
    if (s.data.size() > DataLink::maxLinkData) coder.fail("selection too large");
    return s;
}

// The types a whole-file link offers, by the file's extension.
std::vector<std::string> typesOfFile(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    if (ext == ".rtf") return {RTFPboardType};
    if (ext == ".txt" || ext.empty()) return {StringPboardType};
    return {TIFFPboardType};
}

}  // namespace

// ---- Links ----------------------------------------------------------------------------------

Ref<DataLink> DataLink::linkedToFile(const std::string& path) {
    std::error_code ec;
    std::string absolute = std::filesystem::absolute(path, ec).lexically_normal().string();
    if (ec || !acceptablePath(absolute)) return nullptr;
    auto link = make<DataLink>();
    link->sourcePath_ = absolute;
    link->linkedToFile_ = true;
    link->sourceSelection_ = Selection::all();
    link->types_ = typesOfFile(absolute);
    return link;
}

Ref<DataLink> DataLink::linkedToSourceSelection(const Selection& selection, DataLinkManager* manager, int page,
                                                const std::vector<std::string>& types) {
    // The document must have a path, since the path is how destination links find their source
    // again.
    if (!manager || manager->documentPath().empty() || selection.kind == Selection::Empty) return nullptr;
    auto link = make<DataLink>();
    link->sourcePath_ = manager->documentPath();
    // A negative page is stored as 0.
    link->sourcePage_ = std::max(page, 0);
    link->sourceSelection_ = selection;
    link->types_ = types;
    link->disposition_ = LinkInSource;
    // The manager keeps its own reference, and drops an earlier source link with the same page and
    // selection.
    manager->addSourceLink(link.get());
    return link;
}

Ref<DataLink> DataLink::fromData(const Bytes& data, std::string* error) {
    // The size is tested before anything is decoded.
    if (data.size() > maxLinkData) {
        if (error) *error = "the link data is too large";
        return nullptr;
    }
    try {
        Unarchiver coder(data);
        Ref<DataLink> link = coder.decodeObjectOfClass<DataLink>();
        if (!link) throw std::runtime_error("no link in the data");
        // The role in the link is not part of the archive, so a link read from data starts as a
        // destination link without a manager, even if the one written was a source link.
        link->disposition_ = LinkInDestination;
        link->manager_ = nullptr;
        return link;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return nullptr;
    }
}

Ref<DataLink> DataLink::fromPasteboard(Pasteboard& pasteboard, std::string* error) {
    std::optional<Bytes> data = pasteboard.dataForType(DataLinkPboardType);
    if (!data) {
        if (error) *error = "the pasteboard holds no link";
        return nullptr;
    }
    return fromData(*data, error);
}

Ref<DataLink> DataLink::fromFile(const std::string& path, std::string* error) {
    try {
        return fromData(readFile(path, maxLinkData), error);
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return nullptr;
    }
}

Bytes DataLink::data() const { return Archiver::archivedDataWithRootObject(this); }

bool DataLink::writeToPasteboard(Pasteboard& pasteboard) const {
    return pasteboard.setDataForType(data(), DataLinkPboardType);
}

bool DataLink::saveLinkIn(const std::string& directory, std::string* error, std::string* written) const {
    std::filesystem::path source(sourcePath_);
    std::string stem = source.filename().string();
    // A path ending in a slash has an empty last part, so the folder's name is used instead.
    if (stem.empty()) stem = source.parent_path().filename().string();
    // Only the last extension goes: "/a/Plan.v2.pellum" gives the stem "Plan.v2". A dot at the
    // start is part of the name, so ".notes" stays whole.
    if (auto dot = stem.rfind('.'); dot != std::string::npos && dot > 0) stem.resize(dot);
    if (stem.empty()) stem = "Link";
    const std::string path = (std::filesystem::path(directory) / (stem + "." + DataLinkFilenameExtension)).string();
    try {
        writeFileAtomically(path, data());
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
    if (written) *written = path;
    return true;
}

void DataLink::setUpdateMode(int mode) {
    // An unknown mode is ignored and the old one stays. The test relies on UpdateContinuously
    // being the lowest mode and UpdateNever the highest.
    if (mode < UpdateContinuously || mode > UpdateNever) return;
    updateMode_ = mode;
    if (manager_) {
        // The new mode may need a watch that the old one did not. Watches are not taken away here;
        // updateAllFromSource looks at the mode again before it updates.
        manager_->watch(this);
        if (manager_->delegate_) manager_->delegate_->didEditLinks();
    }
}

bool DataLink::updateDestination() { return manager_ && disposition_ == LinkInDestination && manager_->update(this); }

// Goes from a source link to the destination links, in whichever document, that name the same
// path, page and selection and update continuously. Stamps are not compared, as an edit need not
// have reached the file yet. Each manager's list is copied first because an update calls the
// delegate, which may change it.
void DataLink::noteSourceEdited() {
    if (disposition_ != LinkInSource) return;
    for (DataLinkManager* m : managers())
        for (const auto& d : std::vector<Ref<DataLink>>(m->destinations_))
            if (d->updateMode_ == UpdateContinuously && !d->linkedToFile_ && d->sourcePath_ == sourcePath_ &&
                d->sourcePage_ == sourcePage_ && d->sourceSelection_ == sourceSelection_)
                m->update(d.get());
}

void DataLink::breakLink() {
    if (disposition_ == LinkBroken) return;
    // The manager's lists may hold the last references, and linkDidBreak removes the link from
    // them.
    Ref<DataLink> keep(this);
    // Set before the manager is told, so a second call from within a delegate returns at once.
    disposition_ = LinkBroken;
    if (manager_) manager_->linkDidBreak(this);
}

bool DataLink::openSource() {
    std::string error;
    if (openAddressOrFile(sourcePath_, &error)) return true;
    std::fprintf(stderr, "Cannot open %s: %s\n", sourcePath_.c_str(), error.c_str());
    return false;
}

// Compares what the archive stores. The role, the manager and the stamp are left out, so a link
// read back from its own data can equal the original.
bool DataLink::isEqual(const Object* other) const {
    auto* o = cast<DataLink>(const_cast<Object*>(other));
    return o && o->sourcePath_ == sourcePath_ && o->sourcePage_ == sourcePage_ &&
           o->sourceSelection_ == sourceSelection_ && o->types_ == types_ && o->linkedToFile_ == linkedToFile_ &&
           o->destinationSelection_ == destinationSelection_ && o->updateMode_ == updateMode_;
}

// The order and the type letters must match initWithCoder: path, page, file flag and mode, then
// the source and destination selections, then the number of types and the types themselves.
void DataLink::encodeWithCoder(Archiver& coder) const {
    unsigned char file = linkedToFile_ ? 1 : 0;
    coder.encode("*iCi", sourcePath_.c_str(), sourcePage_, file, updateMode_);
    encodeSelection(coder, sourceSelection_);
    encodeSelection(coder, destinationSelection_);
    coder.encode("i", static_cast<int>(types_.size()));
    for (const auto& t : types_) coder.encode("*", t.c_str());
}

void DataLink::initWithCoder(Unarchiver& coder) {
    unsigned char file = 0;
    coder.decode("*iCi", &sourcePath_, &sourcePage_, &file, &updateMode_);
    // A link without a source reads nothing; any other source is a plain absolute path.
    if (!sourcePath_.empty() && !acceptablePath(sourcePath_)) coder.fail("the link's source is not an absolute path");
    // Pages from -1 to 100000 are accepted.
    if (sourcePage_ < -1 || sourcePage_ > 100000) coder.fail("the link's page is out of range");
    if (updateMode_ < UpdateContinuously || updateMode_ > UpdateNever)
        coder.fail("unknown update mode " + std::to_string(updateMode_));
    linkedToFile_ = file != 0;
    sourceSelection_ = decodeSelection(coder);
    destinationSelection_ = decodeSelection(coder);
    int count = 0;
    coder.decode("i", &count);
    // The sign is tested first, because the cast would turn a negative count into a huge one.
    if (count < 0 || std::size_t(count) > kMaxTypes) coder.fail("too many link types");
    coder.checkCount(std::size_t(count));
    types_.clear();
    for (int i = 0; i < count; ++i) {
        std::string t;
        coder.decode("*", &t);
        if (t.size() > 255) coder.fail("link type too long");
        types_.push_back(t);
    }
}

// ---- Manager --------------------------------------------------------------------------------

DataLinkManager::DataLinkManager(DataLinkManagerDelegate* delegate) : delegate_(delegate) {
    managers().push_back(this);
}

DataLinkManager::~DataLinkManager() {
    auto& all = managers();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    // Links are shared and can outlive the manager, so their pointers back to it are cleared.
    for (auto& l : destinations_) l->manager_ = nullptr;
    for (auto& l : sources_) l->manager_ = nullptr;
}

void DataLinkManager::setDocumentPath(const std::string& path) { documentPath_ = path; }

bool DataLinkManager::addLinkAt(DataLink* link, const Selection& selection) {
    if (!link) return false;
    // Held across the erase below, which may drop the list's own reference to this same link.
    Ref<DataLink> keep(link);
    // Removes the link itself as well as one at the same destination, so adding a link again moves
    // it to the new selection rather than listing it twice.
    destinations_.erase(std::remove_if(destinations_.begin(), destinations_.end(),
                                       [&](const Ref<DataLink>& l) { return l.get() == link || l->destinationSelection_ == selection; }),
                        destinations_.end());
    link->destinationSelection_ = selection;
    link->manager_ = this;
    link->disposition_ = DataLink::LinkInDestination;
    destinations_.push_back(keep);
    watch(link);
    if (delegate_) delegate_->didEditLinks();
    return true;
}

// Reads the links in the order they were written and adds the first one whose destination was the
// old selection, now at the new selection. The result is null when none matches or the data cannot
// be read.
Ref<DataLink> DataLinkManager::addLinkPreviouslyAt(const Selection& oldSelection, Pasteboard& pasteboard,
                                                   const Selection& selection) {
    std::optional<Bytes> data = pasteboard.dataForType(DataLinkListPboardType);
    if (!data || data->size() > DataLink::maxLinkData * 16) return nullptr;
    try {
        Unarchiver coder(*data);
        int count = 0;
        coder.decode("i", &count);
        if (count < 0) return nullptr;
        coder.checkCount(std::size_t(count), 8);
        for (int i = 0; i < count; ++i) {
            Ref<DataLink> l = coder.decodeObjectOfClass<DataLink>();
            if (!l || l->destinationSelection_ != oldSelection) continue;
            l->disposition_ = DataLink::LinkInDestination;
            if (!addLinkAt(l.get(), selection)) return nullptr;
            return l;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Pasteboard links could not be read: %s\n", e.what());
    }
    return nullptr;
}

Ref<DataLink> DataLinkManager::destinationLinkWithSelection(const Selection& selection) const {
    for (const auto& l : destinations_)
        if (l->destinationSelection_ == selection) return l;
    return nullptr;
}

void DataLinkManager::writeLinksToPasteboard(Pasteboard& pasteboard) const {
    // With no links the pasteboard is left as it was.
    if (destinations_.empty()) return;
    Archiver coder;
    coder.encode("i", static_cast<int>(destinations_.size()));
    for (const auto& l : destinations_) coder.encodeObject(l);
    // The type has to be declared before data can be set for it, so a refused declaration writes
    // nothing.
    if (pasteboard.addTypesOwner({DataLinkListPboardType}, {}))
        pasteboard.setDataForType(coder.archiverData(), DataLinkListPboardType);
}

void DataLinkManager::addSourceLink(DataLink* link) {
    if (!link) return;
    // One source link per described selection: a new copy of it replaces the old link.
    for (const auto& old : std::vector<Ref<DataLink>>(sources_))
        if (old->sourcePage_ == link->sourcePage_ && old->sourceSelection_ == link->sourceSelection_) {
            // The loop runs over a copy, so erasing here does not disturb it. The copy also keeps
            // the old link alive for the delegate call below.
            std::erase_if(sources_, [&](const Ref<DataLink>& l) { return l.get() == old.get(); });
            if (delegate_) delegate_->stopTrackingLink(old.get());
            old->manager_ = nullptr;
        }
    // Set after the loop, which clears the manager of a link that was already listed and is being
    // added again.
    link->manager_ = this;
    sources_.push_back(Ref<DataLink>(link));
    if (delegate_) delegate_->startTrackingLink(link);
}

void DataLinkManager::setLinkOutlinesVisible(bool flag) {
    if (outlinesVisible_ == flag) return;
    outlinesVisible_ = flag;
    if (delegate_) delegate_->redrawLinkOutlines();
}

// Stores the destination links only, in the form that readLinks expects; an empty list is stored
// as the count 0.
Bytes DataLinkManager::archivedLinks() const {
    Archiver coder;
    coder.encode("i", static_cast<int>(destinations_.size()));
    for (const auto& l : destinations_) coder.encodeObject(l);
    return coder.archiverData();
}

bool DataLinkManager::readLinks(const Bytes& data, std::string* error) {
    // Links are gathered here first, so data that fails halfway leaves the present links
    // untouched.
    std::vector<Ref<DataLink>> read;
    try {
        if (data.size() > DataLink::maxLinkData * 16) throw std::runtime_error("the link list is too large");
        Unarchiver coder(data);
        int count = 0;
        coder.decode("i", &count);
        if (count < 0) coder.fail("negative link count");
        coder.checkCount(std::size_t(count), 8);
        for (int i = 0; i < count; ++i) {
            Ref<DataLink> l = coder.decodeObjectOfClass<DataLink>();
            if (!l) coder.fail("an empty link");
            read.push_back(l);
        }
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
    // Callers may still hold the old links, so these are detached before the list is replaced.
    for (auto& l : destinations_) l->manager_ = nullptr;
    destinations_ = std::move(read);
    for (auto& l : destinations_) {
        l->manager_ = this;
        l->disposition_ = DataLink::LinkInDestination;
        // The source as it is now counts as known, so updateAllFromSource acts only once it
        // differs from this state.
        l->stamp_ = sourceStamp(l->sourcePath_);
        watch(l.get());
    }
    return true;
}

void DataLinkManager::setSourceReader(SourceReader reader) { sourceReader() = std::move(reader); }

// Open documents are asked first, so the content can include edits not yet saved. A delegate that
// answers false passes the request on to the next match, and at last to the source reader, if one
// is set.
bool DataLinkManager::readSource(const DataLink& link, Pasteboard& pasteboard) {
    for (DataLinkManager* m : managers())
        if (m->delegate_ && !m->documentPath_.empty() && m->documentPath_ == link.sourcePath_ &&
            m->delegate_->copyToPasteboardAt(pasteboard, link.sourcePage_, link.sourceSelection_))
            return true;
    return sourceReader() && sourceReader()(link.sourcePath_, link.sourcePage_, link.sourceSelection_, pasteboard);
}

bool DataLinkManager::update(DataLink* link) {
    if (!link || !delegate_ || link->disposition_ != DataLink::LinkInDestination) return false;
    // The delegate may remove the link during the update, so a reference is held until the end.
    Ref<DataLink> keep(link);
    // Taken before the source is read: a change made during the reading then yields a different
    // stamp and leads to another update.
    link->stamp_ = sourceStamp(link->sourcePath_);
    bool ok = false;
    if (link->linkedToFile_) {
        struct stat st{};
        // A whole-file link needs a regular file, so a folder or a missing file counts as a failed
        // update.
        ok = ::stat(link->sourcePath_.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
             delegate_->importFileAt(link->sourcePath_, link->destinationSelection_);
    } else {
        // The content passes through a pasteboard of its own, made for this update.
        Pasteboard scratch("link update", false);
        ok = readSource(*link, scratch) && delegate_->pasteFromPasteboardAt(scratch, link->destinationSelection_);
    }
    link->sourceMissing_ = !ok;
    if (!ok) delegate_->linkUpdateFailed(link);
    return ok;
}

void DataLinkManager::noteDocumentSaved(const std::string& path) {
    for (DataLinkManager* m : std::vector<DataLinkManager*>(managers())) m->updateAllFromSource(path, false);
}

void DataLinkManager::updateAllFromSource(const std::string& path, bool continuous) {
    for (const auto& l : std::vector<Ref<DataLink>>(destinations_)) {
        if (l->sourcePath_ != path) continue;
        const int mode = l->updateMode_;
        // Without the flag, links that update continuously or on saving both pass; with it, only
        // the continuous ones do.
        if (mode != DataLink::UpdateContinuously && (continuous || mode != DataLink::UpdateWhenSourceSaved)) continue;
        // A source that has gone is an update that fails, once.
        const std::string stamp = sourceStamp(path);
        // When a file vanishes, the empty stamp differs from the stored one and update fails,
        // storing the empty stamp and setting sourceMissing_. The next call finds both in place
        // and does nothing. Once the file is back, its stamp differs again and the link is
        // updated.
        if (stamp != l->stamp_ || (stamp.empty() && !l->sourceMissing_)) update(l.get());
    }
}

void DataLinkManager::fileDidChange(const std::string& path) {
    updateAllFromSource(path, false);
    // The watcher drops a file that is removed or replaced by a rename, so a path that exists
    // again has to be added anew.
    if (watcher_ && !watcher_->files().contains(QString::fromStdString(path)) && std::filesystem::exists(path))
        watcher_->addPath(QString::fromStdString(path));
}

void DataLinkManager::linkDidBreak(DataLink* link) {
    Ref<DataLink> keep(link);
    auto drop = [&](std::vector<Ref<DataLink>>& list) {
        list.erase(std::remove_if(list.begin(), list.end(), [&](const Ref<DataLink>& l) { return l.get() == link; }),
                   list.end());
    };
    // Must be found out before the link is dropped from both lists.
    const bool wasSource = std::any_of(sources_.begin(), sources_.end(), [&](const Ref<DataLink>& l) { return l.get() == link; });
    drop(destinations_);
    drop(sources_);
    if (delegate_) {
        if (wasSource) delegate_->stopTrackingLink(link);
        delegate_->didBreakLink(link);
        delegate_->didEditLinks();
    }
    // Cleared last, so that during the delegate's calls the link still knows its manager.
    link->manager_ = nullptr;
}

void DataLinkManager::watch(const DataLink* link) {
    if (!link || (link->updateMode_ != DataLink::UpdateContinuously && link->updateMode_ != DataLink::UpdateWhenSourceSaved))
        return;
    // The watcher needs a running Qt application to deliver its signals; without one, links change
    // only through direct calls.
    if (!QCoreApplication::instance()) return;
    if (!watcher_) {
        watcher_ = std::make_unique<QFileSystemWatcher>();
        // A saved package or a file written by rename shows as a change of its folder.
        QObject::connect(watcher_.get(), &QFileSystemWatcher::fileChanged,
                         [this](const QString& p) { fileDidChange(p.toStdString()); });
        QObject::connect(watcher_.get(), &QFileSystemWatcher::directoryChanged, [this](const QString& dir) {
            const std::string d = dir.toStdString();
            // A folder's signal does not say which entry changed, so its links are all checked,
            // and the stamps sort out those whose source is the same as before. The list is copied
            // because updates call the delegate.
            for (const auto& l : std::vector<Ref<DataLink>>(destinations_)) {
                const std::string& p = l->sourcePath_;
                if (p == d || std::filesystem::path(p).parent_path().string() == d) fileDidChange(p);
            }
        });
    }
    const QString path = QString::fromStdString(link->sourcePath_);
    std::error_code ec;
    if (std::filesystem::is_directory(link->sourcePath_, ec)) {
        if (!watcher_->directories().contains(path)) watcher_->addPath(path);
    } else {
        // A file that does not exist yet cannot be watched, but its folder can: for "/a/b.rtf" the
        // watch on "/a" reports when the file appears.
        if (std::filesystem::exists(link->sourcePath_, ec) && !watcher_->files().contains(path)) watcher_->addPath(path);
        const QString parent = QString::fromStdString(std::filesystem::path(link->sourcePath_).parent_path().string());
        if (!parent.isEmpty() && !watcher_->directories().contains(parent)) watcher_->addPath(parent);
    }
}

}  // namespace kit
