// PageHtmlManager: records in force, the older page-record list and relative paths.
#include "canvas/PageHtmlManager.h"

#include <cstdio>
#include <vector>

#include "canvas/PRecord.h"
#include "platform/foundation/List.h"

namespace pellum {

KIT_DEFINE_CLASS(PageHtmlManager, kit::Object, 0)

PageHtmlManager* PageHtmlManager::initForDoc(PageHtmlDocument* doc) {
    // A plain pointer that owns nothing, so the document has to outlive every use the manager
    // makes of it.
    doc_ = doc;
    masterRecord_ = defaultPageRecord();
    pRecordList_ = kit::Array::array();
    return this;
}

PageHtmlRecord* PageHtmlManager::recordForView(const GraphicView* view) const {
    // A missing document or view falls through to the master. The master's own useMaster flag is
    // not consulted, so the lookup ends after one step.
    PageHtmlRecord* own = (doc_ && view) ? doc_->pageHtmlRecordOf(view) : nullptr;
    if (!own || own->useMaster()) return masterRecord_.get();
    return own;
}

PageHtmlRecord* PageHtmlManager::recordForPage(int index) const {
    return recordForView(doc_ ? doc_->pageAt(index) : nullptr);
}

void PageHtmlManager::setMasterRecord(PageHtmlRecord* record) { masterRecord_ = record; }

void PageHtmlManager::setRecordForPage(PageHtmlRecord* record, int index) {
    if (!doc_) return;
    if (GraphicView* page = doc_->pageAt(index)) doc_->setPageHtmlRecordOf(page, record);
}

void PageHtmlManager::readVars(kit::Unarchiver& coder) {
    kit::Ref<kit::Object> list;
    kit::Ref<PageHtmlRecord> master;
    coder.decode("@@", &list, &master);
    auto records = kit::Array::array();
    // The list may be archived as a kit::List or as a kit::Array; both end up as an Array. A null
    // list leaves the new empty one in place.
    if (auto* old = kit::cast<kit::List>(list)) records->initFromList(*old);
    else if (auto* array = kit::cast<kit::Array>(list)) records = kit::make<kit::Array>(array->objects());
    else if (list) coder.fail("page web records: a list was expected, not " + list->className());
    // Null entries pass this check; reestablishPageRecords hands their pages a null record.
    for (const auto& o : records->objects())
        if (o && !kit::cast<PRecord>(o)) coder.fail("page web records: unexpected " + o->className());
    pRecordList_ = records;
    // An archive without a master keeps the one already in force, normally that of initForDoc.
    if (master) masterRecord_ = master;
    reestablishPageRecords();
}

void PageHtmlManager::reestablishPageRecords() {
    if (!doc_) return;
    const int pages = doc_->pageCount();
    const int count = static_cast<int>(pRecordList_->count());
    if (pages != count) std::fprintf(stderr, "Wrong count unarchiving pageRecords: %d versus %d\n", pages, count);
    // Records pair with pages by index, and a count mismatch is only reported. With 5 pages and 3
    // records, pages 0 to 2 are set and pages 3 and 4 keep what they had.
    for (int i = 0; i < pages && i < count; ++i) {
        auto* entry = kit::cast<PRecord>(pRecordList_->objectAt(static_cast<std::size_t>(i)));
        if (GraphicView* page = doc_->pageAt(i)) doc_->setPageHtmlRecordOf(page, entry ? entry->pRecord() : nullptr);
    }
}

namespace {

// Empty parts are dropped, so leading, trailing and doubled slashes do not count: "/a//b/" gives
// "a" and "b".
std::vector<std::string> components(const std::string& path) {
    std::vector<std::string> parts;
    std::string cur;
    for (char ch : path) {
        if (ch == '/') {
            if (!cur.empty()) parts.push_back(cur);
            cur.clear();
        } else {
            cur += ch;
        }
    }
    if (!cur.empty()) parts.push_back(cur);
    return parts;
}

std::string lastComponent(const std::string& path) {
    auto parts = components(path);
    return parts.empty() ? std::string() : parts.back();
}

}  // namespace

// Takes the common character prefix, then climbs from the folder to the prefix's last component.
// For "/a/b/img/x.gif" and folder "/a/b/html" the prefix is "/a/b/", one component ("html") comes
// off, and the result is "../img/x.gif".
std::string PageHtmlManager::relativePathToFolder(const std::string& p, const std::string& folder) {
    if (p.empty()) return "bad_url";
    std::size_t n = 0;
    while (n < folder.size() && n < p.size() && folder[n] == p[n]) ++n;
    if (n == 0) return "bad_url";
    const std::string c = p.substr(0, n);
    const std::string last = lastComponent(c);
    int k = 0;
    if (!last.empty()) {
        auto parts = components(folder);
        // Trailing components of the folder come off until its last one is the prefix's;
        // a prefix that ends inside a component no folder component equals stops at the root.
        while (!parts.empty() && parts.back() != last) {
            parts.pop_back();
            ++k;
        }
        if (parts.empty()) return "bad_url";
    }
    if (k == 0) {
        // A folder given without its final slash leaves that slash in the path, so it is skipped:
        // "/a/b/x.gif" against "/a/b" has n = 4 and starts at 5, giving "x.gif". A path equal to
        // the folder gives an empty string.
        std::size_t from = c.back() == '/' ? n : n + 1;
        return from <= p.size() ? p.substr(from) : std::string();
    }
    std::string up;
    for (int i = 0; i < k; ++i) up += "../";
    std::string rest = p.substr(n);
    while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
    return up + rest;
}

std::string PageHtmlManager::relativePathForDoc(const std::string& path, const PageHtmlDocument* doc) {
    if (path.empty() || !doc) return "bad_url";
    return relativePathToFolder(path, doc->destinationDirectory());
}

}  // namespace pellum
