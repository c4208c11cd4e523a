// The document on disk: the archive of a document (print settings, window rectangle,
// shown page, page list, web master record, graphic identifier counter), the package
// folder "X.pellum" that holds it as "document.pellum" or the plain-file form, saving
// with a temporary file and an optional backup, and reading of every stored version.
// The document classes call these with their own page list.
#pragma once

#include <string>
#include <vector>

#include "canvas/GraphicView.h"
#include "canvas/PageHtmlRecord.h"
#include "platform/foundation/Archiver.h"

namespace pellum {

// The print settings a document keeps: paper, orientation, margins and scale. Nothing
// else of a printer setup (a job's file destination among it) is stored or read.
class PrintInfoArchive : public kit::Object, public kit::Coding {
    KIT_CLASS(PrintInfoArchive)
public:
    PrintInfoArchive() = default;
    bool hasPaperSize = true;
    kit::Size paperSize{612, 792};
    bool landscape = false;
    float leftMargin = 72, rightMargin = 72, topMargin = 72, bottomMargin = 72;
    float scale = 1;

    bool isEqual(const kit::Object* other) const override;
    void encodeWithCoder(kit::Archiver& coder) const override;
    void initWithCoder(kit::Unarchiver& coder) override;
};

struct PrintInfo;
// The archive of a document's print settings, and the settings it gives back.
kit::Ref<PrintInfoArchive> archivedPrintInfo(const PrintInfo* info);
void applyPrintInfo(PrintInfo& info, const PrintInfoArchive* archive);

// What a document archive holds.
struct DocumentContents {
    kit::Ref<PrintInfoArchive> printInfo;
    kit::Rect contentRect;
    int currentPage = 0;
    std::vector<kit::Ref<GraphicView>> pages;
    kit::Ref<PageHtmlRecord> masterRecord;
    // The page web records of a version-5 archive, one per page (null: none).
    std::vector<kit::Ref<PageHtmlRecord>> pageRecords;
    int identifierCounter = 0;  // 0 when the archive stores none
    int version = 6;
    bool printInfoRepaired = false;
    // The patterns the pages brought, entered into the library by commitDocument.
    kit::Ref<kit::Array> patterns;
    bool committed = false;
};

constexpr int kDocumentFormatVersion = 6;

// 1 + the largest graphic identifier of the pages (groups' members included).
int highestIdentifier(const std::vector<kit::Ref<GraphicView>>& pages);

// Writes the archive (format version 6 with the identifier counter last).
void coreSave(kit::Archiver& coder, const DocumentContents& doc);
kit::Bytes archiveDocument(const DocumentContents& doc);
// Reads an archive of any stored version; kit::ArchiveError with the reason when it is
// damaged.
DocumentContents coreRead(kit::Unarchiver& coder);
// The web block of a version-5 archive (the page list's flag and the web settings).
void readVFive(kit::Unarchiver& coder, DocumentContents& doc);
// Reads an archive whole and changes nothing outside it: its patterns wait in the
// contents until the document is accepted.
DocumentContents decodeDocument(const kit::Bytes& data);
DocumentContents decodeDocument(kit::Unarchiver& coder);
// Accepts a read document: raises the class-wide identifier counter as the archive or
// its pages say and enters its patterns into the library (once).
void commitDocument(DocumentContents& doc);
// Both.
DocumentContents loadDocument(const kit::Bytes& data);

// Where a path's archive lies: a package folder and its "document.pellum", the
// "document.pellum" of a package opened by its own path, or a plain file.
struct PackagePaths {
    std::string package;  // empty for the plain-file form
    std::string archive;
    // The path the document is named after.
    const std::string& documentPath() const { return package.empty() ? archive : package; }
};
PackagePaths packagePathsForOpening(const std::string& path);
// "Letter.pellum" -> "Letter~.pellum".
std::string backupPathFor(const std::string& package);

// Outcome of reading or writing, with the texts the user is shown.
struct FileResult {
    bool ok = false;
    std::string error;        // why it failed
    std::string backupError;  // a backup that could not be made (saving went on)
    PackagePaths paths;
};

// Where an older document keeps its archive: the path without extension, then "vellix".
std::string realNameFor(const std::string& path);
// The bytes of the archive at the path (a folder: its "document.pellum"; isOld: the
// archive at realNameFor). NO with the reason when it cannot be read.
bool openStreamForFileIsOld(const std::string& path, bool isOld, kit::Bytes& out, std::string& error);
// Reads the document at the path (package, its archive, or a plain file); commits it
// (commitDocument) unless the caller will after checking it.
FileResult readDocumentFile(const std::string& path, DocumentContents& out, bool commit = true);
// Writes the document at the path: into the package folder there (made when missing),
// or into the plain file that stands there (a link is followed; it stays a link). The
// new archive is complete in a temporary file beside its place before the backup
// ("X~.pellum", when backup is set) is rotated and the file renamed into place; the
// previous permission modes are kept and the folders synced. A failure leaves the
// previous files as they were.
FileResult saveDocumentPackage(const std::string& path, const DocumentContents& doc, bool backup);

// The same with the alerts of the application: "Open" / "Can't open file." naming the
// file and the reason; "Save" / "Cannot save %@: %@"; "Save" / "Can't save backup file: %@".
bool openDocumentFileWithAlert(const std::string& path, DocumentContents& out, PackagePaths* paths = nullptr,
                               bool commit = true);
bool saveDocumentPackageWithAlerts(const std::string& path, const DocumentContents& doc, PackagePaths* paths = nullptr);

}  // namespace pellum
