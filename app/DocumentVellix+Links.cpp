// DocumentVellix: its data-link manager, given to every page; the links kept in the
// package; sources read from saved documents.
#include <cstdio>
#include <filesystem>

#include "app/DocumentVellix.h"
#include "canvas/PageLinks.h"
#include "canvas/PasteboardTypes.h"
#include "panels/DataLinkPanel.h"
#include "platform/appkit/Pasteboard.h"
#include "platform/foundation/FileAccess.h"

namespace pellum {

namespace {

// Gives a document one link manager, built on first request and handed to its pages, and stores
// that manager's links in a file inside the document's directory. A save first tells the manager
// the path, then writes the links file and then announces the save. Pages must let go of the
// manager before it is destroyed, which is the work of forgetLinkManager.
constexpr const char* kLinksFile = "links.pellumLinks";

// An empty result means there is nowhere to keep links: the document has no path yet, or its path
// is no directory. The error_code form makes a missing path a plain false, not an exception.
std::string linksPath(const std::string& documentPath) {
    std::error_code ec;
    if (documentPath.empty() || !std::filesystem::is_directory(documentPath, ec)) return {};
    return (std::filesystem::path(documentPath) / kLinksFile).string();
}

// A source document that is not open: its saved pages serve the selection.
bool readSavedSource(const std::string& path, int page, const kit::Selection& selection, kit::Pasteboard& pasteboard) {
    DocumentContents contents;
    if (!readDocumentFile(path, contents, false).ok) return false;
    // The page index counts from 0, so a document of 3 pages takes 0 to 2. The negative test comes
    // first because the cast would turn -1 into a huge number.
    if (page < 0 || std::size_t(page) >= contents.pages.size()) return false;
    return contents.pages[std::size_t(page)]->copyToPasteboardAtCheapCopyAllowed(&pasteboard,
                                                                                *fromKitSelection(selection), false);
}

}  // namespace

DocumentVellix::DocumentVellix() = default;

// Pages are reference counted and can outlive the document, so they must drop the manager before
// it goes.
DocumentVellix::~DocumentVellix() { forgetLinkManager(); }

void DocumentVellix::installLinkReader() { kit::DataLinkManager::setSourceReader(&readSavedSource); }

PageLinkManager* DocumentVellix::pageLinkManager() {
    if (!linkManager_) {
        // The callbacks hold a bare this, so the manager must not outlive the document.
        linkManager_ = std::make_unique<PageLinkManager>(
            [this] {
                // Built anew on every call, so added, removed and reordered pages show up without
                // telling the manager.
                std::vector<GraphicView*> pages;
                for (auto& p : pageList_) pages.push_back(p.get());
                if (pages.empty() && view_) pages.push_back(view_.get());
                return pages;
            },
            this, [this] { dirty(); });
        // A document not yet saved leaves the manager without a path; documentWasSaved supplies it
        // later.
        if (haveSavedDocument_) linkManager_->platformManager().setDocumentPath(filename());
    }
    return linkManager_.get();
}

// Run again after each insertion into the page list, because a new page arrives without a manager.
void DocumentVellix::attachLinkManager() {
    PageLinkManager* manager = pageLinkManager();
    for (auto& p : pageList_) p->setLinkManager(manager);
    if (view_) view_->setLinkManager(manager);
}

bool DocumentVellix::readLinks(const std::string& documentPath) {
    const std::string path = linksPath(documentPath);
    std::error_code ec;
    // A document without links has no such file, so its absence counts as success.
    if (path.empty() || !std::filesystem::exists(path, ec)) return true;
    std::string error;
    try {
        // Failure comes back as false with a text, or as an exception; both end in the message
        // below.
        if (pageLinkManager()->platformManager().readLinks(kit::readFile(path, kit::DataLink::maxLinkData * 16), &error))
            return true;
    } catch (const std::exception& e) {
        error = e.what();
    }
    std::fprintf(stderr, "%s: the links cannot be read: %s\n", path.c_str(), error.c_str());
    return false;
}

bool DocumentVellix::writeLinks(const std::string& documentPath) {
    const std::string path = linksPath(documentPath);
    if (path.empty()) return false;
    kit::DataLinkManager& m = pageLinkManager()->platformManager();
    try {
        std::error_code ec;
        if (m.destinationLinks().empty()) {
            // A file left from an earlier save would bring deleted links back at the next opening.
            if (std::filesystem::exists(path, ec)) kit::removePath(path);
        } else {
            kit::writeFileAtomically(path, m.archivedLinks());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: the links cannot be saved: %s\n", path.c_str(), e.what());
        return false;
    }
    return true;
}

void DocumentVellix::documentWasSaved() {
    const std::string path = filename();
    pageLinkManager()->platformManager().setDocumentPath(path);
    writeLinks(path);
    kit::DataLinkManager::noteDocumentSaved(path);
}

bool DocumentVellix::saveLink(kit::Object* sender) {
    (void)sender;
    if (!haveSavedDocument_ || !view_ || view_->hasEmptySelection()) return false;
    PageLinkManager* manager = pageLinkManager();
    kit::Ref<kit::DataLink> link = kit::DataLink::linkedToSourceSelection(
        toKitSelection(*view_->currentSelection()), &manager->platformManager(), manager->indexOfPage(view_.get()),
        TypesDrawExports());
    std::string error;
    if (!link || !link->saveLinkIn(directory_, &error)) {
        std::fprintf(stderr, "Save Link: %s\n", error.c_str());
        return false;
    }
    return true;
}

// The panel is told while the manager still exists, and only then is it destroyed. A later
// pageLinkManager call would build a new one.
void DocumentVellix::forgetLinkManager() {
    for (auto& p : pageList_) p->forgetLinkManager();
    if (view_) view_->forgetLinkManager();
    if (linkManager_) DataLinkPanel::managerGone(linkManager_.get());
    linkManager_.reset();
}

}  // namespace pellum
