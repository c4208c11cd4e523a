// The document archive of every version, the package folder, and saving through a
// temporary file with the backup rotated only once the new archive is complete.
#include "app/DocumentPackage.h"

#include <QFileInfo>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include "canvas/PRecord.h"
#include "canvas/PageHtmlManager.h"
#include "platform/appkit/Alert.h"
#include "model/DefaultsAccess.h"
#include "panels/ToolManager.h"
#include "platform/foundation/FileAccess.h"
#include "platform/foundation/List.h"
#include "platform/foundation/Localized.h"

namespace pellum {

using kit::baseOf;
using kit::folderOf;

KIT_DEFINE_ARCHIVABLE_CLASS(PrintInfoArchive, kit::Object, 1)

namespace {

const char* kArchiveName = "document.pellum";

// Fills each "%@" from left to right: "Cannot save %@: %@" with "/a" and "disk full" gives "Cannot
// save /a: disk full". Values beyond the last placeholder are dropped, and placeholders beyond the
// last value stay in the text.
std::string format(std::string text, std::initializer_list<std::string> values) {
    std::size_t at = 0;
    for (const auto& v : values) {
        at = text.find("%@", at);
        if (at == std::string::npos) break;
        text.replace(at, 2, v);
        // Stepping past the inserted value keeps a "%@" inside a file name from being taken for
        // the next placeholder.
        at += v.size();
    }
    return text;
}

// A lone "/" is kept, so the root does not turn into an empty path.
std::string stripSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// stat follows links, so a link to a folder counts as a folder.
bool isDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// lstat looks at the link itself, so a link whose target is gone still counts as taken and saving
// does not try to make a folder there.
bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// Goes down through nested graphics, since a graphic inside a group may hold the highest
// identifier of the page.
void collectHighest(const Graphic* g, int& highest) {
    if (!g) return;
    if (g->identifier() > highest) highest = g->identifier();
    for (const auto& sub : g->subGraphics()) collectHighest(sub.get(), highest);
}

// The pages of a version-5 archive, as its web manager sees them.
class ReadPages : public PageHtmlDocument {
public:
    // Gives every page an empty record slot, so the lookups below can index pageRecords with a
    // page's position. The document is held by reference and must outlive this object.
    explicit ReadPages(DocumentContents& doc) : doc_(doc) { doc_.pageRecords.assign(doc_.pages.size(), nullptr); }
    int pageCount() const override { return static_cast<int>(doc_.pages.size()); }
    GraphicView* pageAt(int i) const override {
        return i >= 0 && i < pageCount() ? doc_.pages[static_cast<std::size_t>(i)].get() : nullptr;
    }
    PageHtmlRecord* pageHtmlRecordOf(const GraphicView* page) const override {
        for (std::size_t i = 0; i < doc_.pages.size(); ++i)
            if (doc_.pages[i].get() == page) return doc_.pageRecords[i].get();
        return nullptr;
    }
    void setPageHtmlRecordOf(GraphicView* page, PageHtmlRecord* record) override {
        for (std::size_t i = 0; i < doc_.pages.size(); ++i)
            if (doc_.pages[i].get() == page) doc_.pageRecords[i] = record;
    }
    std::string destinationDirectory() const override { return {}; }

private:
    DocumentContents& doc_;
};

// Accepts the page list as either an Array or a List. The code after each coder.fail counts on it
// not returning, so the result holds no null page and coreRead can use the pages unchecked.
std::vector<kit::Ref<GraphicView>> pagesOf(const kit::Ref<kit::Object>& list, kit::Unarchiver& coder) {
    std::vector<kit::Ref<kit::Object>> items;
    if (auto* a = kit::cast<kit::Array>(list)) items = a->objects();
    else if (auto* l = kit::cast<kit::List>(list)) items = l->objects();
    else coder.fail("the page list is missing");
    std::vector<kit::Ref<GraphicView>> pages;
    for (const auto& o : items) {
        auto* page = kit::cast<GraphicView>(o);
        if (!page) coder.fail("the page list holds " + (o ? o->className() : std::string("nil")));
        pages.push_back(kit::Ref<GraphicView>(page));
    }
    return pages;
}

}  // namespace

// ---- Print settings ------------------------------------------------------------------------

bool PrintInfoArchive::isEqual(const kit::Object* other) const {
    auto* o = kit::cast<PrintInfoArchive>(const_cast<kit::Object*>(other));
    // The floats are compared exactly, so settings that differ by a rounding step are not equal.
    return o && o->hasPaperSize == hasPaperSize && o->paperSize == paperSize && o->landscape == landscape &&
           o->leftMargin == leftMargin && o->rightMargin == rightMargin && o->topMargin == topMargin &&
           o->bottomMargin == bottomMargin && o->scale == scale;
}

void PrintInfoArchive::encodeWithCoder(kit::Archiver& coder) const {
    // The nine letters match the nine values in order, C for the two flags and f for the floats.
    // initWithCoder must read the same string in the same order, or every later value of the
    // archive is misread.
    coder.encode("CffCfffff", hasPaperSize, paperSize.width, paperSize.height, landscape, leftMargin, rightMargin,
                 topMargin, bottomMargin, scale);
}

void PrintInfoArchive::initWithCoder(kit::Unarchiver& coder) {
    coder.decode("CffCfffff", &hasPaperSize, &paperSize.width, &paperSize.height, &landscape, &leftMargin,
                 &rightMargin, &topMargin, &bottomMargin, &scale);
    // Both comparisons are false for a NaN, so a NaN fails the test just as a number out of range
    // does.
    auto sane = [](float v, float lo, float hi) { return v >= lo && v <= hi; };
    // A bad paper size stops the read, while a bad scale or margin is merely replaced. Without
    // hasPaperSize the size is not checked, because coreRead then takes it from the page.
    if (hasPaperSize && (!sane(paperSize.width, 1, 1e5f) || !sane(paperSize.height, 1, 1e5f)))
        coder.fail("print settings with an impossible paper size");
    if (!sane(scale, 0.01f, 100)) scale = 1;
    // Margins no number, negative or past any paper are none.
    for (float* m : {&leftMargin, &rightMargin, &topMargin, &bottomMargin})
        if (!sane(*m, 0, 1e5f)) *m = 0;
}

// ---- The archive -------------------------------------------------------------------------------

int highestIdentifier(const std::vector<kit::Ref<GraphicView>>& pages) {
    int highest = 0;
    for (const auto& page : pages)
        if (page)
            for (const auto& g : page->glist()) collectHighest(g.get(), highest);
    // One past the highest in use, so the result is free for the next graphic; a document with no
    // graphics gives 1.
    return highest + 1;
}

// The order written here is the order coreRead expects for the newest layout: version, print
// settings, rectangle, current page, pages, master record, identifier counter. A new value needs a
// higher version and a matching test in coreRead, so that older archives still read.
void coreSave(kit::Archiver& coder, const DocumentContents& doc) {
    kit::Ref<PrintInfoArchive> info = doc.printInfo ? doc.printInfo : kit::make<PrintInfoArchive>();
    auto pages = kit::Array::array();
    for (const auto& p : doc.pages) pages->addObject(p);
    // Zero means the document carries no counter of its own, and the running one is written
    // instead.
    const int counter = doc.identifierCounter ? doc.identifierCounter : Graphic::currentGraphicIdentifier();
    coder.encode("i", kDocumentFormatVersion);
    coder.encodeRootObject(info.get());
    coder.encodeRect(doc.contentRect);
    coder.encode("i", doc.currentPage);
    coder.encodeRootObject(pages.get());
    coder.encode("@", doc.masterRecord);
    coder.encode("i", counter);
}

kit::Bytes archiveDocument(const DocumentContents& doc) {
    kit::Archiver coder;
    coreSave(coder, doc);
    return coder.archiverData();
}

void readVFive(kit::Unarchiver& coder, DocumentContents& doc) {
    // The version-5 web block: failures inside are not fatal.
    try {
        bool isHTML = false;
        coder.decode("C", &isHTML);
        if (isHTML) {
            // The adapter lets the manager store page records straight into doc while it reads.
            // The master record starts out null and is copied to the document only when readVars
            // has finished.
            ReadPages pages(doc);
            PageHtmlManager manager;
            manager.initForDoc(&pages);
            manager.setMasterRecord(nullptr);
            manager.readVars(coder);
            doc.masterRecord = manager.masterRecord();
        }
    } catch (const kit::ArchiveError& e) {
        // Carrying on after a half-read block does no harm to the rest, because for version 5 this
        // block is the last thing coreRead takes from the archive. Exceptions of other types still
        // pass through.
        std::fprintf(stderr, "ERROR, DOC: web settings not read: %s\n", e.what());
    }
}

// The layout depends on the version. Up to 3 there is a single page; from 4 a current page number
// and a page list; 5 alone adds the web block; from 6 the master record follows, and from 7 the
// identifier counter as well.
DocumentContents coreRead(kit::Unarchiver& coder) {
    DocumentContents doc;
    coder.decode("i", &doc.version);
    if (doc.version < 0) coder.fail("unknown document version " + std::to_string(doc.version));
    kit::Ref<kit::Object> info = coder.decodeObject();
    // An object of another class, or none, leaves the pointer null and new settings take its
    // place.
    doc.printInfo = kit::Ref<PrintInfoArchive>(kit::cast<PrintInfoArchive>(info));
    if (!doc.printInfo) doc.printInfo = kit::make<PrintInfoArchive>();  // the shared settings stand in
    doc.contentRect = coder.decodeRect();
    if (doc.version <= 3) {
        auto page = coder.decodeObjectOfClass<GraphicView>();
        if (!page) coder.fail("the document holds no page");
        doc.pages.push_back(page);
    } else {
        kit::Ref<kit::Object> list;
        coder.decode("i", &doc.currentPage);
        list = coder.decodeObject();
        doc.pages = pagesOf(list, coder);
        if (doc.pages.empty()) coder.fail("the document holds no page");
        if (doc.version >= 6) coder.decode("@", &doc.masterRecord);
        if (doc.version >= 7) coder.decode("i", &doc.identifierCounter);
        if (doc.version == 5) readVFive(coder, doc);
    }
    // A page number outside the list falls back to the first page, such as 5 in a document of
    // three pages. This must come before the number is used as an index below.
    if (doc.currentPage < 0 || doc.currentPage >= static_cast<int>(doc.pages.size())) doc.currentPage = 0;
    // With no stored paper size, the current page's frame serves as the paper: a frame of 800 by
    // 600 gives landscape paper of that size. printInfoRepaired lets the caller know the settings
    // were filled in.
    if (!doc.printInfo->hasPaperSize) {
        kit::Size size = doc.pages[static_cast<std::size_t>(doc.currentPage)]->frame().size;
        doc.printInfo->landscape = size.width > size.height;
        doc.printInfo->paperSize = size;
        doc.printInfo->hasPaperSize = true;
        doc.printInfoRepaired = true;
    }
    return doc;
}

DocumentContents decodeDocument(const kit::Bytes& data) {
    kit::Unarchiver coder(data);
    return decodeDocument(coder);
}

// Patterns met while reading are gathered in doc.patterns and not loaded at once. Their loading
// and the change of the running identifier counter wait for commitDocument, so a document can be
// decoded without being taken into use.
DocumentContents decodeDocument(kit::Unarchiver& coder) {
    GraphicView::beginDeferringPatternLoads();
    try {
        DocumentContents doc = coreRead(coder);
        doc.patterns = GraphicView::endDeferringPatternLoadsKeeping();
        return doc;
    } catch (...) {
        // Deferring is a static state of GraphicView, so it has to be ended on failure too, or it
        // would still be on for whatever is read next.
        GraphicView::endDeferringPatternLoads(false);
        throw;
    }
}

// Puts a decoded document into use. The flag makes a second call do nothing, so loading with
// commit and then committing again is harmless.
void commitDocument(DocumentContents& doc) {
    if (doc.committed) return;
    doc.committed = true;
    // Archives older than version 7 carry no counter, so it is worked out from the graphics: with
    // a highest identifier of 41 the counter becomes 42.
    Graphic::updateCurrentGraphicIdentifier(doc.identifierCounter ? doc.identifierCounter
                                                                  : highestIdentifier(doc.pages));
    if (doc.patterns && doc.patterns->count()) GraphicView::checkAndLoadPatterns(*doc.patterns);
}

DocumentContents loadDocument(const kit::Bytes& data) {
    DocumentContents doc = decodeDocument(data);
    commitDocument(doc);
    return doc;
}

// ---- Paths ---------------------------------------------------------------------------------

PackagePaths packagePathsForOpening(const std::string& given) {
    const std::string path = stripSlashes(given);
    PackagePaths p;
    // A folder is taken as a package: "/a/b.pellum/" gives that folder and
    // "/a/b.pellum/document.pellum". Naming the inner archive itself gives the same pair, as long
    // as its folder ends in ".pellum". Any other path is a plain file, and package stays empty.
    if (isDirectory(path)) {
        p.package = path;
        p.archive = path + "/" + kArchiveName;
    } else if (baseOf(path) == kArchiveName && QFileInfo(QString::fromStdString(folderOf(path))).suffix() == "pellum") {
        p.package = folderOf(path);
        p.archive = path;
    } else {
        p.archive = path;
    }
    return p;
}

std::string backupPathFor(const std::string& package) {
    const std::string path = stripSlashes(package);
    const std::string folder = folderOf(path);
    std::string base = baseOf(path);
    auto dot = base.rfind('.');
    // A dot in first place belongs to a hidden name and is not cut off. "/a/b.pellum" becomes
    // "/a/b~.pellum".
    if (dot != std::string::npos && dot > 0) base = base.substr(0, dot);
    // A bare name has no folder part, so its backup stays a relative path too.
    return (path.find('/') == std::string::npos ? std::string() : folder + "/") + base + "~.pellum";
}

// ---- Reading -------------------------------------------------------------------------------

std::string realNameFor(const std::string& path) {
    const std::string p = stripSlashes(path);
    const std::string base = baseOf(p);
    auto dot = base.rfind('.');
    // The dot is looked for in the last name alone, so dots in folder names do not count.
    // "/a.d/b.x" loses two characters and becomes "/a.d/b", giving "/a.d/b/vellix".
    std::string stem = dot != std::string::npos && dot > 0 ? p.substr(0, p.size() - (base.size() - dot)) : p;
    return stem + "/vellix";
}

// On failure error holds the reason and out is left as it was, since the read throws before the
// assignment.
bool openStreamForFileIsOld(const std::string& given, bool isOld, kit::Bytes& out, std::string& error) {
    std::string path = isOld ? realNameFor(given) : given;
    if (isDirectory(path)) path += std::string("/") + kArchiveName;
    try {
        out = kit::readArchiveFile(path);
    } catch (const kit::FileError& e) {
        error = e.reason();
        return false;
    }
    return true;
}

FileResult readDocumentFile(const std::string& path, DocumentContents& out, bool commit) {
    FileResult r;
    // The paths are set before anything can fail, so the caller can name the file in its message.
    r.paths = packagePathsForOpening(path);
    kit::Bytes bytes;
    if (!openStreamForFileIsOld(r.paths.archive, false, bytes, r.error)) return r;
    // The tool plug-ins bring graphic classes a document may hold; a document opened
    // before any window has a tool strip needs them too.
    ToolManager::sharedInstance();
    try {
        // A failed decode leaves out unchanged. When commit is false, the caller has to call
        // commitDocument before using the document.
        out = decodeDocument(bytes);
        if (commit) commitDocument(out);
        r.ok = true;
    } catch (const kit::FileError& e) {
        r.error = e.reason();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ERROR, DOC: Error %s for reading in document: %s\n", e.what(), r.paths.archive.c_str());
        r.error = e.what();
    }
    return r;
}

// ---- Saving --------------------------------------------------------------------------------

namespace {

// Removes a leftover of ours; a link is removed, never followed.
void removeQuietly(const std::string& path) {
    // A leftover that cannot be removed is reported on stderr and does not make the save fail.
    try {
        kit::removePath(path);
    } catch (const kit::FileError& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
}

// The place a link at the path names (the package or file the user linked), else the path.
std::string resolvedLink(const std::string& path) {
    struct stat st;
    // A path that is no link is returned as it was spelled. A link that cannot be resolved, for
    // instance because its target is gone, is returned as itself.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

}  // namespace

// Saves in steps so that the old document survives a failure: archive in memory, write a temporary
// file, move the old package to the backup name if asked, then put the new archive in place. A
// backup that cannot be made is noted in backupError and the save goes on without it.
FileResult saveDocumentPackage(const std::string& given, const DocumentContents& doc, bool backup) {
    FileResult r;
    const std::string named = stripSlashes(given);
    // A linked package or file is saved where the link points; the link stays.
    const std::string path = resolvedLink(named);
    kit::Bytes data;
    try {
        // Done before the disk is touched, so a document that cannot be archived leaves the files
        // as they were.
        data = archiveDocument(doc);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: the document could not be archived: %s\n", named.c_str(), e.what());
        r.error = e.what();
        r.paths.archive = named;
        return r;
    }

    const bool packageExisted = isDirectory(path);
    bool madePackage = false;
    std::string archive;
    // An existing folder is saved into as a package, a free path becomes a new package, and
    // anything else is written as a single file.
    if (packageExisted) {
        archive = path + "/" + kArchiveName;
    } else if (!exists(path) && ::mkdir(path.c_str(), 0777) == 0) {
        madePackage = true;
        archive = path + "/" + kArchiveName;
    } else {
        archive = path;  // the plain-file form stays a plain file
    }
    // The caller is given the name it asked for, not the link's target, so messages and the window
    // keep the user's path.
    if (archive == path) {
        r.paths.archive = named;
    } else {
        r.paths.package = named;
        r.paths.archive = named + "/" + kArchiveName;
    }
    auto fail = [&](int error, const std::string& reason = {}) {
        r.error = reason.empty() ? std::strerror(error ? error : EIO) : reason;
        // Clears away only a package folder made by this call. rmdir refuses a folder with
        // anything in it, so no content can be lost.
        if (madePackage) ::rmdir(path.c_str());
        return r;
    };

    // A file the user made read-only is not replaced behind their back.
    if (struct stat st; ::stat(archive.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                        ((st.st_mode & 0222) == 0 || ::access(archive.c_str(), W_OK) != 0))
        return fail(EACCES, "the file is read-only");

    // The new archive is complete beside its place, with the previous archive's mode.
    std::string tmp;
    try {
        // Written in the archive's own folder, which for a package means it moves along when that
        // folder is renamed to the backup.
        tmp = kit::writeTemporaryFile(folderOf(archive), baseOf(archive), data, kit::modeForReplacing(archive));
    } catch (const kit::FileError& e) {
        return fail(e.code(), e.reason());
    }

    // Now the previous package may become the backup.
    std::string backupPath, oldBackup;
    // Only a package that was already there gets a backup; a plain file or a new package has none.
    // From here on, a filled backupPath means the old package has been moved, and a filled
    // oldBackup means the earlier backup is set aside.
    if (backup && packageExisted) {
        const std::string b = backupPathFor(path);
        // The previous backup steps aside until the new archive is in place.
        if (exists(b)) {
            oldBackup = b + ".old-" + std::to_string(::getpid());
            // Frees the name in case an earlier process with the same number left something there.
            removeQuietly(oldBackup);
            if (kit::renameFile(b, oldBackup) != 0) {
                // Emptied because nothing was moved, so the restoring steps below have nothing to
                // put back.
                oldBackup.clear();
                r.backupError = b;
            }
        }
        if (r.backupError.empty()) {
            // Read before the rename, while the package is still at its old path.
            const mode_t mode = kit::modeForReplacing(path, true);
            if (kit::renameFile(path, b) != 0) {
                r.backupError = b;
            } else if (::mkdir(path.c_str(), 0700) != 0 || ::chmod(path.c_str(), mode) != 0) {
                ::rmdir(path.c_str());
                // Without a new folder to save into, the old package goes back to its place and
                // the save continues there with no backup. tmp is still right, because it returns
                // with the folder.
                kit::renameFile(b, path);
                r.backupError = b;
            } else {
                backupPath = b;
                // With "/a/b.pellum" now at "/a/b~.pellum", a temporary file named "t" is found at
                // "/a/b~.pellum/t", while archive still points into the new empty folder.
                tmp = b + "/" + baseOf(tmp);  // the temporary file moved along with the folder
            }
            // No new backup was made, so the earlier one gets its name back.
            if (backupPath.empty() && !oldBackup.empty()) {
                kit::renameFile(oldBackup, b);
                oldBackup.clear();
            }
        }
    }
    try {
        kit::commitTemporaryFile(tmp, archive);
    } catch (const kit::FileError& e) {
        if (!backupPath.empty()) {
            // Put the previous package and backup back where they were.
            ::rmdir(path.c_str());
            // The order matters: the package has to leave the backup name before the earlier
            // backup can take it again.
            kit::renameFile(backupPath, path);
            if (!oldBackup.empty()) kit::renameFile(oldBackup, backupPath);
        }
        return fail(e.code(), e.reason());
    }
    // The earlier backup is given up only now, when the new archive is in place.
    if (!oldBackup.empty()) removeQuietly(oldBackup);
    if (archive != path) {
        ::utime(path.c_str(), nullptr);
        // The parent folder is the one synced, because the package's own entry and the renames
        // around it are recorded there.
        kit::syncFolder(folderOf(path));
    }
    r.ok = true;
    return r;
}

// ---- With alerts ---------------------------------------------------------------------------

bool openDocumentFileWithAlert(const std::string& path, DocumentContents& out, PackagePaths* paths, bool commit) {
    FileResult r = readDocumentFile(path, out, commit);
    // Filled in on failure as well as on success.
    if (paths) *paths = r.paths;
    if (r.ok) return true;
    std::string message = kit::localized("tamberLib", "Can't open file.") + "\n" + r.paths.documentPath() + ": " + r.error;
    kit::runAlert(kit::localized("tamberLib", "Open"), message, kit::localized("tamberLib", "OK"));
    return false;
}

bool saveDocumentPackageWithAlerts(const std::string& path, const DocumentContents& doc, PackagePaths* paths) {
    FileResult r = saveDocumentPackage(path, doc, TBGetDefaultBoolValue("SaveBackUpFile"));
    if (paths) *paths = r.paths;
    const std::string title = kit::localized("tamberLib", "Save");
    // The backup warning is separate from the result: a save can succeed and still show it, and a
    // failed save can show both alerts.
    if (!r.backupError.empty())
        kit::runAlert(title, format(kit::localized("Pellum", "Can't save backup file: %@"), {r.backupError}));
    if (r.ok) return true;
    kit::runAlert(title, format(kit::localized("Pellum", "Cannot save %@: %@"), {r.paths.documentPath(), r.error}),
                  kit::localized("tamberLib", "OK"));
    return false;
}

}  // namespace pellum
