// Data links: a destination document holds a link to data of a source (a selection of a
// saved Pellum document's page, or a whole file) and reads it again when the source
// changes, on request, or never. The manager of a document keeps its links, watches
// their sources, and asks its delegate to copy source data and to refresh destinations.
// Links travel on pasteboards and in link files as our archive.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Archiver.h"
#include "platform/foundation/Object.h"

class QFileSystemWatcher;

namespace kit {

class Pasteboard;
class DataLinkManager;

extern const char* const DataLinkPboardType;   // application/x-pellum-data-link
extern const char* const SelectionPboardType;  // application/x-pellum-selection
extern const char* const DataLinkListPboardType;  // the destination links of copied graphics
extern const char* const DataLinkFilenameExtension;  // "pellumLink"

// A described part of a source: nothing, everything, or description data.
struct Selection {
    enum Kind : std::uint8_t { Empty = 0, All = 1, Described = 2 };
    Kind kind = Empty;
    Bytes data;
    static Selection empty() { return {}; }
    static Selection all() { return {All, {}}; }
    static Selection described(Bytes d) { return {Described, std::move(d)}; }
    bool operator==(const Selection& o) const { return kind == o.kind && data == o.data; }
    bool operator!=(const Selection& o) const { return !(*this == o); }
};

class DataLink : public Object, public Coding {
    KIT_CLASS(DataLink)
public:
    enum UpdateMode : int { UpdateContinuously = 1, UpdateWhenSourceSaved = 2, UpdateManually = 3, UpdateNever = 4 };
    enum Disposition : int { LinkInDestination = 1, LinkInSource = 2, LinkBroken = 3 };
    // Link files and link data larger than this are refused.
    static constexpr std::size_t maxLinkData = 1u << 20;

    DataLink() = default;
    // A link that reads the whole file.
    static Ref<DataLink> linkedToFile(const std::string& path);
    // A source link to the selection of the manager's document page; null when the
    // document has no file yet.
    static Ref<DataLink> linkedToSourceSelection(const Selection& selection, DataLinkManager* manager, int page,
                                                 const std::vector<std::string>& types);
    // The link a pasteboard carries; null, with *error, when there is none or it is damaged.
    static Ref<DataLink> fromPasteboard(Pasteboard& pasteboard, std::string* error = nullptr);
    // The link of a link file; null, with *error, when it cannot be read.
    static Ref<DataLink> fromFile(const std::string& path, std::string* error = nullptr);
    static Ref<DataLink> fromData(const Bytes& data, std::string* error = nullptr);

    // Writes the link as the data of DataLinkPboardType (declared by the caller).
    bool writeToPasteboard(Pasteboard& pasteboard) const;
    Bytes data() const;
    // Writes a link file into the folder, named after the source; false with *error.
    bool saveLinkIn(const std::string& directory, std::string* error = nullptr, std::string* written = nullptr) const;

    // Source: a document (or file) path, its page (from 0; -1 for a file) and selection.
    const std::string& sourceFilename() const { return sourcePath_; }
    int sourcePage() const { return sourcePage_; }
    const Selection& sourceSelection() const { return sourceSelection_; }
    bool isLinkedToFile() const { return linkedToFile_; }
    const std::vector<std::string>& types() const { return types_; }
    const Selection& destinationSelection() const { return destinationSelection_; }

    int updateMode() const { return updateMode_; }
    void setUpdateMode(int mode);
    int disposition() const { return disposition_; }
    DataLinkManager* manager() const { return manager_; }
    // Whether the last update found no source data.
    bool sourceMissing() const { return sourceMissing_; }

    // Reads the source again into the destination now; false when it could not.
    bool updateDestination();
    // Source side: the source selection's region was edited.
    void noteSourceEdited();
    // Leaves the link broken; its manager lets go of it and tells its delegate.
    void breakLink();
    // Opens the source with the application's opener; false when it could not.
    bool openSource();

    // A weak pointer to the object that stands for this link in the program (kept by it).
    Object* client() const { return client_; }
    void setClient(Object* client) { client_ = client; }

