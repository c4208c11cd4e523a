// The document's web settings: the web manager, the export folder, page anchors and the
// page numbers while a site is written.
#include "app/DocumentVellix.h"
#include "model/DefaultsAccess.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/FileAccess.h"

namespace pellum {

namespace {

// One list for all documents. As a static inside the function it is built on first use, so a
// command can be added even during static initialization.
std::vector<std::pair<std::string, DocumentVellix::WindowAction>>& windowActions() {
    static std::vector<std::pair<std::string, DocumentVellix::WindowAction>> actions;
    return actions;
}

}  // namespace

void DocumentVellix::addWindowAction(const std::string& name, WindowAction action) {
    // Removing the name first keeps it unique; adding it again replaces the action and moves it to
    // the end.
    removeWindowAction(name);
    windowActions().emplace_back(name, std::move(action));
}

void DocumentVellix::removeWindowAction(const std::string& name) {
    auto& actions = windowActions();
    // erase() answers the iterator after the removed entry, so the loop steps forward only when
    // nothing was erased.
    for (auto it = actions.begin(); it != actions.end();) it = it->first == name ? actions.erase(it) : it + 1;
}

// Needs window_ to exist already; initThings calls it after the base class has run.
void DocumentVellix::registerWebActions() {
    window_->registerAction("changeIsHTML:", [this](kit::Object* s) { changeIsHTML(s); });
    window_->registerAction("changeShowTables:", [this](kit::Object* s) { changeShowTables(s); });
    for (const auto& [name, action] : windowActions()) {
        // Each handler owns a copy of the action, so later additions or removals in the shared
        // list do not affect windows already made.
        WindowAction perform = action;
        window_->registerAction(name, [this, perform](kit::Object* s) { perform(this, s); });
    }
}

void DocumentVellix::changeIsHTML(kit::Object* sender) {
    (void)sender;
    isHTML_ = !isHTML_;
    dirty();
    if (view_) view_->cleanUpDirt();
}

void DocumentVellix::changeShowTables(kit::Object* sender) {
    (void)sender;
    clearEditor();
    showTables_ = !showTables_;
    if (view_) view_->cleanUpDirt();
}

PageHtmlManager* DocumentVellix::pageHtmlManager() {
    if (!pageHtmlManager_) {
        // The member is set before initForDoc runs, so a call back into this method from there
        // finds the same manager. Afterwards document and manager refer to the same master record,
        // whichever side supplied it.
        pageHtmlManager_ = kit::make<PageHtmlManager>();
        pageHtmlManager_->initForDoc(this);
        // The archive's master record is the one in force; a new document takes the
        // manager's, from the web preferences, and saves it.
        if (masterRecord_) pageHtmlManager_->setMasterRecord(masterRecord_.get());
        else masterRecord_ = pageHtmlManager_->masterRecord();
    }
    return pageHtmlManager_.get();
}

std::string DocumentVellix::destinationDirectory() const {
    std::string set = TBGetDefaultStringValue("HTMLDestinationDirectory");
    if (!set.empty()) return set;
    // filename() is not callable on a const document, hence the cast. A document without a file
    // name yields an empty folder.
    auto* self = const_cast<DocumentVellix*>(this);
    std::string file = self->filename();
    return file.empty() ? std::string() : kit::folderOf(file);
}

std::vector<std::string> DocumentVellix::anchorsForPage(int n) const {
    // Pages count from 1 here and list positions from 0: with three pages, 3 reads position 2,
    // while 0 and 4 give no anchors.
    if (n < 1 || n > numberPages()) return {};
    return pageList_[std::size_t(n - 1)]->anchors();
}

void DocumentVellix::startHTMLProduction() {
    updatePageNumTextsNow();
    currentHTMLPage_ = 1;
}

GraphicView* DocumentVellix::pageAt(int index) const {
    // Counts from 0, unlike anchorsForPage: with three pages, 0 to 2 are valid and anything else
    // gives null.
    return index >= 0 && index < numberPages() ? pageList_[std::size_t(index)].get() : nullptr;
}

PageHtmlRecord* DocumentVellix::pageHtmlRecordOf(const GraphicView* page) const {
    for (const auto& p : pageList_)
        if (p.get() == page) return p->pageHtmlRecord();
    return nullptr;
}

void DocumentVellix::setPageHtmlRecordOf(GraphicView* page, PageHtmlRecord* record) {
    // Pages are matched by identity, so a page that is not in this document changes nothing.
    for (const auto& p : pageList_)
        if (p.get() == page) p->setPageHtmlRecord(record);
}

}  // namespace pellum
