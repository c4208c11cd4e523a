/*
 * Connects the pages' graphics with the platform's data links. A PageLink wraps one kit::DataLink,
 * and the kit link's client pointer leads back to that wrapper. Requests from the pages go through
 * manager_ and return as PageLinks, while the platform manager calls back into PageLinkManager as
 * its delegate, which passes the work on to the pages. Selections are converted at this border in
 * both directions. The page list is fetched through pages_ whenever it is needed and never stored,
 * so it follows changes in the document.
 */
#include "canvas/PageLinks.h"

#include "canvas/GraphicView.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/Pasteboard.h"
#include "platform/foundation/Localized.h"

namespace pellum {

KIT_DEFINE_CLASS(PageLink, DataLink, 0)

kit::Selection toKitSelection(const DataLinkSelection& selection) {
    // Any kind other than All or Described becomes the empty selection, here and in the reverse
    // conversion.
    switch (selection.kind()) {
        case DataLinkSelection::All: return kit::Selection::all();
        case DataLinkSelection::Described: return kit::Selection::described(selection.descriptionData());
        default: return kit::Selection::empty();
    }
}

kit::Ref<DataLinkSelection> fromKitSelection(const kit::Selection& selection) {
    switch (selection.kind) {
        case kit::Selection::All: return DataLinkSelection::allSelection();
        case kit::Selection::Described: return kit::make<DataLinkSelection>(selection.data);
        default: return DataLinkSelection::emptySelection();
    }
}

// ---- Links ---------------------------------------------------------------------------------------

kit::Ref<PageLink> PageLink::forLink(kit::DataLink* link) {
    // Accepting null lets the manager's methods pass on a platform call's result unchecked.
    if (!link) return nullptr;
    // Reuses the wrapper already attached, so a kit link keeps one PageLink and pointer comparison
    // between links stays meaningful.
    if (auto* existing = kit::cast<PageLink>(link->client())) return kit::Ref<PageLink>(existing);
    auto page = kit::make<PageLink>();
    page->link_ = kit::Ref<kit::DataLink>(link);
    link->setClient(page.get());
    return page;
}

PageLink::~PageLink() {
    // The kit link can outlive its wrapper, and its client would then point at a destroyed object.
    // A client that is someone else's is left alone.
    if (link_ && link_->client() == this) link_->setClient(nullptr);
}

void PageLink::breakLink() {
    if (link_) link_->breakLink();
}

void PageLink::setUpdateMode(int mode) {
    if (link_) link_->setUpdateMode(mode);
}

// The way back runs through the kit link's manager to its delegate; a link that is in no manager,
// or has another kind of delegate, gives null.
LinkManager* PageLink::manager() const {
    kit::DataLinkManager* m = link_ ? link_->manager() : nullptr;
    return m ? dynamic_cast<PageLinkManager*>(m->delegate()) : nullptr;
}

kit::Rect PageLink::linkRect() const {
    auto* m = dynamic_cast<PageLinkManager*>(manager());
    return m ? m->rectOfLink(link_.get()) : kit::Rect();
}

// ---- Manager -------------------------------------------------------------------------------------

PageLinkManager::PageLinkManager(Pages pages, DocumentServices* document, std::function<void()> edited)
    : pages_(std::move(pages)), document_(document), edited_(std::move(edited)), manager_(this) {}

PageLinkManager::~PageLinkManager() = default;

// Gives -1 for a page not in the list, and also when no page source is set.
int PageLinkManager::indexOfPage(const GraphicView* page) const {
    std::vector<GraphicView*> pages = pages_ ? pages_() : std::vector<GraphicView*>();
    for (std::size_t i = 0; i < pages.size(); ++i)
        if (pages[i] == page) return int(i);
    return -1;
}

namespace {

// A DataLink that is not a PageLink has no platform link, so addLinkAt returns false for it.
kit::DataLink* platformLink(DataLink* link) {
    auto* page = dynamic_cast<PageLink*>(link);
    return page ? page->kitLink() : nullptr;
}

}  // namespace

kit::Ref<DataLink> PageLinkManager::destinationLinkWithSelection(const DataLinkSelection& selection) {
    return PageLink::forLink(manager_.destinationLinkWithSelection(toKitSelection(selection)).get());
}

kit::Ref<DataLink> PageLinkManager::addLinkPreviouslyAt(const DataLinkSelection& oldSelection, kit::Object* pasteboard,
                                                        const DataLinkSelection& selection) {
    // An object that is not a kit::Pasteboard gives no link instead of an error.
    auto* pb = kit::cast<kit::Pasteboard>(pasteboard);
    if (!pb) return nullptr;
    return PageLink::forLink(
        manager_.addLinkPreviouslyAt(toKitSelection(oldSelection), *pb, toKitSelection(selection)).get());
}

// Drops the success flag; callers that need it use addLinkAt.
void PageLinkManager::addLink(DataLink* link, const DataLinkSelection& selection) { addLinkAt(link, selection); }

bool PageLinkManager::addLinkAt(DataLink* link, const DataLinkSelection& selection) {
    kit::DataLink* l = platformLink(link);
    return l && manager_.addLinkAt(l, toKitSelection(selection));
}

kit::Ref<DataLink> PageLinkManager::linkToFile(const std::string& path) {
    return PageLink::forLink(kit::DataLink::linkedToFile(path).get());
}

// Searches the pages in order for the graphic at the link's destination and returns the first
// one's bounds, or an empty rectangle when no page has it.
kit::Rect PageLinkManager::rectOfLink(const kit::DataLink* link) const {
    if (!link || !pages_) return {};
    auto sel = fromKitSelection(link->destinationSelection());
    for (GraphicView* page : pages_())
        if (Graphic* g = page->findGraphicInSelection(*sel)) return g->bounds();
    return {};
}

// Offers the data to each page in turn; the first that accepts ends the search, so it is pasted
// once at most.
bool PageLinkManager::pasteFromPasteboardAt(kit::Pasteboard& pasteboard, const kit::Selection& selection) {
    auto sel = fromKitSelection(selection);
    if (pages_)
        for (GraphicView* page : pages_())
            if (page->pasteFromPasteboardAt(&pasteboard, *sel)) return true;
    return false;
}

bool PageLinkManager::importFileAt(const std::string& path, const kit::Selection& selection) {
    auto sel = fromKitSelection(selection);
    if (pages_)
        for (GraphicView* page : pages_())
            if (page->importFileAt(path, *sel)) return true;
    return false;
}

void PageLinkManager::didBreakLink(kit::DataLink* link) {
    // The reference keeps the wrapper alive through the loop below, even if a page drops the last
    // other one while breaking the link.
    kit::Ref<PageLink> page(kit::cast<PageLink>(link ? link->client() : nullptr));
    // A kit link that was never wrapped cannot be matched to a graphic, so only the outlines are
    // refreshed.
    if (!page) {
        redrawLinkOutlines();
        return;
    }
    if (pages_)
        for (GraphicView* p : pages_()) p->breakLinkAndRedrawOutlines(page.get());
}

void PageLinkManager::linkUpdateFailed(kit::DataLink* link) {
    // The alert comes before the checks, so the user is told even when there is no link or page to
    // update.
    kit::runAlert(kit::localized("tamberLib", "Import Link"), kit::localized("tamberLib", "Unable to import linked data."));
    if (!link || !pages_) return;
    auto sel = fromKitSelection(link->destinationSelection());
    for (GraphicView* page : pages_())
        if (page->findGraphicInSelection(*sel)) {
            page->updateLinksPanel();
            return;
        }
}

void PageLinkManager::redrawLinkOutlines() {
    if (pages_)
        for (GraphicView* p : pages_()) p->breakLinkAndRedrawOutlines(nullptr);
}

void PageLinkManager::didEditLinks() {
    // The callback is optional; calling an empty std::function would throw.
    if (edited_) edited_();
}

bool PageLinkManager::copyToPasteboardAt(kit::Pasteboard& pasteboard, int page, const kit::Selection& selection) {
    std::vector<GraphicView*> pages = pages_ ? pages_() : std::vector<GraphicView*>();
    // Page numbers start at 0. The negative test has to come before the conversion to size_t,
    // which would turn -1 into a huge index.
    if (page < 0 || std::size_t(page) >= pages.size()) return false;
    return pages[std::size_t(page)]->copyToPasteboardAtCheapCopyAllowed(&pasteboard, *fromKitSelection(selection), false);
}

void PageLinkManager::startTrackingLink(kit::DataLink* link) {
    std::vector<GraphicView*> pages = pages_ ? pages_() : std::vector<GraphicView*>();
    // A source page outside the list is ignored, so tracking does not start.
    if (link && link->sourcePage() >= 0 && std::size_t(link->sourcePage()) < pages.size())
        pages[std::size_t(link->sourcePage())]->startTrackingLink(link);
}

void PageLinkManager::stopTrackingLink(kit::DataLink* link) {
    // Tells every page, not just the source page, so tracking also ends if the page's index has
    // changed since it started.
    if (pages_)
        for (GraphicView* p : pages_()) p->stopTrackingLink(link);
}

}  // namespace pellum