    bool isEqual(const Object* other) const override;
    void encodeWithCoder(Archiver& coder) const override;
    void initWithCoder(Unarchiver& coder) override;

private:
    friend class DataLinkManager;
    std::string sourcePath_;
    int sourcePage_ = -1;
    Selection sourceSelection_;
    std::vector<std::string> types_;
    bool linkedToFile_ = false;
    Selection destinationSelection_;
    int updateMode_ = UpdateWhenSourceSaved;
    int disposition_ = LinkInDestination;
    bool sourceMissing_ = false;
    std::string stamp_;  // the source's change time at the last update
    DataLinkManager* manager_ = nullptr;
    Object* client_ = nullptr;
};

// What a manager asks of its document.
class DataLinkManagerDelegate {
public:
    virtual ~DataLinkManagerDelegate() = default;
    // Destination: refresh the graphic of the selection from the data or the file.
    virtual bool pasteFromPasteboardAt(Pasteboard& pasteboard, const Selection& selection) = 0;
    virtual bool importFileAt(const std::string& path, const Selection& selection) = 0;
    virtual void didBreakLink(DataLink* link) { (void)link; }
    // Destination: an update found no source data, or data that could not be used.
    virtual void linkUpdateFailed(DataLink* link) { (void)link; }
    virtual void redrawLinkOutlines() {}
    virtual void didEditLinks() {}
    // Source: writes the data of the selection of a page; false when it names nothing.
    virtual bool copyToPasteboardAt(Pasteboard& pasteboard, int page, const Selection& selection) {
        (void)pasteboard; (void)page; (void)selection;
        return false;
    }
    virtual void startTrackingLink(DataLink* link) { (void)link; }
    virtual void stopTrackingLink(DataLink* link) { (void)link; }
};

class DataLinkManager {
public:
    explicit DataLinkManager(DataLinkManagerDelegate* delegate);
    ~DataLinkManager();
    DataLinkManager(const DataLinkManager&) = delete;
    DataLinkManager& operator=(const DataLinkManager&) = delete;

    DataLinkManagerDelegate* delegate() const { return delegate_; }
    // The file of the document that owns the manager; empty while it has none.
    const std::string& documentPath() const { return documentPath_; }
    void setDocumentPath(const std::string& path);

    // Destination links, in the order they were added.
    const std::vector<Ref<DataLink>>& destinationLinks() const { return destinations_; }
    // Takes a link for the destination selection (replacing any link there).
    bool addLinkAt(DataLink* link, const Selection& selection);
    // The link that the pasteboard's link list held at the old selection, copied to the
    // new selection; null when the pasteboard lists none there.
    Ref<DataLink> addLinkPreviouslyAt(const Selection& oldSelection, Pasteboard& pasteboard,
                                      const Selection& selection);
    Ref<DataLink> destinationLinkWithSelection(const Selection& selection) const;
    // Writes the links of the destinations as a list the pasteboard carries with copies.
    void writeLinksToPasteboard(Pasteboard& pasteboard) const;

    // Source links handed out by this document, tracked while they live.
    void addSourceLink(DataLink* link);
    const std::vector<Ref<DataLink>>& sourceLinks() const { return sources_; }

    bool areLinkOutlinesVisible() const { return outlinesVisible_; }
    void setLinkOutlinesVisible(bool flag);

    // The destination links as stored in a document (class-versioned archive), and back;
    // readLinks replaces the list and answers false, with *error, for damaged data.
    Bytes archivedLinks() const;
    bool readLinks(const Bytes& data, std::string* error = nullptr);

    // The document at the path was saved: destinations that read it when it is saved
    // update (in every manager of the process).
    static void noteDocumentSaved(const std::string& path);
    // Every destination that is not manual or never reads its source again.
    void updateAllFromSource(const std::string& path, bool continuous);

    // Reads source data of a document link into the pasteboard: the open document that
    // has the path serves it, else the application's reader of saved documents.
    using SourceReader = std::function<bool(const std::string& path, int page, const Selection& selection,
                                            Pasteboard& pasteboard)>;
    static void setSourceReader(SourceReader reader);
    static bool readSource(const DataLink& link, Pasteboard& pasteboard);

    // Runs queued file-change updates now (tests; the watcher runs them from the event loop).
    void fileDidChange(const std::string& path);

private:
    friend class DataLink;
    bool update(DataLink* link);
    void linkDidBreak(DataLink* link);
    void watch(const DataLink* link);

    DataLinkManagerDelegate* delegate_;
    std::string documentPath_;
    std::vector<Ref<DataLink>> destinations_;
    std::vector<Ref<DataLink>> sources_;
    bool outlinesVisible_ = false;
    std::unique_ptr<QFileSystemWatcher> watcher_;
};

}  // namespace kit
