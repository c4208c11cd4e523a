// The document archive of every version, the package folder, and saving through a
// temporary file with the backup rotated only once the new archive is complete.
#include "app/DocumentPackage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include "canvas/PRecord.h"
#include "canvas/PageHtmlManager.h"
#include "platform/appkit/Alert.h"
#include "platform/foundation/List.h"
#include "model/DefaultsAccess.h"
#include "platform/foundation/Localized.h"

namespace pellum {

KIT_DEFINE_ARCHIVABLE_CLASS(PrintInfoArchive, kit::Object, 1)

namespace {

const char* kArchiveName = "document.pellum";

std::string format(std::string text, std::initializer_list<std::string> values) {
    std::size_t at = 0;
    for (const auto& v : values) {
        at = text.find("%@", at);
        if (at == std::string::npos) break;
        text.replace(at, 2, v);
        at += v.size();
    }
    return text;
}

std::string folderOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string stripSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

bool isDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

void collectHighest(const Graphic* g, int& highest) {
    if (!g) return;
    if (g->identifier() > highest) highest = g->identifier();
    for (const auto& sub : g->subGraphics()) collectHighest(sub.get(), highest);
}

// The pages of a version-5 archive, as its web manager sees them.
class ReadPages : public PageHtmlDocument {
public:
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
    return o && o->hasPaperSize == hasPaperSize && o->paperSize == paperSize && o->landscape == landscape &&
           o->leftMargin == leftMargin && o->rightMargin == rightMargin && o->topMargin == topMargin &&
           o->bottomMargin == bottomMargin && o->scale == scale;
}

void PrintInfoArchive::encodeWithCoder(kit::Archiver& coder) const {
    coder.encode("CffCfffff", hasPaperSize, paperSize.width, paperSize.height, landscape, leftMargin, rightMargin,
                 topMargin, bottomMargin, scale);
}

void PrintInfoArchive::initWithCoder(kit::Unarchiver& coder) {
    coder.decode("CffCfffff", &hasPaperSize, &paperSize.width, &paperSize.height, &landscape, &leftMargin,
                 &rightMargin, &topMargin, &bottomMargin, &scale);
    auto sane = [](float v, float lo, float hi) { return v >= lo && v <= hi; };
    if (hasPaperSize && (!sane(paperSize.width, 1, 1e5f) || !sane(paperSize.height, 1, 1e5f)))
        coder.fail("print settings with an impossible paper size");
    if (!sane(scale, 0.01f, 100)) scale = 1;
}

// ---- The archive -------------------------------------------------------------------------------

int highestIdentifier(const std::vector<kit::Ref<GraphicView>>& pages) {
    int highest = 0;
    for (const auto& page : pages)
        if (page)
            for (const auto& g : page->glist()) collectHighest(g.get(), highest);
    return highest + 1;
}

void coreSave(kit::Archiver& coder, const DocumentContents& doc) {
    kit::Ref<PrintInfoArchive> info = doc.printInfo ? doc.printInfo : kit::make<PrintInfoArchive>();
    auto pages = kit::Array::array();
    for (const auto& p : doc.pages) pages->addObject(p);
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
            ReadPages pages(doc);
            PageHtmlManager manager;
            manager.initForDoc(&pages);
            manager.setMasterRecord(nullptr);
            manager.readVars(coder);
            doc.masterRecord = manager.masterRecord();
        }
    } catch (const kit::ArchiveError& e) {
        std::fprintf(stderr, "ERROR, DOC: web settings not read: %s\n", e.what());
    }
}

DocumentContents coreRead(kit::Unarchiver& coder) {
    DocumentContents doc;
    coder.decode("i", &doc.version);
    if (doc.version < 0) coder.fail("unknown document version " + std::to_string(doc.version));
    kit::Ref<kit::Object> info = coder.decodeObject();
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
    if (doc.currentPage < 0 || doc.currentPage >= static_cast<int>(doc.pages.size())) doc.currentPage = 0;
    if (!doc.printInfo->hasPaperSize) {
        kit::Size size = doc.pages[static_cast<std::size_t>(doc.currentPage)]->frame().size;
        doc.printInfo->landscape = size.width > size.height;
        doc.printInfo->paperSize = size;
        doc.printInfo->hasPaperSize = true;
        doc.printInfoRepaired = true;
    }
    // Only a document read whole raises the class-wide counter.
    Graphic::updateCurrentGraphicIdentifier(doc.identifierCounter ? doc.identifierCounter
                                                                  : highestIdentifier(doc.pages));
    return doc;
}

DocumentContents loadDocument(const kit::Bytes& data) {
    kit::Unarchiver coder(data);
    GraphicView::beginDeferringPatternLoads();
    try {
        DocumentContents doc = coreRead(coder);
        GraphicView::endDeferringPatternLoads(true);
        return doc;
    } catch (...) {
        GraphicView::endDeferringPatternLoads(false);
        throw;
    }
}

// ---- Paths ---------------------------------------------------------------------------------

PackagePaths packagePathsForOpening(const std::string& given) {
    const std::string path = stripSlashes(given);
    PackagePaths p;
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
    if (dot != std::string::npos && dot > 0) base = base.substr(0, dot);
    return (path.find('/') == std::string::npos ? std::string() : folder + "/") + base + "~.pellum";
}

// ---- Reading -------------------------------------------------------------------------------

std::string realNameFor(const std::string& path) {
    const std::string p = stripSlashes(path);
    const std::string base = baseOf(p);
    auto dot = base.rfind('.');
    std::string stem = dot != std::string::npos && dot > 0 ? p.substr(0, p.size() - (base.size() - dot)) : p;
    return stem + "/vellix";
}

