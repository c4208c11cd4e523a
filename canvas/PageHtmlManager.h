// PageHtmlManager: the web settings of one document: its master record, the record in
// force for each page, the page records of documents of the older format, and paths
// made relative to the export folder.
#pragma once

#include <string>

#include "canvas/PageHtmlRecord.h"
#include "platform/foundation/Array.h"

namespace pellum {

class GraphicView;

// The document as its web manager sees it.
class PageHtmlDocument {
public:
    virtual ~PageHtmlDocument() = default;
    virtual int pageCount() const = 0;
    // The page at the index (from 0); null outside the pages.
    virtual GraphicView* pageAt(int index) const = 0;
    // The page's own web record; null when it has none.
    virtual PageHtmlRecord* pageHtmlRecordOf(const GraphicView* page) const = 0;
    virtual void setPageHtmlRecordOf(GraphicView* page, PageHtmlRecord* record) = 0;
    // The folder the web export writes into.
    virtual std::string destinationDirectory() const = 0;
};

class PageHtmlManager : public kit::Object {
    KIT_CLASS(PageHtmlManager)
public:
    PageHtmlManager() = default;
    // The master record comes from the web preferences; the record list starts empty.
    PageHtmlManager* initForDoc(PageHtmlDocument* doc);

    PageHtmlDocument* doc() const { return doc_; }
    // The page's own record, or the master when it has none or defers to the master.
    PageHtmlRecord* recordForView(const GraphicView* view) const;
    PageHtmlRecord* recordForPage(int index) const;
    PageHtmlRecord* masterRecord() const { return masterRecord_.get(); }
    void setMasterRecord(PageHtmlRecord* record);
    void setRecordForPage(PageHtmlRecord* record, int index);

    // The web data of an older document: the page-record list, then the master record.
    void readVars(kit::Unarchiver& coder);
    // Gives every page its record from the record list.
    void reestablishPageRecords();
    const kit::Array* pRecordList() const { return pRecordList_.get(); }

    // The path relative to the document's export folder; "bad_url" when it has none.
    static std::string relativePathForDoc(const std::string& path, const PageHtmlDocument* doc);
    static std::string relativePathToFolder(const std::string& path, const std::string& folder);

private:
    PageHtmlDocument* doc_ = nullptr;
    kit::Ref<PageHtmlRecord> masterRecord_;
    kit::Ref<kit::Array> pRecordList_ = kit::Array::array();
};

}  // namespace pellum
