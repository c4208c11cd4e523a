// The pages of a document: switching, adding, duplicating and removing pages, each edit of
// the page list one undoable change.
#include <algorithm>
#include <exception>

#include "app/DocumentVellix.h"
#include "app/AppVellix.h"
#include "app/PageChange.h"
#include "app/PageNumText.h"
#include "app/PageOrder.h"
#include "app/ZoomMultiPageAccessory.h"
#include "canvas/PasteboardTypes.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/Pasteboard.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/Archiver.h"
#include "platform/foundation/Localized.h"
#include <cstdio>
#include "platform/foundation/NotificationCenter.h"

namespace pellum {

namespace {

// The title itself when no page before n has it; else the title, a hyphen and the number
// of earlier pages that matched, plus one.
std::string firstUniqueInToPage(const std::string& title, const std::vector<kit::Ref<GraphicViewVellix>>& list,
                                int n) {
    // Only pages before n are compared, so the first page with a title keeps it plain and the
    // later ones get the suffix.
    if (n <= 0 || list.empty()) return title;
    std::string candidate = title;
    int hits = 0;
    const int end = std::min<int>(n, int(list.size()));
    for (int j = 0; j < end; ++j) {
        const auto& t = list[std::size_t(j)]->pageTitle();
        // The candidate changes during the walk, so suffixed titles met later count too. For
        // "Intro" after pages titled "Intro" and "Intro-2", the first match gives "Intro-2" and
        // the second "Intro-3".
        if (t && *t == candidate) candidate = DocumentVellix::stringForHits(title, ++hits);
    }
    return candidate;
}

}  // namespace

// The page with the plain title counts as number one, so the first hit gives "-2".
std::string DocumentVellix::stringForHits(const std::string& title, int hits) {
    return title + "-" + std::to_string(hits + 1);
}

// Here n is a position from 0, unlike the page numbers goToPage takes. The suffix is worked out
// for the caller and not stored in the page; a page without a title gives an empty string.
std::string DocumentVellix::titleForPage(int n) const {
    if (n < 0 || n >= int(pageList_.size())) return {};
    const auto& t = pageList_[std::size_t(n)]->pageTitle();
    if (!t || t->empty()) return {};
    return firstUniqueInToPage(*t, pageList_, n);
}

int DocumentVellix::currentPageNumber() const {
    // While the web site is written, the page being written.
    if (AppVellix* app = AppVellix::shared(); app && app->isExportingHTML()) return currentHTMLPage_;
    for (std::size_t i = 0; i < pageList_.size(); ++i)
        if (pageList_[i].get() == view_.get()) return int(i) + 1;
    // The shown view is not in the list, as just after its page was erased: page 1 is reported, or
    // 0 when there are no pages.
    return pageList_.empty() ? 0 : 1;
}

// Shows a page without recording a change, so that changes and undo can use it themselves;
// setCurrentPageNumber is the recorded way. A number out of range, or the page already shown, does
// nothing.
void DocumentVellix::goToPage(int n) {
    if (n < 1 || n > numberPages()) return;
    GraphicViewVellix* page = pageList_[std::size_t(n - 1)].get();
    if (page == view_.get()) return;
    // Read before view_ is replaced, because the new page takes over this zoom.
    const float zoom = view_ ? view_->zoom() : 1.0f;
    if (scrollView_) scrollView_->updateRulers(nullptr);
    view_ = kit::Ref<GraphicViewTamberDesign>(page);
    if (page->zoom() != zoom) {
        // Taking the zoom of the page before is part of the switch, not an edit of its own.
        ChangeManager::disableChanges();
        page->setZoom(zoom);
        ChangeManager::enableChanges();
    }
    if (scrollView_) scrollView_->setDocumentView(page->hostView());
    resetScrollers();
    scrollToTop();
    page->recacheSelection();
    page->displayAnyway();
    updatePages();
    if (window_) window_->makeFirstResponder(page->hostView());
    dirty();
    updateInspector();
    // Sent last, so that observers find the new page already in view_ and in the scroll view.
    kit::NotificationCenter::defaultCenter().postNotificationName(TBPageChangedNotification, this);
}

// Does nothing without a scroll view or when its accessory is of another class.
void DocumentVellix::updatePages() {
    if (auto* a = scrollView_ ? dynamic_cast<ZoomMultiPageAccessory*>(scrollView_->zoomAccessory()) : nullptr)
        a->updateButtons();
}

TiledScrollView::AccessoryFactory DocumentVellix::zoomClass() const { return &ZoomMultiPageAccessory::newForView; }

void DocumentVellix::setCurrentPageNumber(int n) {
    const int c = currentPageNumber();
    if (n == c) return;
    clearEditor();
    kit::Ref<GoToPageChange> change = kit::make<GoToPageChange>();
    // The page being left is noted before goToPage moves on, since undo needs it to come back.
    change->initDocumentFrom(this, c);
    change->startChange();
    goToPage(n);
    dirty();
    change->endChange();
}

// The range test is left to goToPage, so a step beyond either end leaves the shown page in place.
void DocumentVellix::nextPage(kit::Object*) { setCurrentPageNumber(currentPageNumber() + 1); }
void DocumentVellix::previousPage(kit::Object*) { setCurrentPageNumber(currentPageNumber() - 1); }
void DocumentVellix::firstPage(kit::Object*) { setCurrentPageNumber(1); }
void DocumentVellix::lastPage(kit::Object*) { setCurrentPageNumber(numberPages()); }

void DocumentVellix::tellPagesToDeselect() {
    for (auto it = pageList_.rbegin(); it != pageList_.rend(); ++it) (*it)->deselectAll(this);
}

// ---- Adding -----------------------------------------------------------------------------------

void DocumentVellix::addPage(kit::Object*) {
    const int c = currentPageNumber();
    clearEditor();
    // On the last page, appending and inserting come to the same, so no question is asked.
    if (c == numberPages()) {
        addAPage(-1);
        // The new page gets a marker only if the document already has one, and gets it before it
        // is shown.
        if (firstPageMarker()) insertPageNum(nullptr);
        goToPage(numberPages());
        return;
    }
    int answer = kit::runAlert(
        kit::localized("Pellum", "Add Page"),
        kit::localized("Pellum", "Append a new page at the end of the document, or insert it after current page?"),
        kit::localized("Pellum", "Append"), kit::localized("Pellum", "Insert"), kit::localized("tamberLib", "Cancel"));
    if (answer == kit::AlertDefaultReturn) {
        addAPage(-1);
        if (firstPageMarker()) insertPageNum(nullptr);
        goToPage(numberPages());
    } else if (answer == kit::AlertAlternateReturn) {
        // The number of the current page, counted from 1, is also the position just after it,
        // counted from 0. From page 2 of 5 the new page goes to position 2 and is shown as page 3.
        addAPage(c);
        if (firstPageMarker()) insertPageNum(nullptr);
        goToPage(c + 1);
    }
}

// Adds an empty page with the bounds of the shown one, as one change. It does not show the page:
// callers add the marker and then go to it. A negative position means the end.
void DocumentVellix::addAPage(int position) {
    if (!view_) return;
    kit::Ref<AddPageChange> change = kit::make<AddPageChange>();
    change->initDocument(this);
    change->startChange();
    kit::Ref<GraphicViewVellix> page = kit::make<GraphicViewVellix>(view_->bounds());
    initView(page.get());
    // Settled before the insertion, because an iterator beyond the end would be undefined
    // behaviour, and because the change must note the real position.
    if (position < 0 || position > numberPages()) position = numberPages();
    pageList_.insert(pageList_.begin() + position, page);
    attachLinkManager();
    change->noteViewAt(page.get(), position);
    change->endChange();
}

void DocumentVellix::addPages(int count) {
    if (count <= 0) return;
    clearEditor();
    for (int i = 0; i < count; ++i) addAPage(-1);
    if (firstPageMarker()) insertPageNum(nullptr);
    // Goes to the first of the new pages: 3 pages and 2 more make 5, and 5 - 2 + 1 is 4.
    goToPage(numberPages() - count + 1);
}

DocumentVellix* DocumentVellix::initView(GraphicViewVellix* page) {
    // The document is the change manager of its pages, so a page needs this before edits on it can
    // be recorded here.
    if (page) page->setChangeManager(this);
    return this;
}

// ---- Duplicating ----------------------------------------------------------------------------

void DocumentVellix::duplicatePages(int count) {
    if (!view_ || count <= 0) return;
    const int c = currentPageNumber();
    clearEditor();
    kit::Bytes data;
    try {
        // The page is archived once, and each copy is read afresh from the same bytes, so the
        // copies share no objects with each other or with the original.
        data = kit::Archiver::archivedDataWithRootObject(view_.get());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Duplicate Page: the page could not be archived: %s\n", e.what());
        return;
    }
    int made = 0;
    // The copies follow the original directly. With page 2 current and a count of 3 they take
    // positions 2, 3 and 4, and page 5, the last copy, is shown.
    for (int k = 0; k < count; ++k)
        if (duplicateAPageAt(data, c + k)) ++made;
    if (made) goToPage(c + made);
}

bool DocumentVellix::duplicateAPageAt(const kit::Bytes& data, int position) {
    kit::Ref<kit::Object> read;
    try {
        read = kit::Unarchiver::unarchiveObjectWithData(data);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Duplicate Page: the page could not be read: %s\n", e.what());
        return false;
    }
    kit::Ref<GraphicViewVellix> page(kit::cast<GraphicViewVellix>(read));
    // The archive held an object of another class, so there is no page to insert.
    if (!page) return false;
    page->setFrameSize(page->frame().size);
    kit::Ref<DuplicatePageChange> change = kit::make<DuplicatePageChange>();
    change->initDocument(this);
    initView(page.get());
    // The title is settled before the change starts and before the page enters the list.
    afterDuplicationAt(page.get(), position);
    change->startChange();
    if (position < 0 || position > numberPages()) position = numberPages();
    pageList_.insert(pageList_.begin() + position, page);
    attachLinkManager();
    change->noteViewAt(page.get(), position);
    change->endChange();
    return true;
}

void DocumentVellix::afterDuplicationAt(GraphicViewVellix* page, int position) {
    const auto& title = page->pageTitle();
    // An untitled page stays untitled; there is nothing to make unique.
    if (!title || title->empty()) return;
    // Duplicating a first page "Intro" twice gives "Intro-2" at position 1; the second copy, at
    // position 2, meets both titles and becomes "Intro-3".
    std::string unique = firstUniqueInToPage(*title, pageList_, position);
    if (unique != *title) page->setPageTitle(unique);
}

// ---- Copy and paste -------------------------------------------------------------------------

void DocumentVellix::copyPage(kit::Object*) {
    clearEditor();
    if (view_) view_->copyAll(this);
}

void DocumentVellix::pastePage(kit::Object*) {
    if (!view_) return;
    clearEditor();
    kit::Ref<GraphicViewVellix> page = kit::make<GraphicViewVellix>(view_->bounds());
    // The page needs its change manager before pasteAll fills it.
    initView(page.get());
    if (!page->pasteAll(this)) return;  // nothing usable: nothing recorded
    kit::Ref<PastePageChange> change = kit::make<PastePageChange>();
    change->initDocument(this);
    change->startChange();
    // A pasted page goes to the end of the document, whichever page is shown.
    pageList_.push_back(page);
    attachLinkManager();
    change->noteViewAt(page.get(), numberPages() - 1);
    goToPage(numberPages());
    change->endChange();
}

bool DocumentVellix::pasteboardHasGraphics() {
    kit::Pasteboard* pb = kit::Pasteboard::general();
    if (!pb) return false;
    // The type list is looked at again only after the pasteboard changed.
    if (pb->changeCount() != pasteboardChangeCount_) {
        pasteboardChangeCount_ = pb->changeCount();
        const auto types = pb->types();
        // Only the document's own pasteboard type counts; other kinds of graphics give false.
        pasteboardHasGraphics_ = std::find(types.begin(), types.end(), VellixPBType) != types.end();
    }
    return pasteboardHasGraphics_;
}

// ---- Removing -------------------------------------------------------------------------------

void DocumentVellix::removeCurrentPage(kit::Object*) {
    if (numberPages() <= 1) return;  // a document keeps at least one page
    const int p = currentPageNumber() - 1;
    std::string message = kit::localized("Pellum", "Really remove page %d? (Use Undo if you change your mind later)");
    // Only the first %d is replaced, and a translation without one is shown as it is. The position
    // counts from 0, so position 1 is named page 2.
    if (auto at = message.find("%d"); at != std::string::npos) message.replace(at, 2, std::to_string(p + 1));
    if (kit::runAlert(kit::localized("Pellum", "Remove Page"), message, kit::localized("tamberLib", "OK"),
                      kit::localized("tamberLib", "Cancel")) != kit::AlertDefaultReturn)
        return;
    kit::Ref<GraphicViewVellix> page = pageList_[std::size_t(p)];
    kit::Ref<RemovePageChange> change = kit::make<RemovePageChange>();
    change->initDocument(this);
    clearEditor();
    change->startChange();
    // Noted while the page is still in the list, so that undo knows the page and where it stood.
    change->noteViewAt(page.get(), p);
    pageList_.erase(pageList_.begin() + p);
    // Since p counts from 0, it is also the number of the page before: removing page 3 shows page
    // 2. Removing the first page shows the new first one.
    goToPage(p == 0 ? 1 : p);
    change->endChange();
}

// ---- Undo and redo ----------------------------------------------------------------------------

void DocumentVellix::setPageList(const std::vector<kit::Ref<GraphicViewVellix>>& list) {
    // A document must keep at least one page, so an empty list is refused.
    if (list.empty()) return;
    // A copy is needed because the link update below looks up old page numbers after pageList_ has
    // been replaced.
    const std::vector<kit::Ref<GraphicViewVellix>> old = pageList_;
    pageList_ = list;
    updatePages();
    // Markers show their new numbers; links follow their pages.
    updatePageNumTexts();
    updateAnchorsFromOldPageList(old);
    // The shown page's marker is drawn again with its new number.
    auto* shown = dynamic_cast<GraphicViewVellix*>(view_.get());
    // The cast may give null, and pageMarkerFor then returns null as well, so shown is used only
    // when it is a page.
    if (PageNumText* m = pageMarkerFor(shown)) {
        shown->cache(m->extendedBounds());
        shown->flushWindow();
    }
}

void DocumentVellix::reorderPages(kit::Object* sender) {
    (void)sender;
    if (pageList_.size() < 2) return;
    clearEditor();
    PageOrder::shared()->runModalForViewListAndDocument(pageList_, this);
}

// Puts a page back for undo or redo and records nothing itself. The position is brought into
// range: 9 in a document of 4 pages becomes 4, the end.
void DocumentVellix::addViewAt(GraphicViewVellix* page, int position) {
    if (!page) return;
    position = std::clamp(position, 0, numberPages());
    pageList_.insert(pageList_.begin() + position, kit::Ref<GraphicViewVellix>(page));
    attachLinkManager();
    goToPage(position + 1);
}

// The page is found by identity; the position only decides which page is shown next. The last
// remaining page is never removed.
void DocumentVellix::removeViewAt(GraphicViewVellix* page, int position) {
    auto it = std::find_if(pageList_.begin(), pageList_.end(), [page](const auto& p) { return p.get() == page; });
    if (it == pageList_.end() || pageList_.size() <= 1) return;
    kit::Ref<GraphicViewVellix> keep = *it;  // the change holds it from here on
    pageList_.erase(it);
    // The page before comes to the front; page 1 when the first one went.
    goToPage(position <= 0 ? 1 : std::min(position, numberPages()));
}

// ---- Menu actions ---------------------------------------------------------------------------

void DocumentVellix::registerPageActions() {
    // The actions hold a bare this, so the window must not call them once the document is gone.
    // Without a window nothing is registered.
    kit::Window* w = window_.get();
    if (!w) return;
    w->registerAction("nextPage:", [this](kit::Object* s) { nextPage(s); });
    w->registerAction("previousPage:", [this](kit::Object* s) { previousPage(s); });
    w->registerAction("firstPage:", [this](kit::Object* s) { firstPage(s); });
    w->registerAction("lastPage:", [this](kit::Object* s) { lastPage(s); });
    w->registerAction("addPage:", [this](kit::Object* s) { addPage(s); });
    w->registerAction("duplicatePage:", [this](kit::Object* s) { duplicatePage(s); });
    w->registerAction("copyPage:", [this](kit::Object* s) { copyPage(s); });
    w->registerAction("pastePage:", [this](kit::Object* s) { pastePage(s); });
    w->registerAction("removeCurrentPage:", [this](kit::Object* s) { removeCurrentPage(s); });
    w->registerAction("reorderPages:", [this](kit::Object* s) { reorderPages(s); });
    w->registerAction("insertPageNum:", [this](kit::Object* s) { insertPageNum(s); });
    w->registerAction("animatePages:", [this](kit::Object* s) { animatePages(s); });
}

}  // namespace pellum