bool openStreamForFileIsOld(const std::string& given, bool isOld, kit::Bytes& out, std::string& error) {
    std::string path = isOld ? realNameFor(given) : given;
    if (isDirectory(path)) path += std::string("/") + kArchiveName;
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) {
        error = exists(path) ? f.errorString().toStdString() : std::string(std::strerror(ENOENT));
        return false;
    }
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        error = f.errorString().toStdString();
        return false;
    }
    out.assign(bytes.begin(), bytes.end());
    return true;
}

FileResult readDocumentFile(const std::string& path, DocumentContents& out) {
    FileResult r;
    r.paths = packagePathsForOpening(path);
    kit::Bytes bytes;
    if (!openStreamForFileIsOld(r.paths.archive, false, bytes, r.error)) return r;
    try {
        out = loadDocument(bytes);
        r.ok = true;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ERROR, DOC: Error %s for reading in document: %s\n", e.what(), r.paths.archive.c_str());
        r.error = e.what();
    }
    return r;
}

// ---- Saving --------------------------------------------------------------------------------

namespace {

// Writes the bytes to a new temporary file in the folder; its path, or "" with errno set.
std::string writeTemporary(const std::string& folder, const std::string& name, const kit::Bytes& data) {
    std::string tmpl = folder + "/." + name + ".saving-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    int fd = ::mkstemp(buf.data());
    if (fd < 0) return "";
    std::string tmp(buf.data());
    const std::uint8_t* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            int e = errno ? errno : EIO;
            ::close(fd);
            ::unlink(tmp.c_str());
            errno = e;
            return "";
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    ::fchmod(fd, 0644);
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        int e = errno;
        ::unlink(tmp.c_str());
        errno = e;
        return "";
    }
    return tmp;
}

bool removeAll(const std::string& path) {
    if (isDirectory(path)) return QDir(QString::fromStdString(path)).removeRecursively();
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

}  // namespace

FileResult saveDocumentPackage(const std::string& given, const DocumentContents& doc, bool backup) {
    FileResult r;
    const std::string path = stripSlashes(given);
    kit::Bytes data;
    try {
        data = archiveDocument(doc);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: the document could not be archived: %s\n", path.c_str(), e.what());
        r.error = e.what();
        r.paths.archive = path;
        return r;
    }

    const bool packageExisted = isDirectory(path);
    bool madePackage = false;
    if (packageExisted) {
        r.paths.package = path;
        r.paths.archive = path + "/" + kArchiveName;
    } else if (!exists(path) && ::mkdir(path.c_str(), 0777) == 0) {
        madePackage = true;
        r.paths.package = path;
        r.paths.archive = path + "/" + kArchiveName;
    } else {
        r.paths.archive = path;  // the plain-file form stays a plain file
    }
    auto fail = [&](int error) {
        r.error = std::strerror(error ? error : EIO);
        if (madePackage) ::rmdir(path.c_str());
        return r;
    };

    const std::string folder = folderOf(r.paths.archive);
    std::string tmp = writeTemporary(folder, baseOf(r.paths.archive), data);
    if (tmp.empty()) return fail(errno);

    // The new archive is complete: now the previous package may become the backup.
    std::string backupPath, oldBackup;
    if (backup && packageExisted) {
        const std::string b = backupPathFor(path);
        // The previous backup steps aside until the new archive is in place.
        if (exists(b)) {
            oldBackup = b + ".old-" + std::to_string(::getpid());
            removeAll(oldBackup);
            if (::rename(b.c_str(), oldBackup.c_str()) != 0) {
                oldBackup.clear();
                r.backupError = b;
            }
        }
        if (r.backupError.empty()) {
            if (::rename(path.c_str(), b.c_str()) != 0) {
                r.backupError = b;
            } else if (::mkdir(path.c_str(), 0777) != 0) {
                ::rename(b.c_str(), path.c_str());
                r.backupError = b;
            } else {
                backupPath = b;
                tmp = b + "/" + baseOf(tmp);  // the temporary file moved along with the folder
            }
            if (backupPath.empty() && !oldBackup.empty()) {
                ::rename(oldBackup.c_str(), b.c_str());
                oldBackup.clear();
            }
        }
    }
    if (::rename(tmp.c_str(), r.paths.archive.c_str()) != 0) {
        int e = errno;
        ::unlink(tmp.c_str());
        if (!backupPath.empty()) {
            // Put the previous package and backup back where they were.
            ::rmdir(path.c_str());
            ::rename(backupPath.c_str(), path.c_str());
            if (!oldBackup.empty()) ::rename(oldBackup.c_str(), backupPath.c_str());
        }
        return fail(e);
    }
    if (!oldBackup.empty()) removeAll(oldBackup);
    if (!r.paths.package.empty()) ::utime(r.paths.package.c_str(), nullptr);
    r.ok = true;
    return r;
}

// ---- With alerts ---------------------------------------------------------------------------

bool openDocumentFileWithAlert(const std::string& path, DocumentContents& out, PackagePaths* paths) {
    FileResult r = readDocumentFile(path, out);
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
    if (!r.backupError.empty())
        kit::runAlert(title, format(kit::localized("Pellum", "Can't save backup file: %@"), {r.backupError}));
    if (r.ok) return true;
    kit::runAlert(title, format(kit::localized("Pellum", "Cannot save %@: %@"), {r.paths.documentPath(), r.error}),
                  kit::localized("tamberLib", "OK"));
    return false;
}

}  // namespace pellum
